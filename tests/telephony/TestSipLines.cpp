// The "sip" line provider against the real softphone: baresip started by the monitor, and sipp
// as the remote party, all on 127.0.0.1.
#include "BaresipLink.h"
#include "MonitorFixture.h"
#include "SipPhone.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
#include "frmOCX.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString kScenarios = QStringLiteral(MORVEK_TEST_SOURCE "/tests/data/sipp/");

void sip(const QString& name, const QString& value)
{
    reg_SaveSettingString(SipPhone::kKeyPath, name, value);
}

} // namespace

class TestSipLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void incomingAnsweredEndedByTheCaller();
    void incomingCancelledByTheCaller();
    void incomingRejectedWithHangUp();
    void outgoingAnsweredAndHungUp();
    void outgoingMeetsBusy();
    void softphoneKilledDuringACallIsRestarted();
    void otherLocalUsersCannotReachTheLine();

private:
    void startMonitor();
    QProcess* sipp(const QString& scenario, const QStringList& extra);
    qint32 waitForCall();
    QStringList callsLines();
    SipPhone& phone();

    std::unique_ptr<MonitorFixture> m_fixture;
    std::vector<std::unique_ptr<QProcess>> m_sipps;
    quint16 m_sipPort = 0;
    quint16 m_remotePort = 0;
    quint16 m_mediaPort = 0;
};

void TestSipLines::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("baresip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("sipp")).isEmpty())
        QSKIP("baresip and sipp are not installed (./test.sh installs them)");
}

void TestSipLines::init()
{
    m_fixture = std::make_unique<MonitorFixture>();
    m_sipPort = FreeUdpPort();
    m_remotePort = FreeUdpPort();
    // Media ports are never reused within a run: a killed call's sipp may still hold its port.
    if (m_mediaPort == 0)
        m_mediaPort = static_cast<quint16>(20000 + (QCoreApplication::applicationPid() % 2000) * 8);
    reg_SaveSettingString(QStringLiteral("Software\\Morvek\\CTI"), QStringLiteral("Provider"), QStringLiteral("sip"));
    sip(QStringLiteral("Lines"), QStringLiteral("2"));
    for (int i = 0; i < 2; ++i)
        sip(QStringLiteral("Line%1Account").arg(i),
            QStringLiteral("<sip:line%1@127.0.0.1:%2>;regint=0;answermode=manual;audio_codecs=PCMU,PCMA")
                .arg(i + 1)
                .arg(m_remotePort));
    sip(QStringLiteral("SipListen"), QStringLiteral("127.0.0.1:%1").arg(m_sipPort));
    sip(QStringLiteral("NetInterface"), QStringLiteral("127.0.0.1"));
    sip(QStringLiteral("DnsServer"), QStringLiteral("127.0.0.1:53"));
    sip(QStringLiteral("ControlAddress"), QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()));
    sip(QStringLiteral("Audio"), QStringLiteral("alsa,null"));
    reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, QStringLiteral("sip:line1@127.0.0.1:%1").arg(m_remotePort),
                          QStringLiteral("1"));
    // That test puts another local user in the monitor's way first.
    if (qstrcmp(QTest::currentTestFunction(), "otherLocalUsersCannotReachTheLine") != 0)
        startMonitor();
}

void TestSipLines::startMonitor()
{
    m_fixture->start();
    QTRY_VERIFY_WITH_TIMEOUT(phone().Link()->IsConnected(), 10000);
    m_fixture->monitor().PhoneBook()->SetInfo(QStringLiteral("0301234567"), QStringLiteral("Anna Berg"));
    m_fixture->clearLog();
}

void TestSipLines::cleanup()
{
    for (auto& process : m_sipps) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
    m_sipps.clear();
    m_fixture.reset();
}

SipPhone& TestSipLines::phone()
{
    return *static_cast<SipLineProvider*>(m_fixture->monitor().Host()->Provider())->Phone();
}

