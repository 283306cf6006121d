// Broadcast throughput: one server process, 100 client connections from a second process on
// 127.0.0.1, N call broadcasts. Every client must receive every message, whole and in order.
// Reports the messages per second delivered through the server's broadcast, and, over the same
// 100 sockets in the same run, what a plain loop writing the same bytes achieves.
//
//   bench_broadcast [MESSAGES] [CLIENTS]        (defaults 10000 and 100)
#include "Composition.h"
#include "TapiMonitor.h"
#include "clsCallInfo.h"
#include "clsNetServer.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

// Error reports go to the warning log instead of a message box, and plain messages are dropped, so
// the run never waits for an answer.
class SilentPresenter : public iMessagePresenter
{
public:
    void ShowErrorReport(const QString&, const QString& text) override { qWarning("%s", qPrintable(text)); }
    void ShowMessage(const QString&, int, const QString&, const QString&, int) override {}
};

// The client side: connects, then reads each socket's frames, checks that message i carries the
// sequence number i, and says "done" on standard output after each phase of N messages.
int runClients(quint16 port, int clients, int messages)
{
    // The vector owns the sockets until exec returns, while each readyRead handler holds only the
    // raw pointer.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // Each client's buffer keeps the bytes of a frame that has not fully arrived, across readyRead
    // calls.
    std::vector<QByteArray> buffers(clients);
    std::vector<int> received(clients, 0);
    // Counts the clients that have finished the current phase, and is reset to zero when all have.
    int finished = 0;
    int phase = 0;
    QTextStream out(stdout);
    for (int i = 0; i < clients; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!socket->waitForConnected(10000)) {
            qCritical("client %d cannot connect", i);
            return 1;
        }
        QTcpSocket* raw = socket.get();
        // The lambda captures this function's locals by reference, which is valid only because
        // exec runs inside this function.
        QObject::connect(raw, &QTcpSocket::readyRead, raw, [&, raw, i] {
            QByteArray& buffer = buffers[i];
            buffer += raw->readAll();
            qsizetype at = 0;
            // A frame's length can be read only once 11 header bytes are buffered, so the loop
            // takes whole frames while at least a header remains.
            while (buffer.size() - at >= 11) {
                const qsizetype length = clsNetworkMsg::AnnouncedLength(QByteArrayView(buffer).sliced(at, 11));
                // An unreadable length or a partial frame stops the loop, and the unread rest
                // stays in the buffer for the next readyRead.
                if (length <= 0 || buffer.size() - at < length)
                    break;
                clsNetworkMsg msg;
                msg.SetMessage(QByteArrayView(buffer).sliced(at, length));
                at += length;
                clsCallInfo record;
                record.Deserialize(QString::fromLocal8Bit(msg.VarData()), true);
                // The modulo restarts the expected sequence in the second phase. With 10,000
                // messages, the 10,004th frame (received 10,003) must name caller 3.
                const int expected = received[i] % messages;
                if (msg.MsgError() != 0 || record.CallingID().toInt() != expected) {
                    qCritical("client %d: message %d is wrong or out of order", i, received[i]);
                    QCoreApplication::exit(1);
                    return;
                }
                // finished rises only when this client completes a phase. When the last client
                // does, the phase number is printed, and the process exits with 0 after phase 2.
                if (++received[i] % messages == 0 && ++finished == clients) {
                    finished = 0;
                    out << "done " << ++phase << Qt::endl;
                    if (phase == 2)
                        QCoreApplication::exit(0);
                }
            }
            // Consumed frames are cut off once after the loop, not one at a time.
            buffer.remove(0, at);
        });
        sockets.push_back(std::move(socket));
    }
    // The parent waits for this line before it counts the server's accepted connections.
    out << "connected" << Qt::endl;
    return QCoreApplication::exec();
}

