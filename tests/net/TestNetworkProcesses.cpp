// One office: a server and its clients as separate monitor processes on 127.0.0.1, each with its
// own settings, documents folder and session bus, as on separate workstations.
#include "MonitorFixture.h"
#include "TapiMonitor.h"
#include "clsConnectionManager.h"
#include "clsIdentification.h"
#include "clsSettings.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kMonitor = QStringLiteral(MORVEK_MONITOR_PATH);
const QString kDriver = QStringLiteral(MORVEK_LINE_PATH);

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QByteArray callsLine(int i)
{
    return QStringLiteral("20110315143005\t20110315143105\t1\t\t\t%1\t\t0\tCall finished \t1").arg(i).toLocal8Bit();
}

// A workstation: a monitor process with folders and a session bus of its own.
class Workstation
{
public:
    Workstation()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        m_environment.insert(QStringLiteral("VOVOZARURA"), m_dir.filePath(QStringLiteral("private")));
        for (const char* folder : {"home/Documents", "config", "private"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        QDir(m_dir.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_log += QString::fromLocal8Bit(m_process.readAllStandardError()); });
    }
    ~Workstation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            stop(SIGKILL);
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString privateFile(const QString& name) const { return m_dir.filePath(QStringLiteral("private/")) + name; }
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }

    bool set(const QString& assignment)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(kMonitor, {QStringLiteral("--set"), assignment});
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }

    void start()
    {
        const QString script = QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.bus\"; echo $$ > \"$0.pid\"; "
                                              "exec \"$@\"");
        m_process.setProcessEnvironment(m_environment);
        m_process.start(QStringLiteral("dbus-run-session"),
                        {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                         m_dir.filePath(QStringLiteral("monitor")), kMonitor, QStringLiteral("--headless")});
        m_process.waitForStarted();
    }

    bool waitFor(const QString& text, int count = 1, int milliseconds = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_log.count(text) < count && timer.elapsed() < milliseconds)
            QTest::qWait(50);
        return m_log.count(text) >= count;
    }

    // morvek-line on this workstation's bus; its output, trimmed.
    QString line(const QStringList& arguments)
    {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromLocal8Bit(read(QStringLiteral("monitor.bus"))).trimmed());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(kDriver, arguments);
        process.waitForFinished(10000);
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    int stop(int signal = SIGTERM)
    {
        const qint64 pid = read(QStringLiteral("monitor.pid")).trimmed().toLongLong();
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), signal);
        m_process.waitForFinished(15000);
        return m_process.exitCode();
    }

    const QString& log() const { return m_log; }

private:
    QByteArray read(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_log;
};

} // namespace

class TestNetworkProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneServerTwoClients();
    void clientStartedBeforeItsServer();
};

