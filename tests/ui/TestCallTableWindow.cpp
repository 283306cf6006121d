/*
 * Runs the real call table window against a simulated exchange and checks what a user sees and
 * does. That covers its texts and pictures, parking after inactivity and the pop-up on a new call,
 * naming, dialling and answering from rows, status panels, closing, the current row and
 * selections, help, trace, blocked and missed calls, and live durations. WindowFixture builds the
 * monitor and its window host from settings stored after the fixture exists and before start().
 * Tests then make calls happen through exchange(), move the fixture's clock and call Tick. They
 * read the result from the window, its grid and model, the phone book and the presenter's recorded
 * messages.
 */
#include "BlockList.h"
#include "BlockedCall.h"
#include "CallHistoryModel.h"
#include "CallTableModel.h"
#include "GridStyle.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "SimLineProvider.h"
#include "TapiMonitor.h"
#include "TraceModel.h"
#include "clsCommonDialog.h"
#include "clsGridHelper.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "clsMsgHook.h"
#include "clsSettings.h"
#include "clsSystray.h"
#include "frmAbout.h"
#include "frmCallHistory.h"
#include "frmCallTable.h"
#include "frmHelp.h"
#include "frmTrace.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modWindow.h"
#include "mvkghlp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

// Stores a string under the program's settings key. Tests call it after the fixture is built and
// before start(), so the monitor and window created there read it.
void setting(const QString& name, const QString& value)
{
    reg_SaveSettingString(clsSettings::kKeyPath, name, value);
}

// A monitor with the real call table window.
struct WindowFixture
{
    // The start kind decides what closing the window does: a user start ends the monitor, while an
    // automation start only hides the window.
    explicit WindowFixture(TapiMonitor::StartKind startKind = TapiMonitor::StartKind::User)
        : kind(startKind)
    {}
    frmCallTable& start()
    {
        // Host first, then the monitor built onto it, then the host told of its monitor; the short
        // wait lets queued events run before the window is handed back.
        host = std::make_unique<CallTableHost>();
        monitor = Composition::MakeMonitor(kind, host.get());
        host->SetMonitor(monitor.get());
        monitor->ShowCallTable();
        QTest::qWait(10);
        return *host->Window();
    }
    ~WindowFixture()
    {
        monitor.reset(); // the monitor goes before the call table it was given, as in the program
        host.reset();
    }
    // The static_cast takes the monitor's line provider to be the simulated one, whose exchange
    // the tests drive call by call.
    SimExchange& exchange() { return *static_cast<SimLineProvider*>(monitor->Host()->Provider())->Exchange(); }

    // Declared first, so it is built before and destroyed after host and monitor. Tests use its
    // clock, its presenter's recorded messages and its log.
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
    void blockedCallDoesNotPopUp();
    void blockThisNumberFromTheRowMenu();
    void editNamesUpdatesEveryRowOfTheNumber();
    void callRemoteNumberNeedsARow();
    void answerAndHangUpFromTheTable();
    void networkStatus_data();
    void networkStatus();
    void brokerStatus_data();
    void brokerStatus();
    void closeEndsAUserStart();
    void closeOnlyHidesAnAutomationStart();
    void pickedRowStaysCurrent_data();
    void pickedRowStaysCurrent();
    void rowsForExportAndPrint_data();
    void rowsForExportAndPrint();
    void helpShowsTheManual();
    void traceWindowFromTheMenu();
    void missedCallsStandOutAndAreCounted();
    void liveDurationsKeepTheUsersRow();
};

