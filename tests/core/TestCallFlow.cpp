#include "MonitorFixture.h"
#include "SimExchange.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "iCallTable.h"
#include "modCallsFile.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "mvkghlp.h"

#include <QSet>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// An attached application that records what it is told and may rename, promote, fail or keep
// its answer back until the test gives it.
class RecordingCallBack : public iCallBack
{
public:
    void CallArrive(QString number, QString name, Done done) override
    {
        arrivals << number + QLatin1Char('=') + name;
        answer(done, rename.isEmpty() ? name : rename);
    }
    void TAPIMessageArrived(CallInfoPtr record, Done done) override
    {
        messages << record->LastMsg();
        if (promote)
            record->SetPromoted(true);
        answer(done, {});
    }
    QString Owner() const override { return owner; }
    void answer(const Done& done, const QString& name)
    {
        const CallBackAnswer given = gone   ? CallBackAnswer{false, {}, 440, QStringLiteral("gone"), true}
                                     : fail ? CallBackAnswer{false, {}, 440, QStringLiteral("Automation error")}
                                            : CallBackAnswer{true, name, 0, {}};
        if (silent)
            later << [done, given] { done(given); };
        else
            done(given);
    }
    QStringList arrivals;
    QStringList messages;
    QString rename;
    bool promote = false;
    bool fail = false;
    bool gone = false; // its object no longer exists
    QString owner;
    bool silent = false; // answers only when the test runs what is in later
    QList<std::function<void()>> later;
};

// The network side, recording what the call-changed step hands it.
class RecordingNetwork : public iMonitorNetwork
{
public:
    void BroadcastCallingInfo(const clsCallInfo& record) override { broadcast << record.Serialize(true); }
    void CallInfoChanged(const clsCallInfo& record) override { sent << record.Serialize(true); }
    void GetRecentCalls() override { ++historyRequests; }
    void StopNetwork() override {}
    QStringList broadcast;
    QStringList sent;
    int historyRequests = 0;
};

void writeCallsFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray historyLine(int i)
{
    return QStringLiteral("20110315143005\t20110315143105\t1\t\t\t%1\t\t0\tCall finished \t1").arg(i).toLocal8Bit();
}

} // namespace

class TestCallFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void incomingCallIsPromotedOnce();
    void applicationNamesTheCaller();
    void promotedByTheApplicationRaisesNoArrival();
    void outgoingCallIsNeverArrival();
    void outgoingCallHasTheLinesOwnNumber_data();
    void outgoingCallHasTheLinesOwnNumber();
    void failingCallBackCostsOnlyThatApplication();
    void goneCallBackCostsItsApplicationNothing();
    void slowApplicationHoldsNoCall();
    void freeCallBack();
    void finishedCallsInTheCallsFile();
    void appendEndsACutLine();
    void callsFileFailureIsReportedWithItsStep();
    void failingCallTableCostsNoCallsFileLine();
    void fullDiskKeepsTheCalls();
    void shortWriteLeavesNoTornLine();
    void networkRoles_data();
    void networkRoles();
    void historyFromFilesOfOtherTools_data();
    void historyFromFilesOfOtherTools();
    void history_data();
    void history();
    void historyOfANetworkClientComesFromTheServer();
    void raiseTestEvent();
};

void TestCallFlow::incomingCallIsPromotedOnce()
{
    MonitorFixture f;
    f.start();
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("0301234"), QStringLiteral("Anna Berg"));
    auto app = std::make_shared<RecordingCallBack>();
    QVERIFY(!f.monitor().AttachCallBack(app).isEmpty());
    QSignalSpy tapiMsg(&f.monitor(), &TapiMonitor::TapiMsg);
    QStringList arrivals;
    connect(&f.monitor(), &TapiMonitor::CallArrive, this,
            [&](const QString& number, QString& name) { arrivals << number + QLatin1Char('=') + name; });

    const qint32 handle = f.exchange().Offer(0);
    QCOMPARE(tapiMsg.size(), 1);
    QCOMPARE(app->messages, QStringList{QStringLiteral("A new call arrives")});
    QVERIFY(arrivals.isEmpty()); // no number yet

    f.exchange().CallerId(handle, QStringLiteral("0301234"), QString());
    QCOMPARE(tapiMsg.size(), 2);
    QCOMPARE(arrivals, QStringList{QStringLiteral("0301234=Anna Berg")});
    QCOMPARE(app->arrivals, QStringList{QStringLiteral("0301234=Anna Berg")});

    f.exchange().State(handle, ls_Connected);
    f.exchange().State(handle, ls_Disconnected);
    QCOMPARE(tapiMsg.size(), 2); // promoted: nothing more for applications
    QCOMPARE(app->messages.size(), 2);
}

