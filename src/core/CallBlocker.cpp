/*
 * Screens incoming TAPI calls against the block list and decides, by record ID, whether a change
 * reaches the consumers. Admit is asked on each change. An offered call on a line that reports
 * callers is first held, then judged once a change brings its caller; judging marks it Passed or
 * Blocked and may queue a rejection through the line host. A held call that never gets its caller
 * is handed to the monitor's CallChanged by a timer. Entries stay in m_calls until their record is
 * Done, and the whole table is cleared if it reaches kMostCalls.
 */
#include "CallBlocker.h"

#include "BlockedCall.h"
#include "LineEventAdapter.h"
#include "TapiMonitor.h"
#include "TextConvert.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QTimer>

namespace {

// The screened calls of lines that never end their calls must not fill the memory.
constexpr qsizetype kMostCalls = 4096;

// With no settings object yet, the list counts as switched off instead of dereferencing null.
bool listInUse()
{
    const clsSettings* settings = modGlobals::Settings();
    return settings && settings->UseBlockList();
}

} // namespace

CallBlocker::CallBlocker(TapiMonitor& monitor, const QString& listFile)
    : m_monitor(monitor)
    , m_list(listFile)
{}

CallBlocker::~CallBlocker() = default;

qsizetype CallBlocker::Held() const
{
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [](const Call& call) { return call.verdict == Verdict::Held; });
}

// A call counts as offered only while it is incoming, never connected and not done, and its line
// state is offering or ringing; any later state ends holding.
bool CallBlocker::offered(const clsCallInfo& record)
{
    const eLineStates state = record.LineState();
    return record.Incoming() && !record.WasConnected() && !record.Done() && (state == ls_Offering || state == ls_Ring);
}

// Calls are held only while the setting is on and the list has at least one entry, so an empty
// list never delays a call.
bool CallBlocker::active()
{
    return listInUse() && !m_list.IsEmpty();
}

// A line index outside the monitor's table counts as not reporting callers, so such a call is
// never held.
bool CallBlocker::reportsCallers(const clsCallInfo& record) const
{
    const LineTable& lines = m_monitor.Lines();
    const qint32 j = record.LineIx();
    return j >= 0 && j < lines.size() && lines[j].HasCallerId();
}

// Only a held call waits; a passed or blocked call, or one never screened, does not.
bool CallBlocker::WaitsForCaller(const clsCallInfo& record) const
{
    const auto found = m_calls.constFind(record.ID());
    return found != m_calls.constEnd() && found->verdict == Verdict::Held;
}

// Returns whether this change may go to the consumers; null records and records from any source
// other than TAPI always pass.
bool CallBlocker::Admit(const CallInfoPtr& record, bool callerKnown)
{
    if (!record || record->source() != eS_TAPI)
        return true;
    const QString id = record->ID();
    auto found = m_calls.find(id);
    // A change that brings the caller while the call is still offered is judged, whether the call
    // was held or never seen; a call already Passed or Blocked is not judged again. Example: a
    // held call gets its caller-ID event, is judged Blocked, and this change passes so the call
    // shows as blocked.
    if (callerKnown && offered(*record) && (found == m_calls.end() || found->verdict == Verdict::Held)) {
        if (found == m_calls.end()) {
            // Clearing at the cap also forgets the verdicts of open calls, which then count as
            // unseen on their next change.
            if (m_calls.size() >= kMostCalls)
                m_calls.clear();
            found = m_calls.insert(id, Call{});
        }
        judge(record, *found);
        return true;
    }
    // For an unseen call whose caller is not known yet: it is held only if it is offered,
    // screening is active and its line can deliver a caller.
    if (found == m_calls.end()) {
        if (!offered(*record) || !active() || !reportsCallers(*record))
            return true;
        if (m_calls.size() >= kMostCalls)
            m_calls.clear();
        m_calls.insert(id, Call{Verdict::Held, record});
        // A line that never tells the caller must not keep the call from showing.
        QTimer::singleShot(kHoldMs, this, [this, id] { releaseHeld(id); });
        // False keeps this change from the consumers; the stored record lets releaseHeld replay
        // it.
        return false;
    }
    Call& call = *found;
    switch (call.verdict) {
    case Verdict::Held:
        // While the call is still offered and waiting, its further ring changes stay hidden too.
        if (offered(*record))
            return false;
        // Answered or ended before its caller was known: shown as it is.
        call.verdict = Verdict::Passed;
        call.record.reset();
        break;
    // Until a blocked call is connected, each change sets the blocked message on it again.
    case Verdict::Blocked:
        if (!record->WasConnected())
            record->SetLastMsg(BlockedCall::kMessage);
        break;
    case Verdict::Passed:
        break;
    }
    // A done call leaves the table, so only open calls stay in it, apart from those lost when it
    // is cleared at the cap.
    if (record->Done())
        m_calls.erase(found);
    return true;
}