void TestCallTableWindow::windowAsDesigned()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    QCOMPARE(window.windowTitle(), QStringLiteral("Morvek TAPI Monitor"));
    QVERIFY(window.IsShown());
    // With a version a.b.c.d the status panel reads Va.b Build:c.d: the first two dot-separated
    // parts, then everything from the third on.
    QCOMPARE(window.StatusText(4), QStringLiteral("V") + modGlobals::AppVersion().section(u'.', 0, 1) +
                                       QStringLiteral(" Build:") + modGlobals::AppVersion().section(u'.', 2));
    QVERIFY(window.Grid()->isColumnHidden(CallTableModel::colId));
    // The about box joins the same parts with other words: Version: a.b Build c.d.
    QCOMPARE(frmAbout::VersionText(), QStringLiteral("Version: ") + modGlobals::AppVersion().section(u'.', 0, 1) +
                                          QStringLiteral(" Build ") + modGlobals::AppVersion().section(u'.', 2));
    QCOMPARE(window.Action(QStringLiteral("call"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    // Ctrl+X as the Part's table has it, and Ctrl+E, the key an export has elsewhere.
    QCOMPARE(window.Action(QStringLiteral("export"))->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_E)}));
    // A path longer than the about box is wide is shown whole, over several lines.
    const QString path = QStringLiteral("/home/someone/with a long name/Documents/MORVEK/and/deeper/still/Calls.TXT");
    // Wrapped to 120 px, the path needs at least three lines. Removing the breaks gives the path
    // back, so nothing but line breaks was added, and each line fits the width.
    const QString wrapped = frmAbout::WrapPath(path, window.fontMetrics(), 120);
    QVERIFY(wrapped.count(u'\n') >= 2);
    QCOMPARE(QString(wrapped).remove(u'\n'), path);
    for (const QString& line : wrapped.split(u'\n'))
        QVERIFY2(window.fontMetrics().horizontalAdvance(line) <= 120, qPrintable(line));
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
    // The hook answers the layout dialog with Accepted without showing it; clearing it afterwards
    // leaves later dialogs untouched.
    clsCommonDialog::SetHook([](QDialog&) { return int(QDialog::Accepted); });
    window.Action(QStringLiteral("editlayout"))->trigger();
    clsCommonDialog::SetHook({});
    QCOMPARE(window.Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(window.Grid()->selectionMode(), QAbstractItemView::SingleSelection);
    // Calls of the monitor arrive as rows, newest on top.
    f.exchange().Offer(0);
    // Two offers give two rows, and the current index is row 0, the newest.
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
    // Sums each pixel's HSV saturation weighted by its alpha, so transparent pixels count for
    // nothing and a fully grey picture sums to 0.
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
        // Images are compared rather than icons, so two buttons drawing the same picture are
        // caught.
        QVERIFY2(!seen.contains(normal), qPrintable(action->objectName()));
        seen << normal;
        QCOMPARE(saturation(disabled), 0);
        QVERIFY2(saturation(normal) > 0, qPrintable(action->objectName()));
    }
    // The toolbar holds five buttons, all checked above.
    QCOMPARE(seen.size(), 5);
    // A toolbar button follows its menu entry.
    QAction* callButton = toolbar->actions().last();
    // Disabling and re-enabling the menu's call action is watched on the toolbar's last button.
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
    // toTray and popUp are stored as the strings 1 and 0. Parked means hidden, not merely
    // minimised.
    QTest::newRow("tray, pop up") << "1"
                                  << "1" << true << true << true;
    QTest::newRow("tray, no pop up") << "1"
                                     << "0" << true << true << false;
    // Minimised to the taskbar, the window comes back for a call just as from the tray.
    QTest::newRow("taskbar") << "0"
                             << "1" << true << false << true;
    QTest::newRow("taskbar, no pop up") << "0"
                                        << "0" << true << false << false;
    // A desktop without a tray: the taskbar, never a window that only a call brings back.
    QTest::newRow("tray wanted, none there") << "1"
                                             << "1" << false << false << true;
}

void TestCallTableWindow::inactivity()
{
    QFETCH(QString, toTray);
    QFETCH(QString, popUp);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, parked);
    QFETCH(bool, backOnACall);
    // Set before the fixture, and reset by the scope guard on every way out of the test, so a
    // failing check does not carry the override into later tests.
    clsSystray::SetAvailableForTests(trayAvailable);
    const auto restore = qScopeGuard([] { clsSystray::SetAvailableForTests(std::nullopt); });
    WindowFixture f;
    setting(QStringLiteral("MinimizeToTray"), toTray);
    setting(QStringLiteral("PopUpOnNewCall"), popUp);
    frmCallTable& window = f.start();
    // Where there is a tray, the icon is there from the start, not only while parked.
    QCOMPARE(window.Tray() != nullptr, trayAvailable);
    f.base.process.clock.Advance(60);
    window.Tick();
    QVERIFY(!window.isMinimized()); // 60 s is not more than 60 s
    // 61 s passes the limit that 60 s did not reach, so this Tick parks the window or minimises
    // it.
    f.base.process.clock.Advance(1);
    window.Tick();
    // Polled, since the window may change state through the event loop.
    QTRY_COMPARE(!window.IsShown(), parked);
    if (!parked)
        QVERIFY(window.isMinimized());
    if (!trayAvailable)
        QVERIFY(f.base.log().contains(
            QStringLiteral("The desktop shows no system tray: the call table is minimised to the taskbar instead")));

    f.exchange().Offer(0);
    // All three must hold: shown by the window's own account, visible, and not minimised.
    const auto back = [&] { return window.IsShown() && window.isVisible() && !window.isMinimized(); };
    QCOMPARE(back(), backOnACall);
    if (!backOnACall) {
        // A right click on the tray icon does nothing; a left click brings it back.
        MsgHookProc::SendWindowMessage(&window, clsSystray::kNotifyMessage, 1, 517);
        QVERIFY(!back());
        MsgHookProc::SendWindowMessage(&window, clsSystray::kNotifyMessage, 1, 514);
        QVERIFY(back());
    }
    // Coming back does not take the tray icon away, nor make one appear where there is no tray.
    QCOMPARE(window.Tray() != nullptr, trayAvailable);
}

