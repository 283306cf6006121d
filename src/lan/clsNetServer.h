#pragma once

#include "ServerTransport.h"
#include "clsIdentification.h"
#include "iCallTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class clsCallInfo;
class clsCaller;

// The server's side of the protocol over its own transport: answers the clients' requests
// (history, names), takes their calls and names into the monitor, broadcasts every call and name
// to all clients, and keeps the list of connected client addresses.
class clsNetServer : public iMonitorNetwork, public iPhoneBookNetwork, private ServerTransport::Handler
{
public:
    explicit clsNetServer(iMonitorForNetwork& monitor);
    ~clsNetServer() override;
    clsNetServer(const clsNetServer&) = delete;
    clsNetServer& operator=(const clsNetServer&) = delete;

    // Listens as the settings say (a failure is reported, the server then has no clients).
    void Start();

    // A received frame; reply is the frame to send back (empty: none). False: the frame was bad.
    // The peer's address names the sender in the log when its message does not read.
    bool Dispatch(const QByteArray& pStrMsg, QByteArray& pStrResult, const QString& pStrPeer = {});
    bool AddClient(const QString& pStrIP);
    void RemoveClient(const QString& pStrIP);
    qint32 ClientCount() const { return static_cast<qint32>(m_clients.size()); }
    QStringList Clients() const { return m_clients; }
    ServerTransport& Transport() const { return *m_transport; }

    // iMonitorNetwork
    void BroadcastCallingInfo(const clsCallInfo& pClsCallinfo) override;
    int ConnectedClients() const override { return ClientCount(); }
    void CallInfoChanged(const clsCallInfo&) override {}
    void GetRecentCalls() override {}
    void StopNetwork() override;
    // iPhoneBookNetwork
    void RequestCallerInfo(const QString&) override {}
    void NewCallerInfo(const clsCaller&) override {}
    void BroadcastCallerInformation(const clsCaller& pClsCaller) override;

private:
    // ServerTransport::Handler
    bool PeerConnected(const QString& address) override;
    void PeerClosed(const QString& address) override;
    bool PeerFrame(const QByteArray& frame, QByteArray& reply, const QString& peer) override;
    void LastPeerFrame(const QByteArray& frame, const QString& peer) override;

    QByteArray GetRecentCalls(const QByteArray& pStrData);
    void CallingInfo(const QByteArray& pStrData);
    void CallerInfo(const QByteArray& pStrData);
    void broadcast(qint32 command, const QByteArray& payload);
    // The peer of the frame being dispatched, as the log names it.
    QString sender() const;

    iMonitorForNetwork& m_monitor;
    std::unique_ptr<ServerTransport> m_transport;
    bool m_started = false;
    bool m_stopped = false;
    QStringList m_clients;
    QString m_peer;       // the sender of the frame being dispatched
    QString m_historyKey; // the calls file (path, size, time) and count the kept history answers
    QByteArray m_history;
};
