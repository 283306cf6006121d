#pragma once

#include "clsNetworkMsg.h"

#include <QByteArray>
#include <QString>

class iMonitorForNetwork;
class clsCallInfo;
class clsCaller;
class clsConnectionManager;

// The client's side of the protocol: asks the server for the history and for names, sends it new
// names and the calls of this workstation's lines, and hands what the server sends to the call
// table and the monitor. It keeps nothing but whether the last connection test succeeded and
// whether the history has arrived.
class clsNetClient
{
public:
    clsNetClient(iMonitorForNetwork& monitor, clsConnectionManager& connections);

    bool isConnected() const { return m_connected; }
    void SetConnected(bool connected) { m_connected = connected; }
    bool HistoryReceived() const { return m_historyReceived; }
    void TestConnection();
    void GetRecentCalls();
    void CallInfoChanged(const clsCallInfo& pClsCallinfo);
    void RequestCallerInfo(const QString& pStrPhoneNo);
    void NewCallerInfo(const clsCaller& pClsCaller);
    bool Dispatch(const QByteArray& pStrMsg);

private:
    void RecRecentCalls(const QByteArray& payload);
    void CallingInfo(const QByteArray& payload);
    void CallerInfo(const QByteArray& payload);
    void send(qint32 command, const QByteArray& payload);

    iMonitorForNetwork& m_monitor;
    clsConnectionManager& m_connections;
    bool m_connected = false;
    bool m_historyReceived = true;
    clsNetworkMsg m_request;
};
