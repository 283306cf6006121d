#pragma once

#include "SipSettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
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
    explicit frmSettings(QWidget* parent = nullptr);
    ~frmSettings() override;

    // Makes, loads and shows a settings window (owned by parent); its owner keeps it single.
    static frmSettings* Open(QWidget* parent);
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
    QLineEdit* numberField(const char* name, qint32 minimum, qint32 maximum, int maxLength = 10);
    // "minimum to maximum" of a number field.
    static QString rangeText(const QLineEdit* box);
    void showHistoryNote();
    // The size the fields need, within the screen; centred.
    void fitToScreen();
    QToolButton* browseButton(const char* name);
    void browse(QLineEdit* box, const QString& filter, const QString& title);
    void showAccount(int row);
    void editAccount();
    void addAccount();
    void removeAccount();
    // Stores one field: step calls the setter; a refusal (InvalidArgument) is kept for the
    // message, any other failure is reported, and the next field follows either way.
    void storeField(const QString& caption, const QString& text, const std::function<void()>& step);
    // A field of the general settings, stored by its value name through the setter.
    struct Field
    {
        QString caption;
        QString valueName;
        QWidget* widget;
        bool trimmed = false;
    };
    void storeFields(const QList<Field>& fields);
    static QString fieldText(const Field& field);
    QList<Field> generalFields() const;
    QList<Field> serverFields() const;
    // Checks every value without storing any; the first refused field, or nullptr.
    QWidget* checkFields();
    // Brings a field into view (its page, its account) and gives it the focus.
    void showField(QWidget* field);

    // The general page, in the order of the settings it edits.
    QCheckBox* m_network;
    QCheckBox* m_server;
    QCheckBox* m_sendInfo;
    QLineEdit* m_port;
    QLineEdit* m_serverName;
    QCheckBox* m_saveCalls;
    QLineEdit* m_callsFile;
    QToolButton* m_callsBrowse;
    QLineEdit* m_readOld;
    QLineEdit* m_maxLines;
    QLineEdit* m_prefix;
    QLineEdit* m_maxDigits;
    QCheckBox* m_tray;
    QCheckBox* m_autoStart;
    QCheckBox* m_popUp;
    QLineEdit* m_inactive;
    QLineEdit* m_idFile;
    QToolButton* m_idBrowse;
    QLabel* m_historyNote;

    // The lines and server page.
    QComboBox* m_provider;
    QGroupBox* m_sipGroup;
    QListWidget* m_accountList;
    QLineEdit* m_sipAddress;
    QLineEdit* m_sipRegistrar;
    QLineEdit* m_sipUser;
    QLineEdit* m_sipPassword;
    QLabel* m_sipPasswordNote;
    QComboBox* m_mode;
    QLineEdit* m_controlAddress;
    QGroupBox* m_serverGroup;
    QLineEdit* m_allowedClients;
    QLineEdit* m_listenAddress;
    QLineEdit* m_maxConnections;

    QList<SipSettings::Account> m_accounts;
    QList<QString> m_newPasswords;
    QStringList m_refused;
    int m_refusedAccount = -1;
};
