/*
 * Passes the windows' requests on to a TapiMonitor and to the host control, network and phone book
 * it owns. Each link is tested for null first, so with no monitor, or one already deleted, queries
 * give nullptr, an empty string, zero, false or a default BrokerStatus, and call actions do
 * nothing. The two Watch methods tie a callback to one of the monitor's signals. Quit stops the
 * monitor before asking the event loop to end.
 */
#include "MonitorForWindows.h"

#include "LineEventAdapter.h"
#include "TapiMonitor.h"
#include "clsIdentification.h"
#include "modLog.h"
#include "modMain.h"

#include <QCoreApplication>

MonitorForWindows::MonitorForWindows(TapiMonitor* monitor)
    : m_monitor(monitor)
{}

LineTable* MonitorForWindows::Lines()
{
    return m_monitor ? &m_monitor->Lines() : nullptr;
}

QString MonitorForWindows::Registration(qint32 line) const
{
    // Asked anew each time: a restart of the monitor makes new controls.
    VERazad* control = m_monitor && m_monitor->Host() ? m_monitor->Host()->Control(0) : nullptr;
    return control ? control->Registration(line) : QString();
}

int MonitorForWindows::ConnectedClients() const
{
    const iMonitorNetwork* network = m_monitor ? m_monitor->Network() : nullptr;
    return network ? network->ConnectedClients() : 0;
}

bool MonitorForWindows::ConnectedToServer() const
{
    const iMonitorNetwork* network = m_monitor ? m_monitor->Network() : nullptr;
    return network && network->ConnectedToServer();
}

void MonitorForWindows::WatchNetworkStatus(QObject* context, std::function<void()> changed)
{
    if (m_monitor)
        QObject::connect(m_monitor, &TapiMonitor::networkStatusChanged, context, std::move(changed));
}

BrokerStatus MonitorForWindows::Broker() const
{
    return m_monitor ? m_monitor->Broker() : BrokerStatus{};
}

void MonitorForWindows::WatchBroker(QObject* context, std::function<void()> changed)
{
    if (m_monitor)
        QObject::connect(m_monitor, &TapiMonitor::brokerStatusChanged, context, std::move(changed));
}

void MonitorForWindows::MakeCall(const QString& number)
{
    if (m_monitor)
        m_monitor->MakeCall(number);
}

bool MonitorForWindows::CanControlCall(const QString& id) const
{
    return m_monitor && m_monitor->Host() && m_monitor->Host()->CanControlCall(id);
}

void MonitorForWindows::ControlCall(const QString& id, bool answer)
{
    if (m_monitor && m_monitor->Host())
        m_monitor->Host()->ControlCall(id, answer);
}

void MonitorForWindows::Rename(const QString& number, const QString& name)
{
    if (m_monitor && m_monitor->PhoneBook())
        m_monitor->PhoneBook()->SetInfo(number, name);
}

iNameLookup* MonitorForWindows::PhoneBook()
{
    return m_monitor ? m_monitor->PhoneBook() : nullptr;
}

clsIdentification* MonitorForWindows::ContactsBook()
{
    // Unlike PhoneBook, hands out the phone book only while clsIdentification::IsLocal() holds,
    // and nullptr otherwise even with a running monitor.
    return m_monitor && clsIdentification::IsLocal() ? m_monitor->PhoneBook() : nullptr;
}

bool MonitorForWindows::StartedForApplication() const
{
    return m_monitor && m_monitor->Kind() == TapiMonitor::StartKind::Automation;
}

void MonitorForWindows::Quit()
{
    // The monitor is shut down first, inside modLog::Quietly under this label.
    // QCoreApplication::quit only asks the event loop to end, and it ends once control returns to
    // it.
    modLog::Quietly(QStringLiteral("CallTable:Unload"), [this] {
        if (m_monitor)
            m_monitor->Shutdown();
    });
    QCoreApplication::quit();
}

void MonitorForWindows::Restart()
{
    modMain::RestartProgram();
}

void MonitorForWindows::MissedCallsSeen()
{
    if (m_monitor)
        m_monitor->MissedCallsSeen();
}
