#pragma once

#include "SipSettings.h"
#include "iMonitorForWindows.h"

#include <QDialog>

#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The settings window "General Settings": the general settings, and on a second page the
// telephone lines' provider, the SIP accounts and the office server's guard. It shows the
// settings object's values, enables the fields that the chosen network role uses, and on OK
// stores every field through the settings' setters and restarts the monitor, so that every change
// takes effect in a fresh start. Number fields take only digits and say their range and meaning.
// Every value is checked before any is stored: a refused one is named in a message, nothing is
// stored and the window stays open on it. The pages scroll on a low screen. One at a time.
class frmSettings : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSettings)

public:
    // OK restarts the program through program, when given, with the new settings.
    explicit frmSettings(QWidget* parent = nullptr, iProgramControl* program = nullptr);
    ~frmSettings() override;

    // Makes, loads and shows a settings window (owned by parent); its owner keeps it single.
    static frmSettings* Open(QWidget* parent, iProgramControl* program);
    // Closes it without storing (also the call table closing the program).
    void Unload();

    // Fills every field from the settings and applies the enabling rules.
    void ReadSettings();
    void ApplyRules();
    // OK: checks every field; if one is refused, names the refusals, stores nothing and focuses
    // the first; otherwise stores every field in order, restarts, closes.
    void SaveSettings();
    // The refusals of the last OK, one text each.
    const QStringList& Refused() const { return m_refused; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_unloading = false;
    iProgramControl* m_program;
    // The fields are made, laid out, read, checked and stored from one table (frmSettings.cpp);
    // the SIP accounts and the history note are code of their own.
    // The fields of a page (by its number), then the page with them in their groups.
    void makeFields(int page);
    QWidget* layOutPage(int page);
    void makeAccounts();
    void layAccountsOut(QGridLayout* grid);
    void readAccounts();
    // The account field that the accounts' check refuses (its account in index), or nullptr.
    QWidget* refusedAccountField(int* index, QString* why) const;
    void showHistoryNote();
    // The size the fields need, within the screen; centred.
    void fitToScreen();
    void browse(QLineEdit* box, const QString& filter, const QString& title);
    void showAccount(int row);
    void editAccount();
    void addAccount();
    void removeAccount();
    // Stores one field: step calls the setter; a refusal (InvalidArgument) is kept for the
    // message, any other failure is reported, and the next field follows either way.
    void storeField(const QString& caption, const QString& text, const std::function<void()>& step);
    // Checks every value without storing any; the first refused field, or nullptr.
    QWidget* checkFields();
    // Brings a field into view (its page, its account) and gives it the focus.
    void showField(QWidget* field);

    // Per row of the table its widget, the browse button of a file field and the note beside a
    // field (else nullptr); the group boxes in the table's order.
    QList<QWidget*> m_fields;
    QList<QToolButton*> m_browseButtons;
    QList<QLabel*> m_notes;
    QList<QGroupBox*> m_groups;
    QLabel* m_historyNote;
    QPushButton* m_editRules = nullptr;

    // The SIP accounts: a list, one account's fields, and the typed passwords beside the accounts.
    QListWidget* m_accountList;
    QLineEdit* m_sipAddress;
    QLineEdit* m_sipRegistrar;
    QLineEdit* m_sipUser;
    QLineEdit* m_sipPassword;
    QLabel* m_sipPasswordNote;
    QPushButton* m_addAccount;
    QPushButton* m_removeAccount;

    QList<SipSettings::Account> m_accounts;
    QList<QString> m_newPasswords;
    QStringList m_refused;
    int m_refusedAccount = -1;
};
