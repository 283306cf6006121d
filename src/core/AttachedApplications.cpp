#include "AttachedApplications.h"

#include "modHelper.h"
#include "modLog.h"

#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// A step whose failure must not stop what follows is logged under this name.
const QString kQuietName = QStringLiteral("TapiMonitor");

} // namespace

AttachedApplications::AttachedApplications(NameStore storeName, QObject* parent)
    : QObject(parent)
    , m_storeName(std::move(storeName))
{
    // The bus's own timeout answers a silent application; this one is for an application object
    // that never answers at all.
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(kAnswerTime);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        modLog::Guarded(QStringLiteral("TapiMonitor:PromoteToCallBacks"), [this] {
            if (m_awaitingAnswer && m_notification && m_notification->next > 0)
                answered(ownerOf(m_notification->callBacks[m_notification->next - 1]),
                         {false, {}, MorvekError::InvalidArgument, QStringLiteral("an application did not answer")});
        });
    });
}

QString AttachedApplications::Attach(const std::shared_ptr<iCallBack>& callBack)
{
    if (m_stopped || !callBack)
        return {};
    const QString id = modHelper::NewGuidString();
    m_callBacks.append({id, callBack});
    return id;
}

void AttachedApplications::Free(const QString& id)
{
    if (id.isEmpty())
        return;
    for (qsizetype i = 0; i < m_callBacks.size(); ++i) {
        if (m_callBacks.at(i).first == id) {
            m_callBacks.removeAt(i);
            return;
        }
    }
}

void AttachedApplications::Stop()
{
    m_stopped = true;
    m_answerTimer.stop();
    m_notification.reset();
    m_waiting.clear();
    m_awaitingAnswer = false;
    m_failures.clear();
    m_callBacks.clear();
}

void AttachedApplications::TakeChange(const CallInfoPtr& record)
{
    CallChangedStep(50, [&] { take(record); });
}

void AttachedApplications::take(const CallInfoPtr& record)
{
    // The change waits its turn: the call goes on to the LAN, the call table and the calls file at
    // once, whatever the applications do; they are told in the order the changes happened.
    constexpr qsizetype kMostWaiting = 10000;
    if (m_stopped || record->source() == eS_Network || record->Promoted())
        return;
    // Programs that only listen to the signal hear of the change at once, whatever the callbacks do.
    Q_EMIT TapiMsg(record);
    if (m_waiting.size() >= kMostWaiting) {
        m_waiting.dequeue();
        modLog::Quietly(kQuietName, [&] {
            modLog::WriteLogQuietly(QStringLiteral("TapiMonitor:PromoteToCallBacks %1 changes wait for the "
                                                   "applications; the oldest is not told")
                                        .arg(kMostWaiting));
        });
    }
    Notification change;
    change.record = record;
    if (record->Incoming()) {
        change.number = record->CallingID();
        change.name = record->CallingName();
    }
    m_waiting.enqueue(change);
    run();
}

void AttachedApplications::run()
{
    // An application may answer at once (in this process): its answer comes back into this loop.
    if (m_running)
        return;
    const QScopedValueRollback running(m_running, true);
    while (!m_awaitingAnswer && !m_stopped) {
        if (!m_notification) {
            if (m_waiting.isEmpty())
                break;
            m_notification = m_waiting.dequeue();
            if (m_notification->record->Promoted()) {
                m_notification.reset(); // an application promoted the call: it is told nothing more of it
                continue;
            }
            m_notification->callBacks = m_callBacks;
        }
        Notification& told = *m_notification;
        if (told.next < told.callBacks.size()) {
            const auto entry = told.callBacks[told.next++];
            const bool attached = std::any_of(m_callBacks.cbegin(), m_callBacks.cend(),
                                              [&](const auto& e) { return e.first == entry.first; });
            // An application that failed this change is not asked again for it through another
            // of its callbacks.
            if (attached && !told.failed.contains(ownerOf(entry)))
                ask(entry);
            continue;
        }
        if (told.arriving) {
            m_notification.reset();
            continue;
        }
        // Every application has heard of the change; a new incoming call with a number arrives once.
        const CallInfoPtr record = told.record;
        if (record->Promoted() || told.number.isEmpty()) {
            m_notification.reset();
            continue;
        }
        record->SetPromoted(true);
        told.stored = told.name;
        Q_EMIT CallArrive(told.number, told.name);
        modLog::Quietly(kQuietName, [&] { storeNameIfChanged(told.number, told.name, told.stored); });
        told.arriving = true;
        told.next = 0;
    }
}

QString AttachedApplications::ownerOf(const Entry& entry)
{
    const QString owner = entry.second ? entry.second->Owner() : QString();
    return owner.isEmpty() ? entry.first : owner;
}

void AttachedApplications::ask(const Entry& entry)
{
    m_awaitingAnswer = true;
    const quint64 question = ++m_question;
    m_answerTimer.start();
    QPointer<AttachedApplications> self(this);
    const QString owner = ownerOf(entry);
    auto done = [self, question, owner](const CallBackAnswer& answer) {
        if (self && self->m_awaitingAnswer && self->m_question == question)
            self->answered(owner, answer);
    };
    try {
        if (m_notification->arriving)
            entry.second->CallArrive(m_notification->number, m_notification->name, done);
        else
            entry.second->TAPIMessageArrived(m_notification->record, done);
    } catch (...) {
        const ErrorInfo error = CurrentError();
        done({false, {}, error.number, error.description});
    }
}

void AttachedApplications::answered(const QString& owner, const CallBackAnswer& answer)
{
    m_answerTimer.stop();
    m_awaitingAnswer = false;
    if (answer.ok) {
        m_failures.remove(owner);
        if (m_notification && m_notification->arriving) {
            Notification& told = *m_notification;
            told.name = answer.name;
            modLog::Quietly(kQuietName, [&] { storeNameIfChanged(told.number, told.name, told.stored); });
        }
    } else {
        modLog::Quietly(kQuietName, [&] {
            modLog::LogError(answer.errorNumber, QStringLiteral("TapiMonitor:PromoteToCallBacks ") + answer.error);
        });
        // A callback that is gone is no failure of its application: its other callbacks are told.
        if (answer.gone) {
            run();
            return;
        }
        // One application's failure costs only that application; one that keeps failing goes,
        // with every callback it attached.
        if (m_notification)
            m_notification->failed.insert(owner);
        constexpr int kMostFailures = 3;
        if (++m_failures[owner] >= kMostFailures) {
            m_failures.remove(owner);
            QStringList detached;
            for (const auto& entry : std::as_const(m_callBacks)) {
                if (ownerOf(entry) == owner)
                    detached << entry.first;
            }
            modLog::Quietly(kQuietName, [&] {
                modLog::WriteLogQuietly(
                    QStringLiteral("TapiMonitor: the callback %1 failed %2 times in a row; it is detached")
                        .arg(detached.join(QStringLiteral(", ")), QString::number(kMostFailures)));
            });
            for (const QString& id : std::as_const(detached)) {
                Free(id);
                Q_EMIT CallBackDetached(id);
            }
        }
    }
    // On with the next application (an answer given at once is taken up by the running loop).
    run();
}

void AttachedApplications::storeNameIfChanged(const QString& number, const QString& name, QString& stored)
{
    if (name == stored)
        return;
    if (m_storeName)
        m_storeName(number, name);
    stored = name;
}
