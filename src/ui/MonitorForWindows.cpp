#include "MonitorForWindows.h"

#include "TapiMonitor.h"
#include "clsConnectionManager.h"
#include "clsIdentification.h"
#include "clsNetClient.h"
#include "clsNetServer.h"
#include "frmOCX.h"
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
    const auto* connections = m_monitor ? dynamic_cast<const clsConnectionManager*>(m_monitor->Network()) : nullptr;
    return connections && connections->Server() ? connections->Server()->ClientCount() : 0;
}

bool MonitorForWindows::ConnectedToServer() const
{
    const auto* connections = m_monitor ? dynamic_cast<const clsConnectionManager*>(m_monitor->Network()) : nullptr;
    return connections && connections->Client() && connections->Client()->isConnected();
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

bool MonitorForWindows::StartedForApplication() const
{
    return m_monitor && m_monitor->Kind() == TapiMonitor::StartKind::Automation;
}

void MonitorForWindows::Quit()
{
    try {
        if (m_monitor)
            m_monitor->Shutdown();
    } catch (...) {
        modLog::LogQuietly(QStringLiteral("CallTable:Unload"));
    }
    QCoreApplication::quit();
}

void MonitorForWindows::Restart()
{
    modMain::RestartProgram();
}
