/*
 * Runs the user's call-action rules as calls change. The constructor connects the file watcher to
 * a single-shot timer that calls ReadRules, which keeps m_rules in step with the file and logs
 * what it found. TakeChange keeps one byte of fired-event bits per call ID in m_fired, works out
 * which events are newly due, and hands each to fire. fire matches rules by event, direction and
 * line, then either queues a program on m_runner or passes a filled and checked address to
 * m_opener. An offer can wait in m_waits for its number until kNumberWait runs out, and m_order
 * caps how many calls are remembered.
 */
#include "CallActions.h"

#include "TapiMonitor.h"
#include "TextConvert.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <array>

namespace {

using Event = CallActionRule::Event;

const QString kGuardName = QStringLiteral("CallActions");

// Events due in one change fire in this order, so a call that ends unanswered fires Ended before
// Missed.
constexpr std::array<Event, 4> kInOrder{Event::Offered, Event::Connected, Event::Ended, Event::Missed};

// Event n is bit n (Offered 1, Connected 2, Ended 4, Missed 8); bit 7 is reserved for kOfferWaits,
// so the enum must stay under seven values.
constexpr quint8 bit(Event event)
{
    return quint8(1U << static_cast<unsigned>(event));
}
// An offered call whose number is not known yet.
constexpr quint8 kOfferWaits = 1U << 7;

// The other party's number.
QString numberOf(const clsCallInfo& record)
{
    return record.Incoming() ? record.CallingID() : record.CalledId();
}

// The setting is read on every call, so switching it off takes effect at the next change; a
// missing settings object counts as off.
bool switchedOn()
{
    const clsSettings* settings = modGlobals::Settings();
    return settings && settings->CallActions();
}

// Whether the event has come for the call (the offer has its own rules).
bool hasCome(Event event, const clsCallInfo& record)
{
    // Offered always gives false here, so the loop in TakeChange never fires it; the offer goes
    // only through the kOfferWaits path.
    switch (event) {
    case Event::Offered:
        return false;
    case Event::Connected:
        return record.WasConnected();
    case Event::Ended:
        return record.Done();
    case Event::Missed:
        return record.Done() && record.Missed();
    }
    return false;
}

} // namespace

// Each watcher signal restarts m_readLater, so a burst of changes closer together than kReadDelay
// causes a single read.
CallActions::CallActions(TapiMonitor& monitor, Options options, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_file(options.rulesFile.isEmpty() ? CallActionRules::DefaultFile() : options.rulesFile)
    , m_opener(options.opener ? std::move(options.opener) : DesktopOpener())
{
    m_readLater.setSingleShot(true);
    m_readLater.setInterval(kReadDelay);
    connect(&m_readLater, &QTimer::timeout, this, &CallActions::ReadRules);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_readLater, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_readLater, qOverload<>(&QTimer::start));
    // When call actions are off at start, nothing is read and nothing is watched, so later edits
    // go unseen until ReadRules is called.
    if (!switchedOn())
        return;
    ReadRules();
}

CallActions::~CallActions() = default;

