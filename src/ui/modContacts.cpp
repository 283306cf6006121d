/*
 * Imports and exports the phone book's contacts through dialogs. Import asks for a file and reads
 * its bytes. It shows a preview built from them and the sniffed format, then hands the accepted
 * contacts to ContactsImport::Run. Each conflict is answered through a dialog until one answer is
 * applied to all, and a summary box ends the import. Export asks for a target name in vCard or
 * CSV, settles the format from the name or the chosen filter, writes the file and reports the
 * counts. Read and write failures that arrive as MorvekError end in a warning box instead of
 * leaving the function.
 */
#include "modContacts.h"

#include "ContactsImport.h"
#include "MorvekError.h"
#include "clsCommonDialog.h"
#include "clsIdentification.h"
#include "frmContactConflict.h"
#include "frmImportContacts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <optional>

namespace modContacts {

namespace {

// The texts of the boxes and file dialogs, gathered under a context of their own.
struct Texts
{
    // Gives Texts a static tr with "modContacts" as the translation context.
    Q_DECLARE_TR_FUNCTIONS(modContacts)
};

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location does not name an existing folder,
    // for example when it is empty.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void tell(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
          const QString& details = {})
{
    // A box with a single OK button; the details part is added only when there are details.
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("contactsResult"));
    if (!details.isEmpty())
        box.setDetailedText(details);
    clsCommonDialog::Run(box);
}

} // namespace

bool Import(clsIdentification& book, QWidget* parent)
{
    clsCommonDialog dialogs;
    clsCommonDialog::FileRequest request;
    request.Owner = parent;
    request.DlgTitle = Texts::tr("Import Contacts");
    request.InitDir = startFolder();
    // Pairs of label|pattern separated by '|', with several patterns in one pair separated by ';';
    // the first pair offers every contacts file type.
    request.Filter = Texts::tr("Contacts (*.vcf *.vcard *.csv)") + QStringLiteral("|*.vcf;*.vcard;*.csv|") +
                     Texts::tr("vCard (*.vcf *.vcard)") + QStringLiteral("|*.vcf;*.vcard|") + Texts::tr("CSV (*.csv)") +
                     QStringLiteral("|*.csv|") + Texts::tr("All files (*)") + QStringLiteral("|*");
    request.OverWritePrompt = false;
    // A cancelled file dialog returns false and leaves the book untouched.
    if (!dialogs.VBGetOpenFileName(request))
        return false;
    const QString path = request.Filename;
    QByteArray bytes;
    try {
        bytes = ContactsImport::ReadFile(path);
    } catch (const MorvekError& error) {
        tell(parent, QMessageBox::Warning, Texts::tr("Import Contacts"), Texts::tr("The contacts cannot be read."),
             error.description());
        return false;
    }
    // The preview gets the bytes already read, so the file is not read a second time.
    frmImportContacts preview(path, bytes, ContactsImport::Sniff(path, bytes), parent);
    if (clsCommonDialog::Run(preview) != QDialog::Accepted)
        return false;

    // Empty until a conflict dialog is confirmed with "apply to all"; after that, every later
    // conflict gets the stored choice and no dialog.
    std::optional<ContactsImport::Choice> forAll;
    const ContactsImport::Result result =
        ContactsImport::Run(book, preview.Contacts(), [&forAll, parent](const ContactsImport::Conflict& conflict) {
            if (forAll)
                return *forAll;
            frmContactConflict ask(conflict, parent);
            // An arrow cursor is pushed for the dialog's run and popped after it, whatever cursor
            // was set before.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            clsCommonDialog::Run(ask);
            QApplication::restoreOverrideCursor();
            if (ask.ApplyToAll())
                forAll = ask.Choice();
            return ask.Choice();
        });
    // The icon is Information only when the result was saved; the problem lines go into the
    // details.
    tell(parent, result.saved ? QMessageBox::Information : QMessageBox::Warning, Texts::tr("Import Contacts"),
         ContactsImport::Summary(result).join(u'\n'), ContactsImport::ProblemLines(result).join(u'\n'));
    // True only if at least one contact was added or replaced, e.g. 0 added and 2 replaced gives
    // true, while skipped conflicts alone give false.
    return result.added + result.replaced > 0;
}

void Export(const clsIdentification& book, QWidget* parent)
{
    QFileDialog dialog(parent, Texts::tr("Export Contacts"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString vCard = Texts::tr("vCard 4.0 (*.vcf)");
    const QString csv = Texts::tr("CSV, UTF-8 (*.csv)");
    dialog.setNameFilters({vCard, csv});
    dialog.setDirectory(startFolder());
    dialog.selectFile(QStringLiteral("contacts.vcf"));
    // The name takes the chosen format's ending, so that the question before overwriting is
    // asked of the file that will be written.
    dialog.setDefaultSuffix(QStringLiteral("vcf"));
    // A name typed without an ending gets the chosen format's suffix, e.g. "contacts" under the
    // CSV filter becomes "contacts.csv".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, csv](const QString& filter) {
        dialog.setDefaultSuffix(filter == csv ? QStringLiteral("csv") : QStringLiteral("vcf"));
    });
    // A cancelled dialog, or one that returns no file, writes nothing.
    if (clsCommonDialog::Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    ContactsImport::Format format = ContactsImport::FormatOf(path);
    // When FormatOf finds no format in the name, the selected filter decides: its ending is
    // appended and its format is used.
    if (format == ContactsImport::Format::Unknown) {
        const bool asCsv = dialog.selectedNameFilter() == csv;
        path += asCsv ? QStringLiteral(".csv") : QStringLiteral(".vcf");
        format = asCsv ? ContactsImport::Format::Csv : ContactsImport::Format::VCard;
    }
    try {
        // Export returns the number of contacts and the number of their phone numbers written.
        const auto [contacts, numbers] = ContactsImport::Export(book, path, format);
        tell(parent, QMessageBox::Information, Texts::tr("Export Contacts"),
             Texts::tr("%n contact(s) with %1 exported to %2.", nullptr, contacts)
                 .arg(Texts::tr("%n number(s)", nullptr, numbers), QFileInfo(path).fileName()));
    } catch (const MorvekError& error) {
        tell(parent, QMessageBox::Warning, Texts::tr("Export Contacts"), Texts::tr("The contacts cannot be exported."),
             error.description());
    }
}

} // namespace modContacts
