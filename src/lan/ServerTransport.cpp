#include "ServerTransport.h"

#include "FrameCutter.h"
#include "MorvekError.h"
#include "NetLog.h"
#include "TextConvert.h"
#include "clsNetworkMsg.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QHash>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ServerTransport::ServerTransport(Handler& handler)
    : m_handler(handler)
{
    m_sweep.setInterval(1000);
    connect(&m_sweep, &QTimer::timeout, this, &ServerTransport::onSweep);
    m_recheck.setInterval(int(kSlowReaderGrace / 2));
    connect(&m_recheck, &QTimer::timeout, this, &ServerTransport::resumePaused);
    m_clock.start();
}

ServerTransport::~ServerTransport()
{
    Stop();
}

void ServerTransport::Listen()
{
    const clsSettings& settings = *modGlobals::Settings();
    m_running = true;
    m_admission.Load();
    m_listener = new QTcpServer(this);
    connect(m_listener, &QTcpServer::newConnection, this, &ServerTransport::onConnectionRequest);
    connect(m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        modLog::LogErrorQuietly(NetLog::ErrorNumber(error),
                                QStringLiteral("SocketListener ") + m_listener->errorString());
    });
    m_listener->setMaxPendingConnections(64);
    const QString listen = settings.ListenAddress().trimmed();
    const QHostAddress address = listen.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(listen);
    if (address.isNull())
        throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("ListenAddress \"%1\" is no address").arg(listen));
    if (!m_listener->listen(address, static_cast<quint16>(settings.NetworkPort())))
        throw MorvekError(
            NetLog::ErrorNumber(m_listener->serverError()), QStringLiteral("MorvekTapiMonitor"),
            QStringLiteral("Cannot listen on port %1: %2").arg(settings.NetworkPort()).arg(m_listener->errorString()));
    m_sweep.start();
}

void ServerTransport::Stop()
{
    m_running = false;
    m_sweep.stop();
    m_recheck.stop();
    if (m_listener) {
        m_listener->close();
        delete m_listener.data();
    }
    for (const auto& worker : m_workers) {
        if (worker->socket) {
            worker->socket->disconnect(this);
            worker->socket->abort();
            delete worker->socket.data();
        }
        if (worker->spare >= 0)
            ::close(worker->spare);
    }
    m_workers.clear();
    m_pendingBroadcasts.clear();
}

quint16 ServerTransport::ListeningPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

int ServerTransport::ConnectedWorkers() const
{
    return static_cast<int>(ConnectedSockets().size());
}

QList<QTcpSocket*> ServerTransport::ConnectedSockets() const
{
    QList<QTcpSocket*> sockets;
    for (const auto& worker : m_workers) {
        if (worker->socket && worker->socket->state() == QAbstractSocket::ConnectedState)
            sockets << worker->socket.data();
    }
    return sockets;
}

int ServerTransport::heldBy(const QString& address) const
{
    int held = 0;
    for (const auto& other : m_workers) {
        if (other->socket && other->socket->state() == QAbstractSocket::ConnectedState && other->peer == address)
            ++held;
    }
    return held;
}

int ServerTransport::freeWorker()
{
    try {
        for (size_t i = 0; i < m_workers.size(); ++i) {
            Worker& worker = *m_workers[i];
            if (worker.finishing)
                continue; // its peer's last frames wait to be handled
            if (!worker.socket || worker.socket->state() == QAbstractSocket::UnconnectedState) {
                if (worker.socket) {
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
                return static_cast<int>(i);
            }
        }
        m_workers.push_back(std::make_unique<Worker>());
        return static_cast<int>(m_workers.size() - 1);
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("frmOCX:GetFreeWorker "));
        return -1;
    }
}

void ServerTransport::onConnectionRequest()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        if (!socket)
            return;
        try {
            const QString address = Admission::Plain(socket->peerAddress()).toString();
            modLog::WriteLogQuietly(QStringLiteral("Connection request from ") + address);
            if (!admit(socket, address)) {
                socket->abort();
                socket->deleteLater();
            }
        } catch (...) {
            NetLog::CurrentError(QStringLiteral("SocketListener_ConnectionRequest "));
        }
    }
}

