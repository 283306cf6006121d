// A SIP account typed into the settings window is the line of the next start: the real baresip,
// started by the monitor, registers it with sipp as a registrar that checks the password, and the
// device window shows the registration. All on 127.0.0.1.
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "MonitorForWindows.h"
#include "SipPhone.h"
#include "SipSettings.h"
#include "TapiMonitor.h"
#include "frmDevices.h"
#include "frmSettings.h"
#include "modHelper.h"
#include "modMain.h"
#include "mvkghlp.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

class TestSettingsToSip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accountFromTheWindowRegistersAtTheNextStart_data();
    void accountFromTheWindowRegistersAtTheNextStart();
};

// Each row gives the password typed into the window and the registration text the monitor and the
// device window must show; a wrong password is expected to end in 403.
void TestSettingsToSip::accountFromTheWindowRegistersAtTheNextStart_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("registration");
    QTest::newRow("the right password") << "Zq7-reg-secret"
                                        << "Yes";
    QTest::newRow("a wrong password") << "not-the-one"
                                      << "Failed: 403 Forbidden";
}

void TestSettingsToSip::accountFromTheWindowRegistersAtTheNextStart()
{
    QFETCH(QString, password);
    QFETCH(QString, registration);
    // Both programs must be on the PATH; without them the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("baresip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("sipp")).isEmpty())
        QSKIP("baresip and sipp are not installed (./test.sh installs them)");
    MonitorFixture fixture;
    fixture.process.makeSettings();
    // Password storage is switched away from the keyring for the test and turned back on at its
    // end.
    SipSettings::Passwords::SetKeyringEnabled(false);
    int restarts = 0;
    // OK in the settings window must ask for exactly one restart; the hook counts the request
    // instead of restarting.
    modMain::SetRestartHook([&] { ++restarts; });
    // The registrar's port is chosen free at run time and then typed into the account below.
    const quint16 registrarPort = FreeUdpPort();

    // What a user types.
    MonitorForWindows program; // restarts as the program does, through the restart hook above
    frmSettings& dialog = *frmSettings::Open(nullptr, &program);
    dialog.findChild<QComboBox*>(QStringLiteral("cboProvider"))->setCurrentIndex(1);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdAddAccount"))->click();
    // Clears a field with select-all and Delete, then types, so whatever the window filled in is
    // replaced.
    const auto type = [&](const char* name, const QString& text) {
        auto* box = dialog.findChild<QLineEdit*>(QLatin1String(name));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    };
    type("txtSipAddress", QStringLiteral("sip:201@127.0.0.1"));
    type("txtSipRegistrar", QStringLiteral("127.0.0.1:%1").arg(registrarPort));
    type("txtSipUser", QStringLiteral("auth201"));
    type("txtSipPassword", password);
    dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    QCOMPARE(restarts, 1);
    // A complete account is accepted without any message box.
    QVERIFY(fixture.process.presenter.messages.isEmpty());
    modMain::SetRestartHook({});

    // The machine's side of the softphone, as the SIP line tests set it.
    const auto sip = [](const char* name, const QString& value) {
        reg_SaveSettingString(SipPhone::kKeyPath, QLatin1String(name), value);
    };
    sip("SipListen", QStringLiteral("127.0.0.1:%1").arg(FreeUdpPort()));
    sip("NetInterface", QStringLiteral("127.0.0.1"));
    sip("DnsServer", QStringLiteral("127.0.0.1:53"));
    sip("Audio", QStringLiteral("alsa,null"));
    sip("ControlAddress", QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()));

    QProcess registrar;
    registrar.setProcessChannelMode(QProcess::MergedChannels);
    // timeout caps sipp at 30 seconds; -m 1 makes it serve a single registration, and its own
    // -timeout is 20 seconds.
    registrar.start(QStringLiteral("timeout"),
                    {QStringLiteral("30"), QStringLiteral("sipp"), QStringLiteral("-sf"),
                     QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/sipp/registrar_auth.xml"), QStringLiteral("-i"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(registrarPort),
                     QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-nostdin"), QStringLiteral("-timeout"),
                     QStringLiteral("20")});
    QVERIFY(registrar.waitForStarted());

    // The next start.
    TapiMonitor& monitor = fixture.start(false);
    // Starting the monitor reads the saved account as its single line, named by the SIP address.
    QCOMPARE(monitor.Lines().size(), 1);
    QCOMPARE(monitor.Lines()[0].LineName(), QStringLiteral("sip:201@127.0.0.1"));
    VERazad* control = monitor.Host()->Control(0);
    // Polls the registration text for up to 15 seconds, which is within sipp's own 20-second
    // limit.
    QTRY_COMPARE_WITH_TIMEOUT(control->Registration(0), registration, 15000);

    // The device window tells the same.
    MonitorForWindows windows(&monitor);
    frmDevices devices(&windows);
    // The Registered column must be visible and hold the same text as the control.
    QVERIFY(!devices.Grid()->isColumnHidden(frmDevices::colRegistered));
    QCOMPARE(devices.Rows()->item(0, frmDevices::colRegistered)->text(), registration);
    QCOMPARE(devices.Rows()->headerData(frmDevices::colRegistered, Qt::Horizontal).toString(),
             QStringLiteral("Registered"));

    // The softphone got the password over its private channel: none of its files holds it.
    for (QDirIterator it(modHelper::PrivateFolder() + QStringLiteral("baresip"), QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        // Each file under the private baresip folder is opened and read; QVERIFY2 names any file
        // that holds the password.
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(password.toUtf8()), qPrintable(file.fileName()));
    }
    // The monitor is stopped before the registrar is killed and waited for, and then the keyring
    // is turned back on.
    fixture.stop();
    registrar.kill();
    registrar.waitForFinished();
    SipSettings::Passwords::SetKeyringEnabled(true);
}

QTEST_MAIN(TestSettingsToSip)
#include "TestSettingsToSip.moc"
