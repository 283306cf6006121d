#pragma once

#include "BrokerStatus.h"
#include "clsLineInfo.h"

#include <QString>

#include <functional>

class QObject;
class clsIdentification;
class iNameLookup;

// What the windows ask of the monitor. They are given it when they are made and reach nothing of
// the monitor beyond it; every answer allows for a monitor that has stopped.
class iMonitorForWindows
{
public:
    virtual ~iMonitorForWindows() = default;
    // The lines and their choices (the device window changes them); nullptr without a monitor.
    virtual LineTable* Lines() = 0;
    // A line's registration as its device reports it ("Yes", "No", "Registering", "Failed: …");
    // empty for a line that has none.
    virtual QString Registration(qint32 line) const = 0;
    // A server's connected clients.
    virtual int ConnectedClients() const = 0;
    // Whether a client is connected to its server.
    virtual bool ConnectedToServer() const = 0;
    // Calls changed, while context lives, whenever the network status may read otherwise.
    virtual void WatchNetworkStatus(QObject* context, std::function<void()> changed) = 0;
    virtual void MakeCall(const QString& number) = 0;
    // Answering and hanging up the open call with this record ID, where its line can.
    virtual bool CanControlCall(const QString& id) const = 0;
    virtual void ControlCall(const QString& id, bool answer) = 0;
    // The phone book's name of a number.
    virtual void Rename(const QString& number, const QString& name) = 0;
    // The phone book's lookup now (a restarted monitor has a new one); nullptr without one.
    virtual iNameLookup* PhoneBook() = 0;
    // The phone book itself, for importing and exporting contacts; nullptr on a network client
    // (its names are the server's) and without a monitor.
    virtual clsIdentification* ContactsBook() { return nullptr; }
    // Started for an application: closing the call table only hides it.
    virtual bool StartedForApplication() const = 0;
    // The user has looked at the missed calls.
    virtual void MissedCallsSeen() {}
    // The site's message broker (state Off while it is not used).
    virtual BrokerStatus Broker() const { return {}; }
    // Calls changed, while context lives, whenever the broker's status changes.
    virtual void WatchBroker(QObject* context, std::function<void()> changed)
    {
        Q_UNUSED(context)
        Q_UNUSED(changed)
    }
};

// How a window ends or restarts the program.
class iProgramControl
{
public:
    virtual ~iProgramControl() = default;
    // The final close of the call table of a user start: the monitor stops, the program ends.
    virtual void Quit() = 0;
    // Changed lines or settings: the program starts anew, its monitor stopped first.
    virtual void Restart() = 0;
};
