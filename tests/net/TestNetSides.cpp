/*
 * Exercises the monitor's network code in both roles. In the server role, MonitorFixture starts a
 * TapiMonitor listening on loopback. Tests then either call clsNetServer::Dispatch directly with
 * frames built by clsNetworkMsg, or connect plain QTcpSockets and read whole frames back with
 * readFrames. In the client role, a QTcpServer in the test plays the server: the monitor connects
 * to it, and the test checks the frames the monitor sends and how it handles the frames written to
 * it. Every helper writes its settings to the registry before calling f.start().
 */
#include "MonitorFixture.h"
#include "SimExchange.h"
#include "TapiMonitor.h"
#include "clsCallInfo.h"
#include "clsCallInfos.h"
#include "clsCaller.h"
#include "clsIdentification.h"
#include "clsNetClient.h"
#include "clsNetServer.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Builds a complete message through clsNetworkMsg. Because expectations are compared byte for byte
// with its output, they follow the message layout the production code uses.
QByteArray frame(int command, int type, const QByteArray& payload)
{
    clsNetworkMsg msg;
    msg.SetCommandNumber(command);
    msg.SetMsgType(type);
    msg.SetVarData(payload);
    return msg.Message();
}

void setting(const QString& name, const QString& value)
{
    // Stores the value under the monitor's settings key. Each caller does this before f.start().
    reg_SaveSettingString(clsSettings::kKeyPath, name, value);
}

QByteArray callsLine(int i)
{
    // Produces one tab-separated calls-file line, with i in the sixth field so that each line
    // differs. History answers are compared against these exact bytes.
    return QStringLiteral("20110315143005\t20110315143105\t1\t\t\t%1\t\t0\tCall finished \t1").arg(i).toLocal8Bit();
}

