// The program and the line driver as separate processes, as a user or an admin runs them.
#include "SimScenario.h"
#include "TestSupport.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "modMain.h"
#include "mvkghlp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Paths of the monitor and the line driver, fixed at build time; tests run both as separate
// processes.
const QString kMonitor = QStringLiteral(MORVEK_MONITOR_PATH);
const QString kDriver = QStringLiteral(MORVEK_LINE_PATH);

struct Result
{
    // -1 stands for a run that did not exit normally, for example one killed after the timeout.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end within 20 seconds, killing it after that. An empty environment leaves
// the child with this test process's environment, so such runs share this user's settings store
// and private folder. Output is decoded with the local 8-bit encoding.
Result run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// A monitor running in the background, its standard error collected.
class RunningMonitor
{
public:
    // Starts the monitor without waiting for it to end. m_err grows only while the process is
    // waited on, through waitForLog's qWait or terminate's waitForFinished, because the signal
    // that appends to it needs one of those to run.
    explicit RunningMonitor(const QStringList& arguments, const QProcessEnvironment& environment = {})
    {
        if (!environment.isEmpty())
            m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_err += QString::fromLocal8Bit(m_process.readAllStandardError()); });
        m_process.start(kMonitor, arguments);
        m_process.waitForStarted();
    }
    // A monitor still running when its test returns early is killed, so no process outlives the
    // test; SIGKILL gives it no stop sequence.
    ~RunningMonitor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Polls every 50 ms until the text appears, the time is up or the monitor has ended; a crashed
    // monitor therefore fails fast instead of after the full wait. The last check decides the
    // result, so text read during the final wait still counts.
    bool waitForLog(const QString& text, int milliseconds = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_err.contains(text) && timer.elapsed() < milliseconds && m_process.state() == QProcess::Running)
            QTest::qWait(50);
        return m_err.contains(text);
    }
    // Sends the signal by process id, SIGTERM by default so that the monitor runs its own stop
    // handling, then waits up to 15 seconds. It returns the exit code of a normal exit and -1 when
    // the signal ended the process, as SIGKILL does.
    int terminate(int signal = SIGTERM)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        m_process.waitForFinished(15000);
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    const QString& err() const { return m_err; }

private:
    QProcess m_process;
    QString m_err;
};

// This test process's documents folder with MORVEK/ appended, the private folder of monitors that
// run with this process's environment.
QString privateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/MORVEK/");
}

// The checksum of every file below folder, by its path there; the calls file apart, which a running
// monitor may lengthen at any time.
QMap<QString, QByteArray> checksums(const QString& folder)
{
    // Keys are paths relative to folder, so maps taken before and after a run compare file by
    // file.
    QMap<QString, QByteArray> sums;
    // Hidden files and subfolders are included, so any new file under the folder shows up as a new
    // key.
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // The calls file is left out by name wherever it lies, since a running monitor may append
        // to it at any time.
        if (QFileInfo(path).fileName() != QLatin1String("Calls.TXT"))
            sums.insert(QDir(folder).relativeFilePath(path),
                        QCryptographicHash::hash(ReadFileOrEmpty(path), QCryptographicHash::Sha1).toHex());
    }
    return sums;
}

// One whole call on the first simulated line, through the line driver; its handle.
QString callThrough(RunningMonitor& monitor, const QString& number)
{
    // The driver's list succeeds only once it reaches the monitor; if that does not happen within
    // 10 seconds the empty handle reports the failure.
    if (!QTest::qWaitFor([] { return run(kDriver, {QStringLiteral("list")}).exitCode == 0; }, 10000))
        return {};
    const QString handle = run(kDriver, {QStringLiteral("offer"), QStringLiteral("0")}).out.trimmed();
    // Caller ID, connected, disconnected: the exit codes of these runs are not checked, and the
    // final log line shows whether the whole sequence arrived.
    run(kDriver, {QStringLiteral("callerid"), handle, number});
    run(kDriver, {QStringLiteral("state"), handle, QStringLiteral("connected")});
    run(kDriver, {QStringLiteral("state"), handle, QStringLiteral("disconnected")});
    // An empty string means the monitor did not log the finished call within waitForLog's time.
    return monitor.waitForLog(handle + QStringLiteral(" Simulated line 1 Call finished")) ? handle : QString();
}

} // namespace

// Slots run in declaration order; those without an environment share this user's settings store
// and private folder.
class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsFromTheCommandLine_data();
    void settingsFromTheCommandLine();
    void lineChoicesFromTheCommandLine();
    void readingSettingsWritesNothing_data();
    void readingSettingsWritesNothing();
    void singleInstance();
    void stopSignalsRunTheStopSequence_data();
    void stopSignalsRunTheStopSequence();
    void killedMonitorLeavesNoLockBehind();
    void driverPlaysTheTelephone();
    void driverRefusesBadInput_data();
    void driverRefusesBadInput();
    void driverWithoutMonitor();
    void monitorWithoutSessionBus();
    void headlessSaysOnceThatItShowsNoNotifications_data();
    void headlessSaysOnceThatItShowsNoNotifications();
    void demoCallsArrive();
    void settingsFileNamed_data();
    void settingsFileNamed();
    void settingsFileRefused_data();
    void settingsFileRefused();
    void serviceStopKeepsEveryFinishedCall();
    void exportDialogNeedsADisplay();
    void newUserWithFilesOfOtherTools();
    void restartArguments_data();
    void restartArguments();
    void secondStartLeavesTheRunningDemoAlone();
    void demoGoesOnAfterARestart(); // last: it makes this process play the demo
};