void TestNetworkProcesses::oneServerTwoClients()
{
    const QString port = QString::number(freePort());
    Workstation server;
    QFile calls(server.privateFile(QStringLiteral("Calls.TXT")));
    QVERIFY(calls.open(QIODevice::WriteOnly));
    for (int i = 0; i < 150; ++i)
        calls.write(callsLine(i) + "\r\n");
    calls.close();
    QVERIFY(server.set(QStringLiteral("UseNetwork=1")));
    QVERIFY(server.set(QStringLiteral("IsServer=1")));
    QVERIFY(server.set(QStringLiteral("NetworkPort=") + port));
    server.start();
    QVERIFY2(server.waitFor(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(server.log()));

    Workstation a;
    QVERIFY(a.set(QStringLiteral("UseNetwork=1")));
    QVERIFY(a.set(QStringLiteral("Server=127.0.0.1")));
    QVERIFY(a.set(QStringLiteral("NetworkPort=") + port));
    QVERIFY(a.set(QStringLiteral("SendTapiInfoToServer=1")));
    a.start();
    // Client A's history: the server's last ReadOldCalls (100) calls, oldest first.
    QVERIFY2(a.waitFor(QStringLiteral("NetClient: receiving recent calls")), qPrintable(a.log()));
    QVERIFY(a.waitFor(QStringLiteral("Call table: in 149 () to  (): Call finished")));
    QVERIFY(a.log().contains(QStringLiteral("Call table: in 50 () to  (): Call finished")));
    QVERIFY(!a.log().contains(QStringLiteral("Call table: in 49 () to")));
    QVERIFY(a.log().indexOf(QStringLiteral("Call table: in 50 ")) <
            a.log().indexOf(QStringLiteral("Call table: in 149 ")));
    QVERIFY(server.waitFor(QStringLiteral("NetServer: Client 127.0.0.1 accepted")));

    // Client B runs in this process, so that a name can be entered through its phone book.
    MonitorFixture b;
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("UseNetwork"), QStringLiteral("1"));
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    reg_SaveSettingString(clsSettings::kKeyPath, QStringLiteral("NetworkPort"), port);
    b.start();
    QTRY_COMPARE_WITH_TIMEOUT(b.table.records.size(), 100, 10000);

    // A call on client A's line reaches the server and client B; A does not take it back.
    const QString handle = a.line({QStringLiteral("offer"), QStringLiteral("0")});
    QVERIFY2(handle.toInt() > 0, qPrintable(handle));
    a.line({QStringLiteral("callerid"), handle, QStringLiteral("0301234567")});
    a.line({QStringLiteral("state"), handle, QStringLiteral("connected")});
    a.line({QStringLiteral("state"), handle, QStringLiteral("disconnected")});
    QVERIFY2(server.waitFor(QStringLiteral("Call table: in 0301234567 () to  (): Call finished")),
             qPrintable(server.log()));
    QTRY_VERIFY_WITH_TIMEOUT(b.table.records.last().contains(QLatin1String("\t0301234567\t\t0\tCall finished \t1\t")),
                             10000);
    QTest::qWait(500); // time for any echo to come back to A
    QCOMPARE(a.log().count(QStringLiteral("(): Call finished")) - 100, 1);
    QCOMPARE(a.log().count(QStringLiteral("0301234567 ()")), 3); // its own three changes with a number, once each
    // The server writes the client's finished call to its calls file, once and as incoming; A, a
    // client, writes none.
    qint64 written = 0;
    for (int i = 0; i < 150; ++i)
        written += callsLine(i).size() + 2;
    QFile serverCalls(server.privateFile(QStringLiteral("Calls.TXT")));
    QVERIFY(serverCalls.open(QIODevice::ReadOnly));
    QVERIFY(serverCalls.seek(written));
    const QList<QByteArray> added = serverCalls.readAll().split('\n');
    QCOMPARE(added.size(), 2); // one line and what follows its end
    const QList<QByteArray> fields = added[0].split('\t');
    QCOMPARE(fields.size(), 10);
    QCOMPARE(fields[2], QByteArray("1"));
    QCOMPARE(fields[5], QByteArray("0301234567"));
    QCOMPARE(fields[8], QByteArray("Call finished "));
    QVERIFY(!QFile::exists(a.privateFile(QStringLiteral("Calls.TXT"))));

    // A name entered through client B's phone book: stored by the server, and shown at A and B.
    b.monitor().PhoneBook()->SetInfo(QStringLiteral("0301234567"), QStringLiteral("Anna Berg"));
    QVERIFY(b.table.callers.isEmpty()); // not until the server's broadcast
    QVERIFY2(a.waitFor(QStringLiteral("Call table: 0301234567 is Anna Berg")), qPrintable(a.log()));
    QTRY_VERIFY(b.table.callers.contains(QStringLiteral("0301234567\tAnna Berg")));
    QVERIFY(server.waitFor(QStringLiteral("Call table: 0301234567 is Anna Berg")));

    // At its stop the server writes the name to its phone book file.
    b.stop();
    a.stop();
    QCOMPARE(server.stop(), 0);
    QFile book(server.privateFile(QStringLiteral("LMPhone.TXT")));
    QVERIFY(book.open(QIODevice::ReadOnly));
    QCOMPARE(book.readAll(), QByteArray("0301234567\tAnna Berg\r\n"));
}

void TestNetworkProcesses::clientStartedBeforeItsServer()
{
    const QString port = QString::number(freePort());
    Workstation client;
    QVERIFY(client.set(QStringLiteral("UseNetwork=1")));
    QVERIFY(client.set(QStringLiteral("Server=127.0.0.1")));
    QVERIFY(client.set(QStringLiteral("NetworkPort=") + port));
    client.setEnvironment(QString::fromLatin1(clsConnectionManager::kTimerVariable), QStringLiteral("300"));
    client.start();
    QVERIFY2(client.waitFor(QStringLiteral("Cannot connect to server 127.0.0.1 at port ") + port),
             qPrintable(client.log()));
    QVERIFY(client.waitFor(QStringLiteral("Error connecting to server!"), 2));

    Workstation server;
    QFile calls(server.privateFile(QStringLiteral("Calls.TXT")));
    QVERIFY(calls.open(QIODevice::WriteOnly));
    calls.write(callsLine(7) + "\r\n");
    calls.close();
    QVERIFY(server.set(QStringLiteral("UseNetwork=1")));
    QVERIFY(server.set(QStringLiteral("IsServer=1")));
    QVERIFY(server.set(QStringLiteral("NetworkPort=") + port));
    server.start();
    // The next connection test connects and asks for the history, once.
    QVERIFY2(client.waitFor(QStringLiteral("Call table: in 7 () to  (): Call finished")), qPrintable(client.log()));
    QTest::qWait(1000);
    QCOMPARE(client.log().count(QStringLiteral("NetClient: receiving recent calls")), 1);
    QCOMPARE(client.stop(), 0);
    QCOMPARE(server.stop(), 0);
}

QTEST_GUILESS_MAIN(TestNetworkProcesses)
#include "TestNetworkProcesses.moc"
