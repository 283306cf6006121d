#pragma once

#include "Admission.h"
#include "clsStringConcat.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

// The server's TCP side: it listens, gives every accepted client a worker (a pool that grows and
// reuses closed workers), cuts each worker's byte stream into frames for its handler and sends the
// replies and broadcasts. Everything runs on the main thread.
//
// It only admits the addresses that Admission allows, at most MaxConnections at once and
// MaxConnectionsPerAddress from one address; when all places are taken, a new address gets the
// place of the longest silent connection of the address that holds the most, so that a few
// addresses cannot keep the others out. A connection whose peer has already closed holds no place.
// A receive buffer never holds more than one largest frame and one read, and gives its room back
// when the connection goes quiet. A client never has more than MaxUnsentBytes and one frame
// waiting to be sent. Past half of that, reading pauses where the traffic comes from: from that
// client alone when it does not take its own answers, from every peer while a client that still
// takes its messages is behind (a burst then waits in the kernel, not in memory); a client that has
// taken nothing for a moment holds no one else up. Past all of it, or after 10 s without taking
// anything, the client is dropped. A connection that sends no whole frame within IdleTimeout
// seconds of connecting, or leaves a frame unfinished that long, is closed. Whatever way a
// connection ends, the calls and names its peer sent before are still read and handled.
class ServerTransport : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerTransport)

public:
    // What the transport hands on: the server's side of the protocol.
    class Handler
    {
    public:
        virtual ~Handler() = default;
        // An admitted peer; false closes its connection.
        virtual bool PeerConnected(const QString& address) = 0;
        // A peer's connection ended (its address as PeerConnected had it).
        virtual void PeerClosed(const QString& address) = 0;
        // A frame from a connected peer; reply goes back to it (empty: none). False: it did not read.
        virtual bool PeerFrame(const QByteArray& frame, QByteArray& reply, const QString& peer) = 0;
        // A frame that a peer sent before its connection ended: no one is left to answer.
        virtual void LastPeerFrame(const QByteArray& frame, const QString& peer) = 0;
    };

    static constexpr qint64 kReadChunk = 64 * 1024;
    static constexpr int kFramesPerWakeUp = 8;
    // A client that takes nothing this long while its messages back up is dropped.
    static constexpr qint64 kStallLimit = 10000;
    // A backed-up client that took something within this time holds the other peers' traffic up;
    // one that took nothing for longer no longer does.
    static constexpr qint64 kSlowReaderGrace = 500;
    // The most bytes read from a closing connection to find the frames its peer sent before.
    static constexpr qint64 kMostLeftover = 4 * 1024 * 1024;

    explicit ServerTransport(Handler& handler);
    ~ServerTransport() override;

    // Listens as the settings say; throws when it cannot.
    void Listen();
    // Closes the listener and every connection; nothing more is handed on.
    void Stop();
    // Sends a frame to every connected client.
    void Broadcast(const QByteArray& frame);

    const Admission& Admitted() const { return m_admission; }
    quint16 ListeningPort() const;
    int WorkerCount() const { return static_cast<int>(m_workers.size()); }
    int ConnectedWorkers() const;
    // The connected workers' sockets (for the benchmark's plain loop).
    QList<QTcpSocket*> ConnectedSockets() const;
    // Bytes the receive buffers hold and have room for (tests and benchmarks).
    qint64 BufferedBytes() const;

private:
    struct Worker
    {
        QPointer<QTcpSocket> socket;
        QString tag;
        QString peer;
        clsStringConcat buffer;
        bool cutting = false;
        qint64 acceptedAt = 0;    // monotonic ms
        qint64 partialSince = -1; // since when a begun frame waits for its rest
        bool sentFrame = false;
        qint64 lastProgress = 0; // when its queue last shrank, or last began
        qint64 lastFrameAt = 0;  // when it last sent a whole frame (or connected)
        bool paused = false;     // its frames wait until the clients have taken theirs
        QByteArray leftover;     // what a closing peer had sent and no one had read yet
        bool finishing = false;  // its last frames are to be handled: the worker is not reused yet
        int spare = -1;          // a second descriptor of its socket: Qt closes its own on a failed write
    };

    int freeWorker();
    void onConnectionRequest();
    // Admits one accepted connection, or refuses it; true when it was admitted.
    bool admit(QTcpSocket* socket, const QString& address);
    void onWorkerData(Worker* worker);
    void onWorkerClosed(Worker* worker);
    void onWorkerError(Worker* worker);
    void onSweep();
    // Connections from the address that hold a place.
    int heldBy(const QString& address) const;
    // Ends now the connections whose peers have closed already, as their close would end them on a
    // later turn of the event loop: what they sent is read and handled, and they give up their places.
    void endClosedByPeer();
    // True when reading from this worker must wait: its own answers back up (more than half of
    // MaxUnsentBytes wait), or a client that still takes its messages is that far behind.
    bool mustWait(const Worker* worker) const;
    bool slowReaderBehind() const;
    // Takes what a closing peer had sent (Qt's buffer and the kernel's) and has it handled soon.
    void salvage(Worker* worker);
    void handleLeftover(Worker* worker);
    // Makes a place for a new address when all are taken; false when the newcomer holds as many.
    bool makeRoomFor(const QString& address);
    void resumePaused();
    void continueLater(Worker* worker);
    // Queues bytes for a client; a client whose unsent bytes would pass the bound is dropped.
    bool sendTo(Worker* worker, const QByteArray& bytes);
    bool deliver(Worker* worker, const QByteArray& bytes);
    // Broadcasts made while a wake-up's frames are handled go out together at its end: one
    // write per client for the lot instead of one per message.
    void flushBroadcasts();
    void drop(Worker* worker, const QString& why);
    // Lets the socket go and the peer's place with it.
    void release(Worker* worker);

    Handler& m_handler;
    Admission m_admission;
    bool m_running = false;
    QTimer m_sweep;
    QTimer m_recheck;               // while peers are paused: a reader that stopped taking holds no one for long
    bool m_anyPaused = false;       // some worker waits for the clients to take their messages
    int m_batchDepth = 0;           // wake-ups being handled (they may nest)
    QByteArray m_pendingBroadcasts; // what those wake-ups broadcast, in order
    QElapsedTimer m_clock;
    QPointer<QTcpServer> m_listener;
    std::vector<std::unique_ptr<Worker>> m_workers;
};
