// Where a SIP account's password is kept: in the desktop keyring (a real gnome-keyring on this
// test's own session bus) when one answers, otherwise in a file of the user's alone; never in the
// settings store, and gone with its account.
#include "SipPhone.h"
#include "SipSettings.h"
#include "TestSupport.h"
#include "mvkghlp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kSecret = QStringLiteral("Pw-4u-only-9");

// The files under the test's home, data and settings folders that hold the secret in plain text.
QStringList holdersOf(const QString& secret)
{
    QStringList holders;
    const QStringList roots{qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"),
                            qEnvironmentVariable("XDG_DATA_HOME"), QFileInfo(mvkghlp::StoreFile()).absolutePath()};
    for (const QString& root : roots) {
        for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
                holders << file.fileName();
        }
    }
    holders.removeDuplicates();
    return holders;
}

SipSettings::Account account(const QString& address)
{
    SipSettings::Account result;
    result.address = address;
    result.user = QStringLiteral("auth");
    return result;
}

} // namespace

class TestSipPasswords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keptInAPrivateFileWithoutAKeyring();
    void keptInTheKeyring();

private:
    QProcess m_keyring;
};

void TestSipPasswords::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        QSKIP("gnome-keyring is not installed (./test.sh installs it)");
}

void TestSipPasswords::keptInTheKeyring()
{
    // The login keyring, unlocked with its password on standard input, as a desktop session does.
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                             QStringLiteral("--components=secrets")});
    QVERIFY(m_keyring.waitForStarted());
    m_keyring.write("login-keyring-password");
    m_keyring.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
        10000);

    IsolatedProcess process;
    SipSettings::SetAccounts({account(QStringLiteral("sip:7@pbx.test"))}, {kSecret});
    QCOMPARE(reg_GetSettingString(SipPhone::kKeyPath, QStringLiteral("Line0Keyring"), {}), QStringLiteral("1"));
    QCOMPARE(reg_GetSettingString(SipPhone::kKeyPath, QStringLiteral("Line0PasswordFile"), {}), QString());
    QCOMPARE(SipSettings::Passwords::Read(QStringLiteral("sip:7@pbx.test"), {}, true), kSecret);
    QVERIFY(SipSettings::Accounts()[0].hasPassword);
    QCOMPARE(holdersOf(kSecret), QStringList()); // the keyring's own file is encrypted

    // Kept when the account stays; gone from the keyring with the account.
    SipSettings::SetAccounts({account(QStringLiteral("sip:7@pbx.test"))}, {});
    QCOMPARE(SipSettings::Passwords::Read(QStringLiteral("sip:7@pbx.test"), {}, true), kSecret);
    SipSettings::SetAccounts({}, {});
    QVERIFY_THROWS_EXCEPTION(MorvekError, SipSettings::Passwords::Read(QStringLiteral("sip:7@pbx.test"), {}, true));

    m_keyring.terminate();
    m_keyring.waitForFinished();
}

void TestSipPasswords::keptInAPrivateFileWithoutAKeyring()
{
    // A session without a keyring to ask: no bus answers (the session bus would start a keyring on
    // demand, since this machine has one installed). Done first, before anything has connected.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morvek-no-bus");
    const auto restore = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", bus); });
    IsolatedProcess process;
    SipSettings::SetAccounts({account(QStringLiteral("sip:8@pbx.test")), account(QStringLiteral("sip:9@pbx.test"))},
                             {kSecret, QString()});
    const QString file = reg_GetSettingString(SipPhone::kKeyPath, QStringLiteral("Line0PasswordFile"), {});
    QCOMPARE(QFileInfo(file).absolutePath(), SipSettings::Passwords::Folder());
    QCOMPARE(int(QFile::permissions(file) & 0x7077), 0x6000);
    QCOMPARE(holdersOf(kSecret), QStringList{file});
    QCOMPARE(SipSettings::Passwords::Read(QStringLiteral("sip:8@pbx.test"), file, false), kSecret);
    const QList<SipSettings::Account> accounts = SipSettings::Accounts();
    QVERIFY(accounts[0].hasPassword);
    QVERIFY(!accounts[1].hasPassword);

    // The first account removed: its file goes, the second account keeps its place and nothing.
    SipSettings::SetAccounts({account(QStringLiteral("sip:9@pbx.test"))}, {});
    QVERIFY(!QFile::exists(file));
    QCOMPARE(SipSettings::Accounts().size(), 1);
    QCOMPARE(reg_GetSettingString(SipPhone::kKeyPath, QStringLiteral("Line1Account"), QStringLiteral("<gone>")),
             QStringLiteral("<gone>"));
    QCOMPARE(holdersOf(kSecret), QStringList());
}

QTEST_MAIN(TestSipPasswords)
#include "TestSipPasswords.moc"