bool ServerTransport::admit(QTcpSocket* socket, const QString& address)
{
    if (!m_admission.IsAllowed(socket->peerAddress())) {
        modLog::WriteLogQuietly(
            QStringLiteral("Connection from %1 refused: the address is not among the allowed clients").arg(address));
        return false;
    }
    const int limit = modGlobals::Settings()->MaxConnections();
    const int perAddress = modGlobals::Settings()->MaxConnectionsPerAddress();
    // Connections accepted together have not been read yet: one whose peer sent its last frames
    // and closed still looks connected, and would keep this newcomer out.
    if (ConnectedWorkers() >= limit || heldBy(address) >= perAddress)
        endClosedByPeer();
    if (ConnectedWorkers() >= limit && !makeRoomFor(address)) {
        modLog::WriteLogQuietly(QStringLiteral("Connection from %1 refused: the limit of %2 connections is reached")
                                    .arg(address)
                                    .arg(limit));
        return false;
    }
    if (heldBy(address) >= perAddress) {
        modLog::WriteLogQuietly(
            QStringLiteral("Connection from %1 refused: the limit of %2 connections from one address is reached")
                .arg(address)
                .arg(perAddress));
        return false;
    }
    const int index = freeWorker();
    if (index < 0)
        return false;
    Worker* worker = m_workers[index].get();
    socket->setParent(this);
    // Qt reads no further ahead than this: a burst waits in the kernel, not in memory.
    socket->setReadBufferSize(kReadChunk);
    worker->socket = socket;
    worker->peer = address;
    worker->acceptedAt = m_clock.elapsed();
    worker->partialSince = -1;
    worker->sentFrame = false;
    worker->lastProgress = worker->acceptedAt;
    worker->lastFrameAt = worker->acceptedAt;
    worker->paused = false;
    worker->leftover.clear();
    // Qt closes the socket's descriptor as soon as a write fails, before it reports the error;
    // this one keeps what the peer sent readable until it has been taken.
    worker->spare = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    // Connected before anything is read: the first bytes and the close reach this worker, whenever
    // the event loop sees them.
    connect(socket, &QTcpSocket::readyRead, this, [this, worker] { onWorkerData(worker); });
    connect(socket, &QTcpSocket::disconnected, this, [this, worker] { onWorkerClosed(worker); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, worker] { onWorkerError(worker); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, worker, socket](qint64 written) {
        worker->lastProgress = m_clock.elapsed();
        NetLog::Sent(written, socket->bytesToWrite());
        resumePaused();
    });
    if (m_handler.PeerConnected(address)) {
        modLog::WriteLogQuietly(QStringLiteral("Connected to ") + address);
        worker->tag = address;
    } else {
        socket->close();
    }
    return true;
}