void writeCallsFile(int lines)
{
    // Creates or overwrites Calls.TXT in the private folder with CRLF line ends. A failed QVERIFY
    // returns from this helper only; the calling test keeps running but is marked failed.
    QFile file(modHelper::PrivateFolder() + QStringLiteral("Calls.TXT"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < lines; ++i)
        file.write(callsLine(i) + "\r\n");
}

// Reads whole frames from a socket, as a peer would.
QList<QByteArray> readFrames(QTcpSocket& socket, int count, int timeout = 5000)
{
    // Holds the bytes of a frame that has not fully arrived yet, between reads.
    QByteArray buffer;
    QList<QByteArray> frames;
    QElapsedTimer timer;
    timer.start();
    // Stops once count frames have been read or after timeout milliseconds. On timeout it returns
    // fewer frames, so callers compare size() or the list itself.
    while (frames.size() < count && timer.elapsed() < timeout) {
        // Waits, while processing events, only when nothing is pending, so bytes that have already
        // arrived are read at once.
        if (socket.bytesAvailable() == 0)
            QTest::qWait(10);
        buffer += socket.readAll();
        while (buffer.size() >= 11) {
            // The first 11 characters announce the full frame length. For example, a frame from
            // frame(100, 1, "50") announces its own 17 characters.
            const int length = clsNetworkMsg::AnnouncedLength(buffer.left(11));
            // An unreadable header (length 0 or less) stops the cutting for good, so the loop then
            // runs until the timeout. A short buffer simply waits for more bytes.
            if (length <= 0 || buffer.size() < length)
                break;
            frames << buffer.left(length);
            buffer.remove(0, length);
        }
    }
    return frames;
}

clsNetServer& server(MonitorFixture& f)
{
    // Only valid in the server role. Every caller has run startServer first, where Network() is a
    // clsNetServer.
    return *dynamic_cast<clsNetServer*>(f.monitor().Network());
}

ServerTransport& connections(MonitorFixture& f)
{
    // The listening side of the server. Tests use it for the chosen port, the worker counts and
    // the buffered bytes.
    return server(f).Transport();
}

// A monitor in the server role on an ephemeral port of 127.0.0.1.
void startServer(MonitorFixture& f)
{
    setting(QStringLiteral("UseNetwork"), QStringLiteral("1"));
    setting(QStringLiteral("IsServer"), QStringLiteral("1"));
    // Port 0 lets the system choose a free port, which the tests read back through
    // ListeningPort().
    setting(QStringLiteral("NetworkPort"), QStringLiteral("0"));
    // Listening only on loopback keeps the test connections local.
    setting(QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.1"));
    f.start();
}

// A monitor in the client role, connected to a test server that plays the monitor's server.
QTcpSocket* startClient(MonitorFixture& f, QTcpServer& server, const QList<QPair<QString, QString>>& settings)
{
    setting(QStringLiteral("UseNetwork"), QStringLiteral("1"));
    setting(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    // Points the monitor at the test's own QTcpServer instead of a real monitor server.
    setting(QStringLiteral("NetworkPort"), QString::number(server.serverPort()));
    // Written after the defaults, so a caller's pair overrides them.
    for (const auto& [name, value] : settings)
        setting(name, value);
    f.start();
    QElapsedTimer timer;
    timer.start();
    // The monitor connects asynchronously, so this polls for up to 5 s.
    while (!server.hasPendingConnections() && timer.elapsed() < 5000)
        QTest::qWait(10);
    // Returns null if no connection arrived, which callers check with QVERIFY(peer). The socket
    // belongs to the QTcpServer and goes with it.
    return server.nextPendingConnection();
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. The client-role tests
// start at clientDispatch.
class TestNetSides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverDispatch_data();
    void serverDispatch();
    void historyAnswerFollowsTheCallsFile();
    void serverOverTcp();
    void sameAddressTwice();
    void refusedAddress();
    void connectionLimits_data();
    void connectionLimits();
    void peersThatClosedBeforeTheyWereTakenHoldNoPlace();
    void serverWritesAClientsCallOnce_data();
    void serverWritesAClientsCallOnce();
    void damagedMessagesFromAClientAreSkipped_data();
    void damagedMessagesFromAClientAreSkipped();
    void quietConnectionsAreClosed_data();
    void quietConnectionsAreClosed();
    void clientThatDoesNotReadIsDropped();
    void bufferGivesItsRoomBack();
    void clientDispatch();
    void clientPhoneBookAsksTheServer();
    void clientSendsWhatWaitedForItsConnection();
    void stopWhileTheClientSaysItCannotConnect();
};

void TestNetSides::serverDispatch_data()
{
    QTest::addColumn<int>("callsLines");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("logged");
    QByteArray last100;
    for (int i = 150; i < 250; ++i)
        last100 += callsLine(i) + "\r\n";
    QTest::newRow("history: the server's last ReadOldCalls lines")
        << 250 << frame(100, 1, "50") << true << frame(100, 2, last100)
        << "NetServer: retreiving recent calls for client";
    // A payload of 0 and a missing calls file get the same fixed empty history reply.
    QTest::newRow("history with payload 0") << 250 << frame(100, 1, "0") << true << QByteArray("010010000150100")
                                            << "NetServer: retreiving recent calls for client";
    QTest::newRow("history without a calls file") << 0 << frame(100, 1, "50") << true << QByteArray("010010000150100")
                                                  << "NetServer: retreiving recent calls for client";
    // A known number is answered with the number, a TAB and the name from the phone book.
    QTest::newRow("name known") << 0 << frame(310, 1, "0301234") << true << frame(310, 2, "0301234\tAnna Berg")
                                << "Netserver: client requests caller info";
    // An unknown number gets no reply at all: Dispatch must clear the answer.
    QTest::newRow("name unknown") << 0 << frame(310, 1, "999") << true << QByteArray()
                                  << "Netserver: client requests caller info";
    // An unknown command is answered with a fixed reply and logs one error line.
    QTest::newRow("unknown command") << 0 << frame(150, 1, "x") << true << QByteArray("015010000150150")
                                     << "ERR -2147221503 Dispatch '150' : Unknow command!";
    // When the trailer does not match, Dispatch returns false, answers nothing and logs nothing.
    QTest::newRow("bad trailer") << 0
                                 << QByteArray("0100000001750"
                                               "0101")
                                 << false << QByteArray() << "";
    // A request of type 3 is answered exactly as type 1 would be.
    QTest::newRow("type not examined") << 0 << frame(310, 3, "0301234") << true << frame(310, 2, "0301234\tAnna Berg")
                                       << "Netserver: client requests caller info";
}

void TestNetSides::serverDispatch()
{
    QFETCH(int, callsLines);
    QFETCH(QByteArray, request);
    QFETCH(bool, parsed);
    QFETCH(QByteArray, reply);
    QFETCH(QString, logged);
    MonitorFixture f;
    // Set before the start, so it is the server's value that limits the history.
    setting(QStringLiteral("ReadOldCalls"), QStringLiteral("100"));
    if (callsLines > 0)
        writeCallsFile(callsLines);
    startServer(f);
    // Clears the rows made during start-up.
    f.table.records.clear();
    // Needed by the rows that look up 0301234.
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("0301234"), QStringLiteral("Anna Berg"));
    // The log is compared as a whole, so only Dispatch's own lines may be in it.
    f.clearLog();
    // Starting with stale content proves Dispatch overwrites the answer even when it has nothing
    // to send.
    QByteArray answer = "stale";
    QCOMPARE(server(f).Dispatch(request, answer), parsed);
    QCOMPARE(answer, reply);
    // An empty expectation means no log line at all.
    QCOMPARE(f.log(), logged.isEmpty() ? QStringList() : QStringList{logged});
}

void TestNetSides::historyAnswerFollowsTheCallsFile()
{
    MonitorFixture f;
    setting(QStringLiteral("ReadOldCalls"), QStringLiteral("3"));
    writeCallsFile(5);
    startServer(f);
    const auto history = [&f] {
        QByteArray reply;
        server(f).Dispatch(frame(100, 1, "3"), reply, QStringLiteral("127.0.0.1"));
        // Parses the reply frame to compare only its payload.
        clsNetworkMsg message;
        message.SetMessage(reply);
        return message.VarData();
    };
    const QByteArray first = history();
    QCOMPARE(first, callsLine(2) + "\r\n" + callsLine(3) + "\r\n" + callsLine(4) + "\r\n");
    QCOMPARE(history(), first); // kept, not read again
    // A call that ends changes the file, and with it the answer.
    const qint32 handle = f.exchange().Offer(0);
    f.exchange().CallerId(handle, QStringLiteral("0301234"), QString());
    f.exchange().State(handle, ls_Disconnected);
    const QByteArray second = history();
    QVERIFY(second.startsWith(callsLine(3) + "\r\n" + callsLine(4) + "\r\n"));
    QVERIFY(second.endsWith("\t0301234\t\t0\tDisconnected\t0\r\n"));
}

void TestNetSides::serverOverTcp()
{
    MonitorFixture f;
    startServer(f);
    QTcpSocket a;
    // Connects to the port the system chose for the server.
    a.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
    QVERIFY(a.waitForConnected(5000));
    // The server accepts asynchronously, so the count is polled.
    QTRY_COMPARE(server(f).ClientCount(), 1);
    QTRY_VERIFY(f.log().contains(QStringLiteral("Connected to 127.0.0.1")));

    // A name from the client: shown, stored, and broadcast to every client, the sender included.
    // A call from the client: shown and broadcast, not written. Both in one piece.
    clsCallInfo call;
    call.SetOwner(QStringLiteral("{CLIENT-A}"));
    call.SetLineState(ls_Offering);
    call.SetCallingID(QStringLiteral("0301234"));
    // Both frames go out in one write, so the server has to cut two frames from one piece.
    a.write(frame(300, 1, "0301234\tAnna Berg") + frame(200, 1, call.Serialize(true).toLocal8Bit()));
    const QList<QByteArray> received = readFrames(a, 2);
    QCOMPARE(received.size(), 2);
    // The name comes back to its own sender as a broadcast of type 3.
    QCOMPARE(received[0], frame(300, 3, "0301234\tAnna Berg"));
    clsNetworkMsg echo;
    echo.SetMessage(received[1]);
    QCOMPARE(echo.CommandNumber(), 200);
    QCOMPARE(echo.MsgType(), int(clsNetworkMsg::mtBroadcast));
    // The broadcast call keeps the client's owner, so each receiver can tell whose call it is.
    QVERIFY(echo.VarData().contains("{CLIENT-A}"));
    QCOMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("0301234")), QStringLiteral("Anna Berg"));
    QVERIFY(f.table.callers.contains(QStringLiteral("0301234\tAnna Berg")));
    QCOMPARE(f.table.records.size(), 1);
    // A client's call that is still offering is not written to the calls file.
    QVERIFY(!QFile::exists(modGlobals::Settings()->FileSaveCalls()));

    // The server's own calls go out too.
    const qint32 handle = f.exchange().Offer(0);
    Q_UNUSED(handle)
    QCOMPARE(readFrames(a, 1).size(), 1);

    // A broadcast with no client connected sends nothing and logs nothing.
    a.disconnectFromHost();
    QTRY_COMPARE(server(f).ClientCount(), 0);
    // Disconnecting logs both the closing and the removal of the address.
    QVERIFY(f.log().contains(QStringLiteral("Closing Connection to 127.0.0.1")));
    QVERIFY(f.log().contains(QStringLiteral("NetServer: Client 127.0.0.1 removed, 0 clients remaining")));
    f.clearLog();
    // No client is left now, and the loop below checks that no ServerBroadcast line is logged.
    f.exchange().Offer(1);
    for (const QString& line : f.log())
        QVERIFY2(!line.startsWith(QLatin1String("ServerBroadcast")), qPrintable(line));
}

