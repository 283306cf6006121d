#pragma once

#include "AttachedApplications.h"
#include "BrokerStatus.h"
#include "CallsFileWriter.h"
#include "Dialler.h"
#include "MorvekError.h"
#include "clsCallInfo.h"
#include "clsLineInfo.h"
#include "iCallConsumer.h"
#include "iCallScreen.h"
#include "iCallTable.h"

#include <QObject>

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class clsCaller;
class clsCallInfos;
class clsIdentification;
class clsSettings;
class LineEventAdapter;
class iCallBack;
class iCallTable;
class iMonitorNetwork;

// The monitor: made once per process by the program, it runs the start sequence, holds the parts
// it started (the lines' adapter, the phone book, the network side, the attached applications,
// the calls file), hands every change of a call on to the consumers that the program added, and
// stops everything again (Shutdown).
class TapiMonitor : public QObject, public iMonitorForNetwork, public iOutgoingLines
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapiMonitor)

public:
    enum class StartKind
    {
        User,
        Automation
    };
    // Makes the network side when the settings ask for one.
    using NetworkFactory = std::function<std::unique_ptr<iMonitorNetwork>(iMonitorForNetwork&)>;
    // What the program gives the monitor: the call table (not owned; none: no rows are shown) and
    // the maker of its network side (none: no network).
    struct Parts
    {
        iCallTable* table = nullptr;
        NetworkFactory network;
    };

    // The start sequence.
    TapiMonitor(StartKind kind, Parts parts, QObject* parent = nullptr);
    // Without a call table or a network side.
    explicit TapiMonitor(StartKind kind = StartKind::User);
    // Terminating; after an automation start also HideCallTable and Shutdown.
    ~TapiMonitor() override;

    void ShowCallTable();
    void HideCallTable();
    void Shutdown();
    void Free();

    // A change of a call, from this instance's lines or from the LAN.
    void CallChanged(const CallInfoPtr& record) override;
    void CallerInfoChanged(const clsCaller& caller) override;
    void NetworkStatusChanged() override { Q_EMIT networkStatusChanged(); }
    // The user has looked at the missed calls (the call table lists them): what still points at
    // them, a notification of the desktop for one, can go.
    void MissedCallsSeen() { Q_EMIT missedCallsSeen(); }

    QString AttachCallBack(const std::shared_ptr<iCallBack>& cCallBack);
    void FreeCallBack(const QString& pStrCallBackID);
    bool CallTableVisible() const;
    void SetCallTableVisible(bool pBolIsVisible);
    void MakeCall(const QString& pStrPhoneNo);
    void RaiseTestEvent();

    StartKind Kind() const { return m_kind; }
    bool Terminating() const { return m_terminating; }
    LineTable& Lines() { return m_lines; }
    LineEventAdapter* Host() const { return m_host.get(); }
    clsCallInfos* OpenCalls() const;
    clsIdentification* PhoneBook() const override { return m_phoneBook.get(); }
    iCallTable* Table() const override { return m_table; }
    const LineTable& OutgoingLines() const override { return m_lines; }
    VERazad* OutControl() const override;
    iMonitorNetwork* Network() const { return m_network.get(); }
    AttachedApplications& Applications() { return m_applications; }
    CallsFileWriter& CallsFile() { return m_callsFile; }
    int CallBackCount() const { return m_applications.Count(); }
    // Each change of a call goes to the consumers in the order they were added; each reports its
    // own failure (CallChangedStep), so every one of them hears of the change.
    void AddConsumer(iCallConsumer& consumer);
    void AddConsumer(std::unique_ptr<iCallConsumer> consumer);
    // What looks at each change of a call on the own lines before the consumers (none: they hear
    // of every change at once).
    void SetScreen(std::unique_ptr<iCallScreen> screen) { m_screen = std::move(screen); }
    iCallScreen* Screen() const { return m_screen.get(); }
    // The site's message broker as its link reports it (brokerStatusChanged when it differs).
    const BrokerStatus& Broker() const { return m_broker; }
    void SetBroker(const BrokerStatus& status);

Q_SIGNALS:
    // The network side's status changed (a client's connection made or lost).
    void networkStatusChanged();
    void missedCallsSeen();
    void brokerStatusChanged();
    // A name of the phone book is new or changed (from here or from the network).
    void callerInfoChanged(const clsCaller& caller);
    void TapiMsg(const CallInfoPtr& pTapiMessage);
    // Connect directly: a handler may change the name, which is stored in the phone book.
    void CallArrive(const QString& pStrPhoneNo, QString& pStrName);
    // An application's callback failed too often in a row and was detached.
    void CallBackDetached(const QString& pStrCallBackID);

private:
    void EnumerateLines();
    void LoadInstances();
    void StartNetWorking();
    void AddRecentCalls();

    StartKind m_kind;
    iCallTable* m_table;
    NetworkFactory m_networkFactory;
    bool m_terminating = false;
    LineTable m_lines;
    Dialler m_dialler{*this};
    std::unique_ptr<iCallScreen> m_screen; // goes after the lines' adapter, which asks it
    std::unique_ptr<LineEventAdapter> m_host;
    std::unique_ptr<clsIdentification> m_phoneBook;
    std::unique_ptr<iMonitorNetwork> m_network;
    AttachedApplications m_applications;
    CallsFileWriter m_callsFile;
    QList<iCallConsumer*> m_consumers;
    std::vector<std::unique_ptr<iCallConsumer>> m_ownedConsumers;
    BrokerStatus m_broker;
};
