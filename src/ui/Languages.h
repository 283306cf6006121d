#pragma once

class QString;

// The windows speak the desktop's language where the program has a catalogue for it (German),
// and English otherwise. Only what a person reads is translated: files, the wire, log lines,
// settings names and bus names stay as they are in every language.
namespace Languages {

// Installs the program's catalogue and Qt's own for the desktop's first language that is either
// English or has a catalogue; call once, after the application object is made. English gets the
// catalogue of its plural forms.
void Install();

// The language installed ("de"), or empty for English.
QString Installed();

} // namespace Languages