void TestNetSides::sameAddressTwice()
{
    MonitorFixture f;
    startServer(f);
    QTcpSocket first;
    QTcpSocket second;
    first.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
    second.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
    // Two sockets from the same address.
    QVERIFY(first.waitForConnected(5000) && second.waitForConnected(5000));
    // Each connection gets its own worker.
    QTRY_COMPARE(connections(f).ConnectedWorkers(), 2);
    // The address is accepted once, and ClientCount counts addresses, not connections.
    QCOMPARE(f.log().count(QStringLiteral("NetServer: Client 127.0.0.1 accepted")), 1);
    QCOMPARE(server(f).ClientCount(), 1);
    // Both connections are served.
    f.exchange().Offer(0);
    // A broadcast reaches both connections from the address.
    QCOMPARE(readFrames(first, 1).size(), 1);
    QCOMPARE(readFrames(second, 1).size(), 1);
    // Closing one removes the address although the other still runs.
    first.disconnectFromHost();
    // Closing either connection removes the address from the client list, even though one worker
    // is still connected.
    QTRY_COMPARE(server(f).ClientCount(), 0);
    QCOMPARE(connections(f).ConnectedWorkers(), 1);
    // The closed worker is reused by the next client.
    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
    QVERIFY(third.waitForConnected(5000));
    QTRY_COMPARE(connections(f).ConnectedWorkers(), 2);
    // The third connection takes the freed worker, so the number of workers stays 2.
    QCOMPARE(connections(f).WorkerCount(), 2);
}