void TestCallFlow::applicationNamesTheCaller()
{
    MonitorFixture f;
    f.start();
    auto first = std::make_shared<RecordingCallBack>();
    auto second = std::make_shared<RecordingCallBack>();
    first->rename = QStringLiteral("Named by the first");
    second->rename = QStringLiteral("Named by the second");
    f.monitor().AttachCallBack(first);
    f.monitor().AttachCallBack(second);
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("555"), QString());
    QCOMPARE(second->arrivals, QStringList{QStringLiteral("555=Named by the first")});
    QCOMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("555")), QStringLiteral("Named by the second"));
    // Each stored name reached the call table's rows.
    QCOMPARE(f.table.callers,
             (QStringList{QStringLiteral("555\tNamed by the first"), QStringLiteral("555\tNamed by the second")}));
    // The call's own row keeps the name through its later changes, and the calls file has it.
    f.exchange().State(handle, ls_Connected);
    QCOMPARE(f.table.records.last().split(u'\t')[6], QStringLiteral("Named by the second"));
    f.exchange().State(handle, ls_Disconnected);
    QCOMPARE(f.table.records.last().split(u'\t')[6], QStringLiteral("Named by the second"));
    QVERIFY(f.callsFileContent().contains("\t555\tNamed by the second\t"));
}

void TestCallFlow::promotedByTheApplicationRaisesNoArrival()
{
    MonitorFixture f;
    f.start();
    auto app = std::make_shared<RecordingCallBack>();
    app->promote = true;
    f.monitor().AttachCallBack(app);
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("555"), QString());
    QVERIFY(app->arrivals.isEmpty());
    QCOMPARE(app->messages.size(), 1); // promoted after the first message: told no more
}

void TestCallFlow::outgoingCallIsNeverArrival()
{
    MonitorFixture f;
    f.start();
    auto app = std::make_shared<RecordingCallBack>();
    f.monitor().AttachCallBack(app);
    const qint32 handle = f.exchange().DialOut(0, QStringLiteral("0401112223"));
    f.exchange().State(handle, ls_Connected);
    f.exchange().State(handle, ls_Disconnected);
    QVERIFY(app->arrivals.isEmpty());
    // Dial tone, dialling, called number, proceeding, connected, disconnected: every change.
    QCOMPARE(app->messages.size(), 6);
}

void TestCallFlow::outgoingCallHasTheLinesOwnNumber_data()
{
    QTest::addColumn<QString>("ownNumber");
    QTest::newRow("the line knows its number") << QStringLiteral("0301999");
    QTest::newRow("the line does not") << QString();
}

void TestCallFlow::outgoingCallHasTheLinesOwnNumber()
{
    QFETCH(QString, ownNumber);
    MonitorFixture f;
    if (!ownNumber.isEmpty())
        reg_SaveSettingString(SimExchange::kKeyPath, QStringLiteral("Line0Number"), ownNumber);
    f.start();
    const qint32 handle = f.exchange().DialOut(0, QStringLiteral("0401112223"));
    f.exchange().State(handle, ls_Disconnected);
    // The call file's calling number of an outgoing call is its Local Number.
    const QStringList fields = QString::fromUtf8(f.callsFileContent()).split(u'\t');
    QCOMPARE(fields.value(2), QStringLiteral("0"));
    QCOMPARE(fields.value(5), ownNumber);
}

