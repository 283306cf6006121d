// The block list on a line that can control calls: the real softphone (baresip, started by the
// monitor once for the program) and sipp as the caller, all on 127.0.0.1.
#include "BaresipChannel.h"
#include "BlockList.h"
#include "BlockedCall.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SipLineProvider.h"
#include "SipPhone.h"
#include "SipTestSupport.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// One monitor and one softphone serve every row of call(); each row starts its own sipp caller.
class TestSipBlockList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void call_data();
    void call();

private:
    SipPhone& phone();

    // Created in initTestCase and released in cleanupTestCase, so baresip starts once for all
    // rows.
    std::unique_ptr<MonitorFixture> m_fixture;
    // Kept until cleanup(), which ends them together with any open calls.
    std::vector<std::unique_ptr<QProcess>> m_sipps;
    QTemporaryDir m_scratch; // sipp's injection files
    // The softphone's SIP port, on which sipp calls.
    quint16 m_sipPort = 0;
    // The base for sipp's media ports, moved up by 4 for each row.
    quint16 m_mediaPort = 0;
};

void TestSipBlockList::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("baresip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("sipp")).isEmpty())
        QSKIP("baresip and sipp are not installed (./test.sh installs them)");
    QVERIFY(m_scratch.isValid());
    // The pid spreads concurrent test processes over 36000 to 51992; for example, pid 12345 gives
    // 345 * 8 + 36000 = 38760.
    m_mediaPort = static_cast<quint16>(36000 + (QCoreApplication::applicationPid() % 2000) * 8);
    m_fixture = std::make_unique<MonitorFixture>();
    m_sipPort = FreeUdpPort();
    reg_SaveSettingString(QStringLiteral("Software\\Morvek\\CTI"), QStringLiteral("Provider"), QStringLiteral("sip"));
    SaveSipSetting(QStringLiteral("Lines"), QStringLiteral("1"));
    // answermode=manual keeps calls ringing instead of answering them, and the account gets its
    // own free UDP port.
    SaveSipSetting(QStringLiteral("Line0Account"),
                   QStringLiteral("<sip:line1@127.0.0.1:%1>;regint=0;answermode=manual;audio_codecs=PCMU,PCMA")
                       .arg(FreeUdpPort()));
    SaveLoopbackSoftphone(m_sipPort);
    // Both entries are added before start(): the prefix pattern "0900*" and the withheld
    // "anonymous".
    BlockList list;
    QVERIFY(list.Add(QStringLiteral("0900*")));
    QVERIFY(list.Add(QStringLiteral("anonymous")));
    m_fixture->start();
    // Waits up to 30 s for the control link to baresip to come up.
    QTRY_VERIFY_WITH_TIMEOUT(phone().Link()->IsConnected(), 30000);
}

void TestSipBlockList::cleanupTestCase()
{
    m_fixture.reset();
}

void TestSipBlockList::init()
{
    QVERIFY(m_fixture);
    m_fixture->clearLog();
    // Removing the calls file lets each row expect exactly one line in it.
    QFile::remove(modGlobals::Settings()->FileSaveCalls());
}

void TestSipBlockList::cleanup()
{
    EndSippsAndCalls(m_sipps, m_fixture.get());
}

SipPhone& TestSipBlockList::phone()
{
    return PhoneOf(*m_fixture);
}

void TestSipBlockList::call_data()
{
    QTest::addColumn<QByteArray>("from");    // the caller's From address
    QTest::addColumn<QString>("scenario");   // what sipp expects: the rejection, or to ring and give up
    QTest::addColumn<QStringList>("fields"); // of the calls file's line, "index=text"

    // Fields are index=text pairs taken from the tab-separated calls line; blocked rows expect
    // field 8 to read "Blocked".
    QTest::newRow("a listed prefix") << QByteArray("\"Prize Hotline\" <sip:09005551234@127.0.0.1>")
                                     << "uac_blocked_from.xml"
                                     << QStringList{"2=1", "5=09005551234", "8=Blocked", "9=0"};
    QTest::newRow("a withheld number") << QByteArray("\"Anonymous\" <sip:anonymous@anonymous.invalid>")
                                       << "uac_blocked_from.xml"
                                       << QStringList{"2=1", "5=anonymous", "8=Blocked", "9=0"};
    QTest::newRow("another number rings as before")
        << QByteArray("<sip:0301234567@127.0.0.1>") << "uac_cancel_from.xml"
        << QStringList{"2=1", "5=0301234567", "7=9", "8=Offered Call Dropped", "9=0"};
}

void TestSipBlockList::call()
{
    QFETCH(QByteArray, from);
    QFETCH(QString, scenario);
    QFETCH(QStringList, fields);
    // Which of the two paths a row takes depends only on its scenario file.
    const bool blocked = scenario == QLatin1String("uac_blocked_from.xml");
    // sipp's injection file: one line of fields, each ended by a semicolon.
    QFile injection(m_scratch.filePath(QStringLiteral("from.csv")));
    QVERIFY(injection.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A SEQUENTIAL header, then one line whose single field is the From address.
    injection.write("SEQUENTIAL\n" + from + ";\n");
    injection.close();
    // New media ports for every row, so ports held by an earlier sipp are not reused.
    m_mediaPort += 4;
    m_sipps.push_back(StartSipp(scenario, m_mediaPort,
                                {QStringLiteral("-s"), QStringLiteral("line1"),
                                 QStringLiteral("127.0.0.1:%1").arg(m_sipPort), QStringLiteral("-p"),
                                 QString::number(FreeUdpPort()), QStringLiteral("-inf"), injection.fileName()}));
    QProcess* remote = m_sipps.back().get();
    QVERIFY(remote->waitForStarted());
    if (!blocked) {
        // It rings with its number, as ever, until the caller gives up.
        clsCallInfos* calls = m_fixture->monitor().OpenCalls();
        QTRY_VERIFY_WITH_TIMEOUT(calls->Count() > 0, 30000);
        const CallInfoPtr call = calls->GetCallInfo(calls->Handles().first());
        QTRY_VERIFY_WITH_TIMEOUT(call->CallingID() == QLatin1String("0301234567") && call->LineState() == ls_Ring,
                                 30000);
        // A ringing call that is not on the list is not marked as blocked.
        QVERIFY(!BlockedCall::IsBlocked(*call));
    }
    // sipp ends well only once it has seen what its scenario expects: the rejection (486), or the
    // ringing it cancels.
    QTRY_VERIFY_WITH_TIMEOUT(remote->state() == QProcess::NotRunning, 60000);
    QVERIFY2(remote->exitCode() == 0, remote->readAll().right(3000).constData());
    // Waits until the calls file has its one line and no call is open any more.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->callsFileLines().size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->monitor().OpenCalls()->Count(), 0, 30000);
    const QStringList written = m_fixture->callsFileLines().first().split(u'\t');
    for (const QString& field : fields)
        QCOMPARE(written.value(field.section(u'=', 0, 0).toInt()), field.section(u'=', 1));
    const QStringList said = m_fixture->log().filter(QStringLiteral("Block list: call"));
    // Blocked rows log exactly one "Block list: call" line, ending in "; rejected"; other rows log
    // none.
    QCOMPARE(said.size(), blocked ? 1 : 0);
    if (blocked)
        QVERIFY2(said.constFirst().endsWith(QStringLiteral("; rejected")), qPrintable(said.constFirst()));
}

QTEST_GUILESS_MAIN(TestSipBlockList)
#include "TestSipBlockList.moc"