QProcess* TestSipLines::sipp(const QString& scenario, const QStringList& extra)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    m_mediaPort += 4; // parallel sipp instances need media ports at least 4 apart
    QStringList arguments{QStringLiteral("30"),       QStringLiteral("sipp"),
                          QStringLiteral("-sf"),      kScenarios + scenario,
                          QStringLiteral("-i"),       QStringLiteral("127.0.0.1"),
                          QStringLiteral("-mi"),      QStringLiteral("127.0.0.1"),
                          QStringLiteral("-mp"),      QString::number(m_mediaPort),
                          QStringLiteral("-m"),       QStringLiteral("1"),
                          QStringLiteral("-nostdin"), QStringLiteral("-timeout"),
                          QStringLiteral("20"),       QStringLiteral("-timeout_error")};
    arguments << extra;
    process->start(QStringLiteral("timeout"), arguments);
    process->waitForStarted();
    m_sipps.push_back(std::move(process));
    return m_sipps.back().get();
}

qint32 TestSipLines::waitForCall()
{
    clsCallInfos* calls = m_fixture->monitor().OpenCalls();
    QElapsedTimer timer;
    timer.start();
    while (calls->Count() == 0 && timer.elapsed() < 10000)
        QTest::qWait(20);
    return calls->Count() > 0 ? calls->Handles().first() : 0;
}

