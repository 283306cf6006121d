// SIP lines that register at a real registrar: Kamailio with digest authentication, started
// once for the program on a free port with a configuration of its own, baresip started by the
// monitor, sipp as a caller through the registrar, all on 127.0.0.1.
#include "LineEventAdapter.h"
#include "MonitorFixture.h"
#include "SipLineProvider.h"
#include "SipPhone.h"
#include "SipTestSupport.h"
#include "TapiMonitor.h"
#include "clsCallInfos.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "mvkghlp.h"
#ifdef MORVEK_TEST_WINDOW
#include "frmCallTable.h"
#endif

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

namespace {

// Fixed module folder, written as mpath into the generated configuration; each loadmodule line
// below names only a file name, so all of those modules are looked up here.
const QString kModules = QStringLiteral("/usr/lib/x86_64-linux-gnu/kamailio/modules/");
const QString kRightPassword = QStringLiteral("Zq7-right-secret");
const QString kWrongPassword = QStringLiteral("not-the-password");

// Lowercase hex MD5 of the UTF-8 bytes, the form the ha1 and ha1b columns of the subscriber table
// take.
QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A function-local static, so recordMessage, a plain function pointer that Qt installs as message
// handler and that cannot capture anything, has a list to append to; it lives until the program
// ends.
QStringList& messages()
{
    static QStringList seen;
    return seen;
}

// Keeps the text of every message, whatever its type, and prints nothing; installed only while the
// monitor is destroyed in the last test.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages() << text;
}

} // namespace

// Slots run in declaration order and share one registrar, one monitor and one softphone set up in
// initTestCase; the call test relies on 4711 staying registered, and the last slot destroys the
// monitor.
class TestSipRegistrar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rightPasswordRegisters();
    void wrongPasswordIsReportedOnce();
    void callThroughTheRegistrarIsRecorded();
    // Ends the monitor: it comes last.
    void stopEndsTheSoftphoneWhenTheRegistrarIsSilent();

private:
    void startRegistrar();
    QString kamcmd(const QString& command);
    QString aor(const QString& user) const;
    QString status() const;
    int registersFrom(const QString& user) const;

    // Holds the registrar's database, configuration, control socket and run folder, plus the
    // lines' password files; all of it is removed with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_kamailio;
    // Kamailio's stdout and stderr, merged and appended on readyRead, which only fires while an
    // event loop runs, as it does inside the QTRY waits; registersFrom counts lines in it.
    QByteArray m_kamailioOutput;
    // The registrar's UDP port; 0 until startRegistrar picks it, then part of every address of
    // record and of sipp's target.
    quint16 m_port = 0;
    std::unique_ptr<MonitorFixture> m_fixture;
#ifdef MORVEK_TEST_WINDOW
    std::unique_ptr<CallTableHost> m_host;
#endif
    // Declared last, so it is destroyed first even if cleanupTestCase never runs.
    std::unique_ptr<TapiMonitor> m_monitor;
};

QString TestSipRegistrar::aor(const QString& user) const
{
    return QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(m_port);
}

// Runs one RPC command over the binrpc socket named in the ctl modparam and returns its merged
// output, after at most 10 s; it is empty when kamcmd fails, so callers poll with QTRY instead of
// checking errors.
QString TestSipRegistrar::kamcmd(const QString& command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("kamcmd"),
                  {QStringLiteral("-s"), m_dir.filePath(QStringLiteral("kamailio.ctl")), command});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAll());
}

// Counts the xlog lines "REGISTER of <user> " that the route writes for every REGISTER it
// receives, challenged or accepted; the trailing space keeps 4711 from also matching a longer user
// such as 47110.
int TestSipRegistrar::registersFrom(const QString& user) const
{
    return static_cast<int>(m_kamailioOutput.count(QByteArray("REGISTER of ") + user.toUtf8() + ' '));
}

