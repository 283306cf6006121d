/*
 * Reads and writes the sip settings in the settings store and keeps account passwords out of it.
 * Each account is stored as numbered values LineNAccount, LineNPasswordFile and LineNKeyring, and
 * Lines holds the count. ParseAccountLine and AccountLine convert between baresip's account line
 * and Account fields. SetAccounts checks the whole list before it writes anything, then rewrites
 * the lines in order, places each new password in the keyring or a private file, deletes the
 * surplus values and finally forgets the passwords of addresses that are gone. Keyring jobs run
 * synchronously, and SetKeyringEnabled turns them off for the whole process.
 */
#include "SipSettings.h"

#include "MorvekError.h"
#include "SipAccount.h"
#include "TextConvert.h"
#include "modFile.h"
#include "mvkghlp.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace SipSettings {

namespace {

// The keyring service under which every account's password is filed, keyed by its address of
// record.
const QString kService = QStringLiteral("Morvek TAPI Monitor SIP");
bool g_keyringEnabled = true;

QString stored(const QString& name, const QString& fallback = {})
{
    return reg_GetSettingString(kKeyPath, name, fallback);
}

// Writes only what changed, as the general settings do; an absent value reads as absentAs.
void store(const QString& name, const QString& value, const QString& absentAs = {})
{
    // Example: storing "0" for a LineNKeyring that has never been written compares "0" with
    // absentAs "0" and writes nothing.
    if (stored(name, absentAs) != value)
        reg_SaveSettingString(kKeyPath, name, value);
}

[[noreturn]] void refuse(const QString& why)
{
    throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"), why);
}

// Characters that would end a field of baresip's account line and start another parameter of the
// user's choosing (";answermode=auto"), or end the line.
bool breaksTheLine(const QString& text)
{
    // Whitespace, semicolon, angle brackets, double quote, backslash and comma; '=' is refused
    // separately, and for the user only.
    static const QRegularExpression breaking(QStringLiteral("[\\s;<>\"\\\\,]"));
    return text.contains(breaking);
}

QString checkHostPort(const QString& text, const QString& what)
{
    // Group 1 is a bracketed address or a name that starts and ends with a letter or digit, and
    // group 4 is the optional port. Example: "pbx.example:5061" matches with port 5061, while
    // "-pbx" and "pbx:" do not.
    static const QRegularExpression hostPort(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?)(:(\\d{1,5}))?$"));
    const QRegularExpressionMatch match = hostPort.match(text);
    if (!match.hasMatch())
        return QStringLiteral("%1 \"%2\" is not a host name or address with an optional :port").arg(what, text);
    // The pattern lets through "0" and up to 99999, so the range is checked on the number.
    if (!match.captured(4).isEmpty()) {
        const int port = match.captured(4).toInt();
        if (port < 1 || port > 65535)
            return QStringLiteral("%1 \"%2\" has a port outside 1 to 65535").arg(what, text);
    }
    // Only the bracket form is parsed as an address, without its brackets: "[::1::2]" passes the
    // pattern but QHostAddress rejects it.
    if (match.captured(1).startsWith(u'[') && QHostAddress(match.captured(1).mid(1).chopped(1)).isNull())
        return QStringLiteral("%1 \"%2\" is not an IPv6 address").arg(what, text);
    return {};
}

// One value of ";name=value" parameters, and the parameters without it.
QString takeParameter(QStringList& parameters, const QString& name)
{
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QString parameter = parameters[i].trimmed();
        // The name is compared without regard to case, and only the first match is taken out; a
        // second copy stays among the rest.
        if (parameter.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            parameters.removeAt(i);
            // Everything after the first '=' is kept, so a quoted value holding '=' survives; a
            // parameter without '=' gives empty text.
            return parameter.section(u'=', 1).trimmed();
        }
    }
    return {};
}

QString fileNameFor(const QString& aor)
{
    QString name = aor;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._@-]"));
    name.replace(unsafe, QStringLiteral("_"));
    return name + QStringLiteral(".password");
}