void TestCallTableWindow::neverMinimisesWithInactiveTimeZero()
{
    WindowFixture f;
    // InactiveTime 0 turns parking off, so even 100000 s without activity leave the window shown
    // and not minimised.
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
    // Records each prompt with its proposal and answers with a fixed name, so no dialog opens.
    modWindow::SetInputBox([&](const QString& prompt, const QString&, const QString& proposal) {
        prompts << prompt + QLatin1Char('|') + proposal;
        return std::optional<QString>(QStringLiteral("Anna Berg"));
    });
    // With no current row there is no number to name, so the input box is never asked.
    window.EditNamesInfo(true); // no current row: nothing
    QVERIFY(prompts.isEmpty());
    // Three rows carry 0301234. Row 2 is the incoming caller, row 1 the number dialled out, and
    // row 0 an incoming call where it is the called, local number.
    const qint32 in = f.exchange().Offer(0);
    f.exchange().CallerId(in, QStringLiteral("0301234"), QString());
    f.exchange().DialOut(1, QStringLiteral("0301234")); // the outgoing call's called number: remote too
    const qint32 local = f.exchange().Offer(2);
    f.exchange().CalledId(local, QStringLiteral("0301234"), QString()); // here it is the local number
    // Row 2 is picked: the incoming call, whose remote number is 0301234.
    window.Grid()->setCurrentIndex(window.Model()->index(2, 0));
    window.EditNamesInfo(true);
    modWindow::SetInputBox({});
    // Nothing after the bar, since no name is known yet. One prompt only: the single answer serves
    // every row of the number.
    QCOMPARE(prompts, QStringList{QStringLiteral("Enter new caller information for number '0301234'|")});
    QCOMPARE(f.monitor->PhoneBook()->Info(QStringLiteral("0301234")), QStringLiteral("Anna Berg"));
    const CallTableModel& model = *window.Model();
    // In row 0 the number is the local party, so the name lands in the local name; in row 2 it is
    // the remote name.
    QCOMPARE(model.Value(0, CallTableModel::colLocalName).toString(), QStringLiteral("Anna Berg"));
    QCOMPARE(model.Value(2, CallTableModel::colRemoteName).toString(), QStringLiteral("Anna Berg"));
}

void TestCallTableWindow::callRemoteNumberNeedsARow()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    // An empty index leaves no current row. The call action then only shows a message, which the
    // presenter records instead of showing it.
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
    // A ringing call gives the table a current row and enables both actions, which the row menu
    // offers too.
    const qint32 handle = f.exchange().Offer(1);
    f.exchange().State(handle, ls_Ring);
    QVERIFY(answer->isEnabled() && hangUp->isEnabled());
    QVERIFY(window.PopupMenu()->actions().contains(answer));
    answer->trigger();
    QCOMPARE(window.Model()->Value(0, CallTableModel::colMessage).toString(), QStringLiteral("Connected"));
    hangUp->trigger();
    // The trailing space is part of the message as the model holds it.
    QCOMPARE(window.Model()->Value(0, CallTableModel::colMessage).toString(), QStringLiteral("Call finished "));
    QVERIFY(!answer->isEnabled()); // the call is over
}

void TestCallTableWindow::networkStatus_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("expected");
    // No client connects in this test, so the count stays 0.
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
    // A local server on a free port gives the client something to reach. In the refused case it is
    // closed again before start, so the client's connection attempt fails.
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
    // Polled until the status panel shows the expected text.
    QTRY_COMPARE(window.StatusText(3), expected);
}

void TestCallTableWindow::brokerStatus_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("shown"); // empty: the panel is hidden
    // Off keeps the panel hidden. Every other state shows its text, with the queued count in the
    // two rows that have events waiting, and the broker's address in the tool tip.
    QTest::newRow("not used") << int(BrokerStatus::State::Off) << 0 << QString();
    QTest::newRow("connecting") << int(BrokerStatus::State::Connecting) << 0 << QStringLiteral("MQTT: connecting");
    QTest::newRow("connected, sending") << int(BrokerStatus::State::Connected) << 3
                                        << QStringLiteral("MQTT: connected, 3 events queued");
    QTest::newRow("refused") << int(BrokerStatus::State::Refused) << 12
                             << QStringLiteral("MQTT: refused, 12 events queued");
}

void TestCallTableWindow::brokerStatus()
{
    QFETCH(int, state);
    QFETCH(int, queued);
    QFETCH(QString, shown);
    WindowFixture f;
    frmCallTable& window = f.start();
    auto* panel = window.findChild<QLabel*>(QStringLiteral("lblBroker"));
    QVERIFY(panel);
    // Hidden before any broker status arrives.
    QVERIFY(panel->isHidden());
    f.monitor->SetBroker({BrokerStatus::State(state), queued, QStringLiteral("mqtt.example:1883")});
    QCOMPARE(panel->isHidden(), shown.isEmpty());
    if (!shown.isEmpty()) {
        QCOMPARE(panel->text(), shown);
        QCOMPARE(panel->toolTip(), QStringLiteral("The site's message broker mqtt.example:1883"));
    }
}

void TestCallTableWindow::closeEndsAUserStart()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    // The QPointer turns null once the window is deleted, which may come after the exit action
    // returns, hence QTRY_VERIFY.
    QPointer<frmCallTable> tracked = &window;
    window.Action(QStringLiteral("exit"))->trigger();
    QVERIFY(!f.monitor->Host()); // the monitor has stopped
    QTRY_VERIFY(!tracked);
    // The host then reports no window.
    QVERIFY(!f.host->Exists());
}