// A failing QVERIFY here returns only from this function, and initTestCase then goes on.
void TestSipRegistrar::startRegistrar()
{
    // Chosen first because the listen line, the alias and every address of record carry it.
    m_port = FreeUdpPort();
    const QString db = m_dir.filePath(QStringLiteral("db"));
    QVERIFY(QDir().mkpath(db));
    // The db_text database folder gets the installed version table beside the subscriber table
    // written below.
    QVERIFY(
        QFile::copy(QStringLiteral("/usr/share/kamailio/dbtext/kamailio/version"), db + QStringLiteral("/version")));
    // Header row: column names with their types, separated by spaces; each data row below
    // separates its fields with colons.
    QString subscribers = QStringLiteral("id(int,auto) username(string) domain(string) password(string) ha1(string) "
                                         "ha1b(string)\n");
    int id = 1;
    for (const QString& user : {QStringLiteral("4711"), QStringLiteral("4712")}) {
        const QString domain = QStringLiteral("127.0.0.1");
        subscribers +=
            QStringLiteral("%1:%2:%3:%4:%5:%6\n")
                .arg(id++)
                .arg(user, domain, kRightPassword, md5(QStringLiteral("%1:%2:%3").arg(user, domain, kRightPassword)),
                     md5(QStringLiteral("%1@%2:%2:%3").arg(user, domain, kRightPassword)));
    }
    QFile subscriberFile(db + QStringLiteral("/subscriber"));
    QVERIFY(subscriberFile.open(QIODevice::WriteOnly));
    subscriberFile.write(subscribers.toUtf8());
    subscriberFile.close();

    QString modules;
    // The loadmodule lines come before the modparam lines that configure those modules.
    for (const char* module : {"kex", "corex", "tm", "tmx", "sl", "rr", "pv", "maxfwd", "textops", "siputils", "xlog",
                               "ctl", "db_text", "usrloc", "registrar", "auth", "auth_db"})
        modules += QStringLiteral("loadmodule \"%1.so\"\n").arg(QLatin1String(module));
    // debug=2 with log_stderror puts the NOTICE xlog lines on stderr, where m_kamailioOutput
    // collects them; usrloc db_mode 0 keeps registrations in memory only, as ul.dump shows them.
    // The route challenges REGISTER until auth_check passes and then saves it; in-dialog requests
    // follow Record-Route; a new request such as sipp's INVITE is looked up in location and
    // relayed to the registered softphone, or answered 404 when nobody is registered.
    const QString config = QStringLiteral("#!KAMAILIO\ndebug=2\nlog_stderror=yes\nchildren=1\n"
                                          "listen=udp:127.0.0.1:%1\nalias=\"127.0.0.1:%1\"\nmpath=\"%2\"\n")
                               .arg(m_port)
                               .arg(kModules) +
                           modules +
                           QStringLiteral("modparam(\"ctl\", \"binrpc\", \"unix:%1\")\n"
                                          "modparam(\"usrloc\", \"db_mode\", 0)\n"
                                          "modparam(\"auth_db\", \"db_url\", \"text://%2\")\n"
                                          "modparam(\"auth_db\", \"calculate_ha1\", yes)\n"
                                          "modparam(\"auth_db\", \"password_column\", \"password\")\n")
                               .arg(m_dir.filePath(QStringLiteral("kamailio.ctl")), db) +
                           QStringLiteral(R"(request_route {
    if (!mf_process_maxfwd_header("10")) { sl_send_reply("483", "Too Many Hops"); exit; }
    if (is_method("REGISTER")) {
        xlog("L_NOTICE", "REGISTER of $fU ($ci)\n");
        if (!auth_check("$fd", "subscriber", "1")) { auth_challenge("$fd", "0"); exit; }
        if (!save("location")) sl_reply_error();
        exit;
    }
    if (is_method("CANCEL")) { if (t_check_trans()) t_relay(); exit; }
    if (has_totag()) {
        if (loose_route()) { t_relay(); exit; }
        if (is_method("ACK")) { if (t_check_trans()) t_relay(); exit; }
        sl_send_reply("404", "Not here");
        exit;
    }
    if (is_method("INVITE")) record_route();
    if (!lookup("location")) { sl_send_reply("404", "Not Found"); exit; }
    t_relay();
}
)");
    QFile configFile(m_dir.filePath(QStringLiteral("kamailio.cfg")));
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write(config.toUtf8());
    configFile.close();
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("run"))));

    // On the heap so cleanupTestCase can tell whether it was ever started.
    m_kamailio = std::make_unique<QProcess>();
    m_kamailio->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_kamailio.get(), &QProcess::readyRead, this, [this] { m_kamailioOutput += m_kamailio->readAll(); });
    // -DD keeps Kamailio in the foreground as this QProcess's child, -E logs to stderr, -Y sets
    // the runtime folder, -m and -M the shared and private memory in megabytes.
    m_kamailio->start(QStringLiteral("kamailio"),
                      {QStringLiteral("-f"), configFile.fileName(), QStringLiteral("-DD"), QStringLiteral("-E"),
                       QStringLiteral("-Y"), m_dir.filePath(QStringLiteral("run")), QStringLiteral("-m"),
                       QStringLiteral("64"), QStringLiteral("-M"), QStringLiteral("8")});
    QVERIFY(m_kamailio->waitForStarted());
    // Ready once core.version answers over the control socket, within 30 s; on failure, the last
    // 2000 bytes of its output are the message.
    QTRY_VERIFY2_WITH_TIMEOUT(kamcmd(QStringLiteral("core.version")).contains(QLatin1String("kamailio")),
                              m_kamailioOutput.right(2000).constData(), 30000);
}

