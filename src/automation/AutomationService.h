#pragma once

#include "clsCallInfo.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

class AutomationMonitor;
class QDBusServiceWatcher;
class TapiMonitor;

// The monitor's automation interface on the session bus: the service com.morvek.TapiMonitor with a
// factory at "/" that makes TapiMonitor and iTapiMonitor objects for a caller. Every object fronts
// the process's monitor: what an application attaches through any of them is told of every call,
// and every TapiMonitor object relays the monitor's CallArrive and TapiMsg. A caller's objects and
// callbacks go when it releases them or leaves the bus. A callback's answer is awaited at most
// CallbackTimeout, never in a nested loop: an application that hangs, answers with an error or is
// gone fails that notification (one error line), the others are told all the same, and one that
// fails three times in a row is detached. One caller holds at most kMostPerCaller objects and as
// many callbacks: past that it is refused, so that no application can exhaust the monitor.
class AutomationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationService)

public:
    inline static const QString kServiceName = QStringLiteral("com.morvek.TapiMonitor");
    inline static const QString kPrefix = QStringLiteral("com.morvek.TapiMonitor.");
    static constexpr int kCallbackTimeout = 2000; // ms
    static constexpr int kMostPerCaller = 256;

    // Makes the TapiMonitor objects (the windows' layer adds the keyboard to them).
    using MonitorObjectFactory = std::function<AutomationMonitor*(AutomationService& service, QObject* parent)>;

    // Serves monitor on the bus; ends tells the program that an automation start is over (Free,
    // or its last reference gone); objects makes the TapiMonitor objects (none: plain ones).
    AutomationService(TapiMonitor& monitor, std::function<void()> ends, MonitorObjectFactory objects = {},
                      QDBusConnection bus = QDBusConnection::sessionBus());
    ~AutomationService() override;

    // Registers the objects and the service name; false with the reason when the bus or the name
    // is not to be had (the monitor runs on without automation).
    bool Publish(QString* pWhy = nullptr);

    // The factory, for the bus.
    QDBusObjectPath CreateTapiMonitor();
    QDBusObjectPath CreateiTapiMonitor();
    void Release(const QDBusObjectPath& path);

    // The bus path of a live record while an application may hold it (made on first use).
    QString ExportRecord(const CallInfoPtr& record);
    QDBusConnection& Bus() { return m_bus; }
    TapiMonitor& Monitor() { return m_monitor; }
    // The caller of the bus call being handled (the objects ask on their own behalf).
    QString CallerOf(const QDBusContext& context) const;
    // A callback of the caller, attached through one of its objects.
    QString Attach(const QString& caller, const QDBusObjectPath& path);
    // Frees the caller's own callback of that ID (another's, or an unknown one, stays).
    void FreeCallBack(const QString& caller, const QString& id);
    int CallBacksOf(const QString& caller) const;
    // A callback whose object does not exist (the bus said so) is detached.
    void DetachMissing(const QString& id);
    void Free();

private:
    struct Reference
    {
        QString caller;
        QObject* object = nullptr;
    };
    QDBusObjectPath create(bool full);
    void callerGone(const QString& caller);
    void dropReference(const QString& path);
    void sweepRecords();

    TapiMonitor& m_monitor;
    std::function<void()> m_ends;
    MonitorObjectFactory m_monitorObjects;
    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher;
    QHash<QString, Reference> m_references;   // by object path
    QHash<QString, QString> m_callbackOwners; // callback ID -> caller
    QHash<QString, CallInfoPtr> m_records;    // by object path
    QHash<const clsCallInfo*, QString> m_recordPaths;
    QTimer m_sweep;
    quint64 m_nextObject = 1;
    quint64 m_nextRecord = 1;
    bool m_published = false;
    bool m_ended = false;
};
