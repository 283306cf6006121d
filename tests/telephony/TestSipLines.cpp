// The "sip" line provider against the real softphone: baresip started by the monitor, and sipp
// as the remote party, all on 127.0.0.1.
#include "BaresipLink.h"
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SipLineProvider.h"
#include "SipPhone.h"
#include "SipTestSupport.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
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
#include <QUdpSocket>

#include <csignal>
#include <unistd.h>

namespace {

// Something (sipp) has bound the UDP port: it takes what is sent there.
bool udpPortTaken(quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress::LocalHost, port);
}

} // namespace

class TestSipLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void call_data();
    void call();
    void softphoneKilledDuringACallIsRestarted();
    // Starts a monitor of its own in another private folder: it comes last.
    void otherLocalUsersCannotReachTheLine();

private:
    void configure();
    void startMonitor();
    QString aor(const QString& user) const;
    QProcess* sipp(const QString& scenario, const QStringList& extra);
    QProcess* caller(const QString& scenario, const QString& line, const QStringList& extra = {});
    qint32 waitForCall();
    SipPhone& phone();

    std::unique_ptr<MonitorFixture> m_fixture;
    std::vector<std::unique_ptr<QProcess>> m_sipps;
    QTemporaryDir m_scratch; // sipp's injection files
    quint16 m_sipPort = 0;
    quint16 m_remotePort = 0;
    quint16 m_mediaPort = 0;
};

void TestSipLines::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("baresip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("sipp")).isEmpty())
        QSKIP("baresip and sipp are not installed (./test.sh installs them)");
    QVERIFY(m_scratch.isValid());
    // Media ports are never reused within a run: a killed call's sipp may still hold its port.
    m_mediaPort = static_cast<quint16>(20000 + (QCoreApplication::applicationPid() % 2000) * 8);
    m_fixture = std::make_unique<MonitorFixture>();
    configure();
    startMonitor();
}

void TestSipLines::cleanupTestCase()
{
    m_fixture.reset();
}

void TestSipLines::configure()
{
    m_sipPort = FreeUdpPort();
    m_remotePort = FreeUdpPort();
    reg_SaveSettingString(QStringLiteral("Software\\Morvek\\CTI"), QStringLiteral("Provider"), QStringLiteral("sip"));
    // Two lines that ring until answered, and one that answers by itself.
    const QStringList modes{QStringLiteral("manual"), QStringLiteral("manual"), QStringLiteral("auto")};
    SaveSipSetting(QStringLiteral("Lines"), QString::number(modes.size()));
    for (int i = 0; i < modes.size(); ++i)
        SaveSipSetting(QStringLiteral("Line%1Account").arg(i),
                       QStringLiteral("<%1>;regint=0;answermode=%2;audio_codecs=PCMU,PCMA")
                           .arg(aor(QStringLiteral("line%1").arg(i + 1)), modes[i]));
    SaveLoopbackSoftphone(m_sipPort);
    reg_SaveSettingString(clsLineInfo::kUseOutgoingKey, aor(QStringLiteral("line1")), QStringLiteral("1"));
}

QString TestSipLines::aor(const QString& user) const
{
    return QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(m_remotePort);
}

void TestSipLines::startMonitor()
{
    m_fixture->start();
    QTRY_VERIFY_WITH_TIMEOUT(phone().Link()->IsConnected(), 30000);
    m_fixture->monitor().PhoneBook()->SetInfo(QStringLiteral("0301234567"), QStringLiteral("Anna Berg"));
}

void TestSipLines::init()
{
    QVERIFY(m_fixture);
    m_fixture->clearLog();
    QFile::remove(modGlobals::Settings()->FileSaveCalls());
}

void TestSipLines::cleanup()
{
    EndSippsAndCalls(m_sipps, m_fixture.get());
}

SipPhone& TestSipLines::phone()
{
    return PhoneOf(*m_fixture);
}

QProcess* TestSipLines::sipp(const QString& scenario, const QStringList& extra)
{
    m_mediaPort += 4; // parallel sipp instances need media ports at least 4 apart
    m_sipps.push_back(StartSipp(scenario, m_mediaPort, extra));
    m_sipps.back()->waitForStarted();
    return m_sipps.back().get();
}

QProcess* TestSipLines::caller(const QString& scenario, const QString& line, const QStringList& extra)
{
    return sipp(scenario, QStringList{QStringLiteral("-s"), line, QStringLiteral("127.0.0.1:%1").arg(m_sipPort),
                                      QStringLiteral("-p"), QString::number(FreeUdpPort())} +
                              extra);
}

qint32 TestSipLines::waitForCall()
{
    clsCallInfos* calls = m_fixture->monitor().OpenCalls();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(calls->Count() > 0, 30000); }();
    return calls->Count() > 0 ? calls->Handles().first() : 0;
}

