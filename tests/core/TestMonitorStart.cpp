/*
 * Starts TapiMonitor through MonitorFixture, with SimExchange settings shaping the simulated
 * exchange: its number of lines, the caller-ID support of each line, and errors in the capability
 * query or in opening a line. Each test writes these settings and any stored line choices before
 * f.start(), because the start reads them. Results are checked through the log, the messages
 * recorded by the presenter, the controls of the line event host, and the counters of
 * RecordingCallTable. Other tests then drive Shutdown, Free and the call table's visibility on the
 * started monitor.
 */
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "mvkghlp.h"

#include <QFile>
#include <QTest>

namespace {

void sim(const QString& name, const QString& value)
{
    reg_SaveSettingString(SimExchange::kKeyPath, name, value);
}

// Reduces recorded boxes to their texts, so message lists can be compared as strings.
QStringList texts(const QList<RecordingPresenter::Box>& boxes)
{
    QStringList result;
    for (const auto& box : boxes)
        result << box.text;
    return result;
}

} // namespace

class TestMonitorStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSequence();
    void membersFollowMonitoredLines();
    void noDevices_data();
    void noDevices();
    void failedCapabilityQueryNeverMonitors();
    void failedOpenIsReportedPerLine();
    void shutdownStopsEverythingAndSavesThePhoneBook();
    void callsStillOpenAreNotWritten();
    void showCallTable();
    void freeAfterAutomationStart();
};

void TestMonitorStart::startSequence()
{
    MonitorFixture f;
    TapiMonitor& monitor = f.start();
    QCOMPARE(modGlobals::InstanceId().size(), 38);
    const QStringList log = f.log();
    // The start logs a version line, then the private folder, then LoadInstances, in that order.
    // value() gives an empty string past the end instead of failing.
    const qsizetype start = log.indexOf(QStringLiteral("Start MorvekTapiMonitor ") + modGlobals::AppVersion());
    QVERIFY(start >= 0);
    QVERIFY(log.value(start + 1).startsWith(QStringLiteral("Private folder ") + modHelper::PrivateFolder()));
    QCOMPARE(log.value(start + 2), QStringLiteral("TapiMonitor:LoadInstances"));
    // The default simulation has three lines. Index 1 has caller ID and is therefore monitored by
    // default.
    QCOMPARE(monitor.Lines().size(), 3);
    QCOMPARE(monitor.Lines()[1].LineName(), QStringLiteral("Simulated line 2"));
    QVERIFY(monitor.Lines()[1].HasCallerId());
    QVERIFY(monitor.Lines()[1].Monitor());
    QCOMPARE(monitor.OpenCalls()->Count(), 0);
    QVERIFY(monitor.PhoneBook());
    QCOMPARE(monitor.CallBackCount(), 0);
    // A plain start shows no message at all.
    QVERIFY(f.process.presenter.messages.isEmpty());
    // A record made now belongs to this instance.
    QCOMPARE(monitor.OpenCalls()->GetCallInfo(1)->Owner(), modGlobals::InstanceId());
}

void TestMonitorStart::membersFollowMonitoredLines()
{
    MonitorFixture f;
    // Worked through: indexes 0 and 1 are stored off. Index 2 keeps its caller-ID default of on.
    // Index 3 gets no caller ID from the exchange, but its stored "1" turns it on. That gives two
    // controls, tagged with the line indexes 2 and 3.
    sim(QStringLiteral("Lines"), QStringLiteral("4"));
    reg_SaveSettingString(clsLineInfo::kMonitorLinesKey, QStringLiteral("Simulated line 1"), QStringLiteral("0"));
    reg_SaveSettingString(clsLineInfo::kMonitorLinesKey, QStringLiteral("Simulated line 2"), QStringLiteral("0"));
    sim(QStringLiteral("Line3CallerId"), QStringLiteral("0"));
    reg_SaveSettingString(clsLineInfo::kMonitorLinesKey, QStringLiteral("Simulated line 4"), QStringLiteral("1"));
    f.start();
    LineEventAdapter& host = *f.monitor().Host();
    QCOMPARE(host.ControlCount(), 2);
    QCOMPARE(host.Control(0)->Tag(), QStringLiteral("2"));
    QCOMPARE(host.Control(1)->Tag(), QStringLiteral("3"));
    // Events of line 3 arrive on member 1 and are mapped back to line 3.
    const qint32 handle = f.exchange().Offer(3);
    QCOMPARE(f.monitor().OpenCalls()->GetCallInfo(handle)->LineIx(), 3);
    QCOMPARE(f.log().last(), QString::number(handle) + QStringLiteral(" Simulated line 4 A new call arrives"));
    // An unmonitored line has no control and produces nothing.
    f.clearLog();
    // Line index 0 was stored off, so this call leaves no trace in the log.
    f.exchange().Offer(0);
    QVERIFY(f.log().isEmpty());
}

void TestMonitorStart::noDevices_data()
{
    QTest::addColumn<QString>("useNetwork");
    QTest::addColumn<int>("messages");
    // Only the stand-alone start reports the missing devices, and it does so once.
    QTest::newRow("stand-alone") << "0" << 1;
    QTest::newRow("network client") << "1" << 0;
}

void TestMonitorStart::noDevices()
{
    QFETCH(QString, useNetwork);
    QFETCH(int, messages);
    MonitorFixture f;
    sim(QStringLiteral("Lines"), QStringLiteral("0"));
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("UseNetwork"), useNetwork);
    f.start();
    QCOMPARE(texts(f.process.presenter.messages).count(QStringLiteral("No TAPI devices found!")), messages);
    if (messages) {
        // The first message carries the vbCritical button style and is also written to the log.
        QCOMPARE(f.process.presenter.messages[0].buttons, vbCritical);
        QVERIFY(f.log().contains(QStringLiteral("No TAPI devices found!")));
    }
    QVERIFY(f.monitor().Lines().isEmpty());
    QCOMPARE(f.table.created, 1); // the call table works all the same
}

