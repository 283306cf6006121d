// Under a real X server with a tray host on the session bus: the call table parks in the tray
// after a while without activity and comes back with a new call.
#include "CallTableModel.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "clsSettings.h"
#include "clsSystray.h"
#include "frmCallTable.h"
#include "mvkghlp.h"

#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

class TestTrayUnderX : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void parksInTheTrayAndComesBack();

private:
    QProcess m_host;
};

void TestTrayUnderX::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "this test runs under Xvfb");
    m_host.start(QStringLiteral(MORVEK_TRAY_HOST_PATH), QStringList());
    QVERIFY(m_host.waitForStarted());
    QVERIFY(m_host.waitForReadyRead(10000));
    QCOMPARE(m_host.readLine().trimmed(), QByteArray("ready"));
}

void TestTrayUnderX::cleanupTestCase()
{
    m_host.kill();
    m_host.waitForFinished();
}

void TestTrayUnderX::parksInTheTrayAndComesBack()
{
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    MonitorFixture base;
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("MinimizeToTray"), QStringLiteral("1"));
    CallTableHost host;
    const auto made = Composition::MakeMonitor(TapiMonitor::StartKind::User, &host);
    TapiMonitor& monitor = *made;
    host.SetMonitor(&monitor);
    monitor.ShowCallTable();
    frmCallTable& window = *host.Window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    base.process.clock.Advance(61);
    window.Tick();
    QTRY_VERIFY(!window.IsShown());
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(window.Tray() && window.Tray()->Icon());
    QVERIFY(window.Tray()->Icon()->isVisible());
    // The tray icon registered itself with the desktop's tray host.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += m_host.readAll()).contains("registered"), 10000);

    auto& exchange = *static_cast<SimLineProvider*>(monitor.Host()->Provider())->Exchange();
    exchange.Offer(0);
    QVERIFY(window.IsShown());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Model()->rowCount(), 1);
    // The icon stays with the window up: its menu shows the table or the call history or quits, its
    // tooltip names the last call.
    QVERIFY(window.Tray() && window.Tray()->Icon() && window.Tray()->Icon()->isVisible());
    QMenu* menu = window.Tray()->Icon()->contextMenu();
    QVERIFY(menu);
    QStringList entries;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible()) // what the user sees
            entries << action->text();
    QCOMPARE(entries, (QStringList{QStringLiteral("&Show call table"), QStringLiteral("Call &history"),
                                   QStringLiteral("Call s&tatistics"), QStringLiteral("&Quit")}));
    // The statistics entry is the View menu's own.
    QVERIFY(menu->actions().contains(window.Action(QStringLiteral("statistics"))));
    QVERIFY2(window.Tray()->Icon()->toolTip().startsWith(QStringLiteral("Morvek TAPI Monitor\nLast call: from ")),
             qPrintable(window.Tray()->Icon()->toolTip()));
}

QTEST_MAIN(TestTrayUnderX)
#include "TestTrayUnderX.moc"