void TestCallTableWindow::closeOnlyHidesAnAutomationStart()
{
    WindowFixture f(TapiMonitor::StartKind::Automation);
    frmCallTable& window = f.start();
    window.close(); // the close box
    // Only hidden: the monitor still counts the table as shown and keeps its host.
    QVERIFY(!window.isVisible());
    QVERIFY(f.monitor->CallTableVisible()); // still loaded
    QVERIFY(f.monitor->Host());
    // The monitor keeps telling the table of calls.
    f.exchange().Offer(0);
    QCOMPARE(window.Model()->rowCount(), 1);
}

namespace {

// Three ringing calls from 0301, 0302 and 0303, the newest on top; their handles, oldest first.
QList<qint32> offerThree(WindowFixture& f)
{
    QList<qint32> handles;
    for (int i = 1; i <= 3; ++i) {
        // Each call gets its number just after it is offered, so 0303, the last, ends up at row 0.
        handles << f.exchange().Offer(i - 1);
        f.exchange().CallerId(handles.last(), QStringLiteral("030%1").arg(i), QString());
    }
    return handles;
}

QPoint rowCentre(const QTableView& grid, int row)
{
    // visualRect is in viewport coordinates, which is why the clicks go to grid.viewport(); the
    // remote-number cell is used as the row's target.
    return grid.visualRect(grid.model()->index(row, CallTableModel::colRemoteNumber)).center();
}

} // namespace

// The current row is where Ctrl+T dials and Ctrl+R names: a row the user picked must not move to
// whoever rings next.
void TestCallTableWindow::pickedRowStaysCurrent_data()
{
    QTest::addColumn<QString>("userAction");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("current"); // the remote number of the current row afterwards
    QTest::newRow("nothing picked: follows a new call") << "none"
                                                        << "new call"
                                                        << "0401";
    // With nothing picked, the current row moves to the call that changed: the oldest, 0301, at
    // the bottom.
    QTest::newRow("nothing picked: follows a changed call") << "none"
                                                            << "oldest changes"
                                                            << "0301";
    QTest::newRow("clicked: a new call does not move it") << "click 0302"
                                                          << "new call"
                                                          << "0302";
    QTest::newRow("clicked: a change of another call does not") << "click 0302"
                                                                << "oldest changes"
                                                                << "0302";
    QTest::newRow("arrow key: a new call does not move it") << "key down"
                                                            << "new call"
                                                            << "0302";
    QTest::newRow("Escape: follows again") << "click 0302, Escape"
                                           << "new call"
                                           << "0401";
    // Minimising after 61 s idle forgets the pick, so the current row follows the next new call
    // again.
    QTest::newRow("left alone until it minimised: follows again") << "click 0302, idle"
                                                                  << "new call"
                                                                  << "0401";
    // Clicking the row that is current already still counts as a pick, so 0303 stays current when
    // 0401 pushes it down to row 1.
    QTest::newRow("the current row clicked: it stays") << "click 0303"
                                                       << "new call"
                                                       << "0303";
    QTest::newRow("extended selection: clicked, it stays") << "extended, click 0302"
                                                           << "new call"
                                                           << "0302";
    QTest::newRow("extended selection: Escape, nothing stays highlighted") << "extended, click 0302, Escape"
                                                                           << "new call"
                                                                           << "0401";
}

