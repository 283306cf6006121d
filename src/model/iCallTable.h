#pragma once

#include <functional>

#include "clsCallInfo.h"

class clsCaller;
class clsIdentification;

// The call table window as the monitor sees it. The user interface installs it; without it
// (tests, the headless server) the monitor has no window to show.
class iCallTable
{
public:
    virtual ~iCallTable() = default;
    virtual bool Exists() const = 0;
    // Creates the window and shows it (not modal).
    virtual void Create() = 0;
    virtual void MakeVisible() = 0;
    // Restores a minimised window and brings it to the top.
    virtual void RestoreAndRaise() = 0;
    // Unloads and releases the window.
    virtual void Unload() = 0;
    // Adds or updates the call's row (keyed by ID).
    virtual void AddRecord(const clsCallInfo& record) = 0;
    // Puts the entry's name into every row whose calling or called number is the entry's number.
    virtual void NewCallerInformation(const clsCaller& caller) = 0;
};

// What an attached application answered: ok, or why not; for CallArrive the name it gave.
struct CallBackAnswer
{
    bool ok = true;
    QString name;
    qint32 errorNumber = 0;
    QString error;
    // The callback no longer exists (it is detached): a failure, but none of its application's,
    // whose other callbacks are still told.
    bool gone = false;
};

// An application attached to the monitor: told of every new incoming call (and may name the
// caller) and of every change of a call until it is promoted. It answers through done, at once or
// later, once; the monitor never waits for it in a nested loop, and an application that does not
// answer within its time answers as failed.
class iCallBack
{
public:
    using Done = std::function<void(const CallBackAnswer& answer)>;
    virtual ~iCallBack() = default;
    virtual void CallArrive(QString pStrPhoneNo, QString pStrName, Done done) = 0;
    virtual void TAPIMessageArrived(CallInfoPtr pCallInfo, Done done) = 0;
    // The application the callback belongs to (a bus name): its failures are counted together,
    // whatever number of callbacks it attached. Empty: the callback on its own.
    virtual QString Owner() const { return {}; }
};

// What the monitor offers its network side: records and names from peers go through the
// monitor's own steps; the server answers from the phone book, the client fills the call table.
class iMonitorForNetwork
{
public:
    virtual ~iMonitorForNetwork() = default;
    virtual void CallChanged(const CallInfoPtr& record) = 0;
    virtual void CallerInfoChanged(const clsCaller& caller) = 0;
    virtual clsIdentification* PhoneBook() const = 0;
    // The call table window, or nullptr.
    virtual iCallTable* Table() const = 0;
    // A client's connection to its server was made or lost.
    virtual void NetworkStatusChanged() {}
};

// The monitor's network side: the server or the client. Installed at the network start.
class iMonitorNetwork
{
public:
    virtual ~iMonitorNetwork() = default;
    // Server: sends the record's long text form to every client.
    virtual void BroadcastCallingInfo(const clsCallInfo& record) = 0;
    // Client: sends the record to the server.
    virtual void CallInfoChanged(const clsCallInfo& record) = 0;
    // Client: asks the server for its history; the answer reaches the call table later.
    virtual void GetRecentCalls() = 0;
    virtual void StopNetwork() = 0;
    // What the status line shows: a server's connected clients, whether a client is connected.
    virtual int ConnectedClients() const { return 0; }
    virtual bool ConnectedToServer() const { return false; }
};
