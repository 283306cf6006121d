/*
 * Sets up the program's network side in one of two roles, chosen by the settings. As server it
 * listens, admits each accepted socket after the allowed-address, total and per-address checks,
 * and gives it a reusable Worker. Each worker's bytes are cut into frames for
 * clsNetServer::Dispatch, with replies sent back, while m_batchDepth and m_pendingBroadcasts
 * gather the broadcasts made meanwhile into one write per client. m_anyPaused, m_recheck and
 * onSweep pause readers, resume them and drop stalled or idle peers. A closing peer's unread bytes
 * go through salvage and then handleLeftover on a later turn. As client it connects with a bounded
 * wait and hands frames to clsNetClient::Dispatch.
 */
#include "clsConnectionManager.h"
#include "TextConvert.h"

#include "FrameCutter.h"
#include "MorvekError.h"
#include "clsNetClient.h"
#include "clsNetServer.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "iCallTable.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkInterface>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The detail line of bytes handed to the kernel: how many went, how many still wait.
void logSent(qint64 written, qint64 waiting)
{
    // The string is built only when detail logging is on, since this runs on every send and every
    // bytesWritten signal.
    if (modLog::WantsDetail())
        modLog::WriteDetail(QStringLiteral("Send-Data=%1/%2").arg(written).arg(waiting));
}

// Socket errors as the classic socket layer numbered them, so that the error lines read the same.
int errorNumber(QAbstractSocket::SocketError error)
{
    // Errors not listed get 10000 plus Qt's enum value, so an enum value of 5 is logged as 10005.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    default:
        return 10000 + static_cast<int>(error);
    }
}

void logCurrentError(const QString& prefix)
{
    // A current error whose number is 0 is logged under the fixed number 51, so the logged line
    // always carries a nonzero number.
    const ErrorInfo error = CurrentError();
    modLog::LogErrorQuietly(error.number == 0 ? 51 : error.number, prefix + error.description);
}

int timerInterval()
{
    bool ok = false;
    // The environment variable wins only when it parses as an integer above zero; "0", "-5" or
    // "abc" all fall back to kTimerInterval.
    const int fromTest = qEnvironmentVariableIntValue(clsConnectionManager::kTimerVariable, &ok);
    return ok && fromTest > 0 ? fromTest : clsConnectionManager::kTimerInterval;
}

} // namespace

std::unique_ptr<iMonitorNetwork> clsConnectionManager::Start(iMonitorForNetwork& monitor)
{
    // The caller owns the returned object; destroying it runs StopNetwork through the destructor.
    auto connections = std::make_unique<clsConnectionManager>(monitor);
    // The phone book, when there is one, gets this manager before any connection is made or
    // listened for.
    if (clsIdentification* book = monitor.PhoneBook())
        book->SetNetwork(connections.get());
    connections->StartNetWorking();
    return connections;
}

clsConnectionManager::clsConnectionManager(iMonitorForNetwork& monitor)
    : m_monitor(monitor)
{
    // The timers are only configured here; StartNetWorking starts m_timer and m_sweep, and
    // m_recheck runs only while some reader is paused.
    m_timer.setInterval(timerInterval());
    connect(&m_timer, &QTimer::timeout, this, &clsConnectionManager::onTimer);
    m_sweep.setInterval(1000);
    connect(&m_sweep, &QTimer::timeout, this, &clsConnectionManager::onSweep);
    // Half of kSlowReaderGrace (500 ms gives 250 ms), so a paused reader is looked at again at
    // least once inside the grace window of the client that held it up.
    m_recheck.setInterval(int(kSlowReaderGrace / 2));
    connect(&m_recheck, &QTimer::timeout, this, &clsConnectionManager::resumePaused);
    // Every worker timestamp (acceptedAt, lastProgress, lastFrameAt, partialSince) is milliseconds
    // on this clock.
    m_clock.start();
}

clsConnectionManager::~clsConnectionManager()
{
    // Tears down sockets, listener and spare descriptors before the members go.
    StopNetwork();
}

QHostAddress clsConnectionManager::Plain(const QHostAddress& address)
{
    // A dual-stack listener reports IPv4 peers as ::ffff:a.b.c.d.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

QList<QPair<QHostAddress, int>> clsConnectionManager::ParseAllowedClients(const QString& text, QString* bad)
{
    QList<QPair<QHostAddress, int>> networks;
    const QStringList items = text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(item);
        // An item that parseSubnet cannot read is tried as a single address, which becomes a
        // host-only network: /32 for IPv4, /128 for IPv6.
        if (subnet.first.isNull()) {
            const QHostAddress single(item);
            if (single.isNull()) {
                // Only the first unreadable item is reported; every unreadable item is skipped and
                // the readable ones are still returned.
                if (bad && bad->isEmpty())
                    *bad = item;
                continue;
            }
            subnet = qMakePair(single, single.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32);
        }
        networks << subnet;
    }
    return networks;
}

void clsConnectionManager::InstallSettingRules()
{
    // A rule returns an empty string to accept the text and a message to reject it.
    clsSettings::SetTextRule(QStringLiteral("AllowedClients"), [](const QString& value) {
        QString bad;
        ParseAllowedClients(value, &bad);
        return bad.isEmpty() ? QString()
                             : QStringLiteral("\"%1\" is no address or network (like 192.168.10.0/24)").arg(bad);
    });
    clsSettings::SetTextRule(QStringLiteral("ListenAddress"), [](const QString& value) {
        const QString trimmed = value.trimmed();
        // An empty ListenAddress is accepted; StartNetWorking then listens on every interface.
        return trimmed.isEmpty() || !QHostAddress(trimmed).isNull()
                   ? QString()
                   : QStringLiteral("\"%1\" is no address of this machine's form (like 192.168.10.5)").arg(trimmed);
    });
}

