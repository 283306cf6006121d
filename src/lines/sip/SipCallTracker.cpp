/*
 * Turns the softphone's call events into line call states and caller and called numbers, each call
 * under a handle dealt from m_nextHandle. OnEvent maps an event's accountaor to a device, finds
 * the call through findCall or opens one with startCall, and emits the step; CALL_CLOSED and
 * endCall drop the call from m_calls. The monitor's own dials come in through CanDial, BeginDial
 * and AnnounceDial, in that order, and carry no Call-ID until the first event for them claims one.
 * Devices are positions in m_accounts, so SetAccounts must come before the events.
 */
#include "SipCallTracker.h"

#include "clsCallInfo.h"
#include "modLog.h"

#include <QRegularExpression>

#include <algorithm>

SipCallTracker::SipCallTracker(QObject* parent)
    : QObject(parent)
{}

SipCallTracker::~SipCallTracker() = default;

// A Call-ID match wins. Failing that, an outgoing event claims the line's outgoing call that has
// no Call-ID yet and writes its id into it, so later events with that id are found by the first
// loop. An incoming event, or a line with no such call, gets nullptr.
SipCallTracker::Call* SipCallTracker::findCall(const QString& id, qint32 device, bool incoming)
{
    for (Call& call : m_calls) {
        if (!id.isEmpty() && call.id == id)
            return &call;
    }
    // An outgoing call has no Call-ID until its first progress event: one per line.
    for (Call& call : m_calls) {
        if (!incoming && !call.incoming && call.device == device && call.id.isEmpty()) {
            call.id = id;
            return &call;
        }
    }
    return nullptr;
}

void SipCallTracker::endCall(qint32 handle)
{
    const auto found = m_calls.constFind(handle);
    if (found == m_calls.constEnd())
        return;
    // Copied before removal so that the signal still has the device and the handle; an unknown
    // handle does nothing.
    const Call call = found.value();
    m_calls.remove(handle);
    Q_EMIT CallState(call.device, call.handle, ls_Disconnected);
}

void SipCallTracker::EndAll()
{
    // endCall removes entries, so the loop runs over a copy of the keys.
    const QList<qint32> handles = m_calls.keys();
    for (const qint32 handle : handles)
        endCall(handle);
}

bool SipCallTracker::IsLive(qint32 handle) const
{
    return m_calls.contains(handle);
}

qint32 SipCallTracker::DeviceOf(qint32 handle) const
{
    const auto found = m_calls.constFind(handle);
    return found == m_calls.constEnd() ? -1 : found->device;
}

SipCallTracker::Call& SipCallTracker::startCall(qint32 device, const QString& id, bool incoming,
                                                const QJsonObject& event, bool ringing)
{
    // A softphone that reports calls and never closes them must not fill the memory.
    QList<qint32> onLine;
    for (const Call& open : std::as_const(m_calls)) {
        if (open.device == device)
            onLine << open.handle;
    }
    if (onLine.size() >= kMaxCallsPerLine) {
        // Handles only grow, so the smallest open one is the oldest: with 16 calls open on a line,
        // e.g. 0x20001 to 0x20010, the next call first ends 0x20001 with ls_Disconnected.
        const qint32 oldest = *std::min_element(onLine.cbegin(), onLine.cend());
        modLog::WriteLogQuietly(QStringLiteral("SIP: %1 has %2 open calls; the oldest, %3, is ended")
                                    .arg(m_accounts[device].aor)
                                    .arg(onLine.size())
                                    .arg(oldest));
        endCall(oldest);
    }
    Call call;
    call.handle = m_nextHandle++;
    call.device = device;
    call.id = id;
    call.incoming = incoming;
    // Inserted before any signal, so a slot that asks IsLive or DeviceOf already sees the call.
    m_calls.insert(call.handle, call);
    const QString peer = SipAccount::UserOf(event.value(QStringLiteral("peeruri")).toString());
    const QString name = event.value(QStringLiteral("peerdisplayname")).toString();
    const QString own = m_accounts[device].user;
    const qint32 handle = call.handle;
    if (incoming) {
        Q_EMIT CallState(device, handle, ls_Offering);
        if (ringing)
            Q_EMIT CallState(device, handle, ls_Ring);
        Q_EMIT CallerId(device, handle, peer, name);
        Q_EMIT CalledId(device, handle, own, QString());
    } else {
        // Dialled elsewhere (baresip's own keys, in attach mode): followed all the same.
        Q_EMIT CallState(device, handle, ls_Dialing);
        Q_EMIT CallerId(device, handle, own, QString());
        Q_EMIT CalledId(device, handle, peer, name);
    }
    // Returns the stored entry, not the local copy, so OnEvent's later changes such as established
    // reach m_calls.
    return m_calls[handle];
}