void ServerTransport::endClosedByPeer()
{
    for (const auto& worker : m_workers) {
        QTcpSocket* socket = worker->socket;
        if (!socket || socket->state() != QAbstractSocket::ConnectedState || worker->cutting)
            continue;
        // The peer's FIN waits behind what it sent: nothing more will come from it.
        pollfd ended{int(socket->socketDescriptor()), POLLRDHUP, 0};
        if (::poll(&ended, 1, 0) != 1 || (ended.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
            continue;
        modLog::WriteLogQuietly(QStringLiteral("Closing Connection to ") + worker->tag);
        release(worker.get());
    }
}

void ServerTransport::onWorkerData(Worker* worker)
{
    try {
        QTcpSocket* socket = worker->socket;
        if (!socket || worker->cutting)
            return; // a frame of this peer is being handled further up: that loop reads on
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
        ++m_batchDepth;
        const auto endBatch = qScopeGuard([this] {
            if (--m_batchDepth == 0)
                flushBroadcasts();
        });
        for (;;) {
            worker->cutting = true;
            QByteArray flushed;
            const auto outcome = FrameCutter::Cut(
                worker->buffer,
                [this, worker, &budget](const QByteArray& frame) {
                    --budget;
                    if (!m_running || !worker->socket)
                        return; // dropped while an earlier frame was handled
                    worker->sentFrame = true;
                    worker->lastFrameAt = m_clock.elapsed();
                    QByteArray reply;
                    if (m_handler.PeerFrame(frame, reply, worker->peer)) {
                        modLog::TraceCommunication(true, worker->peer, reply);
                        if (!reply.isEmpty())
                            sendTo(worker, reply);
                    }
                },
                &flushed, budget);
            worker->cutting = false;
            if (!worker->socket)
                return;
            if (outcome == FrameCutter::Outcome::Flushed) {
                modLog::WriteLogQuietly(QStringLiteral("Server: Communication Error! Flushing buffers."));
                modLog::WriteLogQuietly(QStringLiteral("Server received:") + TextConvert::fromExternal(flushed));
            }
            if (mustWait(worker)) {
                worker->paused = m_anyPaused = true;
                m_recheck.start();
                break;
            }
            if (budget <= 0) {
                continueLater(worker);
                break;
            }
            if (socket->bytesAvailable() <= 0)
                break;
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
            worker->partialSince = m_clock.elapsed();
        }
    } catch (...) {
        worker->cutting = false;
        NetLog::CurrentError(QStringLiteral("socketWorker:DataArrival "));
    }
}

void ServerTransport::onWorkerClosed(Worker* worker)
{
    try {
        modLog::WriteLogQuietly(QStringLiteral("Closing Connection to ") + worker->tag);
        salvage(worker);
        if (m_running && !worker->tag.isEmpty())
            m_handler.PeerClosed(worker->tag);
        worker->paused = false;
        resumePaused();
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("Closing Connection to ") + worker->tag);
    }
}

void ServerTransport::salvage(Worker* worker)
{
    // Called before Qt lets the socket go (its error comes before its abort): what the peer sent
    // is still in Qt's buffer and the kernel's. A name sent just before a close must not be lost
    // because a write to that peer failed.
    QTcpSocket* socket = worker->socket;
    if (socket && socket->isOpen())
        worker->leftover += socket->read(kMostLeftover);
    if (worker->spare >= 0) {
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
    if (worker->finishing)
        return;
    worker->finishing = true;
    QTimer::singleShot(0, this, [this, worker] { handleLeftover(worker); });
}

void ServerTransport::handleLeftover(Worker* worker)
{
    // The workers went with the network's stop.
    if (std::none_of(m_workers.cbegin(), m_workers.cend(), [worker](const auto& w) { return w.get() == worker; }))
        return;
    if (worker->cutting) { // a frame of this peer is still being handled further up
        QTimer::singleShot(0, this, [this, worker] { handleLeftover(worker); });
        return;
    }
    try {
        worker->buffer.Concat(std::exchange(worker->leftover, QByteArray()));
        const QString peer = worker->peer;
        ++m_batchDepth;
        const auto endBatch = qScopeGuard([this] {
            if (--m_batchDepth == 0)
                flushBroadcasts();
        });
        QByteArray flushed;
        FrameCutter::Cut(
            worker->buffer,
            [this, &peer](const QByteArray& frame) {
                if (m_running)
                    m_handler.LastPeerFrame(frame, peer);
            },
            &flushed);
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("socketWorker:Close "));
    }
    worker->buffer.Clear();
    worker->buffer.Squeeze();
    worker->leftover.clear();
    worker->finishing = false;
}

void ServerTransport::onWorkerError(Worker* worker)
{
    try {
        if (!worker->socket)
            return;
        salvage(worker);
        if (worker->socket->error() == QAbstractSocket::RemoteHostClosedError)
            return; // the peer's close, handled as such
        modLog::LogErrorQuietly(NetLog::ErrorNumber(worker->socket->error()), worker->socket->errorString());
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("socketWorker:Error "));
    }
}

void ServerTransport::Broadcast(const QByteArray& frame)
{
    for (const auto& worker : m_workers) {
        try {
            if (!worker->socket || worker->socket->state() != QAbstractSocket::ConnectedState)
                continue;
            if (modLog::WantsDetail())
                modLog::WriteDetail(QStringLiteral("ServerBroadcast: sending data to ") + worker->peer);
            if (m_batchDepth == 0)
                sendTo(worker.get(), frame);
        } catch (...) {
            NetLog::CurrentError(QStringLiteral("OCX:ServerBroadcast "));
        }
    }
    if (m_batchDepth > 0)
        m_pendingBroadcasts += frame;
}

void ServerTransport::flushBroadcasts()
{
    if (m_pendingBroadcasts.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_pendingBroadcasts, QByteArray());
    for (const auto& worker : m_workers) {
        try {
            if (worker->socket && worker->socket->state() == QAbstractSocket::ConnectedState)
                deliver(worker.get(), bytes);
        } catch (...) {
            NetLog::CurrentError(QStringLiteral("OCX:ServerBroadcast "));
        }
    }
}

bool ServerTransport::sendTo(Worker* worker, const QByteArray& bytes)
{
    // What was broadcast before goes first, to every client: the order stays the order of events.
    flushBroadcasts();
    return deliver(worker, bytes);
}

bool ServerTransport::deliver(Worker* worker, const QByteArray& bytes)
{
    if (!worker->socket)
        return false;
    // The bound has room for one largest frame more, so that a whole history answer and the
    // broadcasts right after it reach a client that reads.
    const qint64 limit = modGlobals::Settings()->MaxUnsentBytes();
    const qint64 waiting = worker->socket->bytesToWrite();
    if (waiting == 0)
        worker->lastProgress = m_clock.elapsed(); // a queue that begins now has not stalled yet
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
        if (taken > 0) {
            sent = taken;
            NetLog::Sent(sent, bytes.size() - sent);
        }
    }
    if (sent < bytes.size()) {
        // An error of the socket (a peer gone) shows up here the way Qt reports it.
        worker->socket->write(bytes.constData() + sent, bytes.size() - sent);
        // Straight on to the kernel: Qt would otherwise hand over one piece a turn of the event
        // loop, and a burst would pile up here faster than it leaves.
        worker->socket->flush();
    }
    return true;
}

