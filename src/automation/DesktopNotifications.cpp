#include "DesktopNotifications.h"

#include "BlockedCall.h"
#include "Clock.h"
#include "LineEventAdapter.h"
#include "TapiMonitor.h"
#include "TextConvert.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QLocale>
#include <QVariantMap>

namespace {

const QString kGuardName = QStringLiteral("DesktopNotifications");

const QString kDefaultAction = QStringLiteral("default");
const QString kAnswerAction = QStringLiteral("answer");
const QString kRejectAction = QStringLiteral("reject");
const QString kCallBackAction = QStringLiteral("callback");

// Urgency levels of the notification service.
constexpr uchar kLow = 0;
constexpr uchar kNormal = 1;
constexpr uchar kCritical = 2;

// How many ended calls are remembered, so that a late copy of an earlier state (from the LAN) does
// not bring a notification back.
constexpr qsizetype kMostOver = 1000;

// Text from a line, a peer or the phone book, made fit for one line of a bubble.
QString shown(const QString& text)
{
    return clsCallInfo::FieldText(text).simplified();
}

} // namespace

DesktopNotifications::DesktopNotifications(TapiMonitor& monitor, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_bus(std::move(bus))
{
    // Asked at once, so that the one line about a missing service comes at the start.
    const clsSettings* settings = modGlobals::Settings();
    if (settings && settings->ShowNotifications())
        askCapabilities();
    connect(&m_monitor, &TapiMonitor::missedCallsSeen, this, &DesktopNotifications::MissedCallsSeen);
}

void DesktopNotifications::MissedCallsSeen()
{
    QStringList missed;
    for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
        if (it->phase == Phase::Missed)
            missed << it.key();
    }
    for (const QString& callId : std::as_const(missed)) {
        const auto it = m_calls.find(callId);
        if (it != m_calls.end())
            close(callId, *it);
    }
}

DesktopNotifications::~DesktopNotifications()
{
    // No bubble of a call in progress outlives the program; missed calls stay to be seen.
    if (m_service != Service::Ready)
        return;
    for (const Call& call : std::as_const(m_calls)) {
        if (call.id == 0 || call.phase == Phase::Missed)
            continue;
        QDBusMessage message =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        message << call.id;
        m_bus.send(message);
    }
}

void DesktopNotifications::ask(const QDBusMessage& message, std::function<void(const QDBusMessage&)> answered)
{
    // Never a blocking call: a service that hangs must not hold the monitor.
    const QDBusPendingCall pending = m_bus.asyncCall(message, kAnswerTime);
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered = std::move(answered)] {
        watcher->deleteLater();
        modLog::Guarded(kGuardName, [&] { answered(watcher->reply()); });
    });
}

void DesktopNotifications::askCapabilities()
{
    if (!m_bus.isConnected()) {
        unavailable(QStringLiteral("there is no session bus"));
        return;
    }
    m_service = Service::Asking;
    m_asked = Clock::Now();
    // The service's signals come to every client; each is matched to our notifications by ID.
    if (!std::exchange(m_signalsConnected, true)) {
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(notificationClosed(uint, uint)));
    }
    ask(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")),
        [this](const QDBusMessage& reply) { capabilitiesAnswered(reply); });
}

void DesktopNotifications::capabilitiesAnswered(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString error = reply.errorName();
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            unavailable(QStringLiteral("no notification service (%1) is on the session bus").arg(kService));
        else if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                 error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            unavailable(QStringLiteral("the notification service did not answer"));
        else
            unavailable(
                QStringLiteral("the notification service failed (%1)")
                    .arg(TextConvert::printable(reply.errorMessage().isEmpty() ? error : reply.errorMessage())));
        return;
    }
    m_service = Service::Ready;
    m_capabilities = reply.arguments().value(0).toStringList();
    if (std::exchange(m_logged, false))
        modLog::WriteLogQuietly(kShownAgain);
    // The calls that arrived meanwhile are shown now.
    const QStringList waiting = m_calls.keys();
    for (const QString& callId : waiting) {
        if (m_calls.contains(callId))
            update(callId);
    }
}

void DesktopNotifications::unavailable(const QString& why)
{
    m_service = Service::Absent;
    m_calls.clear();
    m_byId.clear();
    m_finished.clear();
    if (!m_logged)
        modLog::WriteLogQuietly(kNotShown.arg(why));
    m_logged = true;
}

void DesktopNotifications::failed(const QDBusMessage& reply)
{
    // Said once until the service works again: a service that fails each call fills no log.
    if (m_logged)
        return;
    m_logged = true;
    const bool silent = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout");
    modLog::WriteLogQuietly(
        kNotShown.arg(silent ? QStringLiteral("the notification service did not answer")
                             : QStringLiteral("the notification service failed (%1)")
                                   .arg(TextConvert::printable(
                                       reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()))));
}

