// One office: a server and its clients as separate monitor processes on 127.0.0.1, each with its
// own settings, documents folder and session bus, as on separate workstations.
#include "MonitorFixture.h"
#include "TapiMonitor.h"
#include "Workstation.h"
#include "clsIdentification.h"
#include "clsNetClient.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "mvkghlp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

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

// The start's log line comes before the server listens: a client made at once may be refused.
bool listening(quint16 port)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(1000))
            return true;
        QTest::qWait(50);
    }
    return false;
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

} // namespace

class TestNetworkProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneServerTwoClients();
    void serverHoldsAgainstHostilePeers();
    void burstReachesOthersWhileItIsRead();
    void clientStartedBeforeItsServer();
    // One server for these, started by the first: each shows a peer that must not hold the others.
    void clientThatStopsReadingHoldsNoOneUp();
    void twoAddressesCannotKeepOthersOut();
    void namesOfClientsThatCloseAtOnceAreKept();
    // One server for these, started by the first, on a calls file with two over-long lines.
    void overLongCallsFileLinesAreSkipped();
    void longNamesAreCut();
    void callsAreBoundedAndClean();
    void newFilesAreTheUsersAlone();

private:
    bool startFairServer();
    bool startBoundsServer();

    std::unique_ptr<Workstation> m_fair;
    quint16 m_fairPort = 0;
    std::unique_ptr<Workstation> m_bounds;
    quint16 m_boundsPort = 0;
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
    QVERIFY(listening(port)); // one connection that closes at once

    // An idle flood takes every place; the server frees them after IdleTimeout.
    QObject owner;
    for (int i = 0; i < 20; ++i)
        QVERIFY(connectTo(port, &owner));
    QVERIFY(server.waitFor(QStringLiteral("Connection request from 127.0.0.1"), 21));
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
    // From another loopback address (127.0.0.x) when from is given; a small receive buffer makes a
    // client that takes little.
    explicit RawClient(quint16 port, quint32 from = 0, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (from != 0) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(from);
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    int descriptor() const { return m_fd; }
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
    QVERIFY(listening(port));

    RawClient sender(port);
    RawClient listener(port);
    QVERIFY(sender.connected() && listener.connected());
    for (RawClient* client : {&sender, &listener}) {
        QVERIFY(client->writeAll(frame(100, 1, "0")));
        QCOMPARE(client->nextFrame(), QByteArray("010010000150100"));
    }
    // 40,000 call messages with every text as long as a call keeps, back to back: some 40 MB, more
    // than the sockets between can hold however far the kernel grows their buffers.
    constexpr int kCalls = 40000;
    QByteArray burst;
    for (int i = 0; i < kCalls; ++i) {
        clsCallInfo call;
        call.SetOwner(QStringLiteral("{SENDER}"));
        call.SetLineState(ls_Offering);
        call.SetCallingID(QString::number(100000 + i));
        call.SetCallingName(QString(clsCallInfo::kMaxTextLength, u'n'));
        call.SetCalledId(QString(clsCallInfo::kMaxNumberLength, u'7'));
        call.SetCalledName(QString(clsCallInfo::kMaxTextLength, u'c'));
        call.SetLastMsg(QString(clsCallInfo::kMaxTextLength, u'm'));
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
    client.setEnvironment(QString::fromLatin1(clsNetClient::kTimerVariable), QStringLiteral("300"));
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

namespace {

using SteadyClock = std::chrono::steady_clock;

qint64 msSince(SteadyClock::time_point start)
{
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

// Runs a blocking exchange on a thread while this one reads the server's log.
void meanwhile(const std::function<void()>& work)
{
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done)
        QTest::qWait(10);
    worker.join();
}

} // namespace

bool TestNetworkProcesses::startFairServer()
{
    if (m_fair)
        return true;
    m_fairPort = FreeTcpPort();
    m_fair = std::make_unique<Workstation>();
    QFile calls(m_fair->privateFile(QStringLiteral("Calls.TXT")));
    if (!calls.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < 3000; ++i) // a history answer of some 180 KB
        calls.write(callsLine(i) + "\r\n");
    calls.close();
    for (const QString& assignment :
         {QStringLiteral("UseNetwork=1"), QStringLiteral("IsServer=1"),
          QStringLiteral("NetworkPort=%1").arg(m_fairPort), QStringLiteral("MaxConnections=20"),
          QStringLiteral("MaxConnectionsPerAddress=20"), QStringLiteral("MaxUnsentBytes=65536"),
          QStringLiteral("ReadOldCalls=3000")}) {
        if (!m_fair->set(assignment))
            return false;
    }
    m_fair->start();
    return m_fair->waitFor(QStringLiteral("TapiMonitor:LoadInstances")) && listening(m_fairPort);
}

void TestNetworkProcesses::clientThatStopsReadingHoldsNoOneUp()
{
    QVERIFY(startFairServer());
    Workstation& server = *m_fair;
    // A client with a 4 KB receive buffer asks for the history again and again and never reads:
    // another client's question is still answered at once.
    RawClient stuck(m_fairPort, 0, 4096);
    QVERIFY(stuck.connected());
    QByteArray requests;
    for (int i = 0; i < 200; ++i)
        requests += frame(100, 1, "3000");
    QVERIFY(stuck.writeAll(requests));
    QVERIFY(server.waitFor(QStringLiteral("NetServer: retreiving recent calls for client")));
    RawClient other(m_fairPort);
    QVERIFY(other.connected());
    const SteadyClock::time_point asked = SteadyClock::now();
    QByteArray answer;
    meanwhile([&] {
        other.writeAll(frame(100, 1, "0"));
        answer = other.nextFrame();
    });
    const qint64 waited = msSince(asked);
    qInfo("another client's answer while one client stops reading: %lld ms", waited);
    QCOMPARE(answer, QByteArray("010010000150100"));
    QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
}

void TestNetworkProcesses::twoAddressesCannotKeepOthersOut()
{
    QVERIFY(startFairServer());
    Workstation& server = *m_fair;
    const int before = server.log().count(QStringLiteral("Netserver: client requests caller info"));
    // Two addresses take every place, each connection with one whole frame and then silent; a
    // third address still gets in.
    std::vector<std::unique_ptr<RawClient>> holders;
    for (int i = 0; i < 20; ++i) {
        holders.push_back(std::make_unique<RawClient>(m_fairPort, i % 2 ? 0x7F000002u : 0x7F000003u));
        QVERIFY(holders.back()->connected());
        QVERIFY(holders.back()->writeAll(frame(310, 1, "0")));
    }
    QVERIFY2(server.waitFor(QStringLiteral("Netserver: client requests caller info"), before + 20),
             qPrintable(server.log().right(3000)));
    RawClient third(m_fairPort, 0x7F000004u);
    QVERIFY(third.connected());
    const SteadyClock::time_point asked = SteadyClock::now();
    QByteArray answer;
    meanwhile([&] {
        third.writeAll(frame(100, 1, "0"));
        answer = third.nextFrame();
    });
    qInfo("a third address while two hold every place: answered after %lld ms", msSince(asked));
    QCOMPARE(answer, QByteArray("010010000150100"));
    QVERIFY2(server.waitFor(QStringLiteral("makes room for 127.0.0.4")), qPrintable(server.log().right(3000)));
}

void TestNetworkProcesses::namesOfClientsThatCloseAtOnceAreKept()
{
    QVERIFY(startFairServer());
    Workstation& server = *m_fair;
    // While calls are broadcast, 100 workstations each ask for the history, send one name and
    // close at once: every name is kept.
    RawClient caller(m_fairPort);
    QVERIFY(caller.connected());
    std::atomic<bool> stop = false;
    std::thread callsGoOut([&] {
        for (int i = 0; !stop; ++i) {
            clsCallInfo call;
            call.SetOwner(QStringLiteral("{CALLER}"));
            call.SetLineState(ls_Offering);
            call.SetCallingID(QString::number(200000 + i));
            if (!caller.writeAll(frame(200, 1, call.Serialize(true).toLocal8Bit())))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread drain([&] {
        while (!stop && !caller.nextFrame().isEmpty()) {
        }
    });
    meanwhile([&] {
        for (int i = 0; i < 100; ++i) {
            RawClient quick(m_fairPort);
            quick.writeAll(frame(100, 1, "3000") + frame(300, 1, "08" + QByteArray::number(i) + "\tQuick"));
        }
    });
    // Each name may be logged more than once: every one of the hundred numbers must be there.
    const auto namesKept = [&server] {
        static const QRegularExpression named(QStringLiteral("Call table: (08\\d+) is Quick"));
        QSet<QString> numbers;
        for (auto it = named.globalMatch(server.log()); it.hasNext();)
            numbers.insert(it.next().captured(1));
        return numbers.size();
    };
    QElapsedTimer waited;
    waited.start();
    while (namesKept() < 100 && waited.elapsed() < 30000)
        QTest::qWait(50);
    const bool all = namesKept() == 100;
    stop = true;
    callsGoOut.join();
    ::shutdown(caller.descriptor(), SHUT_RDWR);
    drain.join();
    QVERIFY2(all, qPrintable(QStringLiteral("%1 of 100 names kept").arg(namesKept())));
    QCOMPARE(server.stop(), 0);
    m_fair.reset();
}

namespace {

// A finished call from a client; each marker in its fields is put in as raw bytes afterwards, as
// a peer could send them.
QByteArray callFrame(const QString& number, const QList<QPair<QByteArray, QByteArray>>& raw)
{
    clsCallInfo call;
    call.SetOwner(QStringLiteral("{PEER}"));
    call.SetLineState(ls_Offering);
    call.SetCallingID(number);
    call.SetCallingName(QStringLiteral("NAMEMARK"));
    call.SetLineState(ls_Connected);
    call.SetLineState(ls_Disconnected);
    QByteArray payload = call.Serialize(true).toLocal8Bit();
    for (const auto& [marker, bytes] : raw)
        payload.replace(marker, bytes);
    return frame(200, 1, payload);
}

} // namespace

bool TestNetworkProcesses::startBoundsServer()
{
    if (m_bounds)
        return true;
    m_boundsPort = FreeTcpPort();
    m_bounds = std::make_unique<Workstation>();
    // 50 calls, then two lines with a caller name of 600,000 characters, as an older build wrote them.
    QFile calls(m_bounds->privateFile(QStringLiteral("Calls.TXT")));
    if (!calls.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < 50; ++i)
        calls.write(callsLine(i) + "\r\n");
    for (int i = 0; i < 2; ++i)
        calls.write("20110315143005\t20110315143105\t1\t\t\t999\t" + QByteArray(600000, 'L') +
                    "\t0\tCall finished \t1\r\n");
    calls.close();
    for (const QString& assignment : {QStringLiteral("UseNetwork=1"), QStringLiteral("IsServer=1"),
                                      QStringLiteral("NetworkPort=%1").arg(m_boundsPort)}) {
        if (!m_bounds->set(assignment))
            return false;
    }
    m_bounds->start();
    return m_bounds->waitFor(QStringLiteral("TapiMonitor:LoadInstances")) && listening(m_boundsPort);
}

void TestNetworkProcesses::overLongCallsFileLinesAreSkipped()
{
    QVERIFY(startBoundsServer());
    Workstation& server = *m_bounds;
    // The older calls are shown; the two over-long lines are skipped, each with a line naming it.
    QVERIFY2(server.waitFor(QStringLiteral("Call table: in 49 ()")), qPrintable(server.log().right(3000)));
    QCOMPARE(server.log().count(QStringLiteral("Call table: in ")), 50);
    QVERIFY(server.log().contains(QStringLiteral("Calls.TXT line 51 does not read")));
    QVERIFY(server.log().contains(QStringLiteral("Calls.TXT line 52 does not read")));
    // The private folder made by the test is open to others: said once, left as it is.
    QCOMPARE(server.log().count(QStringLiteral("is open to other users (mode 755)")), 1);
}

void TestNetworkProcesses::longNamesAreCut()
{
    QVERIFY(startBoundsServer());
    Workstation& server = *m_bounds;
    // 30 names of 900,000 characters: each is cut where it enters and logged, and the server's
    // memory hardly grows (uncut, they took some 50 MB).
    QObject owner;
    QTcpSocket* client = connectTo(m_boundsPort, &owner);
    QVERIFY(client);
    const qint64 before = residentKiB(server.pid());
    const QByteArray huge(900000, 'n');
    for (int i = 0; i < 30; ++i)
        client->write(frame(300, 1, "07" + QByteArray::number(i) + '\t' + huge));
    QTRY_VERIFY_WITH_TIMEOUT((client->readAll(), server.log().contains(QStringLiteral("Call table: 0729 is"))), 60000);
    const qint64 after = residentKiB(server.pid());
    qInfo("server memory: %lld KiB before 30 names of 900,000 characters, %lld KiB after", before, after);
    QCOMPARE(server.log().count(QStringLiteral("was longer than a name may be")), 30);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer holds freed memory back: the figure tells nothing there
    QVERIFY2(after - before < 24 * 1024, qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(before).arg(after)));
#endif
    QTRY_VERIFY_WITH_TIMEOUT(QFile(server.privateFile(QStringLiteral("LMPhone.TXT"))).size() > 0, 10000);
    QVERIFY(QFile(server.privateFile(QStringLiteral("LMPhone.TXT"))).size() < 30 * 300);
}

void TestNetworkProcesses::callsAreBoundedAndClean()
{
    QVERIFY(startBoundsServer());
    Workstation& server = *m_bounds;
    QObject owner;
    QTcpSocket* client = connectTo(m_boundsPort, &owner);
    QVERIFY(client);
    // Two calls with a caller name of 600,000 characters and one with NUL and ESC in its fields:
    // written bounded and clean, and the history still holds every call.
    client->write(callFrame(QStringLiteral("5550"), {{"NAMEMARK", QByteArray(600000, 'C')}}));
    client->write(callFrame(QStringLiteral("5551"), {{"NAMEMARK", QByteArray(600000, 'C')}}));
    client->write(callFrame(QStringLiteral("5552"),
                            {{"NAMEMARK", QByteArray("Nul\0Esc\x1b[31m", 12)}, {"{PEER}", QByteArray("{P\0EER}", 7)}}));
    QTRY_VERIFY_WITH_TIMEOUT(
        (client->readAll(), ReadFileOrEmpty(server.privateFile(QStringLiteral("Calls.TXT"))).count("\r\n") == 55),
        20000);
    const QList<QByteArray> lines =
        ReadFileOrEmpty(server.privateFile(QStringLiteral("Calls.TXT"))).split('\n').mid(52, 3);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[2].contains("\tNul Esc [31m\t"));
    for (const QByteArray& line : lines) {
        for (const char c : line.chopped(1))
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20 || c == '\t', line.constData());
    }
    QVERIFY(lines[0].size() < 2000 && lines[1].size() < 2000);
    QVERIFY(lines[0].contains('\t' + QByteArray(clsCallInfo::kMaxTextLength, 'C') + '\t'));
    QVERIFY(server.waitFor(QStringLiteral("had fields longer than a call keeps; cut: CallingName")));

    QTcpSocket* reader = connectTo(m_boundsPort, &owner);
    QVERIFY(reader);
    reader->write(frame(100, 1, "100"));
    QByteArray bytes;
    QList<QByteArray> answers;
    QTRY_VERIFY_WITH_TIMEOUT(!(answers += framesIn(bytes += reader->readAll())).isEmpty(), 10000);
    clsNetworkMsg history;
    history.SetMessage(answers.first());
    QCOMPARE(history.CommandNumber(), 100);
    const QList<QByteArray> shown = history.VarData().split('\n');
    QCOMPARE(shown.size() - 1, 53); // the 50 older calls and the three new ones
    QVERIFY(shown.first().startsWith(callsLine(0)));
    QCOMPARE(server.stop(), 0);
    m_bounds.reset();
}

void TestNetworkProcesses::newFilesAreTheUsersAlone()
{
    // The session's mask lets everyone read; what the monitor makes is still the user's alone.
    const mode_t mask = ::umask(022);
    Workstation station;
    station.setEnvironment(QStringLiteral("VOVOZARURA"), QString());
    QVERIFY(station.set(QStringLiteral("TraceFile=1")));
    QVERIFY(station.set(QStringLiteral("TraceFileName=") + station.home(QStringLiteral("Documents/MORVEK/Log.TXT"))));
    station.start();
    QVERIFY2(station.waitFor(QStringLiteral("TapiMonitor:LoadInstances")), qPrintable(station.log()));
    const QString handle = station.line({QStringLiteral("offer"), QStringLiteral("0")});
    station.line({QStringLiteral("callerid"), handle, QStringLiteral("0301234567")});
    station.line({QStringLiteral("state"), handle, QStringLiteral("connected")});
    station.line({QStringLiteral("state"), handle, QStringLiteral("disconnected")});
    QVERIFY(station.waitFor(QStringLiteral("Call table: in 0301234567 () to  (): Call finished")));
    QCOMPARE(station.stop(), 0);
    ::umask(mask);
    const QString folder = station.home(QStringLiteral("Documents/MORVEK"));
    const auto modeOf = [](const QString& path) {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    QCOMPARE(modeOf(folder), 0700);
    QVERIFY(!station.log().contains(QStringLiteral("is open to other users")));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QVERIFY2(files.contains(QStringLiteral("Calls.TXT")), qPrintable(files.join(u',')));
    for (const QString& file : files)
        QVERIFY2(modeOf(folder + u'/' + file) == 0600, qPrintable(file));
    QCOMPARE(modeOf(station.config(QStringLiteral("Morvek/registry.ini"))), 0600);
}

QTEST_GUILESS_MAIN(TestNetworkProcesses)
#include "TestNetworkProcesses.moc"
