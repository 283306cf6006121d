// One office: a server and its clients as separate monitor processes on 127.0.0.1, each with its
// own settings, documents folder and session bus, as on separate workstations.
#include "MonitorFixture.h"
#include "TapiMonitor.h"
#include "clsConnectionManager.h"
#include "clsIdentification.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kMonitor = QStringLiteral(MORVEK_MONITOR_PATH);
const QString kDriver = QStringLiteral(MORVEK_LINE_PATH);

QByteArray callsLine(int i)
{
    return QStringLiteral("20110315143005\t20110315143105\t1\t\t\t%1\t\t0\tCall finished \t1").arg(i).toLocal8Bit();
}

QByteArray frame(int command, int type, const QByteArray& payload)
{
    clsNetworkMsg msg;
    msg.SetCommandNumber(command);
    msg.SetMsgType(type);
    msg.SetVarData(payload);
    return msg.Message();
}

// Cuts whole frames from what a socket received so far.
QList<QByteArray> framesIn(QByteArray& buffer)
{
    QList<QByteArray> frames;
    while (buffer.size() >= 11) {
        const int length = clsNetworkMsg::AnnouncedLength(buffer.left(11));
        if (length <= 0 || buffer.size() < length)
            break;
        frames << buffer.left(length);
        buffer.remove(0, length);
    }
    return frames;
}

QTcpSocket* connectTo(quint16 port, QObject* parent)
{
    auto* socket = new QTcpSocket(parent);
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket->waitForConnected(5000) ? socket : nullptr;
}

// Resident memory of a process, in KiB.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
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
    qint64 pid() const { return read(QStringLiteral("monitor.pid")).trimmed().toLongLong(); }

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
    void serverHoldsAgainstHostilePeers();
    void burstReachesOthersWhileItIsRead();
    void clientStartedBeforeItsServer();
};