// Each row gives the arguments, the exit code, the exact standard output (an empty one is not
// compared) and part of the refusal on standard error. A malformed argument exits 2, a refused
// name or value 1.
void TestProgram::settingsFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason"); // part of what a refusal says
    // The port nobody has set yet reads as its default 1960.
    QTest::newRow("get a default") << QStringList{"--get", "NetworkPort"} << 0 << "1960\n"
                                   << "";
    QTest::newRow("set within range") << QStringList{"--set", "MaxCallLines=250"} << 0 << "MaxCallLines=250\n"
                                      << "";
    // 1 lies below the lower bound 2 of MaxCallLines, so the value is refused and nothing is
    // printed.
    QTest::newRow("set out of range") << QStringList{"--set", "MaxCallLines=1"} << 1 << ""
                                      << "outside 2 to";
    QTest::newRow("set not a number") << QStringList{"--set", "NetworkPort=http"} << 1 << ""
                                      << "no whole number";
    QTest::newRow("port 0") << QStringList{"--set", "NetworkPort=0"} << 1 << ""
                            << "outside 1 to 65535";
    QTest::newRow("allowed clients that are no addresses") << QStringList{"--set", "AllowedClients=foo,bar"} << 1 << ""
                                                           << "\"foo\" is no address or network";
    QTest::newRow("allowed clients") << QStringList{"--set", "AllowedClients=192.168.10.0/24, 10.0.0.7 fd00::/8"} << 0
                                     << "AllowedClients=192.168.10.0/24, 10.0.0.7 fd00::/8\n"
                                     << "";
    QTest::newRow("listen address that is no address") << QStringList{"--set", "ListenAddress=server"} << 1 << ""
                                                       << "\"server\" is no address";
    QTest::newRow("phone book in a missing folder")
        << QStringList{"--set", "IDFile=/nonexistent/folder/LMPhone.TXT"} << 1 << ""
        << "the folder /nonexistent/folder does not exist";
    QTest::newRow("calls file that is a folder") << QStringList{"--set", "FileSaveCalls=/tmp"} << 1 << ""
                                                 << "/tmp is a folder";
    QTest::newRow("unknown name") << QStringList{"--get", "Colour"} << 1 << ""
                                  << "no setting named Colour";
    // LogCommunication is known but cannot be set from here; the refusal points to the settings
    // store.
    QTest::newRow("no setter") << QStringList{"--set", "LogCommunication=1"} << 1 << ""
                               << "settings store";
    QTest::newRow("malformed") << QStringList{"--set", "UseNetwork"} << 2 << ""
                               << "NAME=VALUE";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "MorvekTapiMonitor 1.0.0\n"
                             << "";
}

// A refusal must always say why, so its reason is checked whenever the exit code is not 0.
void TestProgram::settingsFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, reason);
    const Result result = run(kMonitor, arguments);
    QCOMPARE(result.exitCode, exitCode);
    if (!output.isEmpty())
        QCOMPARE(result.out, output);
    if (exitCode != 0)
        QVERIFY2(result.err.contains(reason), qPrintable(result.err)); // a refusal always says why
}

// Line:<line name>:<choice> reads or writes one line's choice. The runs inherit this process's
// environment, so the value lands in this user's store and stays for the later tests.
void TestProgram::lineChoicesFromTheCommandLine()
{
    // Not stored yet: nothing on standard output, and a word on standard error.
    const Result before = run(kMonitor, {QStringLiteral("--get"), QStringLiteral("Line:Simulated line 3:UseOutgoing")});
    QCOMPARE(before.exitCode, 0);
    QCOMPARE(before.out, QString());
    QVERIFY(before.err.contains(QLatin1String("the line's default applies")));
    QCOMPARE(run(kMonitor, {QStringLiteral("--set"), QStringLiteral("Line:Simulated line 3:UseOutgoing=1")}).exitCode,
             0);
    // Read back without regard to the case of the choice, where the line table reads it.
    QCOMPARE(run(kMonitor, {QStringLiteral("--get"), QStringLiteral("line:Simulated line 3:useoutgoing")}).out,
             QStringLiteral("1\n"));
    QFile store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/Morvek/registry.ini"));
    QVERIFY(store.open(QIODevice::ReadOnly));
    QVERIFY2(store.readAll().contains("UseOutgoing\\Simulated%20line%203=1"), qPrintable(store.fileName()));
    // The list of every setting shows it too, in the form --set takes.
    QVERIFY(run(kMonitor, {QStringLiteral("--set"), QStringLiteral("Line:A/B\\C%:Monitor=0")}).exitCode == 0);
    const QString listed = run(kMonitor, {QStringLiteral("--settings")}).out;
    QVERIFY2(listed.endsWith(QStringLiteral("Line:A/B\\C%:Monitor=0\nLine:Simulated line 3:UseOutgoing=1\n")),
             qPrintable(listed));
}

