// The softphone's control link and the SIP provider's faults, without a softphone.
#include "BaresipLink.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SipLineProvider.h"
#include "SipPhone.h"
#include "SipTestSupport.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "mvkghlp.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// Stores the "sip" provider, two accounts with regint=0 and the control address. Each test calls
// this before f.start() so the monitor finds the settings when it starts.
void configureTwoLines(const QString& controlAddress)
{
    reg_SaveSettingString(QStringLiteral("Software\\Morvek\\CTI"), QStringLiteral("Provider"), QStringLiteral("sip"));
    SaveSipSetting(QStringLiteral("Lines"), QStringLiteral("2"));
    SaveSipSetting(QStringLiteral("Line0Account"), QStringLiteral("<sip:line1@127.0.0.1:5090>;regint=0"));
    SaveSipSetting(QStringLiteral("Line1Account"), QStringLiteral("<sip:line2@127.0.0.1:5090>;regint=0"));
    SaveSipSetting(QStringLiteral("ControlAddress"), controlAddress);
}

// Frames a message as netstring: the length is json's byte count, so "{}" becomes "2:{},".
QByteArray netstring(const QByteArray& json)
{
    return QByteArray::number(json.size()) + ':' + json + ',';
}

} // namespace

class TestBaresipLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesInPieces();
    void malformedMessagesAreSkipped_data();
    void malformedMessagesAreSkipped();
    void accountsAndUsers_data();
    void accountsAndUsers();
    void eventMapping();
    void callsNeverClosedAreCapped();
    void missingSoftphoneIsALineError();
    void silentControlPortIsALineError();
};

// Feeding one byte per call checks that Feed keeps partial frames between calls, so both messages
// come out only once their last byte has arrived.
void TestBaresipLink::messagesInPieces()
{
    BaresipLink link;
    QSignalSpy events(&link, &BaresipLink::Event);
    QSignalSpy responses(&link, &BaresipLink::Response);
    const QByteArray stream = netstring(R"({"event":true,"type":"CALL_RINGING","id":"a"})") +
                              netstring(R"({"response":true,"ok":true,"data":"x","token":"m1"})");
    for (const char c : stream)
        link.Feed(QByteArray(1, c));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0][0].toJsonObject().value(QStringLiteral("type")).toString(), QStringLiteral("CALL_RINGING"));
    QCOMPARE(responses.size(), 1);
    // 46 is the byte count of the JSON object between the colon and the comma, and the keys come
    // in the order command, params, token.
    QCOMPARE(BaresipLink::Encode(QStringLiteral("dial"), QStringLiteral("123"), QStringLiteral("t1")),
             QByteArray(R"(46:{"command":"dial","params":"123","token":"t1"},)"));
}

void TestBaresipLink::malformedMessagesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("not JSON") << netstring("{nope");
    QTest::newRow("JSON but no object") << netstring("[1,2]");
    QTest::newRow("neither event nor response") << netstring(R"({"hello":1})");
    // The last four rows break the framing rather than the JSON: a non-digit before the length, a
    // frame not ended by ',', a declared length above the link's limit, and a run of digits with
    // no colon.
    QTest::newRow("bad length") << QByteArray("x12:{},");
    QTest::newRow("missing comma") << QByteArray("2:{}!");
    QTest::newRow("length beyond the limit") << QByteArray("99999999:");
    QTest::newRow("no colon for a long time") << QByteArray(64, '7');
}

void TestBaresipLink::malformedMessagesAreSkipped()
{
    QFETCH(QByteArray, garbage);
    // An isolated process with debug=1 so that each refusal is traced, and the recording window
    // collects those trace lines. Each garbage row must produce exactly one line starting with the
    // SIP prefix.
    IsolatedProcess process;
    process.makeSettings(QStringLiteral("debug=1"));
    RecordingTraceWindow trace;
    modLog::SetTraceWindowFactory([&] { return &trace; });
    BaresipLink link;
    QSignalSpy events(&link, &BaresipLink::Event);
    link.Feed(garbage);
    QCOMPARE(trace.lines.size(), 1);
    QVERIFY(trace.lines[0].contains(QLatin1String("SIP: ")));
    // The next good message is understood.
    link.Feed(netstring(R"({"event":true,"type":"CALL_CLOSED"})"));
    // One event in all shows that the garbage produced none and that the link reads the following
    // frame normally.
    QCOMPARE(events.size(), 1);
}

