#pragma once

#include "MorvekError.h"
#include "clsCallInfo.h"
#include "iCallTable.h"
#include "modHelper.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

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
    using MonitorObjectFactory = std::function<class AutomationMonitor*(AutomationService& service, QObject* parent)>;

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

// A TapiMonitor object on the bus (interfaces _TapiMonitor and _iTapiMonitor).
class AutomationMonitor : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationMonitor)
    Q_PROPERTY(bool CallTableVisible READ CallTableVisible WRITE SetCallTableVisible)

public:
    AutomationMonitor(AutomationService& service, QObject* parent);
    bool CallTableVisible() const;
    void SetCallTableVisible(bool value);

public Q_SLOTS:
    void Free();
    QString AttachCallBack(const QDBusObjectPath& cCallBack);
    void FreeCallBack(const QString& pStrCallBackID);
    void MakeCall(const QString& pStrPhoneNo);
    // Answers or ends the call of that ID (a record's ID) where its line can control calls (a
    // softphone); an error reply names why not.
    void Answer(const QString& pStrCallID);
    void HangUp(const QString& pStrCallID);
    void RaiseTestEvent();

Q_SIGNALS:
    void CallArrive(const QString& pStrPhoneNo, const QString& pStrName);
    void TapiMsg(const QDBusObjectPath& pTapiMessage);

protected:
    // Runs a bus call's work; a failure goes back to the caller as an error reply, never further.
    template <typename Work> auto answer(Work&& work) -> decltype(work())
    {
        try {
            return work();
        } catch (...) {
            if (calledFromDBus())
                sendErrorReply(QDBusError::Failed, CurrentError().description);
            return decltype(work())();
        }
    }

private:
    void controlCall(const QString& id, bool answerIt);
    void controlCallNow(const QString& id, bool answer);
    AutomationService& m_service;
};

// An iTapiMonitor object: it only defines the interface, and its members do nothing.
class AutomationInterfaceOnly : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationInterfaceOnly)
    Q_PROPERTY(bool CallTableVisible READ CallTableVisible WRITE SetCallTableVisible)

public:
    using QObject::QObject;
    bool CallTableVisible() const { return false; }
    void SetCallTableVisible(bool) {}

public Q_SLOTS:
    QString AttachCallBack(const QDBusObjectPath&) { return {}; }
    void FreeCallBack(const QString&) {}
    void MakeCall(const QString&) {}
};

class iNameLookup;

// A call record on the bus (interface _clsCallInfo): the monitor's own live record.
class AutomationRecord : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutomationRecord)
    Q_PROPERTY(bool Promoted READ Promoted WRITE SetPromoted)
    Q_PROPERTY(QString Owner READ Owner WRITE SetOwner)
    Q_PROPERTY(int source READ source WRITE Setsource)
    Q_PROPERTY(QString LastMsg READ LastMsg WRITE SetLastMsg)
    Q_PROPERTY(int LineState READ LineState WRITE SetLineState)
    Q_PROPERTY(QString StartTime READ StartTime WRITE SetStartTime)
    Q_PROPERTY(QString FinishTime READ FinishTime WRITE SetFinishTime)
    Q_PROPERTY(QString CalledId READ CalledId WRITE SetCalledId)
    Q_PROPERTY(QString CallingID READ CallingID WRITE SetCallingID)
    Q_PROPERTY(bool Incoming READ Incoming WRITE SetIncoming)
    Q_PROPERTY(int Handle READ Handle WRITE SetHandle)
    Q_PROPERTY(QString CalledName READ CalledName WRITE SetCalledName)
    Q_PROPERTY(QString CallingName READ CallingName WRITE SetCallingName)
    Q_PROPERTY(int LineIx READ LineIx WRITE SetLineIx)

public:
    // A number set by an application takes the names of the book (not owned, may be null).
    AutomationRecord(CallInfoPtr record, iNameLookup* book, QObject* parent);

    bool Promoted() const { return m_record->Promoted(); }
    void SetPromoted(bool value) { m_record->SetPromoted(value); }
    QString Owner() const { return m_record->Owner(); }
    void SetOwner(const QString& value) { m_record->SetOwner(value); }
    int source() const { return static_cast<int>(m_record->source()); }
    void Setsource(int value);
    QString LastMsg() const { return m_record->LastMsg(); }
    void SetLastMsg(const QString& value) { m_record->SetLastMsg(value); }
    int LineState() const { return static_cast<int>(m_record->LineState()); }
    void SetLineState(int value);
    // Dates on the bus: "YYYYMMDDHHNNSS" in local time, empty for none.
    QString StartTime() const { return modHelper::DateToStamp(m_record->StartTime()); }
    void SetStartTime(const QString& value);
    QString FinishTime() const { return modHelper::DateToStamp(m_record->FinishTime()); }
    void SetFinishTime(const QString& value);
    QString CalledId() const { return m_record->CalledId(); }
    void SetCalledId(const QString& value);
    QString CallingID() const { return m_record->CallingID(); }
    void SetCallingID(const QString& value);
    bool Incoming() const { return m_record->Incoming(); }
    void SetIncoming(bool value) { m_record->SetIncoming(value); }
    int Handle() const { return m_record->Handle(); }
    void SetHandle(int value) { m_record->SetHandle(value); }
    QString CalledName() const { return m_record->CalledName(); }
    void SetCalledName(const QString& value) { m_record->SetCalledName(value); }
    QString CallingName() const { return m_record->CallingName(); }
    void SetCallingName(const QString& value) { m_record->SetCallingName(value); }
    int LineIx() const { return m_record->LineIx(); }
    void SetLineIx(int value) { m_record->SetLineIx(value); }

public Q_SLOTS:
    bool NoInfo() { return m_record->NoInfo(); }
    QString ID() { return m_record->ID(); }
    bool Done() { return m_record->Done(); }
    QString Serialize(bool pBolWithID) { return m_record->Serialize(pBolWithID); }

private:
    CallInfoPtr m_record;
    iNameLookup* m_book = nullptr;
};