void TestNetSides::refusedAddress()
{
    MonitorFixture f;
    // An allowed list with one network and one single address, none of them 127.0.0.1.
    setting(QStringLiteral("AllowedClients"), QStringLiteral("10.9.9.0/24, 192.0.2.7"));
    startServer(f);
    QVERIFY(!connections(f).Admitted().IsAllowed(QHostAddress(QStringLiteral("127.0.0.1"))));
    QVERIFY(connections(f).Admitted().IsAllowed(QHostAddress(QStringLiteral("10.9.9.200"))));
    // An IPv4-mapped IPv6 address matches its IPv4 entry.
    QVERIFY(connections(f).Admitted().IsAllowed(QHostAddress(QStringLiteral("::ffff:192.0.2.7"))));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
    QVERIFY(socket.waitForConnected(5000));
    // The TCP connection is accepted first and then closed by the server once the address is
    // checked.
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState); // closed by the server
    QVERIFY(f.log().contains(
        QStringLiteral("Connection from 127.0.0.1 refused: the address is not among the allowed clients")));
    QCOMPARE(server(f).ClientCount(), 0);
    // A refused peer is never reported as accepted.
    QVERIFY(!f.log().contains(QStringLiteral("NetServer: Client 127.0.0.1 accepted")));
}

void TestNetSides::connectionLimits_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("refusal");
    // Each row sets its limit to 2 and expects the third connection to be refused with that
    // message.
    QTest::newRow("at once") << "MaxConnections"
                             << "Connection from 127.0.0.1 refused: the limit of 2 connections is reached";
    QTest::newRow("from one address")
        << "MaxConnectionsPerAddress"
        << "Connection from 127.0.0.1 refused: the limit of 2 connections from one address is reached";
}

void TestNetSides::connectionLimits()
{
    QFETCH(QString, setting);
    QFETCH(QString, refusal);
    MonitorFixture f;
    ::setting(setting, QStringLiteral("2"));
    startServer(f);
    QTcpSocket sockets[3];
    for (QTcpSocket& socket : sockets) {
        socket.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
        QVERIFY(socket.waitForConnected(5000));
        // Gives the server time to take each connection before the next one, so it is the third
        // socket that is refused.
        QTest::qWait(50);
    }
    QTRY_COMPARE(sockets[2].state(), QAbstractSocket::UnconnectedState);
    // The two earlier connections stay served.
    QCOMPARE(connections(f).ConnectedWorkers(), 2);
    QVERIFY(f.log().contains(refusal));
}

void TestNetSides::peersThatClosedBeforeTheyWereTakenHoldNoPlace()
{
    MonitorFixture f;
    // A limit of 2 with five peers: the peers that have already closed must not count against it.
    setting(QStringLiteral("MaxConnections"), QStringLiteral("2"));
    startServer(f);
    // Five peers connect, each sends a name and closes, before the server has taken any of them:
    // it takes them together, and those gone already must not keep the later ones out.
    for (int i = 0; i < 5; ++i) {
        // Each socket is destroyed at the end of its iteration, after its close.
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
        QVERIFY(peer.waitForConnected(5000));
        // Each peer sends a different number, 070 to 074, with the name Early.
        peer.write(frame(300, 1, "07" + QByteArray::number(i) + "\tEarly"));
        // Makes sure the frame has left before the close.
        QVERIFY(peer.waitForBytesWritten(5000));
        peer.disconnectFromHost();
    }
    for (int i = 0; i < 5; ++i)
        QTRY_COMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("07%1").arg(i)), QStringLiteral("Early"));
    QCOMPARE(f.log().filter(QStringLiteral("refused")), QStringList());
    // No address stays registered once the closed peers have been handled.
    QTRY_COMPARE(server(f).ClientCount(), 0);
}