void TestSipRegistrar::initTestCase()
{
    // Checked on PATH and in /usr/sbin as well, since PATH may not include it; one missing program
    // skips every test.
    for (const char* program : {"kamailio", "kamcmd", "baresip", "sipp", "mosquitto"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() &&
            QStandardPaths::findExecutable(QString::fromLatin1(program), {QStringLiteral("/usr/sbin")}).isEmpty())
            QSKIP("kamailio, baresip, mosquitto and sipp are needed (./test.sh installs them)");
    }
    QVERIFY(m_dir.isValid());
    startRegistrar();

    // Created before any setting is written; cleanupTestCase resets it only after the monitor.
    m_fixture = std::make_unique<MonitorFixture>();
    reg_SaveSettingString(QStringLiteral("Software\\Morvek\\CTI"), QStringLiteral("Provider"), QStringLiteral("sip"));
    // 4711 knows its password; 4712 was given a wrong one.
    const QList<QPair<QString, QString>> lines{{QStringLiteral("4711"), kRightPassword},
                                               {QStringLiteral("4712"), kWrongPassword}};
    // The line count is written first; Line<i>Account and Line<i>PasswordFile follow for i = 0 and
    // 1.
    SaveSipSetting(QStringLiteral("Lines"), QString::number(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        // Each password sits in its own owner-only file in m_dir, and the setting holds that
        // file's path, never the password itself.
        const QString passwordFile = m_dir.filePath(QStringLiteral("password%1").arg(i));
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines[i].second.toUtf8());
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // answermode=manual leaves an incoming call ringing, so sipp's call is offered and then
        // cancelled instead of being answered.
        SaveSipSetting(
            QStringLiteral("Line%1Account").arg(i),
            QStringLiteral("<%1>;regint=600;answermode=manual;audio_codecs=PCMU,PCMA").arg(aor(lines[i].first)));
        SaveSipSetting(QStringLiteral("Line%1PasswordFile").arg(i), passwordFile);
    }
    // The softphone's own SIP port is another free UDP port on 127.0.0.1.
    SaveSipSetting(QStringLiteral("SipListen"), QStringLiteral("127.0.0.1:%1").arg(FreeUdpPort()));
    SaveSipSetting(QStringLiteral("NetInterface"), QStringLiteral("127.0.0.1"));
    SaveSipSetting(QStringLiteral("DnsServer"), QStringLiteral("127.0.0.1:53"));
    SaveSipSetting(QStringLiteral("Audio"), QStringLiteral("alsa,null"));
#ifdef MORVEK_TEST_WINDOW
    m_host = std::make_unique<CallTableHost>();
    // With the test window the monitor reports into a CallTableHost, otherwise into the fixture's
    // table; the tests read the fixture's log in both builds.
    m_monitor = Composition::MakeMonitor(TapiMonitor::StartKind::User, m_host.get());
    m_host->SetMonitor(m_monitor.get());
#else
    m_monitor = Composition::MakeMonitor(TapiMonitor::StartKind::User, &m_fixture->table);
#endif
    m_monitor->ShowCallTable();
}