// Runs a keyring job to its end on a local event loop; false when no keyring answered.
bool runJob(QKeychain::Job& job)
{
    if (!g_keyringEnabled)
        return false;
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain copy in a settings file of the library's
    job.start();
    // A job that finished during start has already set finished; without this check the loop would
    // wait out the whole timeout for a signal already sent.
    if (!finished) {
        // The timer belongs to the loop and goes with it; after 15 seconds without an answer,
        // finished stays false and the job counts as failed.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit); // a keyring that never answers
        loop.exec();
    }
    return finished && job.error() == QKeychain::NoError;
}

bool keyringWrite(const QString& aor, const QString& password)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(aor);
    job.setTextData(password);
    return runJob(job);
}

void keyringDelete(const QString& aor)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(aor);
    // The result is ignored: a failed delete leaves the entry and does not stop the caller.
    runJob(job);
}

void writePasswordFile(const QString& path, const QString& password)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // The folder first: nothing written into it is ever reachable by another user, not even the
    // temporary file before its mode is set.
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        refuse(QStringLiteral("the password folder %1 cannot be made private").arg(folder));
    // Owner read and write only; the content is the password in UTF-8 with no newline.
    WriteWholeFile(path, password.toUtf8(), QFile::ReadOwner | QFile::WriteOwner);
}

void forget(const QString& aor, const StoredLine& password)
{
    if (password.inKeyring)
        keyringDelete(aor);
    // Only a file of ours is removed; a file that the user named stays the user's.
    if (!password.passwordFile.isEmpty() &&
        QFileInfo(password.passwordFile).absolutePath() == QDir(Passwords::Folder()).absolutePath())
        QFile::remove(password.passwordFile);
}

} // namespace

QString AccountLine(const Account& account)
{
    // Example: address sip:ann@pbx, user 100 and registrar proxy:5060 give
    // <sip:ann@pbx>;auth_user=100;outbound="sip:proxy:5060".
    QString line = QStringLiteral("<%1>").arg(account.address);
    if (!account.user.isEmpty())
        line += QStringLiteral(";auth_user=") + account.user;
    if (!account.registrar.isEmpty())
        line += QStringLiteral(";outbound=\"sip:%1\"").arg(account.registrar);
    // ParseAccountLine gives each kept parameter its leading ';' already.
    line += account.otherParameters;
    return line;
}

Account ParseAccountLine(const QString& line)
{
    Account account;
    const SipAccount parsed = SipAccount::Parse(line);
    account.address = parsed.aor;
    const qsizetype close = parsed.line.indexOf(u'>');
    // Parameters are taken after the first '>', or after the first ';' when the line has no '>'.
    QStringList parameters =
        (close >= 0 ? parsed.line.mid(close + 1) : parsed.line.section(u';', 1)).split(u';', Qt::SkipEmptyParts);
    account.user = takeParameter(parameters, QStringLiteral("auth_user"));
    QString outbound = takeParameter(parameters, QStringLiteral("outbound"));
    // Example: "\"sip:proxy:5060\"" loses its quotes and then "sip:", leaving proxy:5060, the form
    // AccountLine writes back.
    if (outbound.startsWith(u'"') && outbound.endsWith(u'"') && outbound.size() >= 2)
        outbound = outbound.mid(1).chopped(1);
    if (outbound.startsWith(QLatin1String("sip:")))
        outbound = outbound.mid(4);
    account.registrar = outbound;
    // Dropped so that AccountLine does not write back an inline auth_pass; Accounts still records
    // that it exists through hasPassword.
    takeParameter(parameters, QStringLiteral("auth_pass")); // a password never goes back out
    for (const QString& parameter : std::as_const(parameters)) {
        if (!parameter.trimmed().isEmpty())
            account.otherParameters += QLatin1Char(';') + parameter.trimmed();
    }
    return account;
}

