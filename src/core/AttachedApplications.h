#pragma once

#include "MorvekError.h"
#include "clsCallInfo.h"
#include "iCallConsumer.h"
#include "iCallTable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The applications attached to the monitor by their callbacks: each change of a call is told to
// them one change and one application at a time, and a new incoming call with a number arrives
// once (an application may name the caller). The monitor never waits for an answer in a nested
// loop; one application's failure or silence costs only that application.
class AttachedApplications : public QObject, public iCallConsumer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachedApplications)

public:
    // Where a name that an application gave goes (the phone book).
    using NameStore = std::function<void(const QString& number, const QString& name)>;
    explicit AttachedApplications(NameStore storeName, QObject* parent = nullptr);

    // How long an application may take to answer before it counts as failed: a little more than
    // the bus's own timeout, for a callback that never answers at all.
    static constexpr int kAnswerTime = 3000; // ms

    QString Attach(const std::shared_ptr<iCallBack>& callBack);
    void Free(const QString& id);
    int Count() const { return static_cast<int>(m_callBacks.size()); }
    // A change of a call: the signal hears of it at once, the callbacks in their turn.
    void TakeChange(const CallInfoPtr& record) override;
    // Nothing is told any more and nothing can be attached: the monitor stops.
    void Stop();

Q_SIGNALS:
    void TapiMsg(const CallInfoPtr& record);
    // Connect directly: a handler may change the name, which is stored in the phone book.
    void CallArrive(const QString& number, QString& name);
    // An application's callback failed too often in a row and was detached.
    void CallBackDetached(const QString& id);

private:
    using Entry = QPair<QString, std::shared_ptr<iCallBack>>;
    void take(const CallInfoPtr& record);
    void run();
    void ask(const Entry& entry);
    void answered(const QString& owner, const CallBackAnswer& answer);
    void storeNameIfChanged(const QString& number, const QString& name, QString& stored);
    static QString ownerOf(const Entry& entry);

    NameStore m_storeName;
    bool m_stopped = false;
    QList<Entry> m_callBacks;

    // The change being told, and the ones waiting for their turn.
    struct Notification
    {
        CallInfoPtr record;
        QList<Entry> callBacks;
        qsizetype next = 0;
        bool arriving = false; // told as a new call (CallArrive), after the change itself
        // The caller as the change left the record (a later change may already have moved it on):
        // an incoming call with a number arrives once, with this number.
        QString number;
        QString name;
        QString stored;
        QSet<QString> failed; // applications that failed this change
    };
    std::optional<Notification> m_notification;
    QQueue<Notification> m_waiting;
    QHash<QString, int> m_failures; // failures in a row, by application
    QTimer m_answerTimer;           // an application's answer that never comes
    quint64 m_question = 0;         // the answer awaited; a later one is stale
    bool m_awaitingAnswer = false;
    bool m_running = false;
};