// The expected text is part of the output, with <home> replaced by the temporary home; the empty
// text of the last row only asks for exit 0.
void TestProgram::readingSettingsWritesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // part of it
    QTest::newRow("the listing") << QStringList{"--settings"} << "FileSaveCalls=<home>/Documents/MORVEK/Calls.TXT\n";
    QTest::newRow("a default") << QStringList{"--get", "IDFile"} << "<home>/Documents/MORVEK/LMPhone.TXT\n";
    QTest::newRow("a line's choice") << QStringList{"--get", "Line:Simulated line 1:Monitor"} << "";
}

// A new user's home, without a documents folder: a listing or a --get names the files where they
// would be, and leaves no folder or file behind.
void TestProgram::readingSettingsWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // With these variables gone, the locations follow HOME alone, so the documents folder becomes
    // <home>/Documents, which does not exist yet.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        environment.remove(QString::fromLatin1(variable));
    // Removed so that a value in the test's own environment does not reach the monitor.
    environment.remove(QStringLiteral("VOVOZARURA"));
    const Result result = run(kMonitor, arguments, environment);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QString(output).replace(QLatin1String("<home>"), home)), qPrintable(result.out));
    QStringList left;
    // Everything left below the root, hidden entries included; only the home folder itself may be
    // there, so no documents, config or data folder may have been created.
    for (QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        left << QDir(root.path()).relativeFilePath(it.next());
    QCOMPARE(left, QStringList{QStringLiteral("home")});
}

void TestProgram::singleInstance()
{
    // The first monitor holds the instance lock for the whole test.
    RunningMonitor first({QStringLiteral("--headless")});
    QVERIFY2(first.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(first.err()));

    // A second start asks the first to come forward and ends without a log line, saying so.
    const Result second = run(kMonitor, {QStringLiteral("--headless")});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.err, QStringLiteral("The monitor runs already; it was asked to bring its call table forward.\n"));
    QVERIFY(first.running());

    // "/restart" in any case starts a further monitor, which takes no lock.
    RunningMonitor restarted({QStringLiteral("--headless"), QStringLiteral("/ReStArT")});
    QVERIFY2(restarted.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(restarted.err()));
    QCOMPARE(restarted.terminate(), 0);
    QVERIFY(first.running());
    // After the restarted monitor ended, a plain start still finds the first running and exits 0
    // without starting another.
    QCOMPARE(run(kMonitor, {QStringLiteral("--headless")}).exitCode, 0); // the lock is still the first's
    QCOMPARE(first.terminate(), 0);
}