CallActions::UrlOpener CallActions::DesktopOpener()
{
    // startDetached leaves xdg-open running on its own; true means only that it started, not that
    // the address opened.
    return [](const QUrl& url, QString* why) {
        // The desktop's own choice of program, the address its one argument.
        if (QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
            return true;
        *why = QStringLiteral("xdg-open could not be started");
        return false;
    };
}

void CallActions::watch()
{
    // The folder too: an editor that saves by replacing the file leaves a watch on the old one.
    // A folder not made yet is waited for in the nearest one that is there.
    QString folder = QFileInfo(m_file).absolutePath();
    // Climbs one parent at a time until a folder exists or the root is reached (the root's
    // absolutePath is itself). For /a/b/CallActions.json with only /a present, /a/b is tried and
    // then /a is watched.
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    if (QFileInfo(folder).isDir() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    // The file is watched only while it exists; when it appears, the folder's change leads to
    // ReadRules, which adds it here.
    if (QFileInfo::exists(m_file) && !m_watcher.files().contains(m_file))
        m_watcher.addPath(m_file);
}

void CallActions::ReadRules()
{
    modLog::Guarded(kGuardName, [&] {
        watch();
        const QString shownName = TextConvert::printable(QDir::toNativeSeparators(m_file));
        QFile file(m_file);
        const bool exists = file.exists();
        QByteArray content;
        QString damaged;
        if (exists) {
            const qint64 size = file.size();
            if (!QFileInfo(m_file).isFile()) {
                // A FIFO would hold the monitor in its open.
                damaged = QStringLiteral("it is no regular file");
                // Each failure gets marker content that starts with a NUL byte and names the
                // failure. The comparison below therefore sees a change between failure kinds, or
                // between a failure and real content, while an unchanged failure is not logged
                // again.
                content = QByteArray("\0irregular", 10);
            } else if (size > CallActionRules::kMostBytes) {
                damaged = QStringLiteral("it is larger than %1 bytes").arg(CallActionRules::kMostBytes);
                // Not read: its size and time stand for its content.
                content = QByteArray("\0large ", 7) + QByteArray::number(size) + ' ' +
                          QByteArray::number(QFileInfo(file).lastModified().toMSecsSinceEpoch());
            } else if (!file.open(QIODevice::ReadOnly)) {
                damaged = file.errorString();
                content = QByteArray("\0unreadable ", 12) + damaged.toUtf8();
            } else {
                // Reads at most one byte past the limit, even if the file grew after its size was
                // taken.
                content = file.read(CallActionRules::kMostBytes + 1);
            }
        }
        // Nothing happens when neither existence nor content has changed, such as after a change
        // to another file in the folder; rulesRead is not emitted then.
        if (m_readOnce && exists == m_existed && content == m_content)
            return;
        // first is true only for the first read that gets past the check; wasThere is the
        // existence recorded before this read.
        const bool first = !std::exchange(m_readOnce, true);
        const bool wasThere = std::exchange(m_existed, exists);
        m_content = content;
        m_rules.clear();
        if (!exists) {
            // A file missing at the first read is not logged; only a file that was there and then
            // went is.
            if (!first && wasThere)
                modLog::WriteLogQuietly(
                    QStringLiteral("Call actions: the rules file \"%1\" is gone; no rules are used").arg(shownName));
            Q_EMIT rulesRead();
            return;
        }
        CallActionRules::Reading reading;
        // A reason found above skips Parse, because content then holds only the marker.
        if (damaged.isEmpty())
            reading = CallActionRules::Parse(content);
        else
            reading.damaged = damaged;
        if (!reading.damaged.isEmpty()) {
            modLog::WriteLogQuietly(
                QStringLiteral(
                    "Call actions: the rules file \"%1\" does not read (%2); no rules are used until it does")
                    .arg(shownName, TextConvert::printable(reading.damaged)));
            Q_EMIT rulesRead();
            return;
        }
        for (const QString& why : std::as_const(reading.skipped))
            modLog::WriteLogQuietly(QStringLiteral("Call actions: in the rules file \"%1\", %2")
                                        .arg(shownName, TextConvert::printable(why)));
        m_rules = reading.rules;
        modLog::WriteLogQuietly(QStringLiteral("Call actions: the rules file \"%1\" was read: %2 rules")
                                    .arg(shownName)
                                    .arg(m_rules.size()));
        Q_EMIT rulesRead();
    });
}

void CallActions::TakeChange(const CallInfoPtr& record)
{
    modLog::Guarded(QStringLiteral("CallActions:TakeChange"), [&] {
        // Records read back from a file never fire actions, and neither does a call without an ID,
        // since the fired bits are kept by ID.
        if (!record || record->source() == eS_File || !switchedOn())
            return;
        const QString callId = record->ID();
        if (callId.isEmpty())
            return;
        const bool known = m_fired.contains(callId);
        const quint8 before = m_fired.value(callId);
        quint8 fired = before;
        QList<Event> due;
        if (!known) {
            // A call first seen after it ended was offered before the monitor knew of it.
            fired |= record->Done() ? bit(Event::Offered) : kOfferWaits;
        }
        if (fired & kOfferWaits) {
            // The number often follows the offer in an event of its own: the offer waits for it,
            // but not past the call's next step nor for ever (a withheld number never comes).
            if (!numberOf(*record).isEmpty() || record->WasConnected() || record->Done()) {
                // For example, an incoming call first reported ringing without a number sets bit 7
                // and starts the wait; the next report that carries the number clears bit 7, sets
                // bit 0, fires Offered and cancels the timer.
                fired = quint8((fired & ~kOfferWaits) | bit(Event::Offered));
                due << Event::Offered;
                stopWaiting(callId);
            } else {
                waitForNumber(callId, record);
            }
        }
        // A bit, once set, is never cleared, so a repeated report of the same state fires nothing.
        for (const Event event : kInOrder) {
            if (!(fired & bit(event)) && hasCome(event, *record)) {
                fired |= bit(event);
                due << event;
            }
        }
        // A new call is always remembered, even with nothing due yet, so that its kOfferWaits bit
        // is kept.
        if (fired == before && known)
            return;
        // The bits are stored before any rule runs.
        remember(callId, fired);
        for (const Event event : std::as_const(due))
            fire(*record, event);
    });
}

void CallActions::waitForNumber(const QString& callId, const CallInfoPtr& record)
{
    // One timer per call: a later report during the wait neither restarts the timer nor adds
    // another, so the wait counts from the first report.
    if (m_waits.contains(callId))
        return;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, callId, record] {
        modLog::Guarded(QStringLiteral("CallActions:NumberWait"), [&] {
            stopWaiting(callId);
            const auto it = m_fired.find(callId);
            // The call may have been dropped by remember, or its offer already fired by
            // TakeChange; in either case the timeout does nothing.
            if (it == m_fired.end() || !(*it & kOfferWaits))
                return;
            *it = quint8((*it & ~kOfferWaits) | bit(Event::Offered));
            fire(*record, Event::Offered);
        });
    });
    m_waits.insert(callId, timer);
    timer->start(kNumberWait);
}