void TestNetSides::serverWritesAClientsCallOnce_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("finalSentTimes");
    QTest::addColumn<QByteArray>("written");
    const QByteArray answered = "20110315143005\t20110315143005\t1\t\t\t0301234\t\t0\tCall finished \t1\r\n";
    QTest::newRow("answered incoming call")
        << QList<int>{ls_Offering, ls_Ring, ls_Connected, ls_Disconnected} << 1 << answered;
    // The final state arriving twice must still write the line only once.
    QTest::newRow("final state sent twice") << QList<int>{ls_Offering, ls_Connected, ls_Disconnected} << 2 << answered;
    QTest::newRow("missed call") << QList<int>{ls_Offering, ls_Ring, ls_OfferedCallDropped} << 1
                                 << QByteArray("20110315143005\t20110315143005\t1\t\t\t0301234\t\t9\t"
                                               "Offered Call Dropped\t0\r\n");
    // A call that never got a calling line writes nothing.
    QTest::newRow("only a dial tone") << QList<int>{ls_DialTone, ls_Disconnected} << 1 << QByteArray();
    // A call that has not ended writes nothing yet.
    QTest::newRow("still talking") << QList<int>{ls_Offering, ls_Connected} << 1 << QByteArray();
}

void TestNetSides::serverWritesAClientsCallOnce()
{
    QFETCH(QList<int>, states);
    QFETCH(int, finalSentTimes);
    QFETCH(QByteArray, written);
    MonitorFixture f;
    startServer(f);
    // A call of the server's own line whose handle equals the client's: the client's call must not end it.
    const qint32 handle = f.exchange().Offer(0);
    QCOMPARE(f.monitor().OpenCalls()->Count(), 1);
    clsCallInfo call;
    call.SetOwner(QStringLiteral("{CLIENT-A}"));
    call.SetHandle(handle);
    call.SetCallingID(QStringLiteral("0301234"));
    for (qsizetype i = 0; i < states.size(); ++i) {
        call.SetLineState(states[i]);
        // Only the last state is repeated, finalSentTimes times.
        const int times = i + 1 == states.size() ? finalSentTimes : 1;
        for (int n = 0; n < times; ++n) {
            QByteArray reply;
            // Sent as if from the peer 10.0.0.7.
            QVERIFY(server(f).Dispatch(frame(200, 1, call.Serialize(true).toLocal8Bit()), reply,
                                       QStringLiteral("10.0.0.7")));
        }
    }
    QCOMPARE(f.callsFileContent(), written);
    // The server's own call with the same handle stays open after the client's call ends.
    QCOMPARE(f.monitor().OpenCalls()->Count(), 1);
    // No error box is shown on the server for any row.
    QVERIFY(f.process.presenter.errorReports.isEmpty());
}

void TestNetSides::damagedMessagesFromAClientAreSkipped_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("logged");
    QTest::newRow("call message with too few fields")
        << frame(200, 1, "\t\t1\t0301234")
        << "NetServer:CallingInfo a call message from 10.0.0.7 does not read "
           "(4 of 13 fields); skipped";
    QTest::newRow("call message with a bad state")
        << frame(200, 1, "\t\t1\t\t\t0301234\t\tseven\t\t0\t{ID}\t{A}\tFalse")
        << "NetServer:CallingInfo a call message from 10.0.0.7 does not read (field 7 (LineState)";
    QTest::newRow("empty call message") << frame(200, 1, "")
                                        << "NetServer:CallingInfo a call message from 10.0.0.7 does not read (the "
                                           "record is empty); skipped";
    QTest::newRow("name message without its name")
        << frame(300, 1, "0301234")
        << "NetServer:CallerInfo a name message from 10.0.0.7 does not read (no TAB "
           "between number and name); skipped";
}

void TestNetSides::damagedMessagesFromAClientAreSkipped()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, logged);
    MonitorFixture f;
    startServer(f);
    // Set first so the test can prove that a damaged name message erases nothing.
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("0301234"), QStringLiteral("Anna Berg"));
    f.table.records.clear();
    f.table.callers.clear();
    f.clearLog();
    QByteArray reply = "stale";
    // The frame itself is whole, so Dispatch returns true even though its payload is skipped.
    QVERIFY(server(f).Dispatch(request, reply, QStringLiteral("10.0.0.7")));
    // No reply is sent for a skipped message.
    QCOMPARE(reply, QByteArray());
    // Skipped whole: no row, no name erased, one log line naming the peer, and no box on the server.
    QVERIFY(f.process.presenter.errorReports.isEmpty());
    QVERIFY(f.table.records.isEmpty());
    QVERIFY(f.table.callers.isEmpty());
    QCOMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("0301234")), QStringLiteral("Anna Berg"));
    const QStringList errors = f.log().filter(QStringLiteral("does not read"));
    QCOMPARE(errors.size(), 1);
    // Either of two error codes is accepted; the next line checks the message text.
    QVERIFY2(errors[0].startsWith(QLatin1String("ERR 0009 ")) || errors[0].startsWith(QLatin1String("ERR 0013 ")),
             qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(logged), qPrintable(errors[0]));
}