// One application's failure or silence costs only that application: the others are told, the
// call goes on to the table and the calls file, and one that keeps failing is detached.
void TestCallFlow::failingCallBackCostsOnlyThatApplication()
{
    MonitorFixture f;
    f.start();
    auto failing = std::make_shared<RecordingCallBack>();
    auto after = std::make_shared<RecordingCallBack>();
    failing->fail = true;
    f.monitor().AttachCallBack(failing);
    f.monitor().AttachCallBack(after);
    f.clearLog();
    f.exchange().Offer(0);
    QCOMPARE(after->messages, QStringList{QStringLiteral("A new call arrives")});
    QVERIFY(f.log().contains(QStringLiteral("ERR 0440 TapiMonitor:PromoteToCallBacks Automation error")));
    QCOMPARE(f.table.records.size(), 1); // the flow went on
    QVERIFY(f.process.presenter.errorReports.isEmpty());
    f.exchange().Offer(1);
    QCOMPARE(f.monitor().CallBackCount(), 2);
    f.exchange().Offer(2); // the third failure in a row
    QCOMPARE(f.monitor().CallBackCount(), 1);
    QVERIFY(f.log().filter(QStringLiteral("failed 3 times in a row; it is detached")).size() == 1);
    QCOMPARE(after->messages.size(), 3);
    QCOMPARE(failing->messages.size(), 3);
}

// An application whose one callback object is gone is still told through its others: of every
// change, and of the new call (which arrives once, with its number).
void TestCallFlow::goneCallBackCostsItsApplicationNothing()
{
    MonitorFixture f;
    f.start();
    auto gone = std::make_shared<RecordingCallBack>();
    auto alive = std::make_shared<RecordingCallBack>();
    gone->gone = true;
    gone->owner = alive->owner = QStringLiteral(":1.42");
    f.monitor().AttachCallBack(gone);
    f.monitor().AttachCallBack(alive);
    for (int line = 0; line < 3; ++line) {
        const qint32 handle = f.exchange().Offer(line);
        f.exchange().CallerId(handle, QStringLiteral("030%1").arg(line), QString());
    }
    QCOMPARE(alive->arrivals, (QStringList{QStringLiteral("0300="), QStringLiteral("0301="), QStringLiteral("0302=")}));
    QCOMPARE(alive->messages.size(), gone->messages.size());
    QCOMPARE(f.monitor().CallBackCount(), 2); // what detaches the gone one is its bus's side
    QVERIFY(f.log().filter(QStringLiteral("failed 3 times in a row")).isEmpty());
}

// While an application keeps its answer, the calls go on: rows, the calls file in the order the
// calls end; the application is told every change afterwards, in order.
void TestCallFlow::slowApplicationHoldsNoCall()
{
    MonitorFixture f;
    f.start();
    auto slow = std::make_shared<RecordingCallBack>();
    auto after = std::make_shared<RecordingCallBack>();
    slow->silent = true;
    f.monitor().AttachCallBack(slow);
    f.monitor().AttachCallBack(after);
    QList<qint32> handles;
    for (int i = 0; i < 3; ++i) {
        handles << f.exchange().DialOut(i, QStringLiteral("555%1").arg(i));
        f.exchange().State(handles.last(), ls_Connected);
    }
    for (int i = 2; i >= 0; --i)
        f.exchange().State(handles[i], ls_Disconnected); // they end in the order 2, 1, 0
    const QByteArray written = f.callsFileContent();
    QCOMPARE(written.count("\r\n"), 3);
    QVERIFY2(written.indexOf("5552") >= 0, written.constData());
    QVERIFY(written.indexOf("5552") < written.indexOf("5551"));
    QVERIFY(written.indexOf("5551") < written.indexOf("5550"));
    QCOMPARE(slow->messages.size(), 1); // asked once, not yet answered
    QVERIFY(after->messages.isEmpty()); // its turn comes after the slow one's answer
    while (!slow->later.isEmpty())
        slow->later.takeFirst()();
    // Every change of the three calls (the record as it is by then: a late application reads the
    // call as it is, not as it was).
    QCOMPARE(slow->messages.size(), 3 * 6);
    QCOMPARE(after->messages.size(), 3 * 6);
}

