#pragma once

class QWidget;
class clsIdentification;

// The File menu's "Import Contacts…" and "Export Contacts…": a file dialog, the import dialog,
// a conflict dialog per conflict (until one applies to all), and a box with what was done. Every
// dialog runs through clsCommonDialog::Run, so tests answer them.
namespace modContacts {

// Returns whether anything went into the phone book.
bool Import(clsIdentification& book, QWidget* parent);
void Export(const clsIdentification& book, QWidget* parent);

} // namespace modContacts