void ServerTransport::drop(Worker* worker, const QString& why)
{
    QTcpSocket* socket = worker->socket;
    if (!socket)
        return;
    modLog::WriteLogQuietly(QStringLiteral("Connection to %1 closed: %2").arg(worker->peer, why));
    release(worker);
}

void ServerTransport::release(Worker* worker)
{
    QTcpSocket* socket = worker->socket;
    salvage(worker);
    socket->disconnect(this);
    worker->socket = nullptr;
    if (m_running && !worker->tag.isEmpty())
        m_handler.PeerClosed(worker->tag);
    worker->tag.clear();
    worker->paused = false;
    socket->abort();
    socket->deleteLater();
    resumePaused(); // the others may go on now
}

bool ServerTransport::slowReaderBehind() const
{
    const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
    const qint64 now = m_clock.elapsed();
    for (const auto& worker : m_workers) {
        if (worker->socket && worker->socket->bytesToWrite() > highWater &&
            now - worker->lastProgress <= kSlowReaderGrace)
            return true;
    }
    return false;
}

bool ServerTransport::mustWait(const Worker* worker) const
{
    const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
    return (worker->socket && worker->socket->bytesToWrite() > highWater) || slowReaderBehind();
}

bool ServerTransport::makeRoomFor(const QString& address)
{
    // The address that holds the most gives up its longest silent connection, as long as it holds
    // more than the newcomer would: two or three addresses cannot keep everyone else out.
    QHash<QString, int> held;
    for (const auto& worker : m_workers) {
        if (worker->socket && worker->socket->state() == QAbstractSocket::ConnectedState)
            ++held[worker->peer];
    }
    QString most;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (most.isEmpty() || it.value() > held.value(most))
            most = it.key();
    }
    if (most.isEmpty() || most == address || held.value(most) <= held.value(address) + 1)
        return false;
    Worker* oldest = nullptr;
    for (const auto& worker : m_workers) {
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

void ServerTransport::continueLater(Worker* worker)
{
    const QPointer<QTcpSocket> same = worker->socket;
    QTimer::singleShot(0, this, [this, worker, same] {
        if (same && worker->socket == same)
            onWorkerData(worker);
    });
}

void ServerTransport::resumePaused()
{
    // Called on every write to every client: costs nothing while no peer waits.
    if (!m_anyPaused || slowReaderBehind())
        return;
    const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
    bool stillPaused = false;
    for (const auto& worker : m_workers) {
        if (!worker->paused)
            continue;
        if (worker->socket && worker->socket->bytesToWrite() > highWater) {
            stillPaused = true; // its own answers still wait: it must take them first
            continue;
        }
        worker->paused = false;
        continueLater(worker.get());
    }
    m_anyPaused = stillPaused;
    if (!m_anyPaused)
        m_recheck.stop();
}

void ServerTransport::onSweep()
{
    try {
        const qint64 now = m_clock.elapsed();
        const qint64 limit = qint64(modGlobals::Settings()->IdleTimeout()) * 1000;
        const qint64 highWater = modGlobals::Settings()->MaxUnsentBytes() / 2;
        for (const auto& worker : m_workers) {
            if (!worker->socket || worker->socket->state() != QAbstractSocket::ConnectedState)
                continue;
            if (worker->socket->bytesToWrite() > highWater && now - worker->lastProgress > kStallLimit) {
                drop(worker.get(), QStringLiteral("%1 bytes wait to be sent, none taken for %2 s: the client does not "
                                                  "read")
                                       .arg(worker->socket->bytesToWrite())
                                       .arg(kStallLimit / 1000));
                continue;
            }
            if (!worker->sentFrame && now - worker->acceptedAt > limit)
                drop(worker.get(), QStringLiteral("no whole frame within %1 s of connecting").arg(limit / 1000));
            else if (worker->partialSince >= 0 && now - worker->partialSince > limit)
                drop(worker.get(), QStringLiteral("a frame left unfinished for %1 s").arg(limit / 1000));
        }
        resumePaused();
    } catch (...) {
        NetLog::CurrentError(QStringLiteral("OCX:Sweep "));
    }
}

qint64 ServerTransport::BufferedBytes() const
{
    qint64 total = 0;
    for (const auto& worker : m_workers)
        total += worker->buffer.Capacity();
    return total;
}