// Discards other output lines until the wanted one arrives, and returns false if the client
// process stops first.
bool waitForLine(QProcess& clients, const QByteArray& line)
{
    while (clients.state() == QProcess::Running) {
        if (clients.canReadLine()) {
            if (clients.readLine().trimmed() == line)
                return true;
            continue;
        }
        // The server's sockets accept and write only while events are processed, so waiting must
        // keep the loop turning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clients.waitForReadyRead(1);
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The same executable, started with --clients, runs as the client process.
    if (args.value(1) == QLatin1String("--clients"))
        return runClients(static_cast<quint16>(args.value(2).toInt()), args.value(3).toInt(), args.value(4).toInt());
    // Missing arguments take the defaults, and non-numeric ones become 0.
    const int messages = args.value(1, QStringLiteral("10000")).toInt();
    const int clientCount = args.value(2, QStringLiteral("100")).toInt();

    SilentPresenter presenter;
    modLog::SetMessagePresenter(&presenter);
    QTemporaryDir folder;
    // Points the program's data at the temporary folder, so the run leaves the user's files alone.
    qputenv("VOVOZARURA", QFile::encodeName(folder.path()));
    mvkghlp::SetStoreFile(folder.filePath(QStringLiteral("registry.ini")));
    const QString key = clsSettings::kKeyPath;
    reg_SaveSettingString(key, QStringLiteral("UseNetwork"), QStringLiteral("1"));
    reg_SaveSettingString(key, QStringLiteral("IsServer"), QStringLiteral("1"));
    // Port 0 lets the system pick a free port, which is read back through ListeningPort.
    reg_SaveSettingString(key, QStringLiteral("NetworkPort"), QStringLiteral("0"));
    reg_SaveSettingString(key, QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.1"));
    const auto made = Composition::MakeMonitor(TapiMonitor::StartKind::Automation, nullptr);
    TapiMonitor& monitor = *made;
    // A network object that is not a clsNetServer means the settings did not make a server, so the
    // run ends with 1.
    auto* server = dynamic_cast<clsNetServer*>(monitor.Network());
    if (!server)
        return 1;
    ServerTransport& connections = server->Transport();

    QProcess clients;
    clients.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    clients.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--clients"), QString::number(connections.ListeningPort()),
                   QString::number(clientCount), QString::number(messages)});
    clients.waitForStarted();
    if (!waitForLine(clients, "connected"))
        return 1;
    // The client's "connected" covers only its own side, so this waits until the server has
    // registered every worker too.
    while (connections.ConnectedWorkers() < clientCount)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The frames both phases send: message i names caller i.
    std::vector<std::shared_ptr<clsCallInfo>> records;
    // The records are built before the timer starts, so only sending and delivery are timed.
    for (int i = 0; i < messages; ++i) {
        auto record = std::make_shared<clsCallInfo>();
        record->SetLineState(ls_Offering);
        record->SetCallingID(QString::number(i));
        records.push_back(record);
    }

    QElapsedTimer timer;
    timer.start();
    for (const auto& record : records) {
        server->BroadcastCallingInfo(*record);
        // Each broadcast is followed by event processing, so the writes go out between broadcasts
        // instead of piling up.
        QCoreApplication::processEvents(); // the sockets write as the event loop lets them
    }
    if (!waitForLine(clients, "done 1"))
        return 1;
    // The measured time ends only when every client has confirmed every message.
    const double managerSeconds = timer.nsecsElapsed() / 1e9;

    // The second phase writes to the server's own accepted sockets, bypassing its broadcast path.
    const QList<QTcpSocket*> sockets = connections.ConnectedSockets();
    timer.restart();
    for (const auto& record : records) {
        clsNetworkMsg message;
        message.SetCommandNumber(clsNetworkMsg::cmdCallingInfo);
        message.SetMsgType(clsNetworkMsg::mtBroadcast);
        // Serializing each record falls inside this phase's timed loop.
        message.SetVarData(record->Serialize(true).toLocal8Bit());
        const QByteArray frame = message.Message();
        for (QTcpSocket* socket : sockets)
            socket->write(frame);
        QCoreApplication::processEvents();
    }
    if (!waitForLine(clients, "done 2"))
        return 1;
    const double plainSeconds = timer.nsecsElapsed() / 1e9;
    clients.waitForFinished(10000);

    // For example, 10,000 broadcasts to 100 clients deliver 1,000,000 messages.
    const double delivered = double(messages) * clientCount;
    QTextStream out(stdout);
    out << "clients: " << clientCount << ", broadcasts: " << messages << ", messages delivered: " << delivered << '\n';
    out << "server broadcast: " << managerSeconds << " s, " << qRound64(delivered / managerSeconds) << " messages/s\n";
    out << "plain write loop: " << plainSeconds << " s, " << qRound64(delivered / plainSeconds) << " messages/s\n";
    // How many times faster the plain loop delivers: the cost of the broadcast path.
    out << "ratio (plain rate / broadcast rate): " << managerSeconds / plainSeconds << '\n';
    // The client process exits with 0 only after both phases checked out in full.
    return clients.exitCode();
}