void TestCallTableWindow::pickedRowStaysCurrent()
{
    QFETCH(QString, userAction);
    QFETCH(QString, event);
    QFETCH(QString, current);
    WindowFixture f;
    // 60 s of inactivity and the taskbar, so the idle case minimises instead of parking, and
    // showNormal brings the window back.
    setting(QStringLiteral("InactiveTime"), QStringLiteral("60"));
    setting(QStringLiteral("MinimizeToTray"), QStringLiteral("0"));
    // Marks the third simulated line for outgoing calls, for the Ctrl+T dial at the end.
    reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("Simulated line 3"), QStringLiteral("1"));
    frmCallTable& window = f.start();
    // Active, so the key clicks below go to this window.
    window.activateWindow();
    QTableView& grid = *window.Grid();
    if (userAction.startsWith(u"extended")) {
        GridStyle style = GridStyle::Of(&grid);
        // Multi-selection mode 2, the one rowsForExportAndPrint calls extended.
        style.multiSelect = 2;
        GridStyle::Apply(&grid, style);
    }
    const QList<qint32> handles = offerThree(f);
    const auto remoteOfCurrent = [&] {
        return window.Model()->Value(grid.currentIndex().row(), CallTableModel::colRemoteNumber).toString();
    };
    // Before any user action the newest call, 0303 at row 0, is current.
    QCOMPARE(remoteOfCurrent(), QStringLiteral("0303"));
    if (userAction.contains(u"click 0302"))
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowCentre(grid, 1));
    if (userAction.contains(u"click 0303")) // the first cell of the row that is current already
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(0, CallTableModel::colInOut)).center());
    if (userAction == u"key down") {
        grid.setFocus();
        // Down from row 0 moves to row 1, 0302, just as a click there would.
        QTest::keyClick(&grid, Qt::Key_Down);
    }
    if (userAction.contains(u"0302") || userAction == u"key down")
        QCOMPARE(remoteOfCurrent(), QStringLiteral("0302"));
    if (userAction.endsWith(u"Escape"))
        QTest::keyClick(&grid, Qt::Key_Escape);
    if (userAction.endsWith(u"idle")) {
        // 61 s is past the 60 s set above, so the window minimises.
        f.base.process.clock.Advance(61);
        window.Tick();
        QVERIFY(window.isMinimized());
        window.showNormal();
    }

    if (event == u"new call") {
        const qint32 handle = f.exchange().Offer(1);
        f.exchange().CallerId(handle, QStringLiteral("0401"), QString());
    } else {
        // The oldest call (0301, the bottom row) is answered.
        f.exchange().State(handles.first(), ls_Connected);
    }
    QCOMPARE(remoteOfCurrent(), current);
    // A name that arrives meanwhile moves nothing either.
    f.monitor->PhoneBook()->SetInfo(QStringLiteral("0301"), QStringLiteral("Named meanwhile"));
    QCOMPARE(remoteOfCurrent(), current);
    // Whatever is highlighted is the current row: no other row looks like the one that is dialled.
    for (const QModelIndex& selected : grid.selectionModel()->selectedRows())
        QCOMPARE(selected.row(), grid.currentIndex().row());
    // What the user sees highlighted is what Ctrl+T dials: the simulated exchange makes the
    // outgoing call a new row on top, its remote number the number dialled.
    QTest::keyClick(&grid, Qt::Key_T, Qt::ControlModifier);
    // The dialled call appears as a new outgoing row on top. Polled, since it arrives through the
    // simulated exchange.
    QTRY_COMPARE(window.Model()->Value(0, CallTableModel::colInOut).toBool(), false);
    QCOMPARE(window.Model()->Value(0, CallTableModel::colRemoteNumber).toString(), current);
}

// Only rows the user selected on purpose are a selection; the highlighted current row is not.
void TestCallTableWindow::rowsForExportAndPrint_data()
{
    QTest::addColumn<QString>("mode"); // the layout's multi-selection: none, simple, extended
    QTest::addColumn<QString>("userAction");
    QTest::addColumn<int>("exported");
    QTest::addColumn<int>("printed");
    // Four rows each time. The two numbers are the rows the export cut and the print cut hold.
    QTest::newRow("none: nothing done, every row") << "none"
                                                   << "none" << 4 << 4;
    QTest::newRow("none: a row clicked, still every row") << "none"
                                                          << "click" << 4 << 4;
    QTest::newRow("none: Ctrl+A does not select") << "none"
                                                  << "ctrl+a" << 4 << 4;
    QTest::newRow("extended: nothing done, every row") << "extended"
                                                       << "none" << 4 << 4;
    QTest::newRow("extended: one clicked, that row") << "extended"
                                                     << "click" << 1 << 4;
    QTest::newRow("extended: Ctrl+A, every row") << "extended"
                                                 << "ctrl+a" << 4 << 4;
    QTest::newRow("extended: shift+click, a range of three") << "extended"
                                                             << "shift" << 3 << 3;
    QTest::newRow("extended: ctrl+click, two rows") << "extended"
                                                    << "ctrl" << 2 << 2;
    QTest::newRow("simple: two clicks, two rows") << "simple"
                                                  << "ctrl" << 2 << 2;
}

void TestCallTableWindow::rowsForExportAndPrint()
{
    QFETCH(QString, mode);
    QFETCH(QString, userAction);
    QFETCH(int, exported);
    QFETCH(int, printed);
    WindowFixture f;
    frmCallTable& window = f.start();
    QTableView& grid = *window.Grid();
    GridStyle style = GridStyle::Of(&grid);
    // Layout multi-selection: 0 for none, 1 for simple, 2 for extended.
    style.multiSelect = mode == u"none" ? 0 : mode == u"simple" ? 1 : 2;
    GridStyle::Apply(&grid, style);
    const QList<qint32> handles = offerThree(f);
    // A fourth call, 0304, goes on top, so row 3 at the bottom is 0301.
    f.exchange().CallerId(f.exchange().Offer(0), QStringLiteral("0304"), QString());
    QCOMPARE(window.Model()->rowCount(), 4);
    grid.setFocus();
    if (userAction == u"click") {
        // In extended mode one click selects that row for export, yet printing still takes every
        // row, as the data rows show.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowCentre(grid, 2));
    } else if (userAction == u"ctrl+a") {
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    } else if (userAction == u"shift") {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowCentre(grid, 1));
        // Shift-click from row 1 to row 3 covers three rows.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(grid, 3));
    } else if (userAction == u"ctrl") {
        // Simple mode toggles rows with plain clicks; extended mode needs Ctrl to add a row rather
        // than replace the selection.
        const Qt::KeyboardModifiers first = mode == u"simple" ? Qt::NoModifier : Qt::ControlModifier;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, first, rowCentre(grid, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, first, rowCentre(grid, 2));
    }
    // A call that changes and a name that arrives meanwhile move neither the selection nor what
    // is exported.
    f.exchange().State(handles.first(), ls_Connected);
    f.monitor->PhoneBook()->SetInfo(QStringLiteral("0301"), QStringLiteral("Named meanwhile"));
    QCOMPARE(clsGridHelper::ExportCut(grid).rows.size(), exported);
    QCOMPARE(clsGridHelper::PrintCut(grid).rows.size(), printed);
}