void TestCallFlow::freeCallBack()
{
    MonitorFixture f;
    f.start();
    auto app = std::make_shared<RecordingCallBack>();
    const QString first = f.monitor().AttachCallBack(app);
    const QString second = f.monitor().AttachCallBack(app);
    QVERIFY(first != second);
    QCOMPARE(f.monitor().CallBackCount(), 2);
    f.monitor().FreeCallBack(QString());
    f.monitor().FreeCallBack(QStringLiteral("{UNKNOWN}"));
    QCOMPARE(f.monitor().CallBackCount(), 2);
    f.exchange().Offer(0);
    QCOMPARE(app->messages.size(), 2); // attached twice, told twice
    f.monitor().FreeCallBack(first);
    f.monitor().FreeCallBack(first);
    QCOMPARE(f.monitor().CallBackCount(), 1);
}

void TestCallFlow::finishedCallsInTheCallsFile()
{
    MonitorFixture f;
    f.start();
    const qint32 answered = f.exchange().Offer(0);
    f.exchange().CallerId(answered, QStringLiteral("0301234"), QString());
    f.exchange().State(answered, ls_Connected);
    const qint32 dialTone = f.exchange().Seize(1);
    QCOMPARE(f.monitor().OpenCalls()->Count(), 2);
    // Only a dial tone: nothing worth keeping, but the call is forgotten.
    f.exchange().State(dialTone, ls_Disconnected);
    f.process.clock.Advance(30);
    f.exchange().State(answered, ls_Disconnected);
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
    // An answered incoming call stays incoming when it ends.
    QCOMPARE(f.callsFileContent(),
             QByteArray("20110315143005\t20110315143035\t1\t\t\t0301234\t\t0\tCall finished \t1\r\n"));
    QCOMPARE(f.table.records.last().split(u'\t')[2], QStringLiteral("1"));
}

void TestCallFlow::appendEndsACutLine()
{
    MonitorFixture f;
    // A crash or a full disk cut the last line in the middle of a write.
    const QByteArray before = historyLine(0) + "\r\n" + historyLine(1).left(20);
    writeCallsFile(modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"), before);
    f.start();
    QCOMPARE(f.table.records.size(), 1); // the cut line is skipped
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("0301234"), QString());
    f.exchange().State(handle, ls_Connected);
    f.exchange().State(handle, ls_Disconnected);
    const QByteArray call = "20110315143005\t20110315143005\t1\t\t\t0301234\t\t0\tCall finished \t1\r\n";
    QCOMPARE(f.callsFileContent(), before + "\r\n" + call);
    // The history shows the call whole, start time included.
    QStringList starts;
    modCallsFile::ReadRecent(f.callsFile(), 10, [&starts](const QByteArray&, clsCallInfo& record) {
        starts << modHelper::DateToStamp(record.StartTime());
    });
    QCOMPARE(starts, (QStringList{QStringLiteral("20110315143005"), QStringLiteral("20110315143005")}));
}

void TestCallFlow::callsFileFailureIsReportedWithItsStep()
{
    MonitorFixture f;
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("FileSaveCalls"),
                          f.process.path(QStringLiteral("missing/folder/Calls.TXT")));
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().State(handle, ls_Disconnected);
    QCOMPARE(f.process.presenter.reportedNames(), QStringList{QStringLiteral("TapiMonitor:CallChanged(200)")});
    // The call's line waits for the file; the call itself is over and forgotten.
    QCOMPARE(f.monitor().CallsFile().Waiting(), 1);
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
}