void clsConnectionManager::loadAdmission()
{
    // The list is rebuilt from scratch, so a second call does not pile up old entries.
    m_allowed.clear();
    const QString configured = modGlobals::Settings()->AllowedClients().trimmed();
    if (configured.isEmpty()) {
        m_allowed << QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8"))
                  << QHostAddress::parseSubnet(QStringLiteral("::1/128"));
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& interface : interfaces) {
            for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
                if (entry.prefixLength() >= 0)
                    m_allowed << qMakePair(entry.ip(), entry.prefixLength());
            }
        }
        return;
    }
    QString bad;
    // When every configured item is unreadable, m_allowed stays empty and IsAllowed refuses every
    // address.
    m_allowed = ParseAllowedClients(configured, &bad);
    if (!bad.isEmpty())
        modLog::WriteLogQuietly(
            QStringLiteral("AllowedClients: \"%1\" is no address or network; it is left out").arg(bad));
}

bool clsConnectionManager::IsAllowed(const QHostAddress& address) const
{
    // The mapped form is unwrapped first, so an IPv4 network also matches a peer reported by a
    // dual-stack listener. An empty list admits nobody.
    const QHostAddress plain = Plain(address);
    for (const auto& subnet : m_allowed) {
        if (plain.isInSubnet(subnet))
            return true;
    }
    return false;
}

void clsConnectionManager::StartNetWorking()
{
    const clsSettings& settings = *modGlobals::Settings();
    // With networking off, neither role is set up and no timer starts.
    if (!settings.UseNetwork())
        return;
    try {
        if (settings.IsServer()) {
            m_server = std::make_unique<clsNetServer>(m_monitor, *this);
            loadAdmission();
            m_listener = new QTcpServer(this);
            connect(m_listener, &QTcpServer::newConnection, this, &clsConnectionManager::onConnectionRequest);
            connect(m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
                modLog::LogErrorQuietly(errorNumber(error),
                                        QStringLiteral("SocketListener ") + m_listener->errorString());
            });
            // Qt then holds at most 64 accepted connections that onConnectionRequest has not taken
            // yet.
            m_listener->setMaxPendingConnections(64);
            const QString listen = settings.ListenAddress().trimmed();
            const QHostAddress address = listen.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(listen);
            // A bad address throws before listen; the catch below reports it, m_server and
            // m_listener stay without listening, and neither m_sweep nor m_timer starts.
            if (address.isNull())
                throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"),
                                  QStringLiteral("ListenAddress \"%1\" is no address").arg(listen));
            if (!m_listener->listen(address, static_cast<quint16>(settings.NetworkPort())))
                throw MorvekError(errorNumber(m_listener->serverError()), QStringLiteral("MorvekTapiMonitor"),
                                  QStringLiteral("Cannot listen on port %1: %2")
                                      .arg(settings.NetworkPort())
                                      .arg(m_listener->errorString()));
            m_sweep.start();
        } else {
            m_client = std::make_unique<clsNetClient>(m_monitor, *this);
            // isConnectedToServer may run nested event loops for up to kConnectWait before this
            // returns.
            const bool connected = isConnectedToServer();
            // The first connection test: the status line shows its outcome from the start, not
            // only after the history was asked for or the timer tested again.
            m_client->SetConnected(connected);
            if (!connected)
                modLog::LogMsgBox(modHelper::FillTemplate(QStringLiteral("Cannot connect to server %s at port %s"),
                                                          {settings.Server(), settings.NetworkPort()}),
                                  vbCritical, modGlobals::kMsgBoxTitle);
        }
        // It runs in both roles, but onTimer acts only for a client.
        m_timer.start();
    } catch (...) {
        // Whatever was already created stays, so StopNetwork still tears it down.
        modLog::ReportError(QStringLiteral("OCX_StartNetWorking"));
    }
}

void clsConnectionManager::StopNetwork()
{
    // The timers stop first, so no sweep or recheck runs during the teardown below.
    m_timer.stop();
    m_sweep.stop();
    m_recheck.stop();
    // Without a prior start there is nothing to close or to log.
    if (!m_server && !m_client && !m_listener)
        return;
    modLog::WriteLogQuietly(QStringLiteral("OCX: shutting down network services"));
    if (m_client) {
        if (m_clientSocket) {
            // Signals are cut before abort, so the abort's error and disconnected signals reach
            // none of this object's handlers.
            m_clientSocket->disconnect(this);
            m_clientSocket->abort();
            delete m_clientSocket.data();
        }
        m_client.reset();
    }
    if (m_server || m_listener) {
        if (m_listener) {
            m_listener->close();
            delete m_listener.data();
        }
        for (const auto& worker : m_workers) {
            if (worker->socket) {
                // Cutting the signals first keeps abort from running onWorkerClosed and salvage on
                // a worker that is about to go.
                worker->socket->disconnect(this);
                worker->socket->abort();
                delete worker->socket.data();
            }
            // The spare descriptor would keep the connection open after the socket is deleted.
            if (worker->spare >= 0)
                ::close(worker->spare);
        }
        m_server.reset();
    }
    // With the workers gone, any pending handleLeftover finds its worker missing from m_workers
    // and returns at once.
    m_workers.clear();
    m_clientBuffer.Clear();
}