void TestNetSides::quietConnectionsAreClosed_data()
{
    QTest::addColumn<QByteArray>("sent");
    // An empty reason means the connection must stay open.
    QTest::addColumn<QString>("closedBecause"); // empty: stays open
    QTest::newRow("never a frame") << QByteArray() << "no whole frame within 1 s of connecting";
    // 9 characters, fewer than the 11-character header.
    QTest::newRow("half a frame") << frame(310, 1, "0301234").left(9) << "no whole frame within 1 s of connecting";
    QTest::newRow("a frame, then quiet") << frame(310, 1, "0301234") << "";
    // A whole frame followed by the first 12 characters of another one.
    QTest::newRow("a frame, then one left unfinished")
        << frame(310, 1, "0301234") + frame(310, 1, "0301234").left(12) << "a frame left unfinished for 1 s";
}

void TestNetSides::quietConnectionsAreClosed()
{
    QFETCH(QByteArray, sent);
    QFETCH(QString, closedBecause);
    MonitorFixture f;
    // An idle timeout of 1 second keeps the rows short.
    setting(QStringLiteral("IdleTimeout"), QStringLiteral("1"));
    startServer(f);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(sent);
    // Idle connections would otherwise hold every place of the server.
    if (closedBecause.isEmpty()) {
        // Waiting 2.5 s, more than twice the timeout, shows that a connection that sent a whole
        // frame is not closed.
        QTest::qWait(2500);
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(connections(f).ConnectedWorkers(), 1);
        return;
    }
    // Up to 5 s for the server to notice the silence and close.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QVERIFY2(f.log().contains(QStringLiteral("Connection to 127.0.0.1 closed: ") + closedBecause),
             qPrintable(f.log().join(u'\n')));
    QCOMPARE(server(f).ClientCount(), 0);
}

void TestNetSides::clientThatDoesNotReadIsDropped()
{
    MonitorFixture f;
    // The limit on bytes queued for one client, which the stuck client must exceed.
    setting(QStringLiteral("MaxUnsentBytes"), QStringLiteral("65536"));
    startServer(f);
    QTcpSocket stuck;
    QTcpSocket reader;
    for (QTcpSocket* socket : {&stuck, &reader}) {
        socket->connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
        QVERIFY(socket->waitForConnected(5000));
        // Sending a whole frame first keeps the idle timeout from closing these sockets.
        socket->write(frame(310, 1, "nobody")); // a whole frame: not idle
    }
    QTRY_COMPARE(connections(f).ConnectedWorkers(), 2);
    // The stuck client never reads; the server goes on broadcasting messages of 10 KB (straight
    // from the server: the phone book keeps no name that long).
    stuck.setReadBufferSize(1);
    const QString name(10000, u'x');
    QByteArray received;
    int sent = 0;
    // Broadcasts up to 5000 messages of about 10 KB each and stops as soon as the drop is logged.
    // processEvents lets the server write and the reader drain between messages.
    while (sent < 5000 && !f.log().join(u'\n').contains(QLatin1String("the client does not read"))) {
        server(f).BroadcastCallerInformation(clsCaller(QString::number(sent), name + QString::number(sent)));
        ++sent;
        QCoreApplication::processEvents();
        received += reader.readAll();
    }
    const QStringList dropped = f.log().filter(QStringLiteral("Connection to 127.0.0.1 closed: "));
    // The stuck client is dropped exactly once, and the reader is never dropped.
    QCOMPARE(dropped.size(), 1);
    QVERIFY2(
        dropped[0].contains(QLatin1String("more than MaxUnsentBytes (65536) and a frame: the client does not read")),
        qPrintable(dropped[0]));
    QVERIFY2(sent < 5000, "the stuck client was never dropped");
    // The reading client is still served, every broadcast whole and in order.
    QTRY_COMPARE(connections(f).ConnectedWorkers(), 1);
    // Setting a name through the monitor's phone book broadcasts it, and its frame marks the end
    // of the stream.
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("last"), QStringLiteral("Last"));
    const QByteArray last = frame(300, 3, "last\tLast");
    QTRY_VERIFY_WITH_TIMEOUT((received += reader.readAll()).endsWith(last), 10000);
    qsizetype at = 0;
    for (int i = 0; i < sent; ++i) {
        // Every direct broadcast must arrive whole and in the order sent, with nothing lost while
        // the other client was being dropped.
        const QByteArray expected = frame(300, 3, (QString::number(i) + u'\t' + name + QString::number(i)).toUtf8());
        QCOMPARE(received.mid(at, expected.size()), expected);
        at += expected.size();
    }
    QCOMPARE(received.mid(at), last);
}

