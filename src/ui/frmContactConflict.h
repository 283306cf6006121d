#pragma once

#include "ContactsImport.h"

#include <QDialog>

class QCheckBox;

// One number that the phone book names otherwise than the file being imported: keep the phone
// book's name, replace it with the file's, or skip the file's contact. "Apply to all" answers the
// conflicts that follow the same way. Closing the dialog keeps the phone book's name.
class frmContactConflict : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmContactConflict)

public:
    explicit frmContactConflict(const ContactsImport::Conflict& conflict, QWidget* parent = nullptr);
    ~frmContactConflict() override;

    ContactsImport::Choice Choice() const { return m_choice; }
    bool ApplyToAll() const;
    // What a click on each button does, for tests as for people.
    void Choose(ContactsImport::Choice choice);

private:
    ContactsImport::Choice m_choice = ContactsImport::Choice::Keep;
    QCheckBox* m_all = nullptr;
};