void SipCallTracker::OnEvent(const QJsonObject& event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    if (!type.startsWith(QLatin1String("CALL_")))
        return; // shutdown and the like
    const qint32 device = SipAccount::IndexOf(m_accounts, event.value(QStringLiteral("accountaor")).toString());
    if (device < 0) {
        modLog::WriteLogQuietly(QStringLiteral("SIP: event for an unknown account skipped: ") +
                                event.value(QStringLiteral("accountaor")).toString());
        return;
    }
    const QString id = event.value(QStringLiteral("id")).toString();
    // Anything but "outgoing", a missing direction included, counts as incoming.
    const bool incoming = event.value(QStringLiteral("direction")).toString() != QLatin1String("outgoing");

    if (type == QLatin1String("CALL_INCOMING")) {
        // A repeated CALL_INCOMING for a Call-ID already followed opens nothing new.
        if (!findCall(id, device, incoming))
            startCall(device, id, true, event, true);
        return;
    }
    Call* call = findCall(id, device, incoming);
    if (!call) {
        // The first word of a call need not be CALL_INCOMING: an account that answers by itself
        // reports its call first as established, and a call that began while we could not
        // listen turns up in the middle. Each is followed from its first event with a Call-ID
        // (an outgoing call's first description has none), unless it has ended already.
        if (id.isEmpty() || m_closedIds.contains(id) || type == QLatin1String("CALL_CLOSED"))
            return;
        // Without ringing: such a call is past its offering and gets no ls_Ring.
        call = &startCall(device, id, incoming, event, false);
    }
    if (type == QLatin1String("CALL_RINGING")) {
        Q_EMIT CallState(call->device, call->handle, ls_RingBack);
    } else if (type == QLatin1String("CALL_PROGRESS")) {
        Q_EMIT CallState(call->device, call->handle, ls_Proceeding);
    } else if (type == QLatin1String("CALL_ESTABLISHED")) {
        call->established = true;
        Q_EMIT CallState(call->device, call->handle, ls_Connected);
    } else if (type == QLatin1String("CALL_CLOSED")) {
        // Copied because removing it from m_calls leaves the pointer dangling.
        const Call ended = *call;
        m_calls.remove(ended.handle);
        m_closedIds.append(ended.id);
        // Keeps the last 64 (16 × 4) Call-IDs, oldest dropped first, so a late event for one of
        // these calls does not reopen it.
        if (m_closedIds.size() > kMaxCallsPerLine * 4)
            m_closedIds.removeFirst();
        const QString reason = event.value(QStringLiteral("param")).toString();
        // An incoming call closed before CALL_ESTABLISHED counts as dropped whatever the reason;
        // an outgoing one whose param starts with "486" (Busy Here) gives ls_Busy before
        // ls_Disconnected.
        if (ended.incoming && !ended.established) {
            Q_EMIT CallState(ended.device, ended.handle, ls_OfferedCallDropped);
        } else if (!ended.incoming && reason.startsWith(QLatin1String("486"))) {
            Q_EMIT CallState(ended.device, ended.handle, ls_Busy);
            Q_EMIT CallState(ended.device, ended.handle, ls_Disconnected);
        } else {
            Q_EMIT CallState(ended.device, ended.handle, ls_Disconnected);
        }
    }
}

void SipCallTracker::OnCallList(const QString& answer)
{
    static const QRegularExpression count(QStringLiteral("Active calls \\((\\d+)\\)"));
    const QRegularExpressionMatch match = count.match(answer);
    // Only a count of 0 ends the calls, e.g. "Active calls (0)"; a nonzero count, or an answer
    // without that text, leaves them as they are.
    if (match.hasMatch() && match.captured(1).toInt() == 0)
        EndAll();
}

bool SipCallTracker::CanDial(qint32 device) const
{
    for (const Call& call : std::as_const(m_calls)) {
        // An outgoing call not yet established blocks the line, one from BeginDial without a
        // Call-ID included; this keeps findCall's rule of one unnamed outgoing call per line.
        if (call.device == device && !call.incoming && !call.established)
            return false;
    }
    return true;
}

qint32 SipCallTracker::BeginDial(qint32 device)
{
    // Stored silently with an empty Call-ID so that the softphone's first event for it is matched
    // by its line; the signals come later from AnnounceDial.
    Call call;
    call.handle = m_nextHandle++;
    call.device = device;
    call.incoming = false;
    m_calls.insert(call.handle, call);
    return call.handle;
}

void SipCallTracker::AnnounceDial(qint32 handle, const QString& number)
{
    const qint32 device = DeviceOf(handle);
    // A call closed, or ended by EndAll, between BeginDial and now has no device, and nothing is
    // told.
    if (device < 0)
        return;
    Q_EMIT CallState(device, handle, ls_Dialing);
    // The line's own number is the account's user: the call table's Local Number.
    Q_EMIT CallerId(device, handle, m_accounts[device].user, QString());
    Q_EMIT CalledId(device, handle, number, QString());
}