void TestNetworkProcesses::oneServerTwoClients()
{
    const QString port = QString::number(FreeTcpPort());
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

void TestNetworkProcesses::serverHoldsAgainstHostilePeers()
{
    const quint16 port = FreeTcpPort();
    Workstation server;
    // A calls file of some 52 MB whose first line is one damaged line of 50 MB.
    QFile calls(server.privateFile(QStringLiteral("Calls.TXT")));
    QVERIFY(calls.open(QIODevice::WriteOnly));
    calls.write(QByteArray(50 * 1024 * 1024, 'x') + "\r\n");
    for (int i = 0; i < 30000; ++i)
        calls.write(callsLine(i) + "\r\n");
    calls.close();
    for (const QString& assignment :
         {QStringLiteral("UseNetwork=1"), QStringLiteral("IsServer=1"), QStringLiteral("NetworkPort=%1").arg(port),
          QStringLiteral("MaxConnections=20"), QStringLiteral("MaxConnectionsPerAddress=100"),
          QStringLiteral("IdleTimeout=2"), QStringLiteral("MaxUnsentBytes=65536"),
          QStringLiteral("ReadOldCalls=2147483647")})
        QVERIFY2(server.set(assignment), qPrintable(assignment));
    server.start();
    QVERIFY2(server.waitFor(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(server.log()));

    // An idle flood takes every place; the server frees them after IdleTimeout.
    QObject owner;
    for (int i = 0; i < 20; ++i)
        QVERIFY(connectTo(port, &owner));
    QVERIFY(server.waitFor(QStringLiteral("Connection request from 127.0.0.1"), 20));
    QVERIFY(connectTo(port, &owner));
    QVERIFY2(server.waitFor(QStringLiteral("refused: the limit of 20 connections is reached")),
             qPrintable(server.log()));
    QVERIFY2(server.waitFor(QStringLiteral("closed: no whole frame within 2 s of connecting"), 20),
             qPrintable(server.log()));

    // A history request against the big calls file is answered within one frame, while another
    // client's call is broadcast.
    QTcpSocket* reader = connectTo(port, &owner);
    QTcpSocket* caller = connectTo(port, &owner);
    QVERIFY(reader && caller);
    clsCallInfo call;
    call.SetOwner(QStringLiteral("{CALLER}"));
    call.SetLineState(ls_Offering);
    call.SetCallingID(QStringLiteral("0301234567"));
    reader->write(frame(100, 1, "100"));
    caller->write(frame(200, 1, call.Serialize(true).toLocal8Bit()));
    QByteArray readerBytes;
    QList<QByteArray> readerFrames;
    QTRY_VERIFY2_WITH_TIMEOUT((readerFrames += framesIn(readerBytes += reader->readAll())).size() >= 2,
                              qPrintable(server.log().right(3000)), 15000);
    QByteArray history;
    bool broadcastSeen = false;
    for (const QByteArray& received : std::as_const(readerFrames)) {
        clsNetworkMsg message;
        message.SetMessage(received);
        if (message.CommandNumber() == 100)
            history = message.VarData();
        broadcastSeen = broadcastSeen || (message.CommandNumber() == 200 && message.VarData().contains("{CALLER}"));
    }
    QVERIFY(broadcastSeen);
    QVERIFY(history.size() > 900000 && history.size() <= clsNetworkMsg::kMaxPayloadLength);
    QVERIFY(history.endsWith(callsLine(29999) + "\r\n"));
    QVERIFY(history.startsWith("20110315143005\t")); // whole lines only

    // A client that never reads is dropped; the server's memory stays bounded and the others
    // are still served.
    const qint64 before = residentKiB(server.pid());
    QTcpSocket* stuck = connectTo(port, &owner);
    QVERIFY(stuck);
    stuck->setReadBufferSize(1);
    QByteArray requests;
    for (int i = 0; i < 20000; ++i)
        requests += frame(100, 1, "100");
    stuck->write(requests);
    QVERIFY2(server.waitFor(QStringLiteral(": the client does not read")), qPrintable(server.log().right(2000)));
    const qint64 after = residentKiB(server.pid());
    QVERIFY2(after - before < 64 * 1024, qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(before).arg(after)));
    qInfo("server memory: %lld KiB before the stuck client, %lld KiB after it was dropped", before, after);

    // Text from peers: a forged log line arrives escaped, a NUL is never stored, and a name in
    // Windows-1252 arrives readable and travels on as UTF-8.
    readerBytes.clear();
    readerBytes += reader->readAll();
    framesIn(readerBytes);
    caller->write(frame(300, 1, "0555\tEvil\r\n13.12.26 00:00:00 forged") +
                  frame(300, 1, QByteArray("0557\tNul\0Name", 13)) + frame(300, 1, "0556\tJ\xfcrgen Gro\xdf"));
    QVERIFY2(server.waitFor(QStringLiteral("Call table: 0556 is Jürgen Groß")), qPrintable(server.log().right(2000)));
    QVERIFY(server.log().contains(QStringLiteral("Call table: 0555 is Evil\\r\\n13.12.26 00:00:00 forged")));
    QVERIFY(!server.log().contains(QStringLiteral("\n13.12.26 00:00:00 forged")));
    QVERIFY(server.log().contains(QStringLiteral("Call table: 0557 is Nul\\0Name")));
    const QByteArray utf8 = frame(300, 3, "0556\tJ\xc3\xbcrgen Gro\xc3\x9f");
    QTRY_VERIFY_WITH_TIMEOUT((readerBytes += reader->readAll()).contains(utf8), 10000);

    // The names are saved soon after they arrived: a kill -9 a few seconds later keeps them.
    const QByteArray book =
        "0555\tEvil 13.12.26 00:00:00 forged\r\n0557\tNulName\r\n0556\tJ\xc3\xbcrgen Gro\xc3\x9f\r\n";
    QTRY_COMPARE_WITH_TIMEOUT(QFile(server.privateFile(QStringLiteral("LMPhone.TXT"))).size(), qint64(book.size()),
                              10000);
    server.stop(SIGKILL);
    QFile saved(server.privateFile(QStringLiteral("LMPhone.TXT")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), book);
}

namespace {

// A plain blocking client on its own thread's terms: no event loop, so that one can write a
// burst while another reads.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    bool writeAll(const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t written = ::write(m_fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
            if (written <= 0)
                return false;
            at += written;
        }
        return true;
    }
    // The next whole frame, or an empty one when the peer closed or nothing came in time.
    QByteArray nextFrame()
    {
        for (;;) {
            if (m_buffer.size() >= 11) {
                const int length = clsNetworkMsg::AnnouncedLength(m_buffer.left(11));
                if (length > 0 && m_buffer.size() >= length) {
                    const QByteArray frame = m_buffer.left(length);
                    m_buffer.remove(0, length);
                    return frame;
                }
            }
            pollfd readable{m_fd, POLLIN, 0};
            if (::poll(&readable, 1, 30000) <= 0)
                return {};
            char chunk[65536];
            const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
            if (got <= 0)
                return {};
            m_buffer.append(chunk, got);
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    QByteArray m_buffer;
};

} // namespace