void TestCallFlow::failingCallTableCostsNoCallsFileLine()
{
    // A call table whose rows cannot be made: the call is still kept in the calls file.
    struct BrokenTable : RecordingCallTable
    {
        void AddRecord(const clsCallInfo&) override
        {
            throw MorvekError(MorvekError::OutOfMemory, QStringLiteral("CallTable"), QStringLiteral("Out of memory"));
        }
    } table;
    MonitorFixture f;
    f.start(true, &table);
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("0301234"), QString());
    f.exchange().State(handle, ls_Connected);
    f.exchange().State(handle, ls_Disconnected);
    QCOMPARE(f.callsFileContent(),
             QByteArray("20110315143005\t20110315143005\t1\t\t\t0301234\t\t0\tCall finished \t1\r\n"));
    QVERIFY(!f.process.presenter.reportedNames().isEmpty());
    for (const QString& name : f.process.presenter.reportedNames())
        QCOMPARE(name, QStringLiteral("TapiMonitor:CallChanged(160)"));
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
}

void TestCallFlow::fullDiskKeepsTheCalls()
{
    MonitorFixture f;
    // Every write to /dev/full fails as on a full disk.
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("FileSaveCalls"), QStringLiteral("/dev/full"));
    f.start();
    const auto call = [&f](const QString& number) {
        const qint32 handle = f.exchange().Offer(0);
        f.exchange().CallerId(handle, number, QString());
        f.exchange().State(handle, ls_Connected);
        f.exchange().State(handle, ls_Disconnected);
    };
    call(QStringLiteral("1"));
    call(QStringLiteral("2"));
    // One report for the outage, with the real cause; the second failure is a log line.
    QCOMPARE(f.process.presenter.reportedNames(), QStringList{QStringLiteral("TapiMonitor:CallChanged(200)")});
    QVERIFY2(f.process.presenter.errorReports[0].text.contains(QLatin1String("No space left on device")),
             qPrintable(f.process.presenter.errorReports[0].text));
    QVERIFY(!f.log().filter(QStringLiteral("TapiMonitor:CallChanged(200) ")).isEmpty());
    // Room again: the waiting calls go out first, in order, with the next one.
    const QString path = f.process.path(QStringLiteral("Calls.TXT"));
    modGlobals::Settings()->SetFileSaveCalls(path);
    call(QStringLiteral("3"));
    QStringList numbers;
    for (const QByteArray& line : f.callsFileContent().split('\n'))
        numbers << QString::fromLatin1(line.split('\t').value(5));
    QCOMPARE(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QString()}));
    QCOMPARE(f.process.presenter.errorReports.size(), 1);
}

void TestCallFlow::shortWriteLeavesNoTornLine()
{
    MonitorFixture f;
    const QByteArray before = historyLine(0) + "\r\n";
    writeCallsFile(modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"), before);
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("0301234"), QString());
    f.exchange().State(handle, ls_Connected);
    // The file may grow by 10 bytes only: the write stops in the middle of the line.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = static_cast<rlim_t>(before.size() + 10);
    setrlimit(RLIMIT_FSIZE, &small);
    f.exchange().State(handle, ls_Disconnected);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(f.callsFileContent(), before); // whole or not at all
    QCOMPARE(f.process.presenter.reportedNames(), QStringList{QStringLiteral("TapiMonitor:CallChanged(200)")});
    // The call waits and is written with the next one, or at the stop.
    f.stop();
    QVERIFY(f.callsFileContent().startsWith(before + "20110315143005\t"));
    QVERIFY(f.callsFileContent().endsWith("\t0301234\t\t0\tCall finished \t1\r\n"));
}

void TestCallFlow::networkRoles_data()
{
    QTest::addColumn<QString>("useNetwork");
    QTest::addColumn<QString>("isServer");
    QTest::addColumn<QString>("sendToServer");
    QTest::addColumn<int>("broadcasts");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("written");
    QTest::newRow("stand-alone") << "0"
                                 << "0"
                                 << "1" << 0 << 0 << true;
    QTest::newRow("server") << "1"
                            << "1"
                            << "0" << 3 << 0 << true;
    QTest::newRow("client sending") << "1"
                                    << "0"
                                    << "1" << 0 << 3 << false;
    QTest::newRow("client keeping its calls") << "1"
                                              << "0"
                                              << "0" << 0 << 0 << false;
}

