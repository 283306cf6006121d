/*
 * Keeps the automation objects and callbacks of each bus caller and connects them to the one
 * TapiMonitor. The factory at "/" makes objects under numbered paths and records them in
 * m_references with their caller; callbacks go in m_callbackOwners by ID. A watcher on each
 * caller's name lets callerGone drop both when the caller leaves the bus. Records the monitor
 * reports are exported once each under /calls/N and swept by a timer. In an automation start, Free
 * or the loss of the last reference frees the monitor and calls ends.
 */
#include "AutomationService.h"

#include "AutomationInterfaceOnly.h"
#include "AutomationMonitor.h"
#include "AutomationRecord.h"
#include "BusCallBack.h"
#include "MorvekError.h"
#include "TapiMonitor.h"
#include "adaptor_callinfo.h"
#include "adaptor_factory.h"
#include "adaptor_itapimonitor.h"
#include "adaptor_tapimonitor.h"
#include "clsIdentification.h"
#include "modLog.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include <algorithm>

AutomationService::AutomationService(TapiMonitor& monitor, std::function<void()> ends, MonitorObjectFactory objects,
                                     QDBusConnection bus)
    : m_monitor(monitor)
    , m_ends(std::move(ends))
    , m_monitorObjects(std::move(objects))
    , m_bus(std::move(bus))
    , m_watcher(new QDBusServiceWatcher(this))
{
    // The adaptor is parented to this object and deleted with it; Publish's registerObject with
    // ExportAdaptors puts it at "/".
    new FactoryAdaptor(this);
    m_watcher->setConnection(m_bus);
    // Only unregistration matters: it is the sign that a caller has left the bus.
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationService::callerGone);
    // A record stays on the bus while the monitor holds it, and a little after.
    connect(&m_sweep, &QTimer::timeout, this, &AutomationService::sweepRecords);
    m_sweep.start(30000);
    // Every TapiMonitor object tells of the monitor's events.
    connect(&m_monitor, &TapiMonitor::CallArrive, this, [this](const QString& number, QString& name) {
        for (const Reference& reference : std::as_const(m_references)) {
            if (auto* object = qobject_cast<AutomationMonitor*>(reference.object))
                Q_EMIT object->CallArrive(number, name);
        }
    });
    // A callback the monitor detached for failing is no longer the caller's.
    connect(&m_monitor, &TapiMonitor::CallBackDetached, this,
            [this](const QString& id) { m_callbackOwners.remove(id); });
    connect(&m_monitor, &TapiMonitor::TapiMsg, this, [this](const CallInfoPtr& record) {
        // With no object to tell, the record is not exported at all.
        if (m_references.isEmpty())
            return;
        // Exported once for all objects: each gets the same path, and a record already exported
        // keeps its old one.
        const QDBusObjectPath path(ExportRecord(record));
        for (const Reference& reference : std::as_const(m_references)) {
            if (auto* object = qobject_cast<AutomationMonitor*>(reference.object))
                Q_EMIT object->TapiMsg(path);
        }
    });
}

AutomationService::~AutomationService()
{
    if (m_published) {
        // Only what Publish registered is undone; UnregisterTree also takes every object made
        // below "/".
        m_bus.unregisterService(kServiceName);
        m_bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    }
}

bool AutomationService::Publish(QString* pWhy)
{
    QString why;
    if (!m_bus.isConnected())
        why = QStringLiteral("there is no session bus");
    else if (!m_bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportAdaptors))
        why = QStringLiteral("the object / is taken");
    else if (!m_bus.registerService(kServiceName)) {
        why = QStringLiteral("another program serves %1").arg(kServiceName);
        m_bus.unregisterObject(QStringLiteral("/"));
    }
    // An empty reason means success; the checks stop at the first that fails.
    m_published = why.isEmpty();
    if (pWhy)
        *pWhy = why;
    return m_published;
}

QString AutomationService::CallerOf(const QDBusContext& context) const
{
    // A direct C++ call has no message, so its caller is empty: create then sets no limit and
    // watches nothing.
    return context.calledFromDBus() ? context.message().service() : QString();
}

QDBusObjectPath AutomationService::create(bool full)
{
    const QString caller = CallerOf(*this);
    // Counted by scanning every reference: with 256 held, the next create is refused.
    const auto held = std::count_if(m_references.cbegin(), m_references.cend(),
                                    [&](const Reference& reference) { return reference.caller == caller; });
    if (!caller.isEmpty() && held >= kMostPerCaller) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("%1 holds %2 objects already; release some first").arg(caller).arg(held));
        return {};
    }
    // Example: the third create that passes the limit makes /TapiMonitor/3 or /iTapiMonitor/3;
    // both kinds share the counter and it only grows, so a path is never used twice.
    const QString path = QStringLiteral("/%1/%2")
                             .arg(full ? QStringLiteral("TapiMonitor") : QStringLiteral("iTapiMonitor"))
                             .arg(m_nextObject++);
    QObject* object = nullptr;
    if (full) {
        // Both adaptors are parented to the object, so deleting it deletes them too.
        AutomationMonitor* monitor =
            m_monitorObjects ? m_monitorObjects(*this, this) : new AutomationMonitor(*this, this);
        new _TapiMonitorAdaptor(monitor);
        new _iTapiMonitorAdaptor(monitor);
        object = monitor;
    } else {
        object = new AutomationInterfaceOnly(this);
        new _iTapiMonitorAdaptor(object);
    }
    // The path number is spent whether or not the object could be registered.
    if (!m_bus.registerObject(path, object, QDBusConnection::ExportAdaptors)) {
        delete object;
        sendErrorReply(QDBusError::Failed, QStringLiteral("the object %1 cannot be made").arg(path));
        return {};
    }
    m_references.insert(path, {caller, object});
    if (!caller.isEmpty())
        m_watcher->addWatchedService(caller);
    return QDBusObjectPath(path);
}