void TestSipLines::call_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("called");     // the line a caller calls; empty: the monitor dials out
    QTest::addColumn<QByteArray>("from");    // the caller's From address for a scenario that takes it from a file
    QTest::addColumn<QString>("action");     // what the user does while it rings: answer, hangup or nothing
    QTest::addColumn<QString>("number");     // the calling number the record shows while it rings; empty: not looked at
    QTest::addColumn<QStringList>("fields"); // of the calls file's line, "index=text"
    QTest::addColumn<QStringList>("logged"); // the call's log texts after its line's address, in this order

    // Answered and ended, the call is still incoming.
    QTest::newRow("incoming, answered, ended by the caller")
        << "uac_answered.xml"
        << "line2" << QByteArray() << "answer" << QString()
        << QStringList{"2=1", "3=line2", "4=", "5=0301234567", "6=Anna Berg", "7=0", "8=Call finished ", "9=1"}
        << QStringList{"Caller ID Number: 0301234567 Caller ÌD Name: Anna Berg"};
    QTest::newRow("incoming, cancelled by the caller")
        << "uac_cancel.xml"
        << "line1" << QByteArray() << "" << QString()
        << QStringList{"2=1", "3=line1", "5=0899", "7=9", "8=Offered Call Dropped", "9=0"} << QStringList{};
    QTest::newRow("incoming, rejected with hang-up")
        << "uac_rejected.xml"
        << "line1" << QByteArray() << "hangup" << QString() << QStringList{"5=0777", "7=9", "8=Offered Call Dropped"}
        << QStringList{};
    // The softphone reports such a call first as established: there is no CALL_INCOMING.
    QTest::newRow("incoming, answered by the account itself")
        << "uac_answered.xml"
        << "line3" << QByteArray() << "" << QString()
        << QStringList{"2=1", "3=line3", "4=", "5=0301234567", "6=Anna Berg", "7=0", "8=Call finished ", "9=1"}
        << QStringList{"Caller ID Number: 0301234567 Caller ÌD Name: Anna Berg", "Connected"};
    // An older gateway's caller text in Latin-1 or Windows-1252 still reads as what it says.
    QTest::newRow("incoming, Latin-1 name")
        << "uac_cancel_from.xml"
        << "line1" << QByteArray("\"J\xfcrgen M\xfcller\" <sip:0301234508@127.0.0.1>") << ""
        << "0301234508" << QStringList{"5=0301234508", "8=Offered Call Dropped"}
        << QStringList{"Caller ID Number: 0301234508 Caller ÌD Name: Jürgen Müller"};
    QTest::newRow("incoming, Windows-1252 name")
        << "uac_cancel_from.xml"
        << "line1"
        << QByteArray("\"\x93"
                      "Fran\xe7ois\x94 \x80\" <sip:0301234509@127.0.0.1>")
        << ""
        << "0301234509" << QStringList{"5=0301234509", "8=Offered Call Dropped"}
        << QStringList{"Caller ID Number: 0301234509 Caller ÌD Name: “François” €"};
    QTest::newRow("incoming, Latin-1 user part") << "uac_cancel_from.xml"
                                                 << "line1" << QByteArray("<sip:j\xfcrgen@127.0.0.1>") << ""
                                                 << "jürgen" << QStringList{"5=jürgen", "8=Offered Call Dropped"}
                                                 << QStringList{"Caller ID Number: jürgen Caller ÌD Name: "};
    // Dialled with the prefix, stored without it; the local number is the account's user.
    QTest::newRow("outgoing, answered and hung up")
        << "uas_answer.xml"
        << "" << QByteArray() << "hangup" << QString()
        << QStringList{"2=0", "3=0401112223", "5=line1", "8=Call finished ", "9=1"}
        << QStringList{"Dialing...", "Proceeding...", "Ringback tone detected", "Connected"};
    QTest::newRow("outgoing, busy") << "uas_busy.xml"
                                    << "" << QByteArray() << "" << QString()
                                    << QStringList{"2=0", "5=line1", "7=0", "8=Disconnected"}
                                    << QStringList{"Busy", "Disconnected"};
}