void TestMonitorStart::failedCapabilityQueryNeverMonitors()
{
    MonitorFixture f;
    // The capability query of index 1 fails. Even a stored "1" then leaves that line unmonitored
    // and without caller ID, so it gets no control and index 2 moves up to control 1.
    sim(QStringLiteral("Line1CapsError"), QStringLiteral("2"));
    reg_SaveSettingString(clsLineInfo::kMonitorLinesKey, QStringLiteral("Simulated line 2"), QStringLiteral("1"));
    f.start();
    QVERIFY(!f.monitor().Lines()[1].Monitor());
    QVERIFY(!f.monitor().Lines()[1].HasCallerId());
    QCOMPARE(f.monitor().Host()->ControlCount(), 2);
    QCOMPARE(f.monitor().Host()->Control(1)->Tag(), QStringLiteral("2"));
}

void TestMonitorStart::failedOpenIsReportedPerLine()
{
    MonitorFixture f;
    // Opening fails on indexes 0 and 2. Each failure gives one message naming its line, in line
    // order.
    sim(QStringLiteral("Line0OpenError"), QStringLiteral("1"));
    sim(QStringLiteral("Line2OpenError"), QStringLiteral("1"));
    f.start();
    QCOMPARE(texts(f.process.presenter.messages),
             (QStringList{QStringLiteral("Error while activating line Simulated line 1"),
                          QStringLiteral("Error while activating line Simulated line 3")}));
    // The failed lines keep their members; the line between them works.
    QCOMPARE(f.monitor().Host()->ControlCount(), 3);
    f.clearLog();
    // Only index 1 opened, and its call is logged as a single line.
    const qint32 handle = f.exchange().Offer(1);
    QCOMPARE(f.log(), QStringList{QString::number(handle) + QStringLiteral(" Simulated line 2 A new call arrives")});
}

void TestMonitorStart::shutdownStopsEverythingAndSavesThePhoneBook()
{
    MonitorFixture f;
    f.start();
    // The entry added here must appear in the phone book file after Shutdown.
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("0301234"), QStringLiteral("Anna Berg"));
    // Shutdown sets the global stopping flag and drops the host, the open call list and the phone
    // book.
    f.monitor().Shutdown();
    QVERIFY(modGlobals::ShuttingDown());
    QVERIFY(!f.monitor().Host());
    QVERIFY(!f.monitor().OpenCalls());
    QVERIFY(!f.monitor().PhoneBook());
    QFile book(modGlobals::Settings()->IdFile());
    QVERIFY(book.open(QIODevice::ReadOnly));
    // The phone book file holds one entry: the number, a tab, the name, and CRLF.
    QCOMPARE(book.readAll(), QByteArray("0301234\tAnna Berg\r\n"));
    // A second stop finds nothing left to stop.
    f.monitor().Shutdown();
}

void TestMonitorStart::callsStillOpenAreNotWritten()
{
    MonitorFixture f;
    f.start();
    // The call is left connected on index 0. Stopping with it still open writes no calls file.
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().State(handle, ls_Connected);
    f.stop();
    QVERIFY(!QFile::exists(f.callsFile()));
}

void TestMonitorStart::showCallTable()
{
    MonitorFixture f;
    f.start(false);
    RecordingCallTable& table = f.table;
    // After start(false) the call table is not visible.
    QVERIFY(!f.monitor().CallTableVisible());
    // Showing the table the first time creates the window and raises it. ShowCallTable on the
    // existing window makes it visible and raises it again without creating a new one, and hiding
    // it unloads it.
    f.monitor().SetCallTableVisible(true);
    QCOMPARE(table.created, 1);
    QCOMPARE(table.raised, 1);
    QVERIFY(f.monitor().CallTableVisible());
    f.monitor().ShowCallTable();
    QCOMPARE(table.created, 1);
    QCOMPARE(table.madeVisible, 1);
    QCOMPARE(table.raised, 2);
    f.monitor().SetCallTableVisible(false);
    QCOMPARE(table.unloaded, 1);
    QVERIFY(!f.monitor().CallTableVisible());
    // While stopping, the window is neither filled nor raised.
    modGlobals::SetShuttingDown(true);
    f.monitor().ShowCallTable();
    QCOMPARE(table.created, 2);
    QCOMPARE(table.raised, 2);
}

void TestMonitorStart::freeAfterAutomationStart()
{
    MonitorFixture f;
    {
        TapiMonitor user;
        // Free on this default-made monitor leaves its host in place.
        user.Free(); // a user start: nothing happens
        QVERIFY(user.Host());
    }
    // Free and the automation start below run with the stopping flag cleared.
    modGlobals::SetShuttingDown(false);
    // A monitor made for automation creates no table at start. Once its table is visible, Free
    // unloads that table and drops the host.
    auto automation = Composition::MakeMonitor(TapiMonitor::StartKind::Automation, &f.table);
    QCOMPARE(f.table.created, 0); // hidden until an application asks
    automation->SetCallTableVisible(true);
    automation->Free();
    QCOMPARE(f.table.unloaded, 1);
    QVERIFY(!automation->Host());
}

QTEST_GUILESS_MAIN(TestMonitorStart)
#include "TestMonitorStart.moc"
