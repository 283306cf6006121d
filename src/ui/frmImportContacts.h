#pragma once

#include "ContactFile.h"
#include "ContactsImport.h"
#include "CsvContacts.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;

// "Import contacts": what a contacts file holds before it goes into the phone book. For a CSV
// file the user says which columns make the name and which hold numbers (guessed from the
// header); the contacts found so are listed as they will be imported, with the parts of the file
// that cannot be read.
class frmImportContacts : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmImportContacts)

public:
    // What each column of a CSV file is used for.
    enum class Use
    {
        Ignore,
        Name,
        Company,
        Number
    };

    frmImportContacts(const QString& path, const QByteArray& bytes, ContactsImport::Format format,
                      QWidget* parent = nullptr);
    ~frmImportContacts() override;

    // The contacts with the columns chosen now.
    const ContactFile& Contacts() const { return m_contacts; }
    // CSV only: the column's use, as the dialog shows it.
    int ColumnCount() const;
    void SetColumnUse(int column, Use use);
    Use ColumnUse(int column) const;

private:
    void update();
    QComboBox* useBox(int column) const;

    ContactsImport::Format m_format;
    CsvContacts::Table m_table;
    ContactFile m_contacts;
    QLabel* m_summary = nullptr;
    QTableWidget* m_columns = nullptr;
    QTreeWidget* m_preview = nullptr;
    QPlainTextEdit* m_problems = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
