#pragma once

#include "clsIdentification.h"
#include "clsStringConcat.h"
#include "iCallTable.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class clsNetClient;
class clsNetServer;

// The monitor's TCP connections. As server it listens, gives every accepted client a worker (a
// pool that grows and reuses closed workers), cuts each worker's byte stream into frames for the
// server and sends the replies and broadcasts; as client it keeps one connection to the server,
// made again on demand before a send and tested every minute. Everything runs on the main thread.
//
// The server only admits the addresses its settings allow (by default loopback and the networks
// of its own interfaces), at most MaxConnections at once and MaxConnectionsPerAddress from one
// address; when all places are taken, a new address gets the place of the longest silent
// connection of the address that holds the most, so that a few addresses cannot keep the others
// out. A receive buffer never holds more than one largest frame and one read, and gives its room
// back when the connection goes quiet. A client never has more than MaxUnsentBytes and one frame
// waiting to be sent. Past half of that, reading pauses where the traffic comes from: from that
// client alone when it does not take its own answers, from every peer while a client that still
// takes its messages is behind (a burst then waits in the kernel, not in memory); a client that has
// taken nothing for a moment holds no one else up. Past all of it, or after 10 s without taking
// anything, the client is dropped. A connection that sends no whole frame within IdleTimeout
// seconds of connecting, or leaves a frame unfinished that long, is closed. Whatever way a
// connection ends, the calls and names its peer sent before are still read and handled.
class clsConnectionManager : public QObject, public iMonitorNetwork, public iPhoneBookNetwork
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(clsConnectionManager)

public:
    static constexpr int kTimerInterval = 60000;
    static constexpr int kConnectWait = 10000;
    static constexpr qint64 kReadChunk = 64 * 1024;
    static constexpr int kFramesPerWakeUp = 8;
    // A client that takes nothing this long while its messages back up is dropped.
    static constexpr qint64 kStallLimit = 10000;
    // A backed-up client that took something within this time holds the other peers' traffic up;
    // one that took nothing for longer no longer does.
    static constexpr qint64 kSlowReaderGrace = 500;
    // The most bytes read from a closing connection to find the frames its peer sent before.
    static constexpr qint64 kMostLeftover = 4 * 1024 * 1024;
    // Tests only: a shorter network timer, in milliseconds.
    inline static const char* const kTimerVariable = "MORVEK_TEST_NETWORK_TIMER_MS";

    explicit clsConnectionManager(iMonitorForNetwork& monitor);
    // The monitor's network side as the settings ask for it, started: the program entry hands
    // this to the monitor as its network factory.
    static std::unique_ptr<iMonitorNetwork> Start(iMonitorForNetwork& monitor);
    ~clsConnectionManager() override;

    void StartNetWorking();
    void StopNetwork() override;
    bool isConnectedToServer();
    bool ClientSendData(const QByteArray& pStrData);
    void ServerBroadCast(const QByteArray& pStrBuf);
    int GetFreeWorker();

    clsNetServer* Server() const { return m_server.get(); }
    clsNetClient* Client() const { return m_client.get(); }
    quint16 ListeningPort() const;
    int WorkerCount() const { return static_cast<int>(m_workers.size()); }
    int ConnectedWorkers() const;
    // The connected workers' sockets (for the benchmark's plain loop).
    QList<QTcpSocket*> ConnectedSockets() const;

    // The server's admission rule.
    bool IsAllowed(const QHostAddress& address) const;
    static QHostAddress Plain(const QHostAddress& address);
    // The networks of an AllowedClients text; bad names the first item that is none.
    static QList<QPair<QHostAddress, int>> ParseAllowedClients(const QString& text, QString* bad = nullptr);
    // The command line's checks of AllowedClients and ListenAddress.
    static void InstallSettingRules();
    // Bytes a connected client's receive buffer holds and has room for (tests and benchmarks).
    qint64 BufferedBytes() const;

    // iMonitorNetwork
    void BroadcastCallingInfo(const clsCallInfo& record) override;
    void CallInfoChanged(const clsCallInfo& record) override;
    void GetRecentCalls() override;
    // iPhoneBookNetwork
    void RequestCallerInfo(const QString& pStrPhoneNo) override;
    void NewCallerInfo(const clsCaller& pClsCaller) override;
    void BroadcastCallerInformation(const clsCaller& pClsCaller) override;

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

    void loadAdmission();
    void onConnectionRequest();
    void onWorkerData(Worker* worker);
    void onWorkerClosed(Worker* worker);
    void onWorkerError(Worker* worker);
    void onClientData();
    void onClientError();
    void onTimer();
    void onSweep();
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
    void cutClientBuffer();

    iMonitorForNetwork& m_monitor;
    QTimer m_timer;
    QTimer m_sweep;
    QTimer m_recheck;               // while peers are paused: a reader that stopped taking holds no one for long
    bool m_anyPaused = false;       // some worker waits for the clients to take their messages
    int m_batchDepth = 0;           // wake-ups being handled (they may nest)
    QByteArray m_pendingBroadcasts; // what those wake-ups broadcast, in order
    QElapsedTimer m_clock;
    QPointer<QTcpServer> m_listener;
    std::vector<std::unique_ptr<Worker>> m_workers;
    QPointer<QTcpSocket> m_clientSocket;
    clsStringConcat m_clientBuffer;
    bool m_clientCutting = false;
    std::unique_ptr<clsNetServer> m_server;
    std::unique_ptr<clsNetClient> m_client;
    QList<QPair<QHostAddress, int>> m_allowed;
};