void TestSipRegistrar::cleanupTestCase()
{
    // Monitor first, so the softphone is stopped while the fixture it reports to still exists.
    m_monitor.reset();
#ifdef MORVEK_TEST_WINDOW
    m_host.reset();
#endif
    m_fixture.reset();
    if (m_kamailio && m_kamailio->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_kamailio->processId()), SIGCONT);
        m_kamailio->terminate();
        if (!m_kamailio->waitForFinished(10000)) {
            m_kamailio->kill();
            m_kamailio->waitForFinished();
        }
    }
}

// The test window's status text when that window exists, otherwise empty; read only inside the
// window-build blocks.
QString TestSipRegistrar::status() const
{
#ifdef MORVEK_TEST_WINDOW
    return m_host && m_host->Window() ? m_host->Window()->StatusText(5) : QString();
#else
    return {};
#endif
}

void TestSipRegistrar::rightPasswordRegisters()
{
    const QString registered = QStringLiteral("SIP: %1 registered").arg(aor(QStringLiteral("4711")));
    QTRY_VERIFY2_WITH_TIMEOUT(m_fixture->log().contains(registered), qPrintable(m_fixture->log().join(u'\n')), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(kamcmd(QStringLiteral("ul.dump")).contains(QLatin1String("AoR: 4711")), 30000);
    QCOMPARE(m_monitor->Host()->Control(0)->Registration(0), QStringLiteral("Yes"));
#ifdef MORVEK_TEST_WINDOW
    QTRY_VERIFY2_WITH_TIMEOUT(status().contains(aor(QStringLiteral("4711")) + QStringLiteral(": registered")),
                              qPrintable(status()), 30000);
#endif
    QCOMPARE(m_fixture->log().count(registered), 1);
}

// The softphone's retries are counted at the registrar: at least four more REGISTERs from 4712
// within 120 s, while the log still holds the failure once and the retry notice at most once; 4712
// never appears in ul.dump.
void TestSipRegistrar::wrongPasswordIsReportedOnce()
{
    const QString line = aor(QStringLiteral("4712"));
    const QString failed = QStringLiteral("SIP: %1 registration failed: 401 Unauthorized").arg(line);
    QTRY_VERIFY2_WITH_TIMEOUT(m_fixture->log().contains(failed), qPrintable(m_fixture->log().join(u'\n')), 60000);
    // The softphone keeps trying; the registrar keeps refusing.
    const int before = registersFrom(QStringLiteral("4712"));
    QTRY_VERIFY2_WITH_TIMEOUT(registersFrom(QStringLiteral("4712")) >= before + 4,
                              qPrintable(QString::number(registersFrom(QStringLiteral("4712")))), 120000);
    QCOMPARE(m_fixture->log().count(failed), 1);
    QVERIFY(m_fixture->log().count(QStringLiteral("SIP: %1 registration failed; retrying").arg(line)) <= 1);
    QVERIFY(!kamcmd(QStringLiteral("ul.dump")).contains(QLatin1String("AoR: 4712")));
    QCOMPARE(m_monitor->Host()->Control(0)->Registration(1), QStringLiteral("Failed: 401 Unauthorized"));
#ifdef MORVEK_TEST_WINDOW
    QTRY_VERIFY2_WITH_TIMEOUT(status().contains(line + QStringLiteral(": registration failed: 401 Unauthorized")),
                              qPrintable(status()), 30000);
#endif
}

void TestSipRegistrar::callThroughTheRegistrarIsRecorded()
{
    // Relies on 4711 still being registered from the first test; the calls file is removed so that
    // the one line expected below comes from this call.
    QTRY_VERIFY_WITH_TIMEOUT(kamcmd(QStringLiteral("ul.dump")).contains(QLatin1String("AoR: 4711")), 60000);
    QFile::remove(modGlobals::Settings()->FileSaveCalls());
    // Derived from the pid so that test programs running at once differ: pid 12345 gives 24000 +
    // 345 * 8 = 26760; the range is 24000 to 31992 in steps of 8.
    const quint16 media = static_cast<quint16>(24000 + (QCoreApplication::applicationPid() % 1000) * 8);
    // sipp's uac_cancel scenario calls user 4711 at the registrar's port from a free local port;
    // the registrar looks 4711 up and relays the call to the softphone.
    const std::unique_ptr<QProcess> caller =
        StartSipp(QStringLiteral("uac_cancel.xml"), media,
                  {QStringLiteral("-s"), QStringLiteral("4711"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                   QStringLiteral("-p"), QString::number(FreeUdpPort())});
    QVERIFY(caller->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(caller->state() == QProcess::NotRunning, 60000);
    // On failure, the last 3000 bytes of sipp's output are the message.
    QVERIFY2(caller->exitCode() == 0, caller->readAll().right(3000).constData());
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->callsFileLines().size(), 1, 30000);
    // Fields are separated by tabs; the call must be recorded with 4711 as its number and "Offered
    // Call Dropped", and no call may remain open afterwards.
    const QStringList fields = m_fixture->callsFileLines().first().split(u'\t');
    QCOMPARE(fields.value(2), QStringLiteral("1"));
    QCOMPARE(fields.value(3), QStringLiteral("4711"));
    QCOMPARE(fields.value(5), QStringLiteral("0899"));
    QCOMPARE(fields.value(8), QStringLiteral("Offered Call Dropped"));
    QTRY_COMPARE_WITH_TIMEOUT(m_monitor->OpenCalls()->Count(), 0, 30000);
}

void TestSipRegistrar::stopEndsTheSoftphoneWhenTheRegistrarIsSilent()
{
    // Registered, the softphone has a registration to take back when it quits; the registrar
    // stops answering, so it would wait for the answer as long as SIP lets it.
    QTRY_VERIFY_WITH_TIMEOUT(kamcmd(QStringLiteral("ul.dump")).contains(QLatin1String("AoR: 4711")), 60000);
    // SIGSTOP freezes the registrar without closing its socket, so the softphone's unregistering
    // on exit gets no answer; cleanupTestCase sends SIGCONT.
    QCOMPARE(::kill(static_cast<pid_t>(m_kamailio->processId()), SIGSTOP), 0);
    auto* provider = static_cast<SipLineProvider*>(m_monitor->Host()->Provider());
    const auto softphone = static_cast<pid_t>(provider->Phone()->ProcessId());
    const auto broker = static_cast<pid_t>(provider->Phone()->BrokerProcessId());
    QVERIFY(softphone > 0 && broker > 0);
    // Messages are captured only while the monitor is destroyed; QProcess's "Destroyed while
    // process ... is still running" warning would show that a child was dropped while still
    // running.
    messages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
    m_monitor.reset();
    qInstallMessageHandler(previous);
    QVERIFY2(messages().filter(QStringLiteral("Destroyed while process")).isEmpty(),
             qPrintable(messages().join(u'\n')));
    // Both are gone, not left behind.
    QCOMPARE(::kill(softphone, 0), -1);
    QCOMPARE(::kill(broker, 0), -1);
}

QTEST_MAIN(TestSipRegistrar)
#include "TestSipRegistrar.moc"