void TestNetSides::bufferGivesItsRoomBack()
{
    MonitorFixture f;
    startServer(f);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, connections(f).ListeningPort());
    QVERIFY(socket.waitForConnected(5000));
    // A frame of nearly a megabyte, sent in two halves.
    const QByteArray big = frame(300, 1, "0301234\t" + QByteArray(900000, 'n'));
    socket.write(big.left(big.size() / 2));
    // After the first half, the server holds at least that many bytes while it waits for the rest.
    QTRY_VERIFY(connections(f).BufferedBytes() >= big.size() / 2);
    socket.write(big.mid(big.size() / 2));
    // The name itself is kept to the length a name may have.
    QTRY_COMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("0301234")).size(), clsCallInfo::kMaxTextLength);
    // Handled: the connection keeps no megabyte for a peer that may never send one again.
    QTRY_VERIFY(connections(f).BufferedBytes() <= ServerTransport::kReadChunk);
}

void TestNetSides::clientDispatch()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    MonitorFixture f;
    // The monitor, as client, connects to the test's server with ReadOldCalls 42.
    QTcpSocket* peer = startClient(f, server, {{QStringLiteral("ReadOldCalls"), QStringLiteral("42")}});
    QVERIFY(peer);
    // The history is asked for at start, with the client's ReadOldCalls.
    QCOMPARE(readFrames(*peer, 1), QList<QByteArray>{frame(100, 1, "42")});
    auto* client = dynamic_cast<clsNetClient*>(f.monitor().Network());
    QVERIFY(client->isConnected());
    QVERIFY(!client->HistoryReceived());

    clsCallInfo own;
    // Left without an owner, this call counts as the monitor's own, so the client must ignore it
    // when it comes back.
    own.SetLineState(ls_Offering); // Owner: this instance
    clsCallInfo other;
    other.SetOwner(QStringLiteral("{ANOTHER}"));
    other.SetLineState(ls_Offering);
    f.clearLog();
    // A request of type 1 from the server is not expected by a client.
    const QByteArray request = frame(100, 1, "x");
    const QByteArray badTrailer = "0100000001750"
                                  "0101";
    // A result for a command the client never asked about.
    const QByteArray unexpected = frame(150, 2, QByteArray());
    // A history with a damaged line and LF line ends (a server of another build passes its file on
    // as it stands), and a damaged call message: each damaged piece is skipped with one log line.
    peer->write(frame(100, 2, callsLine(1) + "\n" + "damaged\tline" + "\n" + callsLine(2) + "\n") +
                frame(200, 3, "\t\t1") + frame(300, 3, "no name") + frame(200, 3, own.Serialize(true).toLocal8Bit()) +
                frame(200, 3, other.Serialize(true).toLocal8Bit()) + frame(300, 3, "555\tBert") +
                frame(310, 2, "666\tCarla") + request + unexpected + badTrailer + "01000abcdef0100");
    // The flush comes last, so once it is logged everything before it has been handled.
    QTRY_VERIFY(f.log().contains(QStringLiteral("Client: Communication Error! Flushing buffers.")));
    QVERIFY(client->HistoryReceived());
    // The two readable history lines, then the other instance's call; the own call and the damaged
    // pieces are skipped.
    QCOMPARE(f.table.records.size(), 3); // two history lines and the other instance's call
    QVERIFY(f.table.records[2].contains(QLatin1String("{ANOTHER}")));
    // A name answer of type 2 from command 310 is shown like a broadcast name.
    QCOMPARE(f.table.callers, (QStringList{QStringLiteral("555\tBert"), QStringLiteral("666\tCarla")}));
    const QStringList log = f.log();
    QVERIFY(log.contains(QStringLiteral("NetClient: receiving recent calls")));
    QVERIFY(log.contains(QStringLiteral("NetClient: receiving caller info")));
    QVERIFY(log.contains(QStringLiteral("NetClient: Message type request, unexpected data: ") +
                         QString::fromLatin1(request)));
    QVERIFY(log.contains(QStringLiteral("NetClient: Message type result, received unexpected data: ") +
                         QString::fromLatin1(unexpected)));
    QVERIFY(log.contains(QStringLiteral("NetClient: Message type unknown: ") + QString::fromLatin1(badTrailer)));
    QVERIFY(log.contains(QStringLiteral("Client received:01000abcdef0100")));
    const QStringList skipped = log.filter(QStringLiteral("does not read"));
    // One log line per damaged piece, in arrival order: the history's second line, the call
    // message and the name message.
    QCOMPARE(skipped.size(), 3);
    QVERIFY2(skipped[0].contains(QLatin1String("CallInfo:Serialize history line 2 from the server 127.0.0.1:")),
             qPrintable(skipped[0]));
    QVERIFY2(skipped[1].contains(QLatin1String("NetClient:CallingInfo a call message from the server")),
             qPrintable(skipped[1]));
    QVERIFY2(skipped[2].contains(QLatin1String("NetClient:CallerInfo a name message from the server")),
             qPrintable(skipped[2]));
    // Damaged data from the server never opens an error box.
    QVERIFY(f.process.presenter.errorReports.isEmpty());
}

