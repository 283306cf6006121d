/*
 * Declares the object that stands for the running monitor in front of the windows and also carries
 * out the program's quit and restart, holding the monitor only through a guarded pointer.
 */
#pragma once

#include "iMonitorForWindows.h"

#include <QPointer>

class TapiMonitor;

// The running monitor as the windows see it, and the program's end and restart.
class MonitorForWindows : public iMonitorForWindows, public iProgramControl
{
public:
    // With no monitor, queries answer empty, zero, false or nullptr and call actions are ignored;
    // Quit and Restart still act.
    explicit MonitorForWindows(TapiMonitor* monitor = nullptr);

    LineTable* Lines() override;
    QString Registration(qint32 line) const override;
    int ConnectedClients() const override;
    bool ConnectedToServer() const override;
    void WatchNetworkStatus(QObject* context, std::function<void()> changed) override;
    void MakeCall(const QString& number) override;
    bool CanControlCall(const QString& id) const override;
    void ControlCall(const QString& id, bool answer) override;
    void Rename(const QString& number, const QString& name) override;
    iNameLookup* PhoneBook() override;
    clsIdentification* ContactsBook() override;
    bool StartedForApplication() const override;
    void MissedCallsSeen() override;
    BrokerStatus Broker() const override;
    void WatchBroker(QObject* context, std::function<void()> changed) override;

    void Quit() override;
    void Restart() override;

private:
    // A QPointer turns null once the TapiMonitor is deleted, which is why each method tests it
    // first.
    QPointer<TapiMonitor> m_monitor;
};
