#pragma once

#include "ClientTransport.h"
#include "clsIdentification.h"
#include "clsNetworkMsg.h"
#include "iCallTable.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class clsCallInfo;
class clsCaller;

// The client's side of the protocol over its own transport: asks the server for the history and
// for names, sends it new names and the calls of this workstation's lines, and hands what the
// server sends to the call table and the monitor. It tests the connection every minute. It keeps
// nothing but whether the last connection test succeeded and whether the history has arrived.
class clsNetClient : public QObject, public iMonitorNetwork, public iPhoneBookNetwork
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(clsNetClient)

public:
    static constexpr int kTimerInterval = 60000;
    // Tests only: a shorter connection test interval, in milliseconds.
    inline static const char* const kTimerVariable = "MORVEK_TEST_NETWORK_TIMER_MS";

    explicit clsNetClient(iMonitorForNetwork& monitor);
    ~clsNetClient() override;

    // Connects to the server (a failure says so) and starts the connection test.
    void Start();

    bool isConnected() const { return m_connected; }
    void SetConnected(bool connected);
    bool HistoryReceived() const { return m_historyReceived; }
    void TestConnection();
    bool Dispatch(const QByteArray& pStrMsg);

    // iMonitorNetwork
    void BroadcastCallingInfo(const clsCallInfo&) override {}
    void CallInfoChanged(const clsCallInfo& pClsCallinfo) override;
    void GetRecentCalls() override;
    void StopNetwork() override;
    bool ConnectedToServer() const override { return m_connected; }
    // iPhoneBookNetwork
    void RequestCallerInfo(const QString& pStrPhoneNo) override;
    void NewCallerInfo(const clsCaller& pClsCaller) override;
    void BroadcastCallerInformation(const clsCaller&) override {}

Q_SIGNALS:
    // The outcome of a connection test differs from the last one (the status line follows it).
    void connectedChanged(bool connected);

private:
    void RecRecentCalls(const QByteArray& payload);
    void CallingInfo(const QByteArray& payload);
    void CallerInfo(const QByteArray& payload);
    void send(qint32 command, const QByteArray& payload);
    void onTimer();

    iMonitorForNetwork& m_monitor;
    std::unique_ptr<ClientTransport> m_transport;
    QTimer m_timer;
    bool m_started = false;
    bool m_stopped = false;
    bool m_connected = false;
    bool m_historyReceived = true;
    clsNetworkMsg m_request;
};