quint16 clsConnectionManager::ListeningPort() const
{
    // Zero when no listener exists.
    return m_listener ? m_listener->serverPort() : 0;
}

int clsConnectionManager::ConnectedWorkers() const
{
    // Only sockets in ConnectedState count; workers that are closing or whose peer left do not
    // hold a place here.
    return static_cast<int>(ConnectedSockets().size());
}

QList<QTcpSocket*> clsConnectionManager::ConnectedSockets() const
{
    QList<QTcpSocket*> sockets;
    for (const auto& worker : m_workers) {
        if (worker->socket && worker->socket->state() == QAbstractSocket::ConnectedState)
            sockets << worker->socket.data();
    }
    return sockets;
}

// Reuses the first worker that has no pending leftover and whose socket is gone or unconnected;
// otherwise it appends one. It returns the index, or -1 only when an exception was caught.
int clsConnectionManager::GetFreeWorker()
{
    try {
        for (size_t i = 0; i < m_workers.size(); ++i) {
            Worker& worker = *m_workers[i];
            if (worker.finishing)
                continue; // its peer's last frames wait to be handled
            if (!worker.socket || worker.socket->state() == QAbstractSocket::UnconnectedState) {
                if (worker.socket) {
                    // The old socket's signals are cut first because their lambdas capture this
                    // same worker, which the next peer will use.
                    worker.socket->disconnect(this);
                    worker.socket->deleteLater();
                }
                worker.socket = nullptr;
                worker.tag.clear();
                if (worker.spare >= 0) {
                    ::close(worker.spare);
                    worker.spare = -1;
                }
                // A new peer never inherits what the last one left half sent.
                worker.buffer.Clear();
                // Peer, timestamps and leftover are not reset here; onConnectionRequest sets them
                // for the new connection.
                return static_cast<int>(i);
            }
        }
        m_workers.push_back(std::make_unique<Worker>());
        return static_cast<int>(m_workers.size() - 1);
    } catch (...) {
        logCurrentError(QStringLiteral("frmOCX:GetFreeWorker "));
        return -1;
    }
}