void TestBaresipLink::accountsAndUsers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("aor");
    QTest::addColumn<QString>("user");
    // The aor drops the angle brackets and every parameter, including those inside the brackets as
    // in the third row, and the user is the part between "sip:" and "@".
    QTest::newRow("account line") << "<sip:line1@127.0.0.1:5090>;regint=0;answermode=manual"
                                  << "sip:line1@127.0.0.1:5090"
                                  << "line1";
    QTest::newRow("plain uri") << "sip:+4940777888@pbx.example"
                               << "sip:+4940777888@pbx.example"
                               << "+4940777888";
    QTest::newRow("uri with parameters") << "<sip:0301234567@127.0.0.1:5080;transport=udp>"
                                         << "sip:0301234567@127.0.0.1:5080"
                                         << "0301234567";
}

void TestBaresipLink::accountsAndUsers()
{
    QFETCH(QString, text);
    QFETCH(QString, aor);
    QFETCH(QString, user);
    const SipPhone::Account account = SipPhone::ParseAccount(text);
    QCOMPARE(account.aor, aor);
    QCOMPARE(account.user, user);
    // UserOf on the raw text gives the same user as ParseAccount.
    QCOMPARE(SipPhone::UserOf(text), user);
}

void TestBaresipLink::eventMapping()
{
    // The table of the provider's documentation, row by row, fed as the softphone would send it.
    MonitorFixture f;
    configureTwoLines(QStringLiteral("127.0.0.1:1")); // nobody there: events are fed by hand
    SaveSipSetting(QStringLiteral("Mode"), QStringLiteral("attach"));
    f.start();
    // The cast holds because the provider was set to "sip" above.
    SipPhone& phone = *static_cast<SipLineProvider*>(f.monitor().Host()->Provider())->Phone();
    // Every event uses line2's aor and the same peer; only the type, direction, id and param
    // change between calls.
    const auto event = [&](const char* type, const char* direction, const char* id, const char* param = "") {
        phone.OnEvent(QJsonObject{{QStringLiteral("event"), true},
                                  {QStringLiteral("type"), QString::fromLatin1(type)},
                                  {QStringLiteral("accountaor"), QStringLiteral("sip:line2@127.0.0.1:5090")},
                                  {QStringLiteral("direction"), QString::fromLatin1(direction)},
                                  {QStringLiteral("peeruri"), QStringLiteral("sip:0301234567@127.0.0.1:5080")},
                                  {QStringLiteral("peerdisplayname"), QStringLiteral("Anna Berg")},
                                  {QStringLiteral("id"), QString::fromLatin1(id)},
                                  {QStringLiteral("param"), QString::fromLatin1(param)}});
    };
    f.clearLog();
    event("CALL_INCOMING", "incoming", "c1");
    // The handle of the first open call; handles are never below kFirstHandle.
    const qint32 handle = f.monitor().OpenCalls()->Handles().value(0);
    QVERIFY(handle >= SipPhone::kFirstHandle);
    const CallInfoPtr call = f.monitor().OpenCalls()->GetCallInfo(handle);
    // CallingID is the user part of peeruri, and CalledId is the user part of the account's aor
    // ("line2").
    QCOMPARE(call->CallingID(), QStringLiteral("0301234567"));
    QCOMPARE(call->CalledId(), QStringLiteral("line2"));
    QCOMPARE(int(call->LineState()), int(ls_Ring));
    QVERIFY(f.log().contains(
        QString::number(handle) +
        QStringLiteral(" sip:line2@127.0.0.1:5090 Caller ID Number: 0301234567 Caller ÌD Name: Anna Berg")));
    event("CALL_ESTABLISHED", "incoming", "c1");
    QCOMPARE(int(call->LineState()), int(ls_Connected));
    event("CALL_CLOSED", "incoming", "c1", "Connection reset by peer");
    // A call closed after being established ends as "Call finished ".
    QCOMPARE(call->LastMsg(), QStringLiteral("Call finished "));

    event("CALL_INCOMING", "incoming", "c2");
    // Looks up the new call by its ID to keep a pointer that is still usable after the call is
    // closed.
    const CallInfoPtr missed = f.monitor().OpenCalls()->FindById(
        f.monitor().OpenCalls()->GetCallInfo(f.monitor().OpenCalls()->Handles().value(0))->ID());
    event("CALL_CLOSED", "incoming", "c2", "Connection reset by peer");
    // Closed while still ringing, the call ends as "Offered Call Dropped" and leaves the open
    // calls.
    QCOMPARE(missed->LastMsg(), QStringLiteral("Offered Call Dropped"));
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);

    // A call first heard of as established (an account that answers by itself) is followed.
    event("CALL_ESTABLISHED", "incoming", "auto1");
    // A single ESTABLISHED event with no INCOMING before it is enough to open the call.
    QCOMPARE(f.monitor().OpenCalls()->Count(), 1);
    const CallInfoPtr answered = f.monitor().OpenCalls()->GetCallInfo(f.monitor().OpenCalls()->Handles().value(0));
    QCOMPARE(answered->CallingID(), QStringLiteral("0301234567"));
    QCOMPARE(int(answered->LineState()), int(ls_Connected));
    event("CALL_CLOSED", "incoming", "auto1", "Connection reset by peer");
    QCOMPARE(answered->LastMsg(), QStringLiteral("Call finished "));
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);

    // Late events of ended calls, and events of unknown accounts, change nothing.
    event("CALL_ESTABLISHED", "incoming", "c2");
    event("CALL_CLOSED", "incoming", "unknown");
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
    // This event has no "event" key, no direction and no id, and an account that matches neither
    // line.
    phone.OnEvent(QJsonObject{{QStringLiteral("type"), QStringLiteral("CALL_INCOMING")},
                              {QStringLiteral("accountaor"), QStringLiteral("sip:nobody@else")}});
    QCOMPARE(f.monitor().OpenCalls()->Count(), 0);
}