// Both stop signals must lead through the same stop sequence.
void TestProgram::stopSignalsRunTheStopSequence_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The lock file beside the instance socket exists while the monitor runs and must be gone after a
// stop by either signal, which also exits 0.
void TestProgram::stopSignalsRunTheStopSequence()
{
    QFETCH(int, signal);
    RunningMonitor monitor({QStringLiteral("--headless")});
    QVERIFY(monitor.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    QVERIFY(QFile::exists(modMain::InstanceSocketPath() + QStringLiteral(".lock")));
    QCOMPARE(monitor.terminate(signal), 0);
    QVERIFY(!QFile::exists(modMain::InstanceSocketPath() + QStringLiteral(".lock"))); // released by the stop
}

// SIGKILL ends the monitor without its stop sequence, so its lock file may stay; the next start
// must still come up.
void TestProgram::killedMonitorLeavesNoLockBehind()
{
    RunningMonitor killed({QStringLiteral("--headless")});
    QVERIFY(killed.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    killed.terminate(SIGKILL);
    // The lock of a process that is gone does not count: the next start runs.
    RunningMonitor next({QStringLiteral("--headless")});
    QVERIFY2(next.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(next.err()));
    QCOMPARE(next.terminate(), 0);
}

// Plays a call through the driver and then a scenario file, checking the monitor's log and calls
// file.
void TestProgram::driverPlaysTheTelephone()
{
    RunningMonitor monitor({QStringLiteral("--headless")});
    QVERIFY(monitor.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    // Retried until the driver reaches the monitor, which may take a moment after the start-up
    // line.
    QTRY_COMPARE(run(kDriver, {QStringLiteral("list")}).exitCode, 0);
    const Result list = run(kDriver, {QStringLiteral("list")});
    QCOMPARE(list.out.count(u'\n'), 3);
    QVERIFY(list.out.startsWith(QLatin1String("0\tSimulated line 1\tcaller ID\topen")));

    const Result offer = run(kDriver, {QStringLiteral("offer"), QStringLiteral("1")});
    QCOMPARE(offer.exitCode, 0);
    const QString handle = offer.out.trimmed();
    // The driver prints the new call's handle, a positive number, which the next commands name.
    QVERIFY(handle.toInt() > 0);
    QCOMPARE(run(kDriver, {QStringLiteral("callerid"), handle, QStringLiteral("0301234567"), QStringLiteral("Anna")})
                 .exitCode,
             0);
    QCOMPARE(run(kDriver, {QStringLiteral("state"), handle, QStringLiteral("connected")}).exitCode, 0);
    QCOMPARE(run(kDriver, {QStringLiteral("state"), handle, QStringLiteral("disconnected")}).exitCode, 0);
    QVERIFY(monitor.waitForLog(handle + QStringLiteral(" Simulated line 2 Call finished ")));
    // The monitor inherited this process's environment, so its calls file is in this process's
    // private folder.
    const QByteArray calls = ReadFileOrEmpty(privateFolder() + QStringLiteral("Calls.TXT"));
    // The phone book knows no name for the number: the line's name is the one kept.
    QVERIFY2(calls.endsWith("\t1\t\t\t0301234567\tAnna\t0\tCall finished \t1\r\n"), calls.constData());

    // A scenario file.
    const QString script = QDir::temp().filePath(QStringLiteral("calls.scenario"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("offer x 2\ncallerid x 0899 \"Bert\"\nstate x dropped\n");
    file.close();
    QCOMPARE(run(kDriver, {QStringLiteral("play"), script}).exitCode, 0);
    QVERIFY(monitor.waitForLog(QStringLiteral("Simulated line 3 Offered Call Dropped")));
    QCOMPARE(monitor.terminate(), 0);
}

// Every row must end with exit code 2, part of the message on standard error, and the monitor
// still running.
void TestProgram::driverRefusesBadInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "Usage: morvek-line";
    QTest::newRow("unknown command") << QStringList{"ring", "1"} << "Unknown command";
    QTest::newRow("line is no number") << QStringList{"offer", "one"} << "\"one\" is no line number";
    QTest::newRow("no such line") << QStringList{"offer", "9"} << "There is no line 9";
    // Handle 4711 was never offered. With the valid state ring, the unknown handle is what is
    // refused.
    QTest::newRow("no such call") << QStringList{"state", "4711", "ring"} << "There is no call with handle 4711";
    // Same unknown handle, but "ringing" is refused first: the state word is checked before the
    // handle.
    QTest::newRow("bad state") << QStringList{"state", "4711", "ringing"} << "\"ringing\" is no call state";
    QTest::newRow("bad scenario") << QStringList{"play",
                                                 QString::fromLatin1(MORVEK_TEST_SOURCE "/tests/data/bad.scenario")}
                                  << "Line 3 of the scenario";
}

void TestProgram::driverRefusesBadInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    RunningMonitor monitor({QStringLiteral("--headless")});
    QVERIFY(monitor.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    QTRY_COMPARE(run(kDriver, {QStringLiteral("list")}).exitCode, 0);
    const Result result = run(kDriver, arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(monitor.running());
}

// Runs only while no monitor is up, since every earlier slot ends its own; the driver then exits 1
// instead of the 2 of bad input.
void TestProgram::driverWithoutMonitor()
{
    const Result result = run(kDriver, {QStringLiteral("offer"), QStringLiteral("0")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QLatin1String("No monitor is running")), qPrintable(result.err));
}

// Without a session bus or display, the headless monitor must keep running and report the
// unreachable line driver exactly once.
void TestProgram::monitorWithoutSessionBus()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("DISPLAY"));
    RunningMonitor monitor({QStringLiteral("--headless")}, environment);
    QVERIFY(monitor.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    // The pause leaves time for a repeated message to appear, which the count below would catch.
    QTest::qWait(300);
    QVERIFY(monitor.running());
    QCOMPARE(monitor.err().count(QLatin1String("The line simulator's driver is not reachable")), 1);
    QCOMPARE(monitor.terminate(), 0);
}

// The demo names its callers from its own phone book, on its own settings: the user's settings
// store and private folder are exactly as they were.
void TestProgram::headlessSaysOnceThatItShowsNoNotifications_data()
{
    // setting is what ShowNotifications is set to before the start, lines how often the message
    // must appear.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("setting"); // ShowNotifications; empty: as it is
    QTest::addColumn<QString>("waitFor");
    QTest::addColumn<int>("lines");

    QTest::newRow("started") << QStringList{"--headless"} << ""
                             << "TapiMonitor:LoadInstances" << 1;
    QTest::newRow("calls arrive") << QStringList{"--headless", "--demo"} << ""
                                  << "(Anna Berg) to 0309876540 (Reception): Connected" << 1;
    // With notifications switched off, the headless monitor has nothing to say about them.
    QTest::newRow("switched off") << QStringList{"--headless"} << "0"
                                  << "TapiMonitor:LoadInstances" << 0;
}

void TestProgram::headlessSaysOnceThatItShowsNoNotifications()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, setting);
    QFETCH(QString, waitFor);
    QFETCH(int, lines);
    // Runs on every way out: the setting goes to this user's store, so it is put back to 1 for the
    // later tests.
    const auto restore = qScopeGuard([] {
        run(kMonitor, {QStringLiteral("--set"), QStringLiteral("ShowNotifications=1")});
    });
    if (!setting.isEmpty())
        QCOMPARE(run(kMonitor, {QStringLiteral("--set"), QStringLiteral("ShowNotifications=") + setting}).exitCode, 0);

    RunningMonitor monitor(arguments);
    QVERIFY2(monitor.waitForLog(waitFor), qPrintable(monitor.err()));
    // Waiting for the end makes sure all of standard error was read before counting.
    QCOMPARE(monitor.terminate(), 0); // everything it logged is out
    QCOMPARE(
        monitor.err().count(QStringLiteral("Desktop notifications are not shown: the monitor runs without windows")),
        lines);
    // The headless monitor does not look for a notification service at all.
    QVERIFY(!monitor.err().contains(QStringLiteral("notification service")));
}

// Writes a user settings store and a phone book with the user's own name for Anna's number. The
// demo must still name her "Anna Berg" from its own book, and leave both files and the list of the
// private folder's entries as they were.
void TestProgram::demoCallsArrive()
{
    const QString store = mvkghlp::StoreFile();
    QVERIFY(QDir().mkpath(QFileInfo(store).path()) && QDir().mkpath(privateFolder()));
    const QByteArray settings("[Software%5CMorvek%5CRaruDozeruv%5CSettings]\nProvider=sip\n");
    const QByteArray book("0301234567\tMy own name for Anna\r\n");
    // Each file must be written in full, or the comparisons below prove nothing.
    for (const auto& [path, content] : {std::pair{store, settings}, std::pair{privateFolder() + "LMPhone.TXT", book}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    const QStringList before = QDir(privateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    RunningMonitor monitor({QStringLiteral("--headless"), QStringLiteral("--demo")});
    QVERIFY2(monitor.waitForLog(QStringLiteral("in 0301234567 (Anna Berg) to 0309876540 (Reception)"), 10000),
             qPrintable(monitor.err()));
    QCOMPARE(monitor.terminate(), 0);

    QCOMPARE(ReadFileOrEmpty(store), settings);
    QCOMPARE(ReadFileOrEmpty(privateFolder() + "LMPhone.TXT"), book);
    QCOMPARE(QDir(privateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// The settings store named on the command line or by the environment, as the system service names
// its file in its configuration folder; the option wins over the environment.
void TestProgram::settingsFileNamed_data()
{
    // Whether the store is named by --settings-file, by MORVEK_SETTINGS_FILE, or by both, and
    // which of the two files must receive the value.
    QTest::addColumn<bool>("byOption");
    QTest::addColumn<bool>("byEnvironment");
    QTest::addColumn<bool>("optionWins");
    QTest::newRow("option") << true << false << true;
    QTest::newRow("environment") << false << true << false;
    QTest::newRow("both") << true << true << true;
}

// Sets, gets and lists NetworkPort through the chosen store and checks that the user's own store
// is byte for byte unchanged.
void TestProgram::settingsFileNamed()
{
    QFETCH(bool, byOption);
    QFETCH(bool, byEnvironment);
    QFETCH(bool, optionWins);
    QTemporaryDir root;
    const QString optionFile = root.filePath(QStringLiteral("etc/by-option.ini"));
    const QString environmentFile = root.filePath(QStringLiteral("etc/by-environment.ini"));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("etc"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (byEnvironment)
        environment.insert(QStringLiteral("MORVEK_SETTINGS_FILE"), environmentFile);
    const QStringList option = byOption ? QStringList{QStringLiteral("--settings-file"), optionFile} : QStringList{};
    // The option's file whenever the option is given, the environment's file otherwise.
    const QString chosen = optionWins ? optionFile : environmentFile;
    const QString userStore = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/Morvek/registry.ini");
    // Snapshot of the user's store, empty if it does not exist, to prove below that it was not
    // touched.
    const QByteArray userStoreBefore = ReadFileOrEmpty(userStore);

    QCOMPARE(
        run(kMonitor, option + QStringList{QStringLiteral("--set"), QStringLiteral("NetworkPort=1961")}, environment)
            .exitCode,
        0);
    QVERIFY(ReadFileOrEmpty(chosen).contains("NetworkPort=1961"));
    QCOMPARE(ReadFileOrEmpty(userStore), userStoreBefore); // the user's own settings are not touched
    QCOMPARE(
        run(kMonitor, option + QStringList{QStringLiteral("--get"), QStringLiteral("NetworkPort")}, environment).out,
        QStringLiteral("1961\n"));
    const Result listing = run(kMonitor, option + QStringList{QStringLiteral("--settings")}, environment);
    // The listing names the store it uses on its first line.
    QVERIFY2(listing.out.startsWith(QStringLiteral("Settings store: ") + chosen + u'\n'), qPrintable(listing.out));
    // With both given, the environment's file is never created.
    if (byOption && byEnvironment)
        QVERIFY(!QFile::exists(environmentFile));
}

void TestProgram::settingsFileRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // An empty path and a path that is a folder are both refused with exit 2, and nothing is
    // listed.
    QTest::newRow("empty") << ""
                           << "takes the path of a file";
    QTest::newRow("a folder") << "<folder>"
                              << "is a folder";
}

void TestProgram::settingsFileRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QTemporaryDir root;
    // <folder> stands for the temporary directory, which exists and is a folder.
    file.replace(QLatin1String("<folder>"), root.path());
    const Result result = run(kMonitor, {QStringLiteral("--settings-file"), file, QStringLiteral("--settings")});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(reason), qPrintable(result.err));
    QCOMPARE(result.out, QString());
}

// The office server as the system service runs it: settings in a configuration folder it only
// reads, the private folder in its state folder. Stopping it (SIGTERM, as systemctl stop does)
// loses no call that has ended.
void TestProgram::serviceStopKeepsEveryFinishedCall()
{
    QTemporaryDir root;
    const QString configuration = root.filePath(QStringLiteral("etc/morvek-tapi-monitor"));
    const QString state = root.filePath(QStringLiteral("var/lib/morvek-tapi-monitor"));
    const QString runtime = root.filePath(QStringLiteral("run/morvek-tapi-monitor"));
    for (const QString& folder : {configuration, state, runtime})
        QVERIFY(QDir().mkpath(folder));
    // The runtime folder gets owner-only permissions before the service starts, as Qt checks for
    // its runtime location.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString store = configuration + QStringLiteral("/registry.ini");
    // The service's store is written once beforehand; its checksums are taken after that, so any
    // later write by the running service would show.
    QCOMPARE(run(kMonitor,
                 {QStringLiteral("--settings-file"), store, QStringLiteral("--set"), QStringLiteral("ReadOldCalls=50")})
                 .exitCode,
             0);
    const QMap<QString, QByteArray> configured = checksums(configuration);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVEK_SETTINGS_FILE"), store);
    // The state folder serves as both this variable and HOME, so the service's private folder and
    // calls file end up there.
    environment.insert(QStringLiteral("VOVOZARURA"), state);
    environment.insert(QStringLiteral("HOME"), state);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    RunningMonitor server({QStringLiteral("--headless")}, environment);
    QVERIFY(server.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    QStringList numbers;
    // Three whole calls, numbers 0301110001 to 0301110003; each must be logged as finished before
    // the next begins.
    for (int i = 1; i <= 3; ++i) {
        numbers << QStringLiteral("030111000%1").arg(i);
        QVERIFY2(!callThrough(server, numbers.last()).isEmpty(), qPrintable(server.err()));
    }
    // The SIGTERM must exit 0 and leave all three numbers in the calls file.
    QCOMPARE(server.terminate(SIGTERM), 0);

    const QByteArray calls = ReadFileOrEmpty(state + QStringLiteral("/Calls.TXT"));
    for (const QString& number : std::as_const(numbers))
        QVERIFY2(calls.contains(number.toLatin1()), calls.constData());
    QCOMPARE(checksums(configuration), configured); // the service only reads its settings
}

// Without DISPLAY or WAYLAND_DISPLAY the export dialog refuses with exit 1 instead of starting.
void TestProgram::exportDialogNeedsADisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Result result = run(kMonitor, {QStringLiteral("--export-dialog")}, environment);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QLatin1String("needs a display")), qPrintable(result.err));
}

// Each row maps start arguments to the arguments a restart uses.
void TestProgram::restartArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("restart");
    QTest::newRow("plain") << QStringList{"--headless", "debug=1"} << QStringList{"--headless", "debug=1"};
    // Every /restart is dropped whatever its case, and so leaves no empty argument behind.
    QTest::newRow("restart removed in any case")
        << QStringList{"/RESTART", "debug=1", "/Restart"} << QStringList{"debug=1"};
    // /restart is also cut from the end of an argument, while the rest keeps its case:
    // Server=PBX/restart becomes Server=PBX.
    QTest::newRow("case of the rest kept")
        << QStringList{"--set", "Server=PBX/restart"} << QStringList{"--set", "Server=PBX"};
}

void TestProgram::restartArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, restart);
    // A plain function call in this test process; no monitor runs.
    QCOMPARE(modMain::RestartArguments(arguments), restart);
}

// A second demo start while one runs finds the first before it writes anything: the running demo's
// calls, settings and phone book stay exactly as they are.
void TestProgram::secondStartLeavesTheRunningDemoAlone()
{
    // The demo's own folder, holding its calls, settings and phone book.
    const QString folder = modMain::DemoFolder();
    RunningMonitor demo({QStringLiteral("--headless"), QStringLiteral("--demo")});
    QVERIFY(demo.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    QVERIFY2(!callThrough(demo, QStringLiteral("0301110001")).isEmpty(), qPrintable(demo.err()));
    const QByteArray calls = ReadFileOrEmpty(folder + QStringLiteral("/Calls.TXT"));
    QVERIFY(calls.contains("0301110001"));
    const QMap<QString, QByteArray> before = checksums(folder);
    // The running demo keeps its own settings store and phone book in its folder.
    QVERIFY(before.contains(QStringLiteral("registry.ini")) && before.contains(QStringLiteral("LMPhone.TXT")));

    const Result second = run(kMonitor, {QStringLiteral("--headless"), QStringLiteral("--demo")});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.err.contains(QLatin1String("The monitor runs already")), qPrintable(second.err));
    // The checksums leave out the calls file; the next check covers it by its start.
    QCOMPARE(checksums(folder), before);
    // The demo may have finished a call of its own since; what was there is still there.
    QVERIFY(ReadFileOrEmpty(folder + QStringLiteral("/Calls.TXT")).startsWith(calls));
    QVERIFY(demo.running());
    QCOMPARE(demo.terminate(), 0);
}

// The settings window's OK restarts the demo with the command and environment of the restart: it
// goes on in its folder with its calls and settings. Only a new demo start begins afresh.
void TestProgram::demoGoesOnAfterARestart()
{
    const QString folder = modMain::DemoFolder();
    // Playing the demo in this process leaves this variable and the store-file override set; the
    // guard clears both once the test ends.
    const auto restore = qScopeGuard([] {
        qunsetenv("VOVOZARURA");
        mvkghlp::SetStoreFile({});
    });
    // This process plays the demo that restarts; the user changed a setting in it.
    QCOMPARE(modMain::PrepareDemo(), folder);
    // Saved as the demo's settings, so it lands in the demo folder's registry.ini.
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("MaxCallLines"), QStringLiteral("777"));
    // The command line and environment a restart would use, computed once and reused for both runs
    // below.
    const QStringList arguments = modMain::RestartArguments({QStringLiteral("--headless"), QStringLiteral("--demo")});
    const QProcessEnvironment restart = modMain::RestartEnvironment(QProcessEnvironment::systemEnvironment());
    QByteArray calls;
    // Two runs in a row: each must keep the calls of the runs before as the start of the file, add
    // its own number, and still find MaxCallLines=777.
    for (const QString& number : {QStringLiteral("0301110001"), QStringLiteral("0301110002")}) {
        RunningMonitor restarted(arguments, restart);
        QVERIFY(restarted.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
        QVERIFY2(!callThrough(restarted, number).isEmpty(), qPrintable(restarted.err()));
        QCOMPARE(restarted.terminate(), 0);
        // The calls of the runs before are kept, the new one added; the setting is still there.
        const QByteArray now = ReadFileOrEmpty(folder + QStringLiteral("/Calls.TXT"));
        QVERIFY2(now.startsWith(calls) && now.size() > calls.size() && now.contains(number.toLatin1()),
                 now.constData());
        calls = now;
        QVERIFY(ReadFileOrEmpty(folder + QStringLiteral("/registry.ini")).contains("MaxCallLines=777"));
    }

    // A new demo start begins afresh.
    QProcessEnvironment fresh = QProcessEnvironment::systemEnvironment();
    // Without this variable the start counts as a new demo: its folder begins afresh, without the
    // second call or MaxCallLines.
    fresh.remove(QString::fromLatin1(modMain::kDemoGoesOnVariable));
    RunningMonitor newDemo({QStringLiteral("--headless"), QStringLiteral("--demo")}, fresh);
    QVERIFY(newDemo.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")));
    QCOMPARE(newDemo.terminate(), 0);
    QVERIFY(!ReadFileOrEmpty(folder + QStringLiteral("/Calls.TXT")).contains("0301110002"));
    QVERIFY(!ReadFileOrEmpty(folder + QStringLiteral("/registry.ini")).contains("MaxCallLines"));
}

void TestProgram::newUserWithFilesOfOtherTools()
{
    // A home without a documents folder, and a phone book and a calls file written by other
    // tools: LF line ends, no end on the last line, one damaged line and one cut by a crash.
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString files = root.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(files));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.remove(QStringLiteral("VOVOZARURA"));
    const QString bookPath = files + QStringLiteral("/LMPhone.TXT");
    const QString callsPath = files + QStringLiteral("/Calls.TXT");
    // Tab-separated number and name per line, LF ends and no end on the last line.
    const QByteArray book = "0301234567\tAnna Berg\n0401112223\tBert Bauer\n0999\tLast Line";
    const QByteArray calls = "20261201100000\t20261201100500\t1\t\t\t0401112223\t\t0\tCall finished \t1\n"
                             "20261201110000\tdamaged\n"
                             "20261201120000\t20261201120100\t1\t\t\t0301234567\t\t0\tCall finished \t1\n"
                             "20261201130000\t2026120113";
    QFile bookFile(bookPath);
    QVERIFY(bookFile.open(QIODevice::WriteOnly) && bookFile.write(book) == book.size());
    bookFile.close();
    QFile callsFile(callsPath);
    QVERIFY(callsFile.open(QIODevice::WriteOnly) && callsFile.write(calls) == calls.size());
    callsFile.close();

    // Listening on any port lets the system pick a free one; it is closed again so that the
    // monitor can take it as the office server.
    QTcpServer probe; // a free port for the office server's role
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    // All settings go to the new home's config folder, and through them the monitor uses the files
    // of other tools instead of its own.
    const Result set = run(kMonitor,
                           {QStringLiteral("--set"), QStringLiteral("IDFile=") + bookPath, QStringLiteral("--set"),
                            QStringLiteral("FileSaveCalls=") + callsPath, QStringLiteral("--set"),
                            QStringLiteral("UseNetwork=1"), QStringLiteral("--set"), QStringLiteral("IsServer=1"),
                            QStringLiteral("--set"), QStringLiteral("NetworkPort=") + port},
                           environment);
    QCOMPARE(set.exitCode, 0);

    RunningMonitor monitor({QStringLiteral("--headless")}, environment);
    QVERIFY2(monitor.waitForLog(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(monitor.err()));
    // The history with its names; the damaged and the cut line are skipped, each with one log line.
    QVERIFY2(monitor.waitForLog(callsPath + QStringLiteral(" line 4 does not read")), qPrintable(monitor.err()));
    QVERIFY(monitor.err().contains(QStringLiteral("Call table: in 0301234567 (Anna Berg) to  (): Call finished")));
    QVERIFY(monitor.err().contains(QStringLiteral("Call table: in 0401112223 (Bert Bauer) to  (): Call finished")));
    // Exactly two history rows are read from the calls file, the two whole ones.
    QCOMPARE(monitor.err().count(QStringLiteral("CallInfo:Serialize ") + callsPath), 2);
    QVERIFY(monitor.err().contains(callsPath + QStringLiteral(" line 2 does not read")));
    QVERIFY2(monitor.err().contains(QStringLiteral("Private folder ") + home + QStringLiteral("/Documents/MORVEK/")),
             qPrintable(monitor.err()));
    // The private folder was created, since the documents folder did not exist before.
    QVERIFY(QFileInfo(home + QStringLiteral("/Documents/MORVEK")).isDir());

    // A whole incoming call on the simulated line stays incoming.
    QTRY_COMPARE(run(kDriver, {QStringLiteral("list")}).exitCode, 0);
    const QString handle = run(kDriver, {QStringLiteral("offer"), QStringLiteral("0")}).out.trimmed();
    QVERIFY(handle.toInt() > 0);
    run(kDriver, {QStringLiteral("callerid"), handle, QStringLiteral("0301234567")});
    run(kDriver, {QStringLiteral("state"), handle, QStringLiteral("ring")});
    run(kDriver, {QStringLiteral("state"), handle, QStringLiteral("connected")});
    run(kDriver, {QStringLiteral("state"), handle, QStringLiteral("disconnected")});
    // The row of the finished call says "in", as its history row does.
    QTRY_COMPARE_WITH_TIMEOUT(
        monitor.err().count(QStringLiteral("Call table: in 0301234567 (Anna Berg) to  (): Call finished")), 2, 15000);
    QTRY_VERIFY(ReadFileOrEmpty(callsPath).size() > calls.size());
    const QByteArray written = ReadFileOrEmpty(callsPath);
    // The cut last line gets its CR LF first, so the new row starts on a line of its own.
    QVERIFY2(written.startsWith(calls + "\r\n"), written.constData()); // the cut line is ended first
    // The new row is everything after the old content and its added CR LF: ten tab-separated
    // fields.
    const QList<QByteArray> fields = written.mid(calls.size() + 2).split('\t');
    QCOMPARE(fields.size(), 10);
    QCOMPARE(fields[2], QByteArray("1"));
    QCOMPARE(fields[5], QByteArray("0301234567"));
    // The last field carries the row's CR LF end.
    QCOMPARE(fields[9], QByteArray("1\r\n"));

    // A client names a new number: the phone book changes and is saved at the stop, every old
    // entry kept, in CR LF lines.
    QTcpSocket client;
    // The test acts as a client of the office server on the port chosen above.
    client.connectToHost(QHostAddress::LocalHost, port.toUShort());
    QVERIFY(client.waitForConnected(5000));
    clsNetworkMsg name;
    // A request with command number 300 and data "number TAB name" tells the server a new name for
    // a number.
    name.SetCommandNumber(300);
    name.SetMsgType(clsNetworkMsg::mtRequest);
    name.SetVarData("0555\tNeu Name");
    client.write(name.Message());
    QVERIFY(client.waitForBytesWritten(5000));
    QVERIFY2(monitor.waitForLog(QStringLiteral("Call table: 0555 is Neu Name")), qPrintable(monitor.err()));
    QCOMPARE(monitor.terminate(), 0);
    // The book is saved at the stop: every old entry kept in its order, all lines now ending in CR
    // LF, the unterminated last one too, and the new entry appended.
    QCOMPARE(ReadFileOrEmpty(bookPath), QByteArray("0301234567\tAnna Berg\r\n0401112223\tBert Bauer\r\n0999\tLast "
                                                   "Line\r\n0555\tNeu Name\r\n"));
    // Nothing asked for a click: no error report and no message box.
    QVERIFY2(!monitor.err().contains(QStringLiteral("An error occured")), qPrintable(monitor.err()));
    QVERIFY2(!monitor.err().contains(QStringLiteral("MORVEK Line Monitor: ")), qPrintable(monitor.err()));
}

// QTest's main without a GUI application; qWait and the QTRY checks run its event loop so monitor
// output gets read.
QTEST_GUILESS_MAIN(TestProgram)
#include "TestProgram.moc"