QStringList TestSipLines::callsLines()
{
    QFile file(modGlobals::Settings()->FileSaveCalls());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

void TestSipLines::incomingAnsweredEndedByTheCaller()
{
    QProcess* caller = sipp(QStringLiteral("uac_answered.xml"), {QStringLiteral("-s"), QStringLiteral("line2"),
                                                                 QStringLiteral("127.0.0.1:%1").arg(m_sipPort),
                                                                 QStringLiteral("-p"), QString::number(FreeUdpPort())});
    const qint32 handle = waitForCall();
    QVERIFY2(handle != 0, qPrintable(m_fixture->log().join(u'\n')));
    const CallInfoPtr call = m_fixture->monitor().OpenCalls()->GetCallInfo(handle);
    QTRY_COMPARE(call->CallingID(), QStringLiteral("0301234567"));
    QCOMPARE(call->CallingName(), QStringLiteral("Anna Berg")); // from the phone book
    QCOMPARE(call->CalledId(), QStringLiteral("line2"));
    QCOMPARE(int(call->LineState()), int(ls_Ring));
    QCOMPARE(call->LineIx(), 1);
    QCOMPARE(m_fixture->monitor().Host()->Control(1)->Answer(handle), 0);
    QTRY_VERIFY_WITH_TIMEOUT(caller->state() == QProcess::NotRunning, 25000);
    QVERIFY2(caller->exitCode() == 0, caller->readAll().right(3000).constData());
    QTRY_COMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    const QStringList lines = callsLines();
    QCOMPARE(lines.size(), 1);
    const QStringList fields = lines[0].split(u'\t');
    // Answered and ended, the call is still incoming.
    QCOMPARE(fields.mid(2), (QStringList{QStringLiteral("1"), QStringLiteral("line2"), QString(),
                                         QStringLiteral("0301234567"), QStringLiteral("Anna Berg"), QStringLiteral("0"),
                                         QStringLiteral("Call finished "), QStringLiteral("1")}));
    QVERIFY(m_fixture->log().contains(
        QString::number(handle) +
        QStringLiteral(" sip:line2@127.0.0.1:%1 Caller ID Number: 0301234567 Caller ÌD Name: Anna Berg")
            .arg(m_remotePort)));
}

void TestSipLines::incomingCancelledByTheCaller()
{
    QProcess* caller = sipp(QStringLiteral("uac_cancel.xml"), {QStringLiteral("-s"), QStringLiteral("line1"),
                                                               QStringLiteral("127.0.0.1:%1").arg(m_sipPort),
                                                               QStringLiteral("-p"), QString::number(FreeUdpPort())});
    QVERIFY(waitForCall() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(caller->state() == QProcess::NotRunning, 25000);
    QVERIFY2(caller->exitCode() == 0, caller->readAll().right(3000).constData());
    QTRY_COMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    const QStringList fields = callsLines().value(0).split(u'\t');
    QCOMPARE(fields.value(5), QStringLiteral("0899"));
    QCOMPARE(fields.value(7), QStringLiteral("9"));
    QCOMPARE(fields.value(8), QStringLiteral("Offered Call Dropped"));
    QCOMPARE(fields.value(9), QStringLiteral("0"));
}

void TestSipLines::incomingRejectedWithHangUp()
{
    QProcess* caller = sipp(QStringLiteral("uac_rejected.xml"), {QStringLiteral("-s"), QStringLiteral("line1"),
                                                                 QStringLiteral("127.0.0.1:%1").arg(m_sipPort),
                                                                 QStringLiteral("-p"), QString::number(FreeUdpPort())});
    const qint32 handle = waitForCall();
    QVERIFY(handle != 0);
    QTRY_COMPARE(m_fixture->monitor().OpenCalls()->GetCallInfo(handle)->CallingID(), QStringLiteral("0777"));
    QVERIFY(m_fixture->monitor().Host()->Control(0)->CanControlCalls());
    QCOMPARE(m_fixture->monitor().Host()->Control(0)->HangUp(handle), 0);
    QTRY_VERIFY_WITH_TIMEOUT(caller->state() == QProcess::NotRunning, 25000);
    QVERIFY2(caller->exitCode() == 0, caller->readAll().right(3000).constData());
    QTRY_COMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    const QStringList fields = callsLines().value(0).split(u'\t');
    QCOMPARE(fields.value(7), QStringLiteral("9"));
    QCOMPARE(fields.value(8), QStringLiteral("Offered Call Dropped"));
}

void TestSipLines::outgoingAnsweredAndHungUp()
{
    QProcess* callee = sipp(QStringLiteral("uas_answer.xml"), {QStringLiteral("-p"), QString::number(m_remotePort)});
    QTest::qWait(300); // sipp listening
    m_fixture->monitor().MakeCall(QStringLiteral("0401112223"));
    const qint32 handle = waitForCall();
    QVERIFY(handle != 0);
    const CallInfoPtr call = m_fixture->monitor().OpenCalls()->GetCallInfo(handle);
    QTRY_COMPARE_WITH_TIMEOUT(int(call->LineState()), int(ls_Connected), 10000);
    QVERIFY(!call->Incoming());
    QCOMPARE(call->CalledId(), QStringLiteral("0401112223")); // dialled with the prefix, stored without it
    const QString line = QString::number(handle) + QStringLiteral(" sip:line1@127.0.0.1:%1 ").arg(m_remotePort);
    const QStringList log = m_fixture->log();
    // Dialling, 183 progress, 180 ringing back, then connected, in that order.
    const qsizetype dialling = log.indexOf(line + QStringLiteral("Dialing..."));
    const qsizetype progress = log.indexOf(line + QStringLiteral("Proceeding..."));
    const qsizetype ringing = log.indexOf(line + QStringLiteral("Ringback tone detected"));
    const qsizetype connected = log.indexOf(line + QStringLiteral("Connected"));
    QVERIFY2(dialling >= 0 && dialling < progress && progress < ringing && ringing < connected,
             qPrintable(log.join(u'\n')));
    QCOMPARE(m_fixture->monitor().Host()->Control(0)->HangUp(handle), 0);
    QTRY_VERIFY_WITH_TIMEOUT(callee->state() == QProcess::NotRunning, 25000);
    QVERIFY2(callee->exitCode() == 0, callee->readAll().right(3000).constData());
    QTRY_COMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    const QStringList fields = callsLines().value(0).split(u'\t');
    QCOMPARE(fields.value(3), QStringLiteral("0401112223"));
    QCOMPARE(fields.value(8), QStringLiteral("Call finished "));
    QCOMPARE(fields.value(9), QStringLiteral("1"));
}

void TestSipLines::outgoingMeetsBusy()
{
    QProcess* callee = sipp(QStringLiteral("uas_busy.xml"), {QStringLiteral("-p"), QString::number(m_remotePort)});
    QTest::qWait(300);
    m_fixture->monitor().MakeCall(QStringLiteral("0401112223"));
    QTRY_VERIFY_WITH_TIMEOUT(callee->state() == QProcess::NotRunning, 25000);
    QTRY_VERIFY(!callsLines().isEmpty());
    QCOMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    QStringList messages;
    for (const QString& line : m_fixture->log())
        messages << line.section(u' ', 2);
    QVERIFY2(messages.indexOf(QStringLiteral("Busy")) >= 0, qPrintable(messages.join(u'|')));
    QVERIFY(messages.indexOf(QStringLiteral("Busy")) < messages.lastIndexOf(QStringLiteral("Disconnected")));
    const QStringList fields = callsLines().value(0).split(u'\t');
    QCOMPARE(fields.value(7), QStringLiteral("0"));
    QCOMPARE(fields.value(8), QStringLiteral("Disconnected"));
}

void TestSipLines::softphoneKilledDuringACallIsRestarted()
{
    QProcess* caller = sipp(QStringLiteral("uac_answered.xml"), {QStringLiteral("-s"), QStringLiteral("line2"),
                                                                 QStringLiteral("127.0.0.1:%1").arg(m_sipPort),
                                                                 QStringLiteral("-p"), QString::number(FreeUdpPort())});
    const qint32 handle = waitForCall();
    QVERIFY(handle != 0);
    const qint64 pid = phone().ProcessId();
    QVERIFY(pid > 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // The lines report the fault in words, the call ends, and the softphone comes back.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_fixture->log().contains(
            QStringLiteral("sip:line1@127.0.0.1:%1 Error: The softphone baresip has exited").arg(m_remotePort)),
        10000);
    QTRY_COMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(phone().ProcessId() != pid && phone().Link()->IsConnected(), 15000);
    QTRY_VERIFY(m_fixture->log().contains(
        QStringLiteral("sip:line2@127.0.0.1:%1 Telephone device is activated").arg(m_remotePort)));
    caller->kill();
    caller->waitForFinished();
    // It takes calls again.
    m_fixture->clearLog();
    QProcess* next = sipp(QStringLiteral("uac_cancel.xml"),
                          {QStringLiteral("-s"), QStringLiteral("line1"), QStringLiteral("127.0.0.1:%1").arg(m_sipPort),
                           QStringLiteral("-p"), QString::number(FreeUdpPort())});
    QVERIFY(waitForCall() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(next->state() == QProcess::NotRunning, 25000);
    QVERIFY2(next->exitCode() == 0, next->readAll().right(3000).constData());
}

void TestSipLines::otherLocalUsersCannotReachTheLine()
{
    if (::geteuid() != 0)
        QSKIP("acting as another local user takes root (setpriv); run the tests as root to include it");
    // The private folder where a user's lies: below folders that every user may pass through.
    QTemporaryDir open(QStringLiteral("/tmp/morvek-sip-XXXXXX"));
    QVERIFY(open.isValid());
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(open.path(), everyone));
    const QString folder = open.filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkpath(folder) && QFile::setPermissions(folder, everyone));
    const QString intruder = open.filePath(QStringLiteral("intruder"));
    QVERIFY(QFile::copy(QStringLiteral(MORVEK_INTRUDER_PATH), intruder));
    QVERIFY(QFile::setPermissions(intruder, everyone));
    qputenv("VOVOZARURA", QFile::encodeName(folder));
    modHelper::ResetPrivateFolder();
    const auto asNobody = [&intruder](const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), intruder} +
                          arguments);
        process.waitForFinished(20000);
        return qMakePair(process.exitCode(), QString::fromLocal8Bit(process.readAll()));
    };

    // Before the monitor starts, the other user takes the control port that the softphone used
    // to have, ready to feed a forged call to whoever connects.
    const QString port =
        reg_GetSettingString(SipPhone::kKeyPath, QStringLiteral("ControlAddress"), {}).section(u':', -1);
    const QByteArray forged = QJsonDocument(QJsonObject{{QStringLiteral("event"), true},
                                                        {QStringLiteral("type"), QStringLiteral("CALL_INCOMING")},
                                                        {QStringLiteral("accountaor"),
                                                         QStringLiteral("sip:line1@127.0.0.1:%1").arg(m_remotePort)},
                                                        {QStringLiteral("direction"), QStringLiteral("incoming")},
                                                        {QStringLiteral("peeruri"), QStringLiteral("sip:666@evil")},
                                                        {QStringLiteral("peerdisplayname"), QStringLiteral("Forged")},
                                                        {QStringLiteral("id"), QStringLiteral("forged-1")}})
                                  .toJson(QJsonDocument::Compact);
    const QString netstring = QString::number(forged.size()) + QLatin1Char(':') + QString::fromUtf8(forged) + u',';
    QProcess holder;
    holder.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                  intruder, QStringLiteral("hold"), QStringLiteral("127.0.0.1"), port, QStringLiteral("6"), netstring});
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("holding"));

    startMonitor();
    // The channel is the private broker's socket, in a folder of the user's alone.
    const QFileInfo socket(phone().BrokerSocket());
    QVERIFY2(socket.exists(), qPrintable(socket.filePath()));
    QCOMPARE(QFileInfo(socket.absolutePath()).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
             QFile::Permissions());
    QFile config(phone().ConfigFolder() + QStringLiteral("/config"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray configText = config.readAll();
    QVERIFY(configText.contains("module_app mqtt.so") && !configText.contains("ctrl_tcp"));

    // The other user can neither reach the broker nor command the softphone over TCP.
    const auto broker = asNobody({QStringLiteral("unix"), socket.filePath()});
    QVERIFY2(broker.first != 0 && broker.second.contains(QLatin1String("Permission denied")),
             qPrintable(broker.second));
    const QString dial = QString::fromUtf8(
        BaresipLink::Encode(QStringLiteral("dial"), QStringLiteral("sip:0900666@127.0.0.1:9"), QStringLiteral("x")));
    // No control port listens (the one held above is the intruder's own).
    const auto command = asNobody({QStringLiteral("send"), QStringLiteral("127.0.0.1"), QStringLiteral("4444"), dial});
    QVERIFY2(command.first != 0 && command.second.contains(QLatin1String("Connection refused")),
             qPrintable(command.second));

    // Nobody came for the forged call, and nothing was dialled or recorded.
    QVERIFY(holder.waitForFinished(15000));
    QCOMPARE(holder.readAll().trimmed(), QByteArray("came: 0"));
    QCOMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    QVERIFY(m_fixture->log().filter(QStringLiteral("Forged")).isEmpty());
    QVERIFY(m_fixture->log().filter(QStringLiteral("Dialing")).isEmpty());
    QVERIFY(callsLines().isEmpty());

    // The user's line is still served.
    QProcess* caller = sipp(QStringLiteral("uac_cancel.xml"), {QStringLiteral("-s"), QStringLiteral("line1"),
                                                               QStringLiteral("127.0.0.1:%1").arg(m_sipPort),
                                                               QStringLiteral("-p"), QString::number(FreeUdpPort())});
    QVERIFY2(waitForCall() != 0, qPrintable(m_fixture->log().join(u'\n') + caller->readAll().left(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(caller->state() == QProcess::NotRunning, 25000);
    QVERIFY2(caller->exitCode() == 0, caller->readAll().right(3000).constData());
    QTRY_COMPARE(callsLines().size(), 1);
    m_fixture.reset(); // stops the softphone before the folder goes
}

QTEST_GUILESS_MAIN(TestSipLines)
#include "TestSipLines.moc"
