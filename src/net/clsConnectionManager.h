#pragma once

#include "clsIdentification.h"
#include "clsStringConcat.h"
#include "iCallTable.h"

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
class TapiMonitor;
class clsNetClient;
class clsNetServer;

// The monitor's TCP connections. As server it listens, gives every accepted client a worker (a
// pool that grows and reuses closed workers), cuts each worker's byte stream into frames for the
// server and sends the replies and broadcasts; as client it keeps one connection to the server,
// made again on demand before a send and tested every minute. Everything runs on the main thread.
//
// The server only admits the addresses its settings allow (by default loopback and the networks
// of its own interfaces) and at most MaxConnections at once; a receive buffer never holds more
// than one largest frame and one read.
class clsConnectionManager : public QObject, public iMonitorNetwork, public iPhoneBookNetwork
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(clsConnectionManager)

public:
    static constexpr int kTimerInterval = 60000;
    static constexpr int kConnectWait = 10000;
    static constexpr qint64 kReadChunk = 64 * 1024;
    // Tests only: a shorter network timer, in milliseconds.
    inline static const char* const kTimerVariable = "MORVEK_TEST_NETWORK_TIMER_MS";

    explicit clsConnectionManager(TapiMonitor& monitor);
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
    };

    void loadAdmission();
    void onConnectionRequest();
    void onWorkerData(Worker* worker);
    void onWorkerClosed(Worker* worker);
    void onWorkerError(Worker* worker);
    void onClientData();
    void onClientError();
    void onTimer();
    void cutClientBuffer();

    TapiMonitor& m_monitor;
    QTimer m_timer;
    QPointer<QTcpServer> m_listener;
    std::vector<std::unique_ptr<Worker>> m_workers;
    QPointer<QTcpSocket> m_clientSocket;
    clsStringConcat m_clientBuffer;
    bool m_clientCutting = false;
    std::unique_ptr<clsNetServer> m_server;
    std::unique_ptr<clsNetClient> m_client;
    QList<QPair<QHostAddress, int>> m_allowed;
};
