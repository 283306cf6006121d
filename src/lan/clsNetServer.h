#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class iMonitorForNetwork;
class clsCallInfo;
class clsCaller;
class clsConnectionManager;

// The server's side of the protocol: answers the clients' requests (history, names), takes their
// calls and names into the monitor, broadcasts every call and name to all clients, and keeps the
// list of connected client addresses.
class clsNetServer
{
public:
    clsNetServer(iMonitorForNetwork& monitor, clsConnectionManager& connections);

    // A received frame; reply is the frame to send back (empty: none). False: the frame was bad.
    // The peer's address names the sender in the log when its message does not read.
    bool Dispatch(const QByteArray& pStrMsg, QByteArray& pStrResult, const QString& pStrPeer = {});
    void BroadcastCallingInfo(const clsCallInfo& pClsCallinfo);
    void BroadcastCallerInformation(const clsCaller& pClsCaller);
    bool AddClient(const QString& pStrIP);
    void RemoveClient(const QString& pStrIP);
    qint32 ClientCount() const { return static_cast<qint32>(m_clients.size()); }
    QStringList Clients() const { return m_clients; }

private:
    QByteArray GetRecentCalls(const QByteArray& pStrData);
    void CallingInfo(const QByteArray& pStrData);
    void CallerInfo(const QByteArray& pStrData);
    void broadcast(qint32 command, const QByteArray& payload);
    // The peer of the frame being dispatched, as the log names it.
    QString sender() const;

    iMonitorForNetwork& m_monitor;
    clsConnectionManager& m_connections;
    QStringList m_clients;
    QString m_peer;       // the sender of the frame being dispatched
    QString m_historyKey; // the calls file (path, size, time) and count the kept history answers
    QByteArray m_history;
};
