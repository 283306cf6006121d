#pragma once

#include <QString>

#include <initializer_list>

// Texts that the program keeps in English (for the log) but shows in the user's language: each
// known text has %1, %2 where the parts of the moment stand. The text that reads as one of them is
// shown translated, with its parts in their places; any other text is shown as it came.
namespace KnownTexts {

QString Translated(const char* context, std::initializer_list<const char*> known, const QString& text);

} // namespace KnownTexts