void TestCallFlow::networkRoles()
{
    QFETCH(QString, useNetwork);
    QFETCH(QString, isServer);
    QFETCH(QString, sendToServer);
    QFETCH(int, broadcasts);
    QFETCH(int, sent);
    QFETCH(bool, written);
    MonitorFixture f;
    const QString key = clsSettings::kKeyPath;
    reg_SaveSettingString(key, QStringLiteral("UseNetwork"), useNetwork);
    reg_SaveSettingString(key, QStringLiteral("IsServer"), isServer);
    reg_SaveSettingString(key, QStringLiteral("SendTapiInfoToServer"), sendToServer);
    auto owned = std::make_unique<RecordingNetwork>();
    RecordingNetwork* network = owned.get();
    f.network = [&owned](iMonitorForNetwork&) { return std::unique_ptr<iMonitorNetwork>(owned.release()); };
    f.start();
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().State(handle, ls_Connected);
    f.exchange().State(handle, ls_Disconnected);
    QCOMPARE(network->broadcast.size(), broadcasts);
    QCOMPARE(network->sent.size(), sent);
    QCOMPARE(f.table.records.size(), 3);
    QCOMPARE(QFile::exists(f.callsFile()), written);

    // Records from elsewhere are never sent back to the server, and never written.
    auto fromServer = std::make_shared<clsCallInfo>();
    fromServer->Deserialize(network->broadcast.value(0, f.table.records.last()), true);
    fromServer->Setsource(eS_FromServer);
    const int sentBefore = network->sent.size();
    f.monitor().CallChanged(fromServer);
    QCOMPARE(network->sent.size(), sentBefore);
    QCOMPARE(network->broadcast.size(), broadcasts == 0 ? 0 : broadcasts + 1);
}

void TestCallFlow::historyFromFilesOfOtherTools_data()
{
    // The fixtures in tests/data/callsfile (also the seeds of the calls file's fuzz target).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows"); // direction, remote number and name of each row shown
    QTest::addColumn<int>("skipped");
    QTest::newRow("CR LF") << "crlf.TXT" << QStringList{"1 0401112223 ", "0 0301234567 Anna Berg"} << 0;
    QTest::newRow("LF, a damaged line, a blank one and a cut one")
        << "lf-damaged-cut.TXT" << QStringList{"1 0401112223 "} << 3;
    QTest::newRow("CR, a Windows-1252 name")
        << "cr-cp1252.TXT" << QStringList{"1 0401112223 Jürgen", "1 0401112224 "} << 0;
}

void TestCallFlow::historyFromFilesOfOtherTools()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(int, skipped);
    MonitorFixture f;
    QFile fixture(qEnvironmentVariable("MORVEK_TEST_DATA") + QStringLiteral("/callsfile/") + file);
    QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
    writeCallsFile(modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"), fixture.readAll());
    f.start();
    QStringList shown;
    for (const QString& record : f.table.records) {
        const QStringList fields = record.split(u'\t');
        const bool incoming = fields[2] == QLatin1String("1");
        shown << QStringLiteral("%1 %2 %3")
                     .arg(fields[2], incoming ? fields[5] : fields[3], incoming ? fields[6] : fields[4]);
    }
    QCOMPARE(shown, rows);
    QCOMPARE(f.log().filter(QStringLiteral("does not read")).size(), skipped);
    QVERIFY(f.process.presenter.errorReports.isEmpty());
}