void CallActions::stopWaiting(const QString& callId)
{
    // deleteLater rather than delete, because this runs inside the timer's own timeout handler
    // too.
    if (QTimer* timer = m_waits.take(callId))
        timer->deleteLater();
}

void CallActions::remember(const QString& callId, quint8 fired)
{
    // An ID is added to m_order only when it is first remembered, so the cap counts calls rather
    // than updates; a call dropped here and reported again is treated as new.
    if (!m_fired.contains(callId)) {
        m_order << callId;
        while (m_order.size() > kMostRemembered) {
            const QString oldest = m_order.takeFirst();
            m_fired.remove(oldest);
            stopWaiting(oldest);
        }
    }
    m_fired.insert(callId, fired);
}

QString CallActions::lineName(const clsCallInfo& record) const
{
    // Only this monitor's own lines have their names here; a call from the LAN names no line.
    if (record.source() != eS_TAPI)
        return {};
    // LineIx is checked against the table, so a negative or out-of-range index gives no name.
    const LineTable& lines = m_monitor.Lines();
    const qint32 j = record.LineIx();
    return j >= 0 && j < lines.size() ? lines[j].LineName() : QString();
}

bool CallActions::matches(const CallActionRule& rule, const clsCallInfo& record, const QString& line) const
{
    using Direction = CallActionRule::Direction;
    if (rule.direction == Direction::Incoming && !record.Incoming())
        return false;
    if (rule.direction == Direction::Outgoing && record.Incoming())
        return false;
    // An empty rule line matches every call; otherwise case is ignored and the call's line name is
    // trimmed. A LAN call has an empty line name, so it matches only rules without a line.
    return rule.line.isEmpty() || rule.line.compare(line.trimmed(), Qt::CaseInsensitive) == 0;
}

void CallActions::fire(const clsCallInfo& record, Event event)
{
    // Checked again because a number wait can time out after call actions were switched off.
    if (m_rules.isEmpty() || !switchedOn())
        return;
    const QString line = lineName(record);
    const QHash<QString, QString> values = CallActionRules::Values(record, event, line);
    const QString what = QStringLiteral("for the %1 call %2")
                             .arg(CallActionRules::EventName(event), TextConvert::printable(record.ID()));
    const clsSettings* settings = modGlobals::Settings();
    // The limits are taken at each firing, so changed settings apply from the next event;
    // switchedOn above has already ensured that settings exists.
    m_runner.SetLimits(settings->ActionsAtOnce(), settings->ActionTimeLimit());
    for (const CallActionRule& rule : std::as_const(m_rules)) {
        // Every matching rule runs, in file order, so one event can start several actions.
        if (rule.event != event || !matches(rule, record, line))
            continue;
        if (rule.kind == CallActionRule::Kind::Program) {
            // The program is the rule's own: only its arguments take the call's values.
            QStringList arguments;
            for (const QString& argument : rule.arguments)
                arguments << CallActionRules::Fill(argument, values, false);
            m_runner.Run({rule.program, arguments, what});
            continue;
        }
        const QString text = CallActionRules::Fill(rule.url, values, true);
        // StrictMode, plus a required scheme, means that text which filled to a bare word or a
        // malformed address is logged and skipped instead of opened.
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) {
            modLog::WriteLogQuietly(QStringLiteral("Call action %1: \"%2\" is no valid address; it is not opened")
                                        .arg(what, TextConvert::printable(text)));
            continue;
        }
        QString why;
        if (m_opener(url, &why)) {
            modLog::WriteLogQuietly(QStringLiteral("Call action %1: \"%2\" was opened")
                                        .arg(what, TextConvert::printable(url.toString(QUrl::FullyEncoded))));
            Q_EMIT opened(url);
        } else {
            modLog::WriteLogQuietly(
                QStringLiteral("Call action %1: \"%2\" could not be opened (%3)")
                    .arg(what, TextConvert::printable(url.toString(QUrl::FullyEncoded)), TextConvert::printable(why)));
        }
    }
}
