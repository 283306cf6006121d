#pragma once

#include "ContactFile.h"

// vCard files (2.1, 3.0 and 4.0) as address books and phones export them: folded lines,
// quoted-printable text with a character set, escaped characters, several numbers per card. A card
// that does not read is skipped and named by its first line; the cards around it are read.
namespace VCardFormat {

ContactFile Read(const QByteArray& bytes);
// vCard 4.0, UTF-8, lines folded at 75 bytes and ended with CR LF.
QByteArray Write(const QList<Contact>& contacts);

} // namespace VCardFormat