void TestCallTableWindow::helpShowsTheManual()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    // The build tree keeps the manual where an installed program has it.
    const QString manual = frmHelp::ManualCandidates().constFirst();
    QVERIFY2(QFileInfo::exists(manual), qPrintable(manual));
    window.Action(QStringLiteral("help"))->trigger();
    // Shown() gives the help window on screen, if there is one. Holding it in a QPointer lets the
    // test see it deleted after close.
    QPointer<frmHelp> help = frmHelp::Shown();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Morvek TAPI Monitor \u2013 Help"));
    QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("./run.sh")));
    help->close();
    QTRY_VERIFY(!help);
    // A manual that was found produces no message.
    QVERIFY(f.base.process.presenter.messages.isEmpty());

    // Without it the user is told where it was looked for, instead of nothing happening.
    const QString away = manual + QStringLiteral(".away");
    QVERIFY(QFile::rename(manual, away));
    // The guard renames the manual back however the test ends, so later runs find it.
    const auto putBack = qScopeGuard([&] { QFile::rename(away, manual); });
    window.Action(QStringLiteral("help"))->trigger();
    // No help window opens, and the single message names the path that was looked for.
    QVERIFY(!frmHelp::Shown());
    QCOMPARE(f.base.process.presenter.messages.size(), 1);
    QCOMPARE(f.base.process.presenter.messages[0].text,
             QStringLiteral("The manual cannot be found. It is looked for as %1.").arg(manual));
}

// A trace window the user closed comes back from the Options menu, also where the settings leave
// it off, and then shows the lines that follow.
void TestCallTableWindow::traceWindowFromTheMenu()
{
    WindowFixture f;
    // Installed before start(), before the window that offers the trace action exists.
    frmTrace::InstallFactory();
    // TraceWindow 0 means no trace window at start, so the first search finds none.
    setting(QStringLiteral("TraceWindow"), QStringLiteral("0"));
    frmCallTable& window = f.start();
    const auto traceWindow = [] {
        frmTrace* found = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            found = found ? found : qobject_cast<frmTrace*>(widget);
        return found;
    };
    QVERIFY(!traceWindow());
    QAction* show = window.Action(QStringLiteral("trace"));
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("Show &trace window"));
    show->trigger();
    frmTrace* trace = traceWindow();
    QVERIFY(trace);
    QVERIFY(trace->isVisible());
    trace->close(); // the close box hides it
    QVERIFY(!trace->isVisible());
    f.exchange().Offer(0);
    // Hidden, the trace window still takes lines: the offered call adds rows to its model.
    QVERIFY(trace->Model()->rowCount() > 0);
    show->trigger();
    QVERIFY(trace->isVisible());
}

void TestCallTableWindow::blockedCallDoesNotPopUp()
{
    clsSystray::SetAvailableForTests(true);
    const auto restore = qScopeGuard([] { clsSystray::SetAvailableForTests(std::nullopt); });
    WindowFixture f;
    setting(QStringLiteral("MinimizeToTray"), QStringLiteral("1"));
    setting(QStringLiteral("PopUpOnNewCall"), QStringLiteral("1"));
    setting(QStringLiteral("MarkMissedCalls"), QStringLiteral("1"));
    setting(QStringLiteral("RejectBlockedCalls"), QStringLiteral("0")); // it rings on: no pop-up all the same
    // The trailing star makes this a prefix entry, so any number beginning 0900 is blocked.
    QVERIFY(BlockList().Add(QStringLiteral("0900*")));
    frmCallTable& window = f.start();
    // The window is parked first, so a pop-up would show as IsShown turning true.
    f.base.process.clock.Advance(61);
    window.Tick();
    QTRY_VERIFY(!window.IsShown());

    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("09001234"), QString());
    f.exchange().State(handle, ls_Ring);
    QVERIFY(!window.IsShown());
    f.exchange().State(handle, ls_Disconnected);
    QVERIFY(!window.IsShown());
    // Marking of missed calls is on and the call ended unanswered, yet a blocked call adds nothing
    // to the missed count.
    QCOMPARE(window.NewMissedCalls(), 0);
    // Its row says so: the grid's icon, colour and the message.
    QAbstractItemModel* rows = window.Grid()->model();
    QCOMPARE(rows->index(0, CallTableModel::colMessage).data().toString(), BlockedCall::kMessage);
    // Icons are compared by cache key, colours by value.
    QCOMPARE(rows->index(0, CallTableModel::colInOut).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             GridStyle::BlockedIcon().cacheKey());
    QCOMPARE(rows->index(0, CallTableModel::colRemoteNumber).data(Qt::ForegroundRole).value<QColor>(),
             GridStyle::BlockedColour());

    // Another caller brings the window back, as ever.
    const qint32 other = f.exchange().Offer(0);
    f.exchange().CallerId(other, QStringLiteral("0301234"), QString());
    // The unblocked number, once its caller ID arrives, shows the parked window.
    QVERIFY(window.IsShown());
}