QString CheckAccount(const Account& account)
{
    static const QRegularExpression address(QStringLiteral("^sips?:([^@:\\s]+)@(.+)$"));
    const QRegularExpressionMatch match = address.match(account.address);
    // Example: "sip:ann@pbx;transport=tcp" matches the pattern but holds ';', so it is refused.
    if (!match.hasMatch() || breaksTheLine(account.address))
        return QStringLiteral("the address \"%1\" is not of the form sip:user@domain").arg(account.address);
    if (QString why = checkHostPort(match.captured(2), QStringLiteral("the domain")); !why.isEmpty())
        return why;
    if (!account.registrar.isEmpty()) {
        if (QString why = checkHostPort(account.registrar, QStringLiteral("the registrar")); !why.isEmpty())
            return why;
    }
    if (breaksTheLine(account.user) || account.user.contains(u'='))
        return QStringLiteral("the user \"%1\" holds a blank, a quote or one of ; , < > = \\").arg(account.user);
    return {};
}

QString CheckPassword(const QString& password)
{
    // The softphone reads the password as a parameter of the account line.
    if (breaksTheLine(password))
        return QStringLiteral("the password holds a blank, a quote or one of ; , < > \\, which the softphone "
                              "cannot take");
    return {};
}

QList<StoredLine> StoredLines()
{
    QList<StoredLine> lines;
    const QString count = stored(QStringLiteral("Lines"), QStringLiteral("0"));
    // A count that is not a number reads as 0, and any count is clamped to 0..64; "100" reads 64
    // lines, the most that CheckAccounts admits.
    for (qint32 i = 0; i < qBound(0, TextConvert::isNumber(count) ? TextConvert::toInt32(count) : 0, 64); ++i) {
        const QString keyring = stored(QStringLiteral("Line%1Keyring").arg(i), QStringLiteral("0"));
        lines << StoredLine{stored(QStringLiteral("Line%1Account").arg(i)),
                            stored(QStringLiteral("Line%1PasswordFile").arg(i)),
                            TextConvert::isBool(keyring) && TextConvert::toBool(keyring)};
    }
    return lines;
}

QList<Account> Accounts()
{
    QList<Account> accounts;
    for (const StoredLine& line : StoredLines()) {
        // Blank lines are skipped, so an index into Accounts() may differ from the same line's
        // index in StoredLines().
        if (line.line.trimmed().isEmpty())
            continue;
        Account account = ParseAccountLine(line.line);
        account.hasPassword =
            line.inKeyring || !line.passwordFile.isEmpty() || line.line.contains(QLatin1String("auth_pass"));
        accounts << account;
    }
    return accounts;
}

AccountsCheck CheckAccounts(const QList<Account>& accounts, const QList<QString>& newPasswords)
{
    if (accounts.size() > 64)
        return {-1, QStringLiteral("at most 64 accounts can be lines")};
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        QString why = CheckAccount(accounts[i]);
        if (why.isEmpty())
            why = CheckPassword(newPasswords.value(i));
        if (!why.isEmpty())
            return {static_cast<int>(i), QStringLiteral("account %1: %2").arg(i + 1).arg(why)};
    }
    return {};
}

void SetAccounts(const QList<Account>& accounts, const QList<QString>& newPasswords)
{
    if (const AccountsCheck check = CheckAccounts(accounts, newPasswords); !check.why.isEmpty())
        refuse(check.why);

    // What is stored now, by address, so that a kept account keeps its password.
    struct Old
    {
        StoredLine password;
        bool kept = false;
    };
    QHash<QString, Old> old;
    const QList<StoredLine> storedLines = StoredLines();
    const auto oldLines = static_cast<qint32>(storedLines.size());
    for (const StoredLine& line : storedLines) {
        if (!line.line.trimmed().isEmpty())
            old.insert(SipAccount::Parse(line.line).aor, {line, false});
    }

    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const Account& account = accounts[i];
        StoredLine password;
        // Matched by address only, so a changed address counts as a removed account plus a new one
        // without a password.
        if (auto found = old.find(account.address); found != old.end()) {
            password = found->password;
            found->kept = true;
        }
        const QString newPassword = newPasswords.value(i);
        if (!newPassword.isEmpty()) {
            if (keyringWrite(account.address, newPassword)) {
                // inKeyring false here, so forget removes only a file of ours and not the keyring
                // entry just written.
                forget(account.address, {QString(), password.passwordFile, false});
                password.passwordFile.clear();
                password.inKeyring = true;
            } else {
                // A new path is made when there is none or the password sat in the keyring; an
                // existing path is written over in place.
                if (password.passwordFile.isEmpty() || password.inKeyring)
                    password.passwordFile = Passwords::Folder() + QLatin1Char('/') + fileNameFor(account.address);
                writePasswordFile(password.passwordFile, newPassword);
                // The keyring entry goes only after the file write, which throws on failure, has
                // succeeded.
                if (password.inKeyring)
                    keyringDelete(account.address);
                password.inKeyring = false;
            }
        }
        store(QStringLiteral("Line%1Account").arg(i), AccountLine(account));
        store(QStringLiteral("Line%1PasswordFile").arg(i), password.passwordFile);
        store(QStringLiteral("Line%1Keyring").arg(i), TextConvert::fromBool(password.inKeyring), QStringLiteral("0"));
    }
    // Example: going from 5 accounts to 3 deletes every value of Line3 and Line4 and stores Lines
    // as 3.
    for (qint32 i = static_cast<qint32>(accounts.size()); i < oldLines; ++i) {
        for (const char* name : {"Line%1Account", "Line%1PasswordFile", "Line%1Keyring"})
            reg_DeleteKey(kKeyPath, QString::fromLatin1(name).arg(i));
    }
    store(QStringLiteral("Lines"), QString::number(accounts.size()), QStringLiteral("0"));
    // Runs last, after the kept and moved passwords are in place.
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (!it->kept)
            forget(it.key(), it->password);
    }
}