void DesktopNotifications::TakeChange(const CallInfoPtr& record)
{
    modLog::Guarded(QStringLiteral("DesktopNotifications:TakeChange"), [&] {
        if (!record)
            return;
        const QString callId = record->ID();
        if (m_service == Service::Absent) {
            // A service may have come since: a new incoming call asks again, now and then.
            const bool fresh = !m_calls.contains(callId) && record->Incoming() && !record->Done();
            if (!fresh || !m_bus.isConnected() || !m_asked.isValid() || m_asked.secsTo(Clock::Now()) < kAskAgainAfter)
                return;
            m_service = Service::NotAsked;
        }
        if (callId.isEmpty() || m_over.contains(callId))
            return;
        auto it = m_calls.find(callId);
        // A call from a number on the block list raises none; one shown before its number was
        // listed goes as an ended call's does.
        const bool blocked = BlockedCall::IsBlocked(*record);
        if (blocked && it == m_calls.end())
            return;
        if (it == m_calls.end()) {
            // A new call: offered or ringing here, or on the server's lines.
            const eLineStates state = record->LineState();
            if (!record->Incoming() || record->Done() || (state != ls_Offering && state != ls_Ring))
                return;
            const clsSettings* settings = modGlobals::Settings();
            if (!settings || !settings->ShowNotifications())
                return;
            if (m_service == Service::NotAsked)
                askCapabilities();
            if (m_service == Service::Absent)
                return;
            it = m_calls.insert(callId, Call{});
        }
        Call& call = *it;
        Phase phase = Phase::Ringing;
        if (blocked)
            phase = Phase::Ended;
        else if (record->Done())
            phase = record->Missed() && !call.rejected ? Phase::Missed : Phase::Ended;
        else if (record->WasConnected())
            phase = Phase::Answered;
        // A change never goes back (a late copy from the LAN of an earlier state).
        if (phase < call.phase)
            return;
        call.phase = phase;
        call.dial = record->CallingID();
        call.number = shown(call.dial);
        call.name = shown(record->CallingName());
        call.line = shown(lineName(*record));
        call.start = record->StartTime();
        const LineEventAdapter* host = m_monitor.Host();
        call.controllable = phase == Phase::Ringing && host && host->CanControlCall(callId);
        if (phase == Phase::Missed || phase == Phase::Ended) {
            m_over.insert(callId);
            m_overOrder << callId;
            if (m_overOrder.size() > kMostOver)
                m_over.remove(m_overOrder.takeFirst());
        }
        if (phase == Phase::Missed) {
            m_finished << callId;
            forgetOldest();
        }
        update(callId);
    });
}

QString DesktopNotifications::lineName(const clsCallInfo& record) const
{
    // Only this monitor's own lines have their names here; a call from the LAN names no line.
    if (record.source() != eS_TAPI)
        return {};
    const LineTable& lines = m_monitor.Lines();
    const qint32 j = record.LineIx();
    return j >= 0 && j < lines.size() ? lines[j].LineName() : QString();
}

void DesktopNotifications::update(const QString& callId)
{
    const auto it = m_calls.find(callId);
    if (it == m_calls.end())
        return;
    Call& call = *it;
    if (m_service != Service::Ready) {
        call.pending = true; // shown once the service has said what it can
        return;
    }
    if (call.phase == Phase::Ended) {
        close(callId, call);
        return;
    }
    if (call.phase == Phase::Answered && call.dismissed) {
        call.pending = false;
        return;
    }
    if (call.sending) {
        call.pending = true; // replaces the one on its way once its ID is known
        return;
    }
    send(callId, call);
}

QString DesktopNotifications::who(const Call& call) const
{
    return call.name.isEmpty() ? call.number : call.name;
}

QString DesktopNotifications::body(const Call& call) const
{
    QStringList lines;
    if (!call.name.isEmpty() && !call.number.isEmpty() && call.name != call.number)
        lines << call.number;
    if (!call.line.isEmpty())
        lines << tr(kLine).arg(call.line);
    if (call.phase == Phase::Missed && call.start.isValid()) {
        const QLocale locale;
        lines << tr(kTime).arg(call.start.date() == Clock::Now().date()
                                   ? locale.toString(call.start.time(), QLocale::ShortFormat)
                                   : locale.toString(call.start, QLocale::ShortFormat));
    }
    const QString text = lines.join(QLatin1Char('\n'));
    // A service that reads markup would take a "<" or "&" in a name for its own.
    return m_capabilities.contains(QLatin1String("body-markup")) ? text.toHtmlEscaped() : text;
}

QStringList DesktopNotifications::actions(const Call& call) const
{
    QStringList list;
    if (!m_capabilities.contains(QLatin1String("actions")))
        return list;
    if (m_monitor.Table())
        list << kDefaultAction << tr(kShowCalls);
    if (call.phase == Phase::Ringing && call.controllable)
        list << kAnswerAction << tr(kAnswer) << kRejectAction << tr(kReject);
    if ((call.phase == Phase::Ringing || call.phase == Phase::Missed) && !call.dial.trimmed().isEmpty())
        list << kCallBackAction << tr(kCallBack);
    return list;
}

