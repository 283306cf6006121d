#include "CallTableModel.h"
#include "GridStyle.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "clsCommonDialog.h"
#include "clsConnectionManager.h"
#include "clsIdentification.h"
#include "clsMsgHook.h"
#include "clsSettings.h"
#include "clsSystray.h"
#include "frmAbout.h"
#include "frmCallTable.h"
#include "frmOCX.h"
#include "modGlobals.h"
#include "modWindow.h"
#include "mvkghlp.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QToolBar>

namespace {

void setting(const QString& name, const QString& value)
{
    reg_SaveSettingString(clsSettings::kKeyPath, name, value);
}

// A monitor with the real call table window.
struct WindowFixture
{
    explicit WindowFixture(TapiMonitor::StartKind startKind = TapiMonitor::StartKind::User)
        : kind(startKind)
    {}
    frmCallTable& start()
    {
        host = std::make_unique<CallTableHost>();
        TapiMonitor::SetNetworkFactory(&clsConnectionManager::Start);
        monitor = std::make_unique<TapiMonitor>(kind);
        monitor->ShowCallTable();
        QTest::qWait(10);
        return *host->Window();
    }
    ~WindowFixture()
    {
        host.reset();
        monitor.reset();
    }
    SimExchange& exchange() { return *static_cast<SimLineProvider*>(monitor->Host()->Provider())->Exchange(); }

    MonitorFixture base;
    TapiMonitor::StartKind kind;
    std::unique_ptr<CallTableHost> host;
    std::unique_ptr<TapiMonitor> monitor;
};

} // namespace

class TestCallTableWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAsDesigned();
    void toolbarPicturesDiffer();
    void inactivity_data();
    void inactivity();
    void neverMinimisesWithInactiveTimeZero();
    void editNamesUpdatesEveryRowOfTheNumber();
    void callRemoteNumberNeedsARow();
    void answerAndHangUpFromTheTable();
    void networkStatus_data();
    void networkStatus();
    void closeEndsAUserStart();
    void closeOnlyHidesAnAutomationStart();
};

void TestCallTableWindow::windowAsDesigned()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    QCOMPARE(window.windowTitle(), QStringLiteral("Morvek TAPI Monitor"));
    QVERIFY(window.IsShown());
    QCOMPARE(window.StatusText(4), QStringLiteral("V") + modGlobals::AppVersion().section(u'.', 0, 1) +
                                       QStringLiteral(" Build:") + modGlobals::AppVersion().section(u'.', 2));
    QVERIFY(window.Grid()->isColumnHidden(CallTableModel::colId));
    QCOMPARE(frmAbout::VersionText(), QStringLiteral("Version: ") + modGlobals::AppVersion().section(u'.', 0, 1) +
                                          QStringLiteral(" Build ") + modGlobals::AppVersion().section(u'.', 2));
    QCOMPARE(window.Action(QStringLiteral("call"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QCOMPARE(window.Action(QStringLiteral("user"))->text(), QStringLiteral("Edit remote name"));
    QStringList tips;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (!action->objectName().isEmpty())
            tips << action->objectName() + QLatin1Char('=') + action->toolTip();
    }
    QVERIFY2(tips.contains(QStringLiteral("call=Ring remote number")), qPrintable(tips.join(u',')));
    QVERIFY(tips.contains(QStringLiteral("User=Edit remote party information")));
    // The layout dialog starts from the table as designed: OK without a change keeps whole rows selected.
    QCOMPARE(GridStyle::Of(window.Grid()).marquee, 3);
    clsCommonDialog::SetHook([](QDialog&) { return int(QDialog::Accepted); });
    window.Action(QStringLiteral("editlayout"))->trigger();
    clsCommonDialog::SetHook({});
    QCOMPARE(window.Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(window.Grid()->selectionMode(), QAbstractItemView::SingleSelection);
    // Calls of the monitor arrive as rows, newest on top.
    f.exchange().Offer(0);
    f.exchange().Offer(1);
    QCOMPARE(window.Model()->rowCount(), 2);
    QCOMPARE(window.Grid()->currentIndex().row(), 0);
}

// Each toolbar button has a picture of its own, and a disabled one looks disabled: grey and faded,
// whatever the style does.
void TestCallTableWindow::toolbarPicturesDiffer()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("Toolbar"));
    QVERIFY(toolbar);
    const auto saturation = [](const QImage& image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += QColor::fromRgba(image.pixel(x, y)).hsvSaturation() * qAlpha(image.pixel(x, y)) / 255;
        return sum;
    };
    QList<QImage> seen;
    for (QAction* action : toolbar->actions()) {
        const QImage normal = action->icon().pixmap(24, 24).toImage();
        const QImage disabled = action->icon().pixmap(24, 24, QIcon::Disabled).toImage();
        QVERIFY2(!normal.isNull(), qPrintable(action->objectName()));
        QVERIFY2(!seen.contains(normal), qPrintable(action->objectName()));
        seen << normal;
        QCOMPARE(saturation(disabled), 0);
        QVERIFY2(saturation(normal) > 0, qPrintable(action->objectName()));
    }
    QCOMPARE(seen.size(), 5);
    // A toolbar button follows its menu entry.
    QAction* callButton = toolbar->actions().last();
    window.Action(QStringLiteral("call"))->setEnabled(false);
    QVERIFY(!callButton->isEnabled());
    window.Action(QStringLiteral("call"))->setEnabled(true);
    QVERIFY(callButton->isEnabled());
}