void TestBaresipLink::callsNeverClosedAreCapped()
{
    MonitorFixture f;
    configureTwoLines(QStringLiteral("127.0.0.1:1"));
    SaveSipSetting(QStringLiteral("Mode"), QStringLiteral("attach"));
    f.start();
    SipPhone& phone = *static_cast<SipLineProvider*>(f.monitor().Host()->Provider())->Phone();
    // A softphone that reports call after call and never closes one.
    for (int i = 0; i < 40; ++i) {
        phone.OnEvent(QJsonObject{{QStringLiteral("type"), QStringLiteral("CALL_INCOMING")},
                                  {QStringLiteral("accountaor"), QStringLiteral("sip:line1@127.0.0.1:5090")},
                                  {QStringLiteral("direction"), QStringLiteral("incoming")},
                                  {QStringLiteral("peeruri"), QStringLiteral("sip:%1@x").arg(i)},
                                  {QStringLiteral("id"), QStringLiteral("c%1").arg(i)}});
    }
    // Open calls stay at kMaxCallsPerLine. Each call beyond the cap logs one "open calls; the
    // oldest" line, so there are 40 minus the cap such lines.
    QCOMPARE(f.monitor().OpenCalls()->Count(), int(SipPhone::kMaxCallsPerLine));
    QCOMPARE(f.log().filter(QStringLiteral("open calls; the oldest")).size(), 40 - int(SipPhone::kMaxCallsPerLine));
    // The newest are followed; the oldest were ended and recorded.
    QVERIFY(!phone.IsLive(SipPhone::kFirstHandle));
    QVERIFY(phone.IsLive(SipPhone::kFirstHandle + 39));
    // Each call ended by the cap is written to the calls file as Disconnected.
    QCOMPARE(f.callsFileContent().count("\tDisconnected\t"), 40 - int(SipPhone::kMaxCallsPerLine));
}

void TestBaresipLink::missingSoftphoneIsALineError()
{
    MonitorFixture f;
    configureTwoLines(QStringLiteral("127.0.0.1:1"));
    // With a program path that does not exist and no attach mode, the failure to start is reported
    // in the log for each line, and never as an error report to the presenter.
    SaveSipSetting(QStringLiteral("Program"), QStringLiteral("/nonexistent/baresip"));
    f.start();
    QTRY_VERIFY(
        f.log().contains(QStringLiteral("sip:line1@127.0.0.1:5090 Error: The softphone baresip is not running")));
    QVERIFY(f.log().contains(QStringLiteral("sip:line2@127.0.0.1:5090 Error: The softphone baresip is not running")));
    QVERIFY(f.process.presenter.errorReports.isEmpty());
}

void TestBaresipLink::silentControlPortIsALineError()
{
    // Listening and then closing yields a local port with nothing behind it, so the connection to
    // the control port is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close(); // nothing listens there now
    MonitorFixture f;
    configureTwoLines(QStringLiteral("127.0.0.1:%1").arg(port));
    SaveSipSetting(QStringLiteral("Mode"), QStringLiteral("attach"));
    f.start();
    QTRY_VERIFY(f.log().contains(
        QStringLiteral("sip:line1@127.0.0.1:5090 Error: The softphone baresip does not answer on its control port")));
    // Dialling while the softphone is away fails with a message, never blocks.
    QCOMPARE(f.monitor().Host()->Control(0)->Dial(QStringLiteral("123"), 0), SipPhone::kNoControl);
}

QTEST_GUILESS_MAIN(TestBaresipLink)
#include "TestBaresipLink.moc"