void clsConnectionManager::onConnectionRequest()
{
    // One newConnection signal may stand for several accepted sockets, so the queue is drained.
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        if (!socket)
            return;
        try {
            // This plain string is what worker->peer holds, so per-address counts and makeRoomFor
            // compare like with like.
            const QString address = Plain(socket->peerAddress()).toString();
            modLog::WriteLogQuietly(QStringLiteral("Connection request from ") + address);
            // The checks run in this order: allowed list, then total limit (which may evict
            // another connection), then per-address limit.
            if (!IsAllowed(socket->peerAddress())) {
                modLog::WriteLogQuietly(
                    QStringLiteral("Connection from %1 refused: the address is not among the allowed "
                                   "clients")
                        .arg(address));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            const int limit = modGlobals::Settings()->MaxConnections();
            // With MaxConnections 4, where A holds 3 and B holds 1, newcomer C triggers
            // makeRoomFor(C). A holds 3, more than 0 + 1, so A's longest silent connection is
            // dropped and C goes on to the next check.
            if (ConnectedWorkers() >= limit && !makeRoomFor(address)) {
                modLog::WriteLogQuietly(
                    QStringLiteral("Connection from %1 refused: the limit of %2 connections is reached")
                        .arg(address)
                        .arg(limit));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            const int perAddress = modGlobals::Settings()->MaxConnectionsPerAddress();
            int fromAddress = 0;
            for (const auto& other : m_workers) {
                if (other->socket && other->socket->state() == QAbstractSocket::ConnectedState &&
                    other->peer == address)
                    ++fromAddress;
            }
            // With MaxConnectionsPerAddress 2 and two connected sockets already from the address,
            // a third is refused.
            if (fromAddress >= perAddress) {
                modLog::WriteLogQuietly(
                    QStringLiteral("Connection from %1 refused: the limit of %2 connections from one address is "
                                   "reached")
                        .arg(address)
                        .arg(perAddress));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            const int index = GetFreeWorker();
            // Only a caught exception in GetFreeWorker gives -1.
            if (index < 0) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            Worker* worker = m_workers[index].get();
            // Parented to this manager, so the socket is deleted with it whatever else happens.
            socket->setParent(this);
            // Qt reads no further ahead than this: a burst waits in the kernel, not in memory.
            socket->setReadBufferSize(kReadChunk);
            worker->socket = socket;
            worker->peer = address;
            // A reused worker still holds the last peer's values. The stall, idle and eviction
            // clocks all start at the moment of acceptance.
            worker->acceptedAt = m_clock.elapsed();
            worker->partialSince = -1;
            worker->sentFrame = false;
            worker->lastProgress = worker->acceptedAt;
            worker->lastFrameAt = worker->acceptedAt;
            worker->paused = false;
            worker->leftover.clear();
            // Qt closes the socket's descriptor as soon as a write fails, before it reports the
            // error; this one keeps what the peer sent readable until it has been taken.
            worker->spare = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
            // The lambdas capture the raw worker, which m_workers keeps alive. drop, GetFreeWorker
            // and StopNetwork cut these connections before the worker is reused or cleared.
            connect(socket, &QTcpSocket::readyRead, this, [this, worker] { onWorkerData(worker); });
            connect(socket, &QTcpSocket::disconnected, this, [this, worker] { onWorkerClosed(worker); });
            connect(socket, &QTcpSocket::errorOccurred, this, [this, worker] { onWorkerError(worker); });
            // Every piece the kernel takes counts as progress for the stall checks and may release
            // readers paused for this client.
            connect(socket, &QTcpSocket::bytesWritten, this, [this, worker, socket](qint64 written) {
                worker->lastProgress = m_clock.elapsed();
                logSent(written, socket->bytesToWrite());
                resumePaused();
            });
            const QPointer<clsConnectionManager> alive(this);
            // Runs whatever events are already queued before the server is told of the peer. Among
            // them may be this socket's close, a drop, or a stop of the whole network.
            QCoreApplication::processEvents();
            // The stop may have run meanwhile (a SIGTERM among the events): this object may be gone.
            if (!alive || !m_server)
                return;
            // The worker was dropped while events ran, so the next pending connection is taken.
            if (!worker->socket)
                continue;
            // A refusal closes the socket; onWorkerClosed then finds an empty tag and does not
            // call RemoveClient.
            if (m_server->AddClient(address)) {
                modLog::WriteLogQuietly(QStringLiteral("Connected to ") + address);
                // The tag is set only for an admitted peer and is the key that RemoveClient gets
                // later.
                worker->tag = address;
            } else {
                worker->socket->close();
            }
        } catch (...) {
            logCurrentError(QStringLiteral("SocketListener_ConnectionRequest "));
        }
    }
}

void clsConnectionManager::onWorkerData(Worker* worker)
{
    try {
        QTcpSocket* socket = worker->socket;
        // A Dispatch that runs the event loop can bring this worker's readyRead back in; the outer
        // loop already reads on, so the nested call returns.
        if (!socket || worker->cutting)
            return; // a frame of this peer is being handled further up: that loop reads on
        // Checked before anything is read, so while paused the bytes stay in Qt's bounded buffer
        // and in the kernel.
        if (mustWait(worker)) {
            worker->paused = m_anyPaused = true; // on again when the clients have taken their messages
            m_recheck.start();
            return;
        }
        if (modLog::WantsDetail())
            modLog::WriteDetail(QStringLiteral("Receiving data from ") + worker->peer);
        // Reads in bounded pieces, so a buffer never holds more than one largest frame and one
        // piece, and handles a burst a few frames a wake-up: in between, the event loop sends
        // what those frames broadcast, and the rest of the burst waits in the kernel.
        int budget = kFramesPerWakeUp;
        // Depth rather than a flag, because a wake-up can nest inside another. The guard flushes
        // only at the outermost end, and also when an exception leaves.
        ++m_batchDepth;
        const auto endBatch = qScopeGuard([this] {
            if (--m_batchDepth == 0)
                flushBroadcasts();
        });
        for (;;) {
            worker->cutting = true;
            QByteArray flushed;
            // The callback counts frames down from kFramesPerWakeUp (8); the remaining budget is
            // passed to Cut as well.
            const auto outcome = FrameCutter::Cut(
                worker->buffer,
                [this, worker, &budget](const QByteArray& frame) {
                    --budget;
                    // An earlier frame's reply can overrun the send bound and drop this very
                    // worker; the frames cut after that are counted but not dispatched.
                    if (!m_server || !worker->socket)
                        return; // dropped while an earlier frame was handled
                    worker->sentFrame = true;
                    worker->lastFrameAt = m_clock.elapsed();
                    QByteArray reply;
                    // A false Dispatch sends nothing back and traces nothing; a true one with an
                    // empty reply only traces.
                    if (m_server->Dispatch(frame, reply, worker->peer)) {
                        modLog::TraceCommunication(true, worker->peer, reply);
                        if (!reply.isEmpty())
                            sendTo(worker, reply);
                    }
                },
                &flushed, budget);
            worker->cutting = false;
            // After a drop, salvage has already queued handleLeftover, which takes up whatever
            // remains in the buffer.
            if (!worker->socket)
                return;
            // Bytes that FrameCutter could not frame were discarded; they are logged as received
            // so the broken traffic can be seen.
            if (outcome == FrameCutter::Outcome::Flushed) {
                modLog::WriteLogQuietly(QStringLiteral("Server: Communication Error! Flushing buffers."));
                modLog::WriteLogQuietly(QStringLiteral("Server received:") + TextConvert::fromExternal(flushed));
            }
            // The replies just queued may have filled this client's queue or another's, so the
            // check runs again after every cut.
            if (mustWait(worker)) {
                worker->paused = m_anyPaused = true;
                m_recheck.start();
                break;
            }
            // A burst of 20 frames is handled 8 per wake-up. A zero-delay timer takes up the rest,
            // and in between the event loop sends what was broadcast.
            if (budget <= 0) {
                continueLater(worker);
                break;
            }
            if (socket->bytesAvailable() <= 0)
                break;
            // At most kReadChunk (64 KiB) per round; the next round cuts it.
            const QByteArray data = socket->read(kReadChunk);
            if (data.isEmpty())
                break;
            modLog::TraceCommunication(false, worker->peer, data);
            worker->buffer.Concat(data);
        }
        // A begun frame must be finished in time; a quiet connection gives its room back.
        if (worker->buffer.Length() == 0) {
            worker->partialSince = -1;
            if (worker->buffer.Capacity() > kReadChunk)
                worker->buffer.Squeeze();
        } else if (worker->partialSince < 0) {
            // The clock starts only when a partial frame first appears; later pieces do not
            // restart it, so a trickle cannot stretch a frame past IdleTimeout.
            worker->partialSince = m_clock.elapsed();
        }
    } catch (...) {
        // Cleared, or every later readyRead for this worker would return at the cutting check.
        worker->cutting = false;
        logCurrentError(QStringLiteral("socketWorker:DataArrival "));
    }
}

void clsConnectionManager::onWorkerClosed(Worker* worker)
{
    try {
        modLog::WriteLogQuietly(QStringLiteral("Closing Connection to ") + worker->tag);
        // Salvage comes first, while Qt and the spare descriptor still hold the peer's last bytes.
        salvage(worker);
        // Only an admitted peer (non-empty tag) is removed from the server.
        if (m_server && !worker->tag.isEmpty())
            m_server->RemoveClient(worker->tag);
        // A closed peer holds no one up, so the other paused readers may go on.
        worker->paused = false;
        resumePaused();
    } catch (...) {
        // Even when something failed, the close is still logged.
        modLog::LogQuietly(QStringLiteral("Closing Connection to ") + worker->tag);
    }
}

void clsConnectionManager::salvage(Worker* worker)
{
    // Called before Qt lets the socket go (its error comes before its abort): what the peer sent
    // is still in Qt's buffer and the kernel's. A name sent just before a close must not be lost
    // because a write to that peer failed.
    QTcpSocket* socket = worker->socket;
    // Up to kMostLeftover (4 MiB) from Qt's own buffer, as long as the socket is still open.
    if (socket && socket->isOpen())
        worker->leftover += socket->read(kMostLeftover);
    if (worker->spare >= 0) {
        // Non-blocking reads in 64 KiB pieces stop on no data, end of stream, an error, or once 4
        // MiB are held. The last piece may take the total up to 64 KiB past that.
        while (worker->leftover.size() < kMostLeftover) {
            char chunk[65536];
            const ssize_t got = ::recv(worker->spare, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got <= 0)
                break;
            worker->leftover.append(chunk, got);
        }
        // The connection really ends only when this descriptor goes too.
        ::close(worker->spare);
        worker->spare = -1;
    }
    // onWorkerError and then onWorkerClosed both run salvage for one close. The second call only
    // adds bytes, and handleLeftover is queued once.
    if (worker->finishing)
        return;
    // finishing keeps GetFreeWorker from giving the worker to a new peer before its leftover is
    // handled.
    worker->finishing = true;
    // Handled on a later turn, outside Qt's own close or error signal.
    QTimer::singleShot(0, this, [this, worker] { handleLeftover(worker); });
}

void clsConnectionManager::handleLeftover(Worker* worker)
{
    // The workers went with the network's stop.
    if (std::none_of(m_workers.cbegin(), m_workers.cend(), [worker](const auto& w) { return w.get() == worker; }))
        return;
    // Retries every turn until the outer cut of this worker's frames has returned.
    if (worker->cutting) { // a frame of this peer is still being handled further up
        QTimer::singleShot(0, this, [this, worker] { handleLeftover(worker); });
        return;
    }
    try {
        // The leftover is appended after any partial frame still in the buffer, so a frame split
        // across the two is rejoined.
        worker->buffer.Concat(std::exchange(worker->leftover, QByteArray()));
        // A copy, so the callback's peer stays fixed whatever happens to the worker during
        // Dispatch.
        const QString peer = worker->peer;
        ++m_batchDepth;
        const auto endBatch = qScopeGuard([this] {
            if (--m_batchDepth == 0)
                flushBroadcasts();
        });
        QByteArray flushed;
        // No budget here: every frame in the leftover is cut in this one call.
        FrameCutter::Cut(
            worker->buffer,
            [this, &peer](const QByteArray& frame) {
                clsNetworkMsg message;
                message.SetMessage(frame);
                // Calls and names count; a question whose asker is gone needs no answer.
                const qint32 command = message.CommandNumber();
                // Only command numbers 200 and 300 are dispatched, and only while the server
                // exists; the reply is discarded.
                if (!m_server || (command != 200 && command != 300))
                    return;
                QByteArray reply;
                m_server->Dispatch(frame, reply, peer);
            },
            &flushed);
    } catch (...) {
        logCurrentError(QStringLiteral("socketWorker:Close "));
    }
    // Emptied and shrunk whatever happened above. With finishing cleared, GetFreeWorker may reuse
    // the worker once its socket is gone or unconnected.
    worker->buffer.Clear();
    worker->buffer.Squeeze();
    worker->leftover.clear();
    worker->finishing = false;
}

void clsConnectionManager::onWorkerError(Worker* worker)
{
    try {
        // A dropped worker has no socket, and its bytes were already salvaged in drop.
        if (!worker->socket)
            return;
        salvage(worker);
        // The peer's own close is not logged as an error; its disconnected signal follows.
        if (worker->socket->error() == QAbstractSocket::RemoteHostClosedError)
            return; // the peer's close, handled as such
        modLog::LogErrorQuietly(errorNumber(worker->socket->error()), worker->socket->errorString());
    } catch (...) {
        logCurrentError(QStringLiteral("socketWorker:Error "));
    }
}

bool clsConnectionManager::isConnectedToServer()
{
    try {
        // An open connection is reused as it is, with no new connect.
        if (m_clientSocket && m_clientSocket->state() == QAbstractSocket::ConnectedState)
            return true;
        // The socket and its two connections are made once and then kept for every later attempt.
        if (!m_clientSocket) {
            m_clientSocket = new QTcpSocket(this);
            connect(m_clientSocket, &QTcpSocket::readyRead, this, &clsConnectionManager::onClientData);
            connect(m_clientSocket, &QTcpSocket::errorOccurred, this, &clsConnectionManager::onClientError);
        }
        const clsSettings& settings = *modGlobals::Settings();
        // Any half-open attempt is cut, and the old buffer emptied so a new connection does not
        // begin mid-frame.
        m_clientSocket->abort();
        m_clientBuffer.Clear();
        m_clientSocket->connectToHost(settings.Server(), static_cast<quint16>(settings.NetworkPort()));

        // Wait, letting other events run, until connected, failed, stopped or 10 s have passed.
        QElapsedTimer started;
        started.start();
        QPointer<QTcpSocket> socket = m_clientSocket;
        // Each round runs a nested event loop for at most 50 ms, ending early on connect or error.
        // Timers and server traffic keep running meanwhile.
        for (;;) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            connect(socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
            connect(socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
            loop.exec();
            // A shutdown, or the socket's deletion during the nested loop, ends the wait with
            // false.
            if (modGlobals::ShuttingDown() || !socket)
                return false;
            const QAbstractSocket::SocketState state = socket->state();
            if (state == QAbstractSocket::ConnectedState)
                return true;
            // Unconnected means the attempt failed; past kConnectWait the attempt is aborted as
            // well.
            if (state == QAbstractSocket::UnconnectedState || started.elapsed() > kConnectWait) {
                socket->abort();
                modLog::WriteLogQuietly(QStringLiteral("Error connecting to server!"));
                return false;
            }
        }
    } catch (...) {
        logCurrentError(QStringLiteral("OCX:IsConnectedToServer "));
        return false;
    }
}

bool clsConnectionManager::ClientSendData(const QByteArray& pStrData)
{
    try {
        // May reconnect first and so block for up to kConnectWait.
        if (!isConnectedToServer())
            return false;
        // True means the bytes are queued in Qt's buffer, not that the server received them.
        m_clientSocket->write(pStrData);
        return true;
    } catch (...) {
        logCurrentError(QStringLiteral("OCX:ClientSendData "));
        return false;
    }
}

void clsConnectionManager::ServerBroadCast(const QByteArray& pStrBuf)
{
    for (const auto& worker : m_workers) {
        try {
            if (!worker->socket || worker->socket->state() != QAbstractSocket::ConnectedState)
                continue;
            if (modLog::WantsDetail())
                modLog::WriteDetail(QStringLiteral("ServerBroadcast: sending data to ") + worker->peer);
            // Outside a wake-up each connected client is sent the bytes at once; inside one the
            // bytes are appended a single time after the loop, whatever the client count.
            if (m_batchDepth == 0)
                sendTo(worker.get(), pStrBuf);
        } catch (...) {
            logCurrentError(QStringLiteral("OCX:ServerBroadcast "));
        }
    }
    if (m_batchDepth > 0)
        m_pendingBroadcasts += pStrBuf;
}

void clsConnectionManager::flushBroadcasts()
{
    if (m_pendingBroadcasts.isEmpty())
        return;
    // Emptied before sending, so any flushBroadcasts reached during delivery finds nothing to send
    // twice.
    const QByteArray bytes = std::exchange(m_pendingBroadcasts, QByteArray());
    for (const auto& worker : m_workers) {
        try {
            if (worker->socket && worker->socket->state() == QAbstractSocket::ConnectedState)
                deliver(worker.get(), bytes);
        } catch (...) {
            logCurrentError(QStringLiteral("OCX:ServerBroadcast "));
        }
    }
}

bool clsConnectionManager::sendTo(Worker* worker, const QByteArray& bytes)
{
    // What was broadcast before goes first, to every client: the order stays the order of events.
    flushBroadcasts();
    return deliver(worker, bytes);
}

bool clsConnectionManager::deliver(Worker* worker, const QByteArray& bytes)
{
    if (!worker->socket)
        return false;
    // The bound has room for one largest frame more, so that a whole history answer and the
    // broadcasts right after it reach a client that reads.
    const qint64 limit = modGlobals::Settings()->MaxUnsentBytes();
    // Bytes still in Qt's buffer for this client.
    const qint64 waiting = worker->socket->bytesToWrite();
    // An empty queue means the client has taken everything; the new queue's stall clock starts
    // now.
    if (waiting == 0)
        worker->lastProgress = m_clock.elapsed(); // a queue that begins now has not stalled yet
    // With MaxUnsentBytes M, a client with M bytes already waiting is still given one more message
    // of up to kMaxFrameLength; anything beyond that drops it.
    if (waiting + bytes.size() > limit + clsNetworkMsg::kMaxFrameLength) {
        drop(worker,
             QStringLiteral("%1 bytes wait to be sent, more than MaxUnsentBytes (%2) and a frame: the client does "
                            "not read")
                 .arg(waiting + bytes.size())
                 .arg(limit));
        return false;
    }
    qint64 sent = 0;
    if (waiting == 0) {
        // Nothing of this client waits in Qt's buffer, so the kernel may have the bytes at once:
        // one send() per client and message, without a trip through the buffer and the write
        // notifier. What the kernel does not take goes the usual way, behind these bytes.
        const ssize_t taken = ::send(int(worker->socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        // Zero or an error (such as a full kernel buffer) leaves sent at 0, and everything goes
        // through Qt below.
        if (taken > 0) {
            sent = taken;
            logSent(sent, bytes.size() - sent);
        }
    }
    if (sent < bytes.size()) {
        // An error of the socket (a peer gone) shows up here the way Qt reports it.
        worker->socket->write(bytes.constData() + sent, bytes.size() - sent);
        // Straight on to the kernel: Qt would otherwise hand over one piece a turn of the event
        // loop, and a burst would pile up here faster than it leaves.
        worker->socket->flush();
    }
    // False only when there is no socket or the client was dropped; a later write failure shows up
    // through Qt's error signal.
    return true;
}

void clsConnectionManager::drop(Worker* worker, const QString& why)
{
    // A second drop of the same worker finds no socket and does nothing.
    QTcpSocket* socket = worker->socket;
    if (!socket)
        return;
    modLog::WriteLogQuietly(QStringLiteral("Connection to %1 closed: %2").arg(worker->peer, why));
    // Salvage before abort, so the names and calls the peer sent are still handled.
    salvage(worker);
    // Signals are cut so the abort below does not run onWorkerClosed or onWorkerError as well.
    socket->disconnect(this);
    // Cleared before anything else, so a frame loop further up sees the worker gone and stops
    // dispatching.
    worker->socket = nullptr;
    if (m_server && !worker->tag.isEmpty())
        m_server->RemoveClient(worker->tag);
    worker->tag.clear();
    worker->paused = false;
    socket->abort();
    // deleteLater, since drop may run while one of this socket's own signal handlers is still on
    // the stack.
    socket->deleteLater();
    resumePaused(); // the others may go on now
}

bool clsConnectionManager::slowReaderBehind() const
{
    // With MaxUnsentBytes 2,000,000 the mark is 1,000,000. A client with 1,200,000 waiting that
    // last took bytes 300 ms ago holds every reader up; 600 ms after its last progress it no
    // longer does.
    const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
    const qint64 now = m_clock.elapsed();
    for (const auto& worker : m_workers) {
        if (worker->socket && worker->socket->bytesToWrite() > highWater &&
            now - worker->lastProgress <= kSlowReaderGrace)
            return true;
    }
    return false;
}

bool clsConnectionManager::mustWait(const Worker* worker) const
{
    const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
    // Either this worker's own queue is over half, or some client that still reads is behind.
    return (worker->socket && worker->socket->bytesToWrite() > highWater) || slowReaderBehind();
}

bool clsConnectionManager::makeRoomFor(const QString& address)
{
    // The address that holds the most gives up its longest silent connection, as long as it holds
    // more than the newcomer would: two or three addresses cannot keep everyone else out.
    QHash<QString, int> held;
    // Only connected sockets count toward an address's holdings.
    for (const auto& worker : m_workers) {
        if (worker->socket && worker->socket->state() == QAbstractSocket::ConnectedState)
            ++held[worker->peer];
    }
    QString most;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        // On a tie, whichever address the hash visits first is taken.
        if (most.isEmpty() || it.value() > held.value(most))
            most = it.key();
    }
    // A newcomer with no connections needs the top address to hold at least 2: four addresses
    // holding one each give no room. Holding 3 against a newcomer's 1 makes room, while 2 against
    // 1 does not.
    if (most.isEmpty() || most == address || held.value(most) <= held.value(address) + 1)
        return false;
    Worker* oldest = nullptr;
    for (const auto& worker : m_workers) {
        // Longest silent means the earliest lastFrameAt: the longest time since a whole frame
        // arrived, or since connecting.
        if (worker->peer == most && worker->socket && worker->socket->state() == QAbstractSocket::ConnectedState &&
            (!oldest || worker->lastFrameAt < oldest->lastFrameAt))
            oldest = worker.get();
    }
    if (!oldest)
        return false;
    drop(oldest, QStringLiteral("the server is full and %1 holds the most connections (%2); its longest silent one "
                                "makes room for %3")
                     .arg(most)
                     .arg(held.value(most))
                     .arg(address));
    return true;
}

void clsConnectionManager::continueLater(Worker* worker)
{
    const QPointer<QTcpSocket> same = worker->socket;
    // Runs nothing if the worker was dropped or reused for another socket in the meantime.
    QTimer::singleShot(0, this, [this, worker, same] {
        if (same && worker->socket == same)
            onWorkerData(worker);
    });
}

void clsConnectionManager::resumePaused()
{
    // Called on every write to every client: costs nothing while no peer waits.
    if (!m_anyPaused || slowReaderBehind())
        return;
    const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
    bool stillPaused = false;
    for (const auto& worker : m_workers) {
        if (!worker->paused)
            continue;
        // A worker whose own answers are over half still waits, and keeps m_recheck running.
        if (worker->socket && worker->socket->bytesToWrite() > highWater) {
            stillPaused = true; // its own answers still wait: it must take them first
            continue;
        }
        worker->paused = false;
        // Resumed through a zero-delay timer, not from inside a bytesWritten or close handler.
        continueLater(worker.get());
    }
    m_anyPaused = stillPaused;
    if (!m_anyPaused)
        m_recheck.stop();
}

void clsConnectionManager::onSweep()
{
    try {
        const qint64 now = m_clock.elapsed();
        // IdleTimeout is in seconds. With 30, a connection that sent no whole frame is dropped at
        // the first sweep more than 30 s after acceptance.
        const qint64 limit = qint64(modGlobals::Settings()->IdleTimeout()) * 1000;
        const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
        for (const auto& worker : m_workers) {
            if (!worker->socket || worker->socket->state() != QAbstractSocket::ConnectedState)
                continue;
            // A queue over half that has not shrunk for 10 s drops the client; after such a drop
            // the idle checks are skipped.
            if (worker->socket->bytesToWrite() > highWater && now - worker->lastProgress > kStallLimit) {
                drop(worker.get(), QStringLiteral("%1 bytes wait to be sent, none taken for %2 s: the client does not "
                                                  "read")
                                       .arg(worker->socket->bytesToWrite())
                                       .arg(kStallLimit / 1000));
                continue;
            }
            // The first-frame check comes before the partial-frame check; one drop per worker per
            // sweep.
            if (!worker->sentFrame && now - worker->acceptedAt > limit)
                drop(worker.get(), QStringLiteral("no whole frame within %1 s of connecting").arg(limit / 1000));
            else if (worker->partialSince >= 0 && now - worker->partialSince > limit)
                drop(worker.get(), QStringLiteral("a frame left unfinished for %1 s").arg(limit / 1000));
        }
        // Also lets readers go once a slow client's grace has run out, when no write happened to
        // trigger it.
        resumePaused();
    } catch (...) {
        logCurrentError(QStringLiteral("OCX:Sweep "));
    }
}

qint64 clsConnectionManager::BufferedBytes() const
{
    qint64 total = 0;
    // Capacity, not length: the memory the buffers hold, including room they have not given back.
    for (const auto& worker : m_workers)
        total += worker->buffer.Capacity();
    return total;
}

void clsConnectionManager::onClientData()
{
    try {
        if (!m_clientSocket)
            return;
        // Reads in 64 KiB pieces until Qt's buffer is empty.
        while (m_clientSocket && m_clientSocket->bytesAvailable() > 0) {
            m_clientBuffer.Concat(m_clientSocket->read(kReadChunk));
            // During a nested call from a Dispatch the bytes are only appended, so frames are
            // never cut from two calls at once.
            if (m_clientCutting)
                return;
            cutClientBuffer();
        }
    } catch (...) {
        // Cleared, or every later read would only append and never cut.
        m_clientCutting = false;
        modLog::ReportError(QStringLiteral("SocketClient:DataArrival"));
    }
}

void clsConnectionManager::cutClientBuffer()
{
    m_clientCutting = true;
    QByteArray flushed;
    const auto outcome = FrameCutter::Cut(
        m_clientBuffer,
        [this](const QByteArray& frame) {
            // Frames arriving after the client role is gone are cut but not handled.
            if (m_client)
                m_client->Dispatch(frame);
        },
        &flushed);
    m_clientCutting = false;
    // Discarded bytes are logged as received so the broken traffic can be seen.
    if (outcome == FrameCutter::Outcome::Flushed) {
        modLog::WriteLogQuietly(QStringLiteral("Client: Communication Error! Flushing buffers."));
        modLog::WriteLogQuietly(QStringLiteral("Client received:") + TextConvert::fromExternal(flushed));
    }
}

void clsConnectionManager::onClientError()
{
    if (!m_clientSocket)
        return;
    // Only logged; the next ClientSendData or a later connection test runs the connect again.
    modLog::LogErrorQuietly(errorNumber(m_clientSocket->error()),
                            QStringLiteral("SocketClient ") + m_clientSocket->errorString());
}

void clsConnectionManager::onTimer()
{
    try {
        // Acts only while a client exists and the settings still name this machine a network
        // client.
        if (m_client && modGlobals::Settings()->IsNetClient())
            m_client->TestConnection();
    } catch (...) {
        logCurrentError(QStringLiteral("OCX:Timer "));
    }
}

// Each forwarder calls the role object that exists; a call meant for the other role does nothing.
void clsConnectionManager::BroadcastCallingInfo(const clsCallInfo& record)
{
    if (m_server)
        m_server->BroadcastCallingInfo(record);
}

// Does nothing on a server or with networking off.
void clsConnectionManager::CallInfoChanged(const clsCallInfo& record)
{
    if (m_client)
        m_client->CallInfoChanged(record);
}

// Does nothing on a server or with networking off.
void clsConnectionManager::GetRecentCalls()
{
    if (m_client)
        m_client->GetRecentCalls();
}

// Does nothing on a server or with networking off.
void clsConnectionManager::RequestCallerInfo(const QString& pStrPhoneNo)
{
    if (m_client)
        m_client->RequestCallerInfo(pStrPhoneNo);
}

// Does nothing on a server or with networking off.
void clsConnectionManager::NewCallerInfo(const clsCaller& pClsCaller)
{
    if (m_client)
        m_client->NewCallerInfo(pClsCaller);
}

// Does nothing on a client or with networking off.
void clsConnectionManager::BroadcastCallerInformation(const clsCaller& pClsCaller)
{
    if (m_server)
        m_server->BroadcastCallerInformation(pClsCaller);
}