void TestNetworkProcesses::burstReachesOthersWhileItIsRead()
{
    const quint16 port = FreeTcpPort();
    Workstation server;
    for (const QString& assignment :
         {QStringLiteral("UseNetwork=1"), QStringLiteral("IsServer=1"), QStringLiteral("NetworkPort=%1").arg(port)})
        QVERIFY(server.set(assignment));
    server.start();
    QVERIFY2(server.waitFor(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(server.log()));

    RawClient sender(port);
    RawClient listener(port);
    QVERIFY(sender.connected() && listener.connected());
    for (RawClient* client : {&sender, &listener}) {
        QVERIFY(client->writeAll(frame(100, 1, "0")));
        QCOMPARE(client->nextFrame(), QByteArray("010010000150100"));
    }
    // 1,000 call messages of some 8 KB, back to back: more than the sockets between can hold.
    constexpr int kCalls = 1000;
    QByteArray burst;
    for (int i = 0; i < kCalls; ++i) {
        clsCallInfo call;
        call.SetOwner(QStringLiteral("{SENDER}"));
        call.SetLineState(ls_Offering);
        call.SetCallingID(QString::number(100000 + i));
        call.SetCallingName(QString(8000, u'n'));
        burst += frame(200, 1, call.Serialize(true).toLocal8Bit());
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastSent;
    Clock::time_point firstArrived;
    int received = 0;
    bool inOrder = true;
    std::thread drain([&sender] { // the sender gets its own calls back and must read them
        for (int i = 0; i < kCalls && !sender.nextFrame().isEmpty(); ++i) {
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < kCalls; ++i) {
            const QByteArray next = listener.nextFrame();
            if (next.isEmpty())
                return;
            if (i == 0)
                firstArrived = Clock::now();
            clsNetworkMsg message;
            message.SetMessage(next);
            inOrder = inOrder && message.CommandNumber() == 200 &&
                      message.VarData().contains('\t' + QByteArray::number(100000 + i) + '\t');
            ++received;
        }
    });
    std::atomic<bool> done = false;
    bool written = false;
    std::thread writer([&] {
        written = sender.writeAll(burst);
        lastSent = Clock::now();
    });
    // This thread reads the server's log meanwhile: a full pipe would stop the server.
    std::thread waiter([&] {
        writer.join();
        reader.join();
        drain.join();
        done = true;
    });
    while (!done)
        QTest::qWait(10);
    waiter.join();
    QVERIFY(written);
    QVERIFY2(received == kCalls,
             qPrintable(QStringLiteral("%1 of %2 arrived; the server said: ").arg(received).arg(kCalls) +
                        server.log().split(u'\n').filter(QStringLiteral("Connection")).join(u'\n')));
    QVERIFY(inOrder);
    // The other client heard of the first call while the burst was still going in.
    QVERIFY2(
        firstArrived < lastSent,
        qPrintable(QStringLiteral("first arrival %1 ms after the last byte was sent")
                       .arg(std::chrono::duration_cast<std::chrono::milliseconds>(firstArrived - lastSent).count())));
    QCOMPARE(server.stop(), 0);
}

void TestNetworkProcesses::clientStartedBeforeItsServer()
{
    const QString port = QString::number(FreeTcpPort());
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
