#pragma once

#include <QByteArrayView>
#include <QString>

// The text conversions of the stored formats (settings, calls file, line flags): numbers in plain
// decimal, booleans as numbers or the words True and False. A failure throws MorvekError 13
// (type mismatch) or 6 (overflow), which the caller reports under its own name.
namespace TextConvert {

// Decimal number, surrounding blanks allowed, a fraction rounded half to even.
qint32 toInt32(const QString& text);
// A number (non-zero is true) or True/False in any case.
bool toBool(const QString& text);
// True when toInt32 would succeed.
bool isNumber(const QString& text);
// True when toBool would succeed.
bool isBool(const QString& text);

QString fromBool(bool value); // "1" or "0"

// Text from a file or a peer: UTF-8 where the bytes are valid UTF-8, otherwise Windows-1252, the
// 8-bit code page of older peers and of files from Windows; never a replacement character.
QString fromExternal(QByteArrayView bytes);
// A text as a log line may show it: control characters (line breaks, NUL, escape sequences)
// become visible escapes, so that text from outside can neither forge nor cut a log line.
QString printable(const QString& text);

} // namespace TextConvert