// Passed is set first, so with the list switched off or no matching entry the call is shown
// normally and is not judged again.
void CallBlocker::judge(const CallInfoPtr& record, Call& call)
{
    call.record.reset();
    call.verdict = Verdict::Passed;
    if (!listInUse())
        return;
    const QString number = record->CallingID();
    const std::optional<BlockList::Entry> entry = m_list.Match(number);
    if (!entry)
        return;
    call.verdict = Verdict::Blocked;
    record->SetLastMsg(BlockedCall::kMessage);
    const LineEventAdapter* host = m_monitor.Host();
    // Rejecting needs both the setting and a host that can control this call; otherwise the call
    // is only marked and logged.
    const bool reject = modGlobals::Settings()->RejectBlockedCalls() && host && host->CanControlCall(record->ID());
    // A blank number is logged as withheld; any other number is made printable for the log.
    const QString caller =
        number.trimmed().isEmpty() ? QStringLiteral("a withheld number") : TextConvert::printable(number);
    const QString what = reject ? QStringLiteral("rejected")
                         : modGlobals::Settings()->RejectBlockedCalls()
                             ? QStringLiteral("it rings on unannounced (its line cannot reject calls)")
                             : QStringLiteral("it rings on unannounced (rejecting is switched off)");
    modLog::WriteLogQuietly(QStringLiteral("Block list: call %1 from %2 blocked by the entry \"%3\"; %4")
                                .arg(record->Handle())
                                .arg(caller, TextConvert::printable(entry->text), what));
    if (reject) {
        // Not from inside the change: the line reports the end while the consumers still hear of
        // the offer, and they must hear of both in order.
        const QString id = record->ID();
        QTimer::singleShot(0, this, [this, id] { this->reject(id); });
    }
}

// Runs later from the event loop, so it checks again for a host and for a stop in progress. A
// non-zero result is logged only while the call is still in the table, that is, not yet ended.
void CallBlocker::reject(const QString& id)
{
    modLog::Guarded(QStringLiteral("CallBlocker:Reject"), [&] {
        LineEventAdapter* host = m_monitor.Host();
        if (!host || m_monitor.Terminating() || modGlobals::ShuttingDown())
            return;
        const qint32 result = host->ControlCall(id, false);
        if (result != 0 && m_calls.contains(id))
            modLog::WriteLogQuietly(
                QStringLiteral("Block list: the blocked call could not be rejected (%1)").arg(result));
    });
}

// Called when a hold times out. A call that is still held becomes Passed and its stored record
// goes to the monitor's CallChanged, which shows it without a caller. Calls that were judged or
// erased meanwhile are left alone.
void CallBlocker::releaseHeld(const QString& id)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end() || found->verdict != Verdict::Held)
        return;
    const CallInfoPtr record = found->record;
    found->verdict = Verdict::Passed;
    found->record.reset();
    // The verdict is changed before this check, so the call is not held again even when it is not
    // replayed.
    if (!record || !m_monitor.Host() || m_monitor.Terminating() || modGlobals::ShuttingDown())
        return;
    modLog::Guarded(QStringLiteral("CallBlocker:Release"), [&] { m_monitor.CallChanged(record); });
}