void TestCallTableWindow::blockThisNumberFromTheRowMenu()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    window.resize(900, 400);
    const qint32 handle = f.exchange().Offer(0);
    // The number has a space: the list keeps the text as shown, but Match finds it without the
    // space.
    f.exchange().CallerId(handle, QStringLiteral("0301 234"), QString());
    f.exchange().State(handle, ls_Disconnected);
    QTableView* grid = window.Grid();
    QMenu* menu = window.PopupMenu();
    auto* block = menu->findChild<QAction*>(QStringLiteral("actBlockNumber"));
    QVERIFY(block);
    const auto rightClickOnTheRow = [&] {
        const QRect cell = grid->visualRect(grid->model()->index(0, CallTableModel::colRemoteNumber));
        QVERIFY(cell.isValid());
        // Through the window system, which turns the right button into the context menu's request.
        QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, grid->viewport()->mapTo(&window, cell.center()));
        QTRY_VERIFY(menu->isVisible());
    };
    const auto choose = [&] {
        // Clicks the block entry where the menu draws it, then waits for the menu to close.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(block).center());
        QTRY_VERIFY(!menu->isVisible());
    };

    rightClickOnTheRow();
    QCOMPARE(block->text(), QStringLiteral("&Block this number"));
    QVERIFY(block->isEnabled());
    choose();
    BlockList list;
    QVERIFY(list.Match(QStringLiteral("0301234")));
    QCOMPARE(list.Entries().constFirst().text, QStringLiteral("0301 234"));

    rightClickOnTheRow();
    // Opened again on the same row, the entry now offers to unblock and takes the number off the
    // list.
    QCOMPARE(block->text(), QStringLiteral("Un&block this number"));
    choose();
    QVERIFY(!list.Match(QStringLiteral("0301234")));

    // A number that a prefix blocks is taken off the list only in its dialog.
    QVERIFY(list.Add(QStringLiteral("030*")));
    rightClickOnTheRow();
    // Under a prefix entry the menu item names the pattern and is disabled.
    QCOMPARE(block->text(), QStringLiteral("Blocked by “030*”"));
    QVERIFY(!block->isEnabled());
    menu->close();
}