void TestNetSides::clientPhoneBookAsksTheServer()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    MonitorFixture f;
    // ReadOldCalls 0 leaves out the history request, so the first frame is the lookup.
    QTcpSocket* peer = startClient(f, server,
                                   {{QStringLiteral("ReadOldCalls"), QStringLiteral("0")},
                                    {QStringLiteral("SendTapiInfoToServer"), QStringLiteral("1")}});
    QVERIFY(peer);
    // Looking up an unknown number asks the server and gives an empty result here.
    QCOMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("555")), QString());
    // A name entered on the client is sent to the server.
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("666"), QStringLiteral("Carla"));
    // A call on this workstation's line goes to the server; its calling number is asked for.
    const qint32 handle = f.exchange().Offer(0);
    // Setting the caller id looks up the new number and sends the updated call.
    f.exchange().CallerId(handle, QStringLiteral("777"), QString());
    const QList<QByteArray> frames = readFrames(*peer, 5);
    QCOMPARE(frames.size(), 5);
    QCOMPARE(frames[0], frame(310, 1, "555"));
    QCOMPARE(frames[1], frame(300, 1, "666\tCarla"));
    QCOMPARE(frames[2].left(5), QByteArray("02000"));
    QCOMPARE(frames[3], frame(310, 1, "777"));
    QCOMPARE(frames[4].left(5), QByteArray("02000"));
    QVERIFY(f.table.callers.isEmpty()); // a name entered here shows when the server's broadcast arrives
    // A client writes no calls file of its own.
    QVERIFY(!QFile::exists(modGlobals::Settings()->FileSaveCalls()));
}

void TestNetSides::clientSendsWhatWaitedForItsConnection()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    MonitorFixture f;
    setting(QStringLiteral("UseNetwork"), QStringLiteral("1"));
    setting(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    setting(QStringLiteral("NetworkPort"), QString::number(server.serverPort()));
    // A history of 7 lines will be the first request.
    setting(QStringLiteral("ReadOldCalls"), QStringLiteral("7"));
    // The start does not wait for the connection: what is asked meanwhile waits for it, in order.
    f.start();
    auto* client = dynamic_cast<clsNetClient*>(f.monitor().Network());
    QVERIFY(client);
    QVERIFY(!client->isConnected());
    // Both phone-book calls happen before the connection and must wait for it.
    QCOMPARE(f.monitor().PhoneBook()->Info(QStringLiteral("555")), QString());
    f.monitor().PhoneBook()->SetInfo(QStringLiteral("666"), QStringLiteral("Carla"));
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    // What waited goes out in order: the history request, the lookup, then the name.
    QCOMPARE(readFrames(*peer, 3),
             (QList<QByteArray>{frame(100, 1, "7"), frame(310, 1, "555"), frame(300, 1, "666\tCarla")}));
    QVERIFY(client->isConnected());
}

void TestNetSides::stopWhileTheClientSaysItCannotConnect()
{
    // The box that says so runs an event loop on a desktop; the user stops the monitor meanwhile
    // (a signal, an application's Free). What else waited for the connection is not run on the
    // freed client.
    struct StoppingPresenter : iMessagePresenter
    {
        void ShowErrorReport(const QString&, const QString&) override {}
        void ShowMessage(const QString& prompt, int, const QString&, const QString&, int) override
        {
            messages << prompt;
            if (monitor)
                monitor->Shutdown();
        }
        TapiMonitor* monitor = nullptr;
        QStringList messages;
    } presenter;
    MonitorFixture f;
    setting(QStringLiteral("UseNetwork"), QStringLiteral("1"));
    setting(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    // The test expects no server on this port, so the connection fails and the box is shown.
    setting(QStringLiteral("NetworkPort"), QString::number(FreeTcpPort()));
    setting(QStringLiteral("ReadOldCalls"), QStringLiteral("7")); // the history waits for the connection too
    // Replaced so the failure box reaches this presenter instead of the fixture's.
    modLog::SetMessagePresenter(&presenter);
    // f.start() returns the monitor that the presenter shuts down.
    presenter.monitor = &f.start();
    // Exactly one box is shown: nothing that waited for the connection runs after the shutdown.
    QTRY_COMPARE(presenter.messages.size(), 1);
    QVERIFY(presenter.messages[0].startsWith(QLatin1String("Cannot connect to server 127.0.0.1")));
    // After the shutdown the monitor has no network side left.
    QVERIFY(!f.monitor().Network());
    // Gives any queued work time to run, so its absence shows.
    QTest::qWait(100);
    // Restores the fixture's presenter before the local one goes out of scope.
    modLog::SetMessagePresenter(&f.process.presenter);
}

QTEST_GUILESS_MAIN(TestNetSides)
#include "TestNetSides.moc"