void TestSipLines::call()
{
    QFETCH(QString, scenario);
    QFETCH(QString, called);
    QFETCH(QByteArray, from);
    QFETCH(QString, action);
    QFETCH(QString, number);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, logged);
    const bool outgoing = called.isEmpty();
    const QString line = aor(outgoing ? QStringLiteral("line1") : called);
    QProcess* remote = nullptr;
    if (outgoing) {
        remote = sipp(scenario, {QStringLiteral("-p"), QString::number(m_remotePort)});
        QTRY_VERIFY_WITH_TIMEOUT(udpPortTaken(m_remotePort), 30000);
        m_fixture->monitor().MakeCall(QStringLiteral("0401112223"));
    } else {
        QStringList extra;
        if (!from.isEmpty()) {
            // sipp's injection file: one line of fields, each ended by a semicolon.
            QFile injection(m_scratch.filePath(QStringLiteral("from.csv")));
            QVERIFY(injection.open(QIODevice::WriteOnly));
            injection.write("SEQUENTIAL\n" + from + ";\n");
            injection.close();
            extra << QStringLiteral("-inf") << injection.fileName();
        }
        remote = caller(scenario, called, extra);
    }
    qint32 handle = 0;
    if (!action.isEmpty() || !number.isEmpty()) {
        handle = waitForCall();
        QVERIFY2(handle != 0, qPrintable(m_fixture->log().join(u'\n')));
        const CallInfoPtr call = m_fixture->monitor().OpenCalls()->GetCallInfo(handle);
        if (!number.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(call->CallingID(), number, 30000);
        if (!action.isEmpty()) {
            if (outgoing)
                QTRY_COMPARE_WITH_TIMEOUT(int(call->LineState()), int(ls_Connected), 30000);
            else
                QTRY_VERIFY_WITH_TIMEOUT(!call->CallingID().isEmpty() && call->LineState() == ls_Ring, 30000);
            VERazad* control = m_fixture->monitor().Host()->Control(call->LineIx());
            QVERIFY(control->CanControlCalls());
            QCOMPARE(action == QLatin1String("answer") ? control->Answer(handle) : control->HangUp(handle), 0);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(remote->state() == QProcess::NotRunning, 60000);
    QVERIFY2(remote->exitCode() == 0, remote->readAll().right(3000).constData());
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->callsFileLines().size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->monitor().OpenCalls()->Count(), 0, 30000);
    const QStringList written = m_fixture->callsFileLines().first().split(u'\t');
    for (const QString& field : fields)
        QCOMPARE(written.value(field.section(u'=', 0, 0).toInt()), field.section(u'=', 1));
    // The texts of a call the test has seen carry its handle.
    QStringList texts;
    for (const QString& text : m_fixture->log())
        texts << (handle != 0 ? text : text.section(u' ', 1));
    const QString prefix = (handle != 0 ? QString::number(handle) + u' ' : QString()) + line + u' ';
    qsizetype at = -1;
    for (const QString& text : logged) {
        const qsizetype next = texts.indexOf(prefix + text, at + 1);
        QVERIFY2(next > at, qPrintable(text + QStringLiteral(" in order in:\n") + texts.join(u'\n')));
        at = next;
    }
}

void TestSipLines::softphoneKilledDuringACallIsRestarted()
{
    QProcess* remote = caller(QStringLiteral("uac_answered.xml"), QStringLiteral("line2"));
    const qint32 handle = waitForCall();
    QVERIFY(handle != 0);
    const qint64 pid = phone().ProcessId();
    QVERIFY(pid > 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // The lines report the fault in words, the call ends, and the softphone comes back.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_fixture->log().contains(
            QStringLiteral("sip:line1@127.0.0.1:%1 Error: The softphone baresip has exited").arg(m_remotePort)),
        30000);
    QTRY_COMPARE(m_fixture->monitor().OpenCalls()->Count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(phone().ProcessId() != pid && phone().Link()->IsConnected(), 30000);
    QTRY_VERIFY(m_fixture->log().contains(
        QStringLiteral("sip:line2@127.0.0.1:%1 Telephone device is activated").arg(m_remotePort)));
    remote->kill();
    remote->waitForFinished();
    // It takes calls again.
    m_fixture->clearLog();
    QProcess* next = caller(QStringLiteral("uac_cancel.xml"), QStringLiteral("line1"));
    QVERIFY(waitForCall() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(next->state() == QProcess::NotRunning, 60000);
    QVERIFY2(next->exitCode() == 0, next->readAll().right(3000).constData());
}

void TestSipLines::otherLocalUsersCannotReachTheLine()
{
    if (::geteuid() != 0)
        QSKIP("acting as another local user takes root (setpriv); run the tests as root to include it");
    // The private folder where a user's lies: below folders that every user may pass through.
    // This monitor starts after another local user took the softphone's old control port.
    m_fixture.reset();
    m_fixture = std::make_unique<MonitorFixture>();
    configure();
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
    QVERIFY(m_fixture->callsFileLines().isEmpty());

    // The user's line is still served.
    QProcess* remote = caller(QStringLiteral("uac_cancel.xml"), QStringLiteral("line1"));
    QVERIFY2(waitForCall() != 0, qPrintable(m_fixture->log().join(u'\n') + remote->readAll().left(2000)));
    QTRY_VERIFY_WITH_TIMEOUT(remote->state() == QProcess::NotRunning, 60000);
    QVERIFY2(remote->exitCode() == 0, remote->readAll().right(3000).constData());
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->callsFileLines().size(), 1, 30000);
    cleanup();
    m_fixture.reset(); // stops the softphone before the folder goes
}

QTEST_GUILESS_MAIN(TestSipLines)
#include "TestSipLines.moc"