QDBusObjectPath AutomationService::CreateTapiMonitor()
{
    return create(true);
}

QDBusObjectPath AutomationService::CreateiTapiMonitor()
{
    return create(false);
}

void AutomationService::Release(const QDBusObjectPath& path)
{
    const auto found = m_references.constFind(path.path());
    // Only what the caller holds is the caller's to release.
    if (found == m_references.constEnd() || found->caller != CallerOf(*this)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("%1 is not yours to release").arg(path.path()));
        return;
    }
    dropReference(path.path());
}

void AutomationService::dropReference(const QString& path)
{
    // A path not in the table yields a default Reference, whose null object makes the delete do
    // nothing.
    const Reference reference = m_references.take(path);
    m_bus.unregisterObject(path);
    delete reference.object;
    // The last reference of an automation start ends it.
    if (m_references.isEmpty() && m_monitor.Kind() == TapiMonitor::StartKind::Automation)
        Free();
}

void AutomationService::callerGone(const QString& caller)
{
    // A later Attach or create by the same name adds it to the watcher again.
    m_watcher->removeWatchedService(caller);
    for (auto it = m_callbackOwners.begin(); it != m_callbackOwners.end();) {
        if (it.value() == caller) {
            m_monitor.FreeCallBack(it.key());
            // erase returns the next entry, keeping the loop valid while entries go.
            it = m_callbackOwners.erase(it);
        } else {
            ++it;
        }
    }
    // The paths are gathered first because dropReference removes entries from m_references, and
    // may call Free once the last one goes.
    QStringList paths;
    for (auto it = m_references.cbegin(); it != m_references.cend(); ++it) {
        if (it->caller == caller)
            paths << it.key();
    }
    if (!paths.isEmpty())
        modLog::WriteLogQuietly(
            QStringLiteral("Automation: %1 has left the bus; its objects and callbacks are released").arg(caller));
    for (const QString& path : std::as_const(paths))
        dropReference(path);
}

QString AutomationService::Attach(const QString& caller, const QDBusObjectPath& path)
{
    // The caller's name and object path address the callback on the bus, so neither may be empty.
    if (caller.isEmpty() || path.path().isEmpty())
        throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("Automation"),
                          QStringLiteral("a callback is an object of the calling application"));
    auto callBack = std::make_shared<BusCallBack>(*this, caller, path.path());
    const QString id = m_monitor.AttachCallBack(callBack);
    // The ID exists only after the monitor has attached the callback, so it is set afterwards.
    callBack->id = id;
    m_callbackOwners.insert(id, caller);
    m_watcher->addWatchedService(caller);
    return id;
}

void AutomationService::FreeCallBack(const QString& caller, const QString& id)
{
    // Only the caller's own callback is the caller's to free; another ID does nothing, as an
    // unknown one always did.
    const auto found = m_callbackOwners.constFind(id);
    if (found == m_callbackOwners.constEnd() || *found != caller)
        return;
    m_callbackOwners.erase(found);
    m_monitor.FreeCallBack(id);
}

int AutomationService::CallBacksOf(const QString& caller) const
{
    // Counts over the whole table, one pass per call.
    return int(std::count(m_callbackOwners.cbegin(), m_callbackOwners.cend(), caller));
}

void AutomationService::DetachMissing(const QString& id)
{
    // An ID already dropped returns here, so a second report for the same callback logs nothing.
    if (!m_callbackOwners.contains(id))
        return;
    modLog::WriteLogQuietly(QStringLiteral("Automation: the callback %1 of %2 does not exist; it is detached")
                                .arg(id, m_callbackOwners.take(id)));
    m_monitor.FreeCallBack(id);
}

void AutomationService::Free()
{
    // exchange sets m_ended and returns its old value, so only the first call frees the monitor
    // and queues ends.
    if (m_monitor.Kind() != TapiMonitor::StartKind::Automation || std::exchange(m_ended, true))
        return;
    m_monitor.Free();
    if (m_ends)
        QTimer::singleShot(0, this, m_ends); // after the reply has gone out
}

QString AutomationService::ExportRecord(const CallInfoPtr& record)
{
    // A null record gets a fixed path that is never registered.
    if (!record)
        return QStringLiteral("/calls/none");
    if (const auto found = m_recordPaths.constFind(record.get()); found != m_recordPaths.constEnd())
        return *found;
    // Example: the first record exported is /calls/1; the number is spent even when registration
    // fails.
    const QString path = QStringLiteral("/calls/%1").arg(m_nextRecord++);
    auto* object = new AutomationRecord(record, m_monitor.PhoneBook(), this);
    new _clsCallInfoAdaptor(object);
    if (!m_bus.registerObject(path, object, QDBusConnection::ExportAdaptors)) {
        delete object;
        return path;
    }
    // Both tables are kept in step: m_records by path for the sweep, m_recordPaths by pointer for
    // the next lookup.
    m_records.insert(path, record);
    m_recordPaths.insert(record.get(), path);
    return path;
}

void AutomationService::sweepRecords()
{
    // Done calls that only this export still holds have left the monitor: off the bus with them.
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it.value().use_count() == 1 && it.value()->Done()) {
            // The object is looked up before unregistering, since after that the path no longer
            // leads to it.
            QObject* object = m_bus.objectRegisteredAt(it.key());
            m_bus.unregisterObject(it.key());
            delete object;
            // The pointer entry goes too, so the same record exported again gets a new path.
            m_recordPaths.remove(it.value().get());
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
}