void DesktopNotifications::send(const QString& callId, Call& call)
{
    const QString from = who(call);
    QString summary;
    QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry}};
    qint32 expires = 0; // until the call moves on, or the user has seen it
    switch (call.phase) {
    case Phase::Ringing:
        summary = from.isEmpty() ? tr(kIncoming) : tr(kIncomingFrom).arg(from);
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kCritical));
        hints.insert(QStringLiteral("resident"), true); // the monitor replaces or closes it itself
        break;
    case Phase::Answered:
        summary = from.isEmpty() ? tr(kAnswered) : tr(kAnsweredFrom).arg(from);
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kLow));
        hints.insert(QStringLiteral("transient"), true);
        expires = -1; // the service's own short time
        break;
    case Phase::Missed:
    case Phase::Ended:
        summary = from.isEmpty() ? tr(kMissed) : tr(kMissedFrom).arg(from);
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kNormal));
        hints.insert(QStringLiteral("resident"), true);
        break;
    }
    const QString text = body(call);
    const QStringList buttons = actions(call);
    const QStringList content{summary, text, buttons.join(QLatin1Char('\n')), QString::number(int(call.phase))};
    call.pending = false;
    if (call.id != 0 && content == call.shown)
        return; // the same bubble again would only flicker
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    message << kAppName << call.id << kIcon << summary << text << buttons << hints << expires;
    call.sending = true;
    call.shown = content;
    ask(message, [this, callId](const QDBusMessage& reply) { sent(callId, reply); });
}

void DesktopNotifications::sent(const QString& callId, const QDBusMessage& reply)
{
    const auto it = m_calls.find(callId);
    if (it == m_calls.end())
        return;
    Call& call = *it;
    call.sending = false;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        failed(reply);
        call.shown.clear(); // the next change tries again
    } else {
        m_logged = false;
        const uint id = reply.arguments().value(0).toUInt();
        if (id != call.id) {
            m_byId.remove(call.id);
            call.id = id;
            if (id != 0)
                m_byId.insert(id, callId);
        }
    }
    if (call.closing)
        close(callId, call);
    else if (call.pending)
        update(callId);
}

void DesktopNotifications::close(const QString& callId, Call& call)
{
    if (call.sending) {
        call.closing = true;
        return;
    }
    if (call.id != 0) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        message << call.id;
        // A notification that the user closed meanwhile is an error answer, and no matter.
        ask(message, [](const QDBusMessage&) {});
    }
    forget(callId);
}

void DesktopNotifications::forget(const QString& callId)
{
    const auto it = m_calls.constFind(callId);
    if (it == m_calls.constEnd())
        return;
    m_byId.remove(it->id);
    m_calls.erase(it);
    m_finished.removeOne(callId);
}

void DesktopNotifications::forgetOldest()
{
    // A desktop that never reports its closed notifications must not make the list grow for ever.
    while (m_finished.size() > kMostRemembered) {
        const QString oldest = m_finished.takeFirst();
        const auto it = m_calls.find(oldest);
        if (it != m_calls.end() && !it->sending)
            forget(oldest);
    }
}

void DesktopNotifications::actionInvoked(uint id, const QString& key)
{
    modLog::Guarded(QStringLiteral("DesktopNotifications:ActionInvoked"), [&] {
        const QString callId = m_byId.value(id);
        if (callId.isEmpty())
            return;                              // another program's notification, or one of ours forgotten
        const Call call = m_calls.value(callId); // acting may change or forget it
        if (key == kAnswerAction || key == kRejectAction) {
            LineEventAdapter* host = m_monitor.Host();
            if (call.phase != Phase::Ringing || !host || !host->CanControlCall(callId))
                return;
            const bool answer = key == kAnswerAction;
            // Set first: a line may report the end while the call is being rejected.
            m_calls[callId].rejected = !answer;
            host->ControlCall(callId, answer);
        } else if (key == kCallBackAction) {
            if (call.dial.trimmed().isEmpty())
                return;
            if (call.phase == Phase::Missed)
                close(callId, m_calls[callId]); // dealt with
            m_monitor.MakeCall(call.dial);
        } else if (key == kDefaultAction) {
            if (m_monitor.Table())
                m_monitor.ShowCallTable();
            if (call.phase == Phase::Missed)
                close(callId, m_calls[callId]); // seen
        }
    });
}

void DesktopNotifications::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason)
    const QString callId = m_byId.value(id);
    if (callId.isEmpty())
        return;
    m_byId.remove(id);
    Call& call = m_calls[callId];
    call.id = 0;
    call.shown.clear();
    if (call.phase == Phase::Missed || call.phase == Phase::Ended) {
        forget(callId);
        return;
    }
    // Closed while the call goes on: no answered bubble follows, a missed call is shown anew.
    call.dismissed = true;
}