void TestCallTableWindow::inactivity_data()
{
    QTest::addColumn<QString>("toTray");
    QTest::addColumn<QString>("popUp");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("parked");      // after 61 s without activity
    QTest::addColumn<bool>("backOnACall"); // after a new call
    QTest::newRow("tray, pop up") << "1"
                                  << "1" << true << true << true;
    QTest::newRow("tray, no pop up") << "1"
                                     << "0" << true << true << false;
    QTest::newRow("taskbar") << "0"
                             << "1" << true << false << false;
    // A desktop without a tray: the taskbar, never a window that only a call brings back.
    QTest::newRow("tray wanted, none there") << "1"
                                             << "1" << false << false << false;
}

void TestCallTableWindow::inactivity()
{
    QFETCH(QString, toTray);
    QFETCH(QString, popUp);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, parked);
    QFETCH(bool, backOnACall);
    clsSystray::SetAvailableForTests(trayAvailable);
    const auto restore = qScopeGuard([] { clsSystray::SetAvailableForTests(std::nullopt); });
    WindowFixture f;
    setting(QStringLiteral("MinimizeToTray"), toTray);
    setting(QStringLiteral("PopUpOnNewCall"), popUp);
    frmCallTable& window = f.start();
    f.base.process.clock.Advance(60);
    window.Tick();
    QVERIFY(!window.isMinimized()); // 60 s is not more than 60 s
    f.base.process.clock.Advance(1);
    window.Tick();
    QTRY_COMPARE(!window.IsShown(), parked);
    QCOMPARE(window.Tray() != nullptr, parked);
    if (!parked)
        QVERIFY(window.isMinimized());
    if (!trayAvailable)
        QVERIFY(f.base.log().contains(
            QStringLiteral("The desktop shows no system tray: the call table is minimised to the taskbar instead")));

    f.exchange().Offer(0);
    QCOMPARE(window.IsShown() && window.Tray() == nullptr, backOnACall || !parked);
    if (!parked) {
        QVERIFY(window.isMinimized()); // a call does not bring back a window minimised to the taskbar
        return;
    }
    if (!backOnACall) {
        // A right click on the tray icon does nothing; a left click brings it back.
        MsgHookProc::SendWindowMessage(&window, clsSystray::kNotifyMessage, 1, 517);
        QVERIFY(!window.IsShown());
        MsgHookProc::SendWindowMessage(&window, clsSystray::kNotifyMessage, 1, 514);
    }
    QVERIFY(window.IsShown());
    QVERIFY(window.isVisible());
    QVERIFY(!window.Tray());
}

void TestCallTableWindow::neverMinimisesWithInactiveTimeZero()
{
    WindowFixture f;
    setting(QStringLiteral("InactiveTime"), QStringLiteral("0"));
    frmCallTable& window = f.start();
    f.base.process.clock.Advance(100000);
    window.Tick();
    QVERIFY(!window.isMinimized());
    QVERIFY(window.IsShown());
}