// Expands to main(); QtTest runs the slots in their declared order, including those defined below.
QTEST_MAIN(TestCallTableWindow)
void TestCallTableWindow::missedCallsStandOutAndAreCounted()
{
    WindowFixture f;
    frmCallTable& window = f.start();
    auto* button = window.findChild<QToolButton*>(QStringLiteral("cmdMissedCalls"));
    // The missed-calls button stays hidden while nothing is missed.
    QVERIFY(button && button->isHidden());

    const qint32 missed = f.exchange().Offer(0);
    f.exchange().CallerId(missed, QStringLiteral("0301"), QString());
    f.exchange().State(missed, ls_Ring);
    QCOMPARE(window.NewMissedCalls(), 0); // still ringing
    f.exchange().State(missed, ls_Disconnected);
    const qint32 answered = f.exchange().Offer(1);
    f.exchange().State(answered, ls_Connected);
    // An answered call that ends is not missed, so the count stays at 1.
    f.exchange().State(answered, ls_Disconnected);

    QCOMPARE(window.NewMissedCalls(), 1);
    QVERIFY(!button->isHidden());
    QCOMPARE(button->text(), QStringLiteral("1 missed call"));
    // The tray tip carries the count on its own last line.
    QVERIFY(window.TrayToolTip().endsWith(QLatin1String("\n1 missed call")));
    // What the grid shows: the missed call's row in the missed colour with its icon, the other not.
    const QAbstractItemModel& shown = *window.Grid()->model();
    // The missed call is the older one, at row 1. The answered call at row 0 gets neither the icon
    // nor the missed colour.
    QCOMPARE(shown.index(1, CallTableModel::colMessage).data().toString(), QStringLiteral("Missed call"));
    QCOMPARE(shown.index(1, CallTableModel::colRemoteNumber).data(Qt::ForegroundRole).value<QColor>(),
             GridStyle::MissedDefault());
    QVERIFY(!shown.index(1, CallTableModel::colInOut).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(shown.index(0, CallTableModel::colInOut).data(Qt::DecorationRole).isNull());
    QVERIFY(shown.index(0, CallTableModel::colRemoteNumber).data(Qt::ForegroundRole).value<QColor>() !=
            GridStyle::MissedDefault());
    // The layout's own colour for missed calls wins over the default.
    GridStyle style = GridStyle::Of(window.Grid());
    // Set through the layout and applied, the colour shows at once in another column too, and it
    // survives a JSON round trip.
    style.missedFore = QColor(Qt::darkMagenta);
    GridStyle::Apply(window.Grid(), style);
    QCOMPARE(shown.index(1, CallTableModel::colStart).data(Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::darkMagenta));
    QCOMPARE(GridStyle::fromJson(style.toJson(), {}).missedFore, QColor(Qt::darkMagenta));

    // One click lists them and counts them as seen, also for the next start.
    f.base.process.clock.Advance(30);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(window.NewMissedCalls(), 0);
    QVERIFY(button->isHidden());
    // The stamp stored is the clock's time at the click, 30 s after the calls.
    QCOMPARE(modGlobals::Settings()->MissedCallsSeen(), modHelper::DateToStamp(f.base.process.clock.Now()));
    QVERIFY(!window.TrayToolTip().contains(QLatin1String("missed")));
    // They are listed: the call history, on the missed calls.
    QVERIFY(window.HistoryWindow() && window.HistoryWindow()->isVisible());
    QCOMPARE(window.HistoryWindow()->DirectionBox()->currentText(), QStringLiteral("Missed"));

    // A call that rang while the user looked, and was missed after: counted, and in the list.
    const qint32 overlapping = f.exchange().Offer(2);
    f.exchange().CallerId(overlapping, QStringLiteral("0777"), QString());
    f.base.process.clock.Advance(90);
    window.ShowMissedCalls();
    f.base.process.clock.Advance(30);
    f.exchange().State(overlapping, ls_Disconnected);
    QCOMPARE(window.NewMissedCalls(), 1);
    QTest::mouseClick(button, Qt::LeftButton);
    const CallHistoryModel& listed = *window.HistoryWindow()->Model();
    // Polled until the list fills; its first row is the latest missed call.
    QTRY_VERIFY(listed.rowCount() >= 1);
    QCOMPARE(listed.index(0, CallHistoryModel::colNumber).data().toString(), QStringLiteral("0777"));
}

void TestCallTableWindow::liveDurationsKeepTheUsersRow()
{
    WindowFixture f;
    // InactiveTime 0 keeps the window from minimising while the clock moves on.
    setting(QStringLiteral("InactiveTime"), QStringLiteral("0"));
    frmCallTable& window = f.start();
    QTableView& grid = *window.Grid();
    const QList<qint32> handles = offerThree(f);
    // Answering the middle call gives the table something to count, which starts the live timer.
    f.exchange().State(handles[1], ls_Connected); // the middle row
    QVERIFY(window.LiveTimer()->isActive());
    // The user picks the bottom row. It must stay current and alone in the selection, and the view
    // must not scroll, while row 1 counts up.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowCentre(grid, 2));
    QCOMPARE(grid.currentIndex().row(), 2);
    const int scrolled = grid.horizontalScrollBar()->value();

    f.base.process.clock.Advance(42);
    // 42 s after the answer, the live update shows 00:00:42 without any Tick from the test.
    QTRY_COMPARE(window.Model()->data(window.Model()->index(1, CallTableModel::colDuration)).toString(),
                 QStringLiteral("00:00:42"));
    QCOMPARE(grid.currentIndex().row(), 2);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.horizontalScrollBar()->value(), scrolled);
    // The history shows the call in progress above the calls file's calls, counting up too.
    window.Action(QStringLiteral("history"))->trigger();
    QVERIFY(window.HistoryWindow());
    QTableView& inProgress = *window.HistoryWindow()->InProgressView();
    QVERIFY(inProgress.isVisible());
    // Three calls in progress: the answered one and two that still ring.
    QCOMPARE(inProgress.model()->rowCount(), 3); // two still ring
    // The in-progress view uses the call table's columns; row 1 is the answered call here too.
    const QModelIndex duration = inProgress.model()->index(1, CallTableModel::colDuration);
    f.base.process.clock.Advance(3);
    QTRY_COMPARE(duration.data().toString(), QStringLiteral("00:00:45"));
    // Rewinding the 3 s makes the call end 42 s after it was answered, which the last check reads.
    f.base.process.clock.Advance(-3);
    // Nothing left to count: the timer rests.
    f.exchange().State(handles[1], ls_Disconnected);
    QTRY_VERIFY(!window.LiveTimer()->isActive());
    QCOMPARE(inProgress.model()->rowCount(), 2);
    for (const qint32 handle : {handles[0], handles[2]})
        f.exchange().State(handle, ls_Disconnected);
    // With no call left in progress, the view is hidden.
    QVERIFY(!inProgress.isVisible());
    // Ended, the row keeps 00:00:42, the time from answer to hang-up.
    QCOMPARE(window.Model()->data(window.Model()->index(1, CallTableModel::colDuration)).toString(),
             QStringLiteral("00:00:42"));
}

#include "TestCallTableWindow.moc"