void TestCallFlow::history_data()
{
    QTest::addColumn<int>("readOldCalls");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QStringList>("skipped"); // "line N: reason" of each log line
    const auto lines = [](int count, const char* end) {
        QByteArray content;
        for (int i = 0; i < count; ++i)
            content += historyLine(i) + end;
        return content;
    };
    QTest::newRow("last 3 of 10") << 3 << lines(10, "\r\n") << QList<int>{7, 8, 9} << QStringList();
    QTest::newRow("fewer lines than wanted") << 100 << lines(2, "\r\n") << QList<int>{0, 1} << QStringList();
    QTest::newRow("none wanted") << 0 << lines(10, "\r\n") << QList<int>{} << QStringList();
    QTest::newRow("LF line ends") << 3 << lines(4, "\n") << QList<int>{1, 2, 3} << QStringList();
    QTest::newRow("CR line ends") << 3 << lines(4, "\r") << QList<int>{1, 2, 3} << QStringList();
    QTest::newRow("unended last line") << 3 << lines(3, "\r\n") + historyLine(3) << QList<int>{1, 2, 3}
                                       << QStringList();
    QTest::newRow("blank lines are no records") << 5 << lines(2, "\r\n\r\n") << QList<int>{0, 1} << QStringList();
    QTest::newRow("too few fields") << 5 << lines(2, "\r\n") + "20110315143005\t\t1\r\n" + historyLine(5) + "\r\n"
                                    << QList<int>{0, 1, 5} << QStringList{"line 3 does not read (3 of 10 fields)"};
    QTest::newRow("bad direction and bad state")
        << 5 << lines(1, "\n") + "\t\tyes\t\t\t\t\t0\t\t0\n" + historyLine(7) + "\n" + "\t\t1\t\t\t\t\tseven\t\t0\n"
        << QList<int>{0, 7}
        << QStringList{"line 2 does not read (field 2 (Incoming)", "line 4 does not read (field 7 (LineState)"};
    QTest::newRow("cut last line") << 5 << lines(2, "\r\n") + historyLine(2).left(25) << QList<int>{0, 1}
                                   << QStringList{"line 3 does not read (2 of 10 fields)"};
}

void TestCallFlow::history()
{
    QFETCH(int, readOldCalls);
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, shown);
    QFETCH(QStringList, skipped);
    MonitorFixture f;
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("ReadOldCalls"), QString::number(readOldCalls));
    const QString path = modHelper::PrivateFolder() + QStringLiteral("Calls.TXT");
    writeCallsFile(path, content);
    f.start();
    QStringList numbers;
    QSet<QString> ids;
    for (const QString& record : f.table.records) {
        numbers << record.split(u'\t')[5];
        ids.insert(record.split(u'\t')[10]);
    }
    QStringList expected;
    for (const int i : shown)
        expected << QString::number(i);
    QCOMPARE(numbers, expected);
    QCOMPARE(ids.size(), shown.size()); // each line its own ID
    // A line that does not read is skipped whole: one log line names the file and the line; no box.
    QVERIFY(f.process.presenter.errorReports.isEmpty());
    const QStringList errors = f.log().filter(QStringLiteral("CallInfo:Serialize"));
    QCOMPARE(errors.size(), skipped.size());
    for (qsizetype i = 0; i < skipped.size(); ++i) {
        QVERIFY2(errors[i].startsWith(QLatin1String("ERR ")), qPrintable(errors[i]));
        QVERIFY2(errors[i].contains(path + QLatin1Char(' ') + skipped[i]), qPrintable(errors[i]));
    }
}

void TestCallFlow::historyOfANetworkClientComesFromTheServer()
{
    MonitorFixture f;
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("UseNetwork"), QStringLiteral("1"));
    writeCallsFile(modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"), historyLine(1) + "\r\n");
    auto owned = std::make_unique<RecordingNetwork>();
    RecordingNetwork* network = owned.get();
    f.network = [&owned](iMonitorForNetwork&) { return std::unique_ptr<iMonitorNetwork>(owned.release()); };
    f.start();
    QCOMPARE(network->historyRequests, 1);
    QVERIFY(f.table.records.isEmpty());
}

void TestCallFlow::raiseTestEvent()
{
    MonitorFixture f;
    f.start();
    auto app = std::make_shared<RecordingCallBack>();
    f.monitor().AttachCallBack(app);
    QStringList arrivals;
    connect(&f.monitor(), &TapiMonitor::CallArrive, this, [&](const QString& number, QString& name) {
        arrivals << number + QLatin1Char('=') + name;
        name = QStringLiteral("changed");
    });
    f.monitor().RaiseTestEvent();
    QCOMPARE(arrivals, QStringList{QStringLiteral("Phone=Caller")});
    QVERIFY(app->arrivals.isEmpty());
    QCOMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("Phone")), QString());
}

QTEST_GUILESS_MAIN(TestCallFlow)
#include "TestCallFlow.moc"