void TestCallTableWindow::editNamesUpdatesEveryRowOfTheNumber()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    QStringList prompts;
    modWindow::SetInputBox([&](const QString& prompt, const QString&, const QString& proposal) {
        prompts << prompt + QLatin1Char('|') + proposal;
        return std::optional<QString>(QStringLiteral("Anna Berg"));
    });
    window.EditNamesInfo(true); // no current row: nothing
    QVERIFY(prompts.isEmpty());
    const qint32 in = f.exchange().Offer(0);
    f.exchange().CallerId(in, QStringLiteral("0301234"), QString());
    f.exchange().DialOut(1, QStringLiteral("0301234")); // the outgoing call's called number: remote too
    const qint32 local = f.exchange().Offer(2);
    f.exchange().CalledId(local, QStringLiteral("0301234"), QString()); // here it is the local number
    window.Grid()->setCurrentIndex(window.Model()->index(2, 0));
    window.EditNamesInfo(true);
    modWindow::SetInputBox({});
    QCOMPARE(prompts, QStringList{QStringLiteral("Enter new caller information for number '0301234'|")});
    QCOMPARE(f.monitor->PhoneBook()->Info(QStringLiteral("0301234")), QStringLiteral("Anna Berg"));
    const CallTableModel& model = *window.Model();
    QCOMPARE(model.Value(0, CallTableModel::colLocalName).toString(), QStringLiteral("Anna Berg"));
    QCOMPARE(model.Value(2, CallTableModel::colRemoteName).toString(), QStringLiteral("Anna Berg"));
}

void TestCallTableWindow::callRemoteNumberNeedsARow()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    window.Grid()->setCurrentIndex({});
    window.Action(QStringLiteral("call"))->trigger();
    QCOMPARE(f.base.process.presenter.messages.size(), 1);
    QCOMPARE(f.base.process.presenter.messages[0].text, QStringLiteral("Please select a row!"));
    QCOMPARE(f.base.process.presenter.messages[0].title, QStringLiteral("MORVEK Line Monitor"));
}

void TestCallTableWindow::answerAndHangUpFromTheTable()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    QAction* answer = window.Action(QStringLiteral("answer"));
    QAction* hangUp = window.Action(QStringLiteral("hangup"));
    QCOMPARE(answer->text(), QStringLiteral("&Answer call"));
    QVERIFY(!answer->isEnabled()); // no row yet
    const qint32 handle = f.exchange().Offer(1);
    f.exchange().State(handle, ls_Ring);
    QVERIFY(answer->isEnabled() && hangUp->isEnabled());
    QVERIFY(window.PopupMenu()->actions().contains(answer));
    answer->trigger();
    QCOMPARE(window.Model()->Value(0, CallTableModel::colMessage).toString(), QStringLiteral("Connected"));
    hangUp->trigger();
    QCOMPARE(window.Model()->Value(0, CallTableModel::colMessage).toString(), QStringLiteral("Call finished "));
    QVERIFY(!answer->isEnabled()); // the call is over
}

void TestCallTableWindow::networkStatus_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server") << "server"
                            << "0 clients are connected";
    // The first tick comes before the history is asked for: the connection made at start counts.
    QTest::newRow("client, server listening") << "client"
                                              << "Connected to server";
    QTest::newRow("client, nobody listening") << "client, refused"
                                              << "Error! Not connected to server 127.0.0.1";
}

void TestCallTableWindow::networkStatus()
{
    QFETCH(QString, role);
    QFETCH(QString, expected);
    WindowFixture f;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    setting(QStringLiteral("UseNetwork"), QStringLiteral("1"));
    if (role == u"server") {
        setting(QStringLiteral("IsServer"), QStringLiteral("1"));
        setting(QStringLiteral("NetworkPort"), QStringLiteral("0"));
        setting(QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.1"));
    } else {
        setting(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        setting(QStringLiteral("NetworkPort"), QString::number(server.serverPort()));
        if (role.endsWith(u"refused"))
            server.close();
    }
    frmCallTable& window = f.start();
    QCOMPARE(window.StatusText(3), expected);
}

void TestCallTableWindow::closeEndsAUserStart()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    QPointer<frmCallTable> tracked = &window;
    window.Action(QStringLiteral("exit"))->trigger();
    QVERIFY(!f.monitor->Host()); // the monitor has stopped
    QTRY_VERIFY(!tracked);
    QVERIFY(!f.host->Exists());
}

void TestCallTableWindow::closeOnlyHidesAnAutomationStart()
{
    WindowFixture f(TapiMonitor::StartKind::Automation);
    frmCallTable& window = f.start();
    window.close(); // the close box
    QVERIFY(!window.isVisible());
    QVERIFY(f.monitor->CallTableVisible()); // still loaded
    QVERIFY(f.monitor->Host());
    // The monitor keeps telling the table of calls.
    f.exchange().Offer(0);
    QCOMPARE(window.Model()->rowCount(), 1);
}

QTEST_MAIN(TestCallTableWindow)
#include "TestCallTableWindow.moc"
