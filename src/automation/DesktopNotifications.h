#pragma once

#include "iCallConsumer.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QDBusMessage;
class QDBusPendingCall;
class TapiMonitor;

// Tells the desktop of incoming calls through its notification service (org.freedesktop.Notifications
// on the session bus). Each incoming call has one notification, replaced in place as the call goes
// on: ringing (with Answer and Reject where the line can control its calls, and Call back), answered
// (a short one that goes by itself, closed when the call ends), missed (stays until the user has
// seen it, with Call back). Every call to the service is asynchronous with a time limit, so a
// service that hangs costs nothing but its notifications; without a service, nothing is sent and
// one log line says why. The setting ShowNotifications is asked at each new call.
class DesktopNotifications : public QObject, public iCallConsumer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifications)

public:
    inline static const QString kService = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    inline static const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    // How long the service may take to answer (activating it included) before it counts as failed.
    static constexpr int kAnswerTime = 10000; // ms
    // Without a service, a new call asks again after this long: the desktop's shell (which owns
    // the service) may start after the monitor, and a notification daemon may be restarted.
    static constexpr qint64 kAskAgainAfter = 60; // s
    // Missed calls whose notifications still offer their actions; older ones are forgotten.
    static constexpr int kMostRemembered = 100;

    // The texts the user sees (translated where they are shown).
    inline static const QString kAppName = QStringLiteral("Morvek TAPI Monitor");
    inline static const QString kIcon = QStringLiteral("morvek-tapi-monitor"); // as the desktop file names it
    // The desktop entry's id (com.morvek.TapiMonitor.desktop): the notification service finds the
    // program's name and the user's choices for its notifications by it.
    inline static const QString kDesktopEntry = QStringLiteral("com.morvek.TapiMonitor");
    static constexpr const char* kIncoming = QT_TR_NOOP("Incoming call");
    static constexpr const char* kIncomingFrom = QT_TR_NOOP("Incoming call from %1");
    static constexpr const char* kAnswered = QT_TR_NOOP("Call answered");
    static constexpr const char* kAnsweredFrom = QT_TR_NOOP("Call from %1 answered");
    static constexpr const char* kMissed = QT_TR_NOOP("Missed call");
    static constexpr const char* kMissedFrom = QT_TR_NOOP("Missed call from %1");
    static constexpr const char* kLine = QT_TR_NOOP("Line: %1");
    static constexpr const char* kTime = QT_TR_NOOP("Time: %1");
    static constexpr const char* kShowCalls = QT_TR_NOOP("Show calls");
    static constexpr const char* kAnswer = QT_TR_NOOP("Answer");
    static constexpr const char* kReject = QT_TR_NOOP("Reject");
    static constexpr const char* kCallBack = QT_TR_NOOP("Call back");
    // The log line's beginning when nothing can be shown.
    inline static const QString kNotShown = QStringLiteral("Desktop notifications are not shown: %1");
    inline static const QString kWithoutWindows = QStringLiteral("the monitor runs without windows");
    // Said when a service answers after one was missing or failing.
    inline static const QString kShownAgain = QStringLiteral("Desktop notifications are shown: the notification "
                                                             "service answers");

    explicit DesktopNotifications(TapiMonitor& monitor, QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    ~DesktopNotifications() override;

    void TakeChange(const CallInfoPtr& record) override;
    // The user has looked at the missed calls in the program: their notifications are read.
    void MissedCallsSeen();

private Q_SLOTS:
    // The service's signals (QDBusConnection::connect takes slots by name only).
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    enum class Service
    {
        NotAsked,
        Asking,
        Ready,
        Absent
    };
    enum class Phase
    {
        Ringing,
        Answered,
        Missed,
        Ended
    };
    struct Call
    {
        Phase phase = Phase::Ringing;
        QString number; // as shown (control characters are spaces)
        QString dial;   // as the line gave it, for Call back
        QString name;
        QString line;
        QDateTime start;
        bool controllable = false;
        bool rejected = false;  // the user rejected it here: its end is no missed call
        bool dismissed = false; // the user closed the ringing bubble: no answered one follows
        uint id = 0;            // the service's, once it answered
        bool sending = false;   // a Notify is on its way: what changes meanwhile waits for its id
        bool pending = false;   // a change not yet sent
        bool closing = false;   // to be closed (and forgotten) as soon as its id is known
        QStringList shown;      // what was sent last: no second bubble for the same text
    };

    void askCapabilities();
    void capabilitiesAnswered(const QDBusMessage& reply);
    void unavailable(const QString& why);
    void failed(const QDBusMessage& reply);
    void update(const QString& callId);
    void send(const QString& callId, Call& call);
    void sent(const QString& callId, const QDBusMessage& reply);
    void close(const QString& callId, Call& call);
    void forget(const QString& callId);
    void forgetOldest();
    QString lineName(const clsCallInfo& record) const;
    QString who(const Call& call) const;
    QString body(const Call& call) const;
    QStringList actions(const Call& call) const;
    void ask(const QDBusMessage& message, std::function<void(const QDBusMessage&)> answered);

    TapiMonitor& m_monitor;
    QDateTime m_asked; // when the service was last asked for its capabilities
    bool m_signalsConnected = false;
    QDBusConnection m_bus;
    Service m_service = Service::NotAsked;
    QStringList m_capabilities;
    bool m_logged = false;        // the one line about the service's failure was written
    QHash<QString, Call> m_calls; // by record ID
    QHash<uint, QString> m_byId;  // the service's ID to the record ID
    QList<QString> m_finished;    // the ended calls still remembered, oldest first
    QSet<QString> m_over;         // calls whose end was shown: a late echo starts nothing
    QList<QString> m_overOrder;
};