QString Mode()
{
    // Any stored value other than attach, ignoring case and blanks, reads as own.
    return stored(QStringLiteral("Mode"), QStringLiteral("own")).trimmed().toLower() == QLatin1String("attach")
               ? QStringLiteral("attach")
               : QStringLiteral("own");
}

QString CheckMode(const QString& value)
{
    const QString mode = value.trimmed().toLower();
    if (mode != QLatin1String("own") && mode != QLatin1String("attach"))
        return QStringLiteral("the softphone mode \"%1\" is neither own nor attach").arg(value);
    return {};
}

void SetMode(const QString& value)
{
    if (const QString why = CheckMode(value); !why.isEmpty())
        refuse(why);
    const QString mode = value.trimmed().toLower();
    // " OWN " given while own is stored writes nothing.
    if (mode != Mode())
        reg_SaveSettingString(kKeyPath, QStringLiteral("Mode"), mode);
}

QString ControlAddress()
{
    return stored(QStringLiteral("ControlAddress"), QStringLiteral("127.0.0.1:4444"));
}

QString CheckControlAddress(const QString& value)
{
    // Unlike checkHostPort, a port is required here: "host:" and a bare "[::1]" are refused.
    if (!value.contains(u':') || value.endsWith(u':') || value.endsWith(u']'))
        return QStringLiteral("the control address \"%1\" is not of the form host:port").arg(value);
    return checkHostPort(value, QStringLiteral("the control address"));
}

void SetControlAddress(const QString& value)
{
    if (QString why = CheckControlAddress(value); !why.isEmpty())
        refuse(why);
    if (value != ControlAddress())
        reg_SaveSettingString(kKeyPath, QStringLiteral("ControlAddress"), value);
}

namespace Passwords {

QString Folder()
{
    return QFileInfo(mvkghlp::StoreFile()).absolutePath() + QStringLiteral("/sip-passwords");
}

QString Read(const QString& aor, const QString& passwordFile, bool inKeyring)
{
    if (inKeyring) {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(aor);
        // A disabled keyring, one silent for 15 seconds, or a missing entry all lead to the throw
        // below rather than to empty text.
        if (runJob(job))
            return job.textData();
        throw MorvekError(MorvekError::FileNotFound, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("the keyring has no password for %1 (%2)")
                              .arg(aor, g_keyringEnabled ? job.errorString() : QStringLiteral("no keyring")));
    }
    if (passwordFile.isEmpty())
        return {};
    // Trimmed, so a trailing newline in a hand-edited file is dropped.
    return QString::fromUtf8(ReadWholeFile(passwordFile)).trimmed();
}

void SetKeyringEnabled(bool enabled)
{
    g_keyringEnabled = enabled;
}

} // namespace Passwords

} // namespace SipSettings
