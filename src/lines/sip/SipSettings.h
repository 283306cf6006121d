#pragma once

#include <QList>
#include <QString>

// The "sip" provider's settings as the settings window edits them, in the settings store under
// kKeyPath: the accounts (one line device each), whether the monitor runs the softphone
// itself or attaches to one, and the attached softphone's control address. Each setter refuses a
// value that does not parse by throwing a MorvekError whose description says why; what it accepts
// is written at once, and a value equal to the stored one writes nothing.
namespace SipSettings {

inline const QString kKeyPath = QStringLiteral("Software\\Morvek\\CTI\\Sip");

struct Account
{
    QString address;   // sip:user@domain[:port]
    QString registrar; // host[:port] that takes the registrations; empty: the address's domain
    QString user;      // the name to authenticate with; empty: the address's user
    // The rest of a hand-written account line (";regint=0;audio_codecs=PCMU"), kept as it was.
    QString otherParameters;
    // A password is kept for the account (in the keyring or the account's password file).
    bool hasPassword = false;
};

QList<Account> Accounts();
// The stored lines as they stand, one per stored line (empty ones too): baresip's account line and
// where its password is kept.
struct StoredLine
{
    QString line;
    QString passwordFile;
    bool inKeyring = false;
};
QList<StoredLine> StoredLines();
// Stores the accounts in the order given. New passwords (by index, empty: keep or none) are kept
// in the desktop keyring where one answers and otherwise in a file of the user's alone; a removed
// account's password goes with it.
void SetAccounts(const QList<Account>& accounts, const QList<QString>& newPasswords = {});
// The account line that baresip reads (without the password).
QString AccountLine(const Account& account);
Account ParseAccountLine(const QString& line);
// The reason a value is refused, or empty text.
QString CheckAccount(const Account& account);
QString CheckPassword(const QString& password);
// What SetAccounts would refuse: the first refused account (its index, -1 for the list as a whole)
// and why; an empty reason when all are taken.
struct AccountsCheck
{
    int index = -1;
    QString why;
};
AccountsCheck CheckAccounts(const QList<Account>& accounts, const QList<QString>& newPasswords = {});

// "own" (the monitor starts baresip with a private control channel) or "attach".
QString Mode();
void SetMode(const QString& value);
QString CheckMode(const QString& value);
// host:port of an attached baresip's ctrl_tcp.
QString ControlAddress();
void SetControlAddress(const QString& value);
QString CheckControlAddress(const QString& value);

// Where the passwords live. A password is never written to the settings store or a log.
namespace Passwords {
// The password of the account with this address of record, from the keyring or the file; empty
// when there is none.
QString Read(const QString& aor, const QString& passwordFile, bool inKeyring);
// The folder of the password files (mode 0700, beside the settings store).
QString Folder();
// Tests: the keyring is not asked (as on a desktop without one).
void SetKeyringEnabled(bool enabled);
} // namespace Passwords

} // namespace SipSettings
