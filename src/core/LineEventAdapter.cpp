/*
 * Turns the events of the line controls into log lines and into changes of call records. Each
 * control is made by the provider and known by its position k, while its Tag holds the index of
 * the monitored line it serves. Handlers map k to that line, find or create the record by call
 * handle, update it, and pass it through changed, which asks the monitor's screen, tells the
 * monitor and forgets ended calls. Every handler catches all errors and logs them quietly.
 * Answering and hanging up find the same records by ID.
 */
#include "LineEventAdapter.h"

#include "LineProviders.h"
#include "MorvekError.h"
#include "TapiMonitor.h"
#include "TextConvert.h"
#include "clsCallInfos.h"
#include "clsIdentification.h"
#include "iNameLookup.h"
#include "modLog.h"

namespace {

// An event handler must never let an error reach the event loop, not even one of the log file.
void logErrorQuietly(const QString& prefix)
{
    // An error number of 0 is logged as 51, so the entry still carries a number.
    const ErrorInfo error = CurrentError();
    modLog::LogErrorQuietly(error.number == 0 ? 51 : error.number, prefix + error.description);
}

const QString kCallStatePrefix = QStringLiteral("OCX:OnCallState: ");

} // namespace

LineEventAdapter::LineEventAdapter(TapiMonitor& monitor)
    : m_monitor(monitor)
    , m_provider(LineProviders::Create(this))
{
    // Member 0 is made at once, so the array is never empty.
    Control(0);
}

LineEventAdapter::~LineEventAdapter()
{
    // The controls go before their provider.
    for (const QPointer<VERazad>& control : std::as_const(m_controls))
        delete control.data();
    // A control already deleted elsewhere leaves a null QPointer, and deleting null does nothing.
    delete m_out.data();
    m_provider.reset();
}

VERazad* LineEventAdapter::Control(qint16 k)
{
    // Grows the array up to k. Each new member gets the next index and has its events wired to
    // this adapter; asking for k = 3 with one member makes members 1, 2 and 3.
    while (m_controls.size() <= k) {
        VERazad* control = m_provider->CreateControl(this);
        control->SetIndex(static_cast<qint16>(m_controls.size()));
        connect(control, &VERazad::OnLineState, this, &LineEventAdapter::VERazad_OnLineState);
        connect(control, &VERazad::OnCallerId, this, &LineEventAdapter::VERazad_OnCallerId);
        connect(control, &VERazad::OnHookState, this, &LineEventAdapter::VERazad_OnHookState);
        connect(control, &VERazad::OnConsultState, this, &LineEventAdapter::VERazad_OnConsultState);
        connect(control, &VERazad::OnCalledId, this, &LineEventAdapter::VERazad_OnCalledId);
        connect(control, &VERazad::OnCallState, this, &LineEventAdapter::VERazad_OnCallState);
        // Event 20 is not handled.
        m_controls << control;
    }
    return m_controls[k];
}

VERazad* LineEventAdapter::OutControl()
{
    // Its events are not followed: a dialled call shows up through its line's own member.
    if (!m_out)
        m_out = m_provider->CreateControl(this);
    return m_out;
}

VERazad* LineEventAdapter::controlOfLine(qint32 j) const
{
    const QString tag = QString::number(j);
    for (const QPointer<VERazad>& control : m_controls) {
        if (control && control->Tag() == tag)
            return control;
    }
    return nullptr;
}

bool LineEventAdapter::CanControlCall(const QString& id) const
{
    // False for an unknown ID, a line without a control, or a device that cannot control calls.
    const CallInfoPtr record = m_calls.FindById(id);
    const VERazad* control = record ? controlOfLine(record->LineIx()) : nullptr;
    return control && control->CanControlCalls();
}

qint32 LineEventAdapter::ControlCall(const QString& id, bool answer)
{
    const CallInfoPtr record = m_calls.FindById(id);
    VERazad* control = record ? controlOfLine(record->LineIx()) : nullptr;
    // -1 means that no control could act; otherwise the result of the control's Answer or HangUp
    // for the record's handle is returned.
    if (!control || !control->CanControlCalls())
        return -1;
    return answer ? control->Answer(record->Handle()) : control->HangUp(record->Handle());
}

qint32 LineEventAdapter::lineOf(qint16 k) const
{
    // An unknown or deleted member throws, and the handler's catch turns that into a quiet log
    // line.
    if (k < 0 || k >= m_controls.size() || !m_controls[k])
        throw MorvekError(MorvekError::SubscriptOutOfRange, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Subscript out of range"));
    // The Tag holds the line's index in the monitor's line table.
    return TextConvert::toInt32(m_controls[k]->Tag());
}

QString LineEventAdapter::lineName(qint32 j) const
{
    // Like lineOf, this throws for a line outside the monitor's table.
    if (j < 0 || j >= m_monitor.Lines().size())
        throw MorvekError(MorvekError::SubscriptOutOfRange, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Subscript out of range"));
    return m_monitor.Lines()[j].LineName();
}

void LineEventAdapter::LogLineEvent(qint16 k, const QString& text)
{
    // Two lookups: member k to line index, then line index to line name.
    modLog::WriteLog(lineName(lineOf(k)) + QLatin1Char(' ') + text);
}

void LineEventAdapter::LogCallEvent(const clsCallInfo& record)
{
    modLog::WriteLog(QString::number(record.Handle()) + QLatin1Char(' ') + lineName(record.LineIx()) +
                     QLatin1Char(' ') + record.LastMsg());
}

void LineEventAdapter::VERazad_OnLineState(qint16 k, qint32 state, qint32 code)
{
    try {
        QString text;
        // States other than 0, 1 and 2 log the line name with an empty text.
        switch (state) {
        case 0:
            text = QStringLiteral("Telephone device is activated");
            break;
        case 1:
            text = QStringLiteral("Telephone device is deactivated");
            break;
        case 2:
            text = QStringLiteral("Error: ") + Control(k)->ErrorText(code);
            break;
        default:
            break;
        }
        LogLineEvent(k, text);
    } catch (...) {
        logErrorQuietly(QStringLiteral("OCX:OnLineState: "));
    }
}

void LineEventAdapter::VERazad_OnHookState(qint16 k, bool onHook)
{
    try {
        LogLineEvent(k, onHook ? QStringLiteral("On hook") : QStringLiteral("Off hook"));
    } catch (...) {
        logErrorQuietly(QStringLiteral("OCX:OnHookState: "));
    }
}

void LineEventAdapter::VERazad_OnConsultState(qint16 k, qint32 state, qint32 code, qint32, qint32)
{
    try {
        static const char* const texts[] = {"Consult Call-Started",
                                            "Consult Call-Proceeding...",
                                            "Consult Call-Dialing...",
                                            "Consult Call-Connected",
                                            "Consult Call-Remote party disconnected",
                                            "Consult Call-Busy",
                                            nullptr,
                                            "Consult Call-Waiting cisconnection",
                                            "Consult Call-Disconnected",
                                            "Consult Call-No dial tone detected",
                                            "Consult Call-Dial tone detected",
                                            "Consult Call-Ringback tone detected"};
        // State 6 is the error entry, whose slot in the table is null, so its text comes from the
        // control. States outside the table log an empty text.
        QString text;
        if (state == 6)
            text = QStringLiteral("Consult Call-Error: ") + Control(k)->ErrorText(code);
        else if (state >= 0 && state < static_cast<qint32>(std::size(texts)))
            text = QString::fromLatin1(texts[state]);
        LogLineEvent(k, text);
    } catch (...) {
        logErrorQuietly(QStringLiteral("OCX:OnConsultState: "));
    }
}

CallInfoPtr LineEventAdapter::recordOf(qint32 handle, qint16 k)
{
    // Each handle keeps one record among the open calls, made on its first event; null means it
    // could not be made and is reported as out of memory.
    const CallInfoPtr record = m_calls.GetCallInfo(handle);
    if (!record)
        throw MorvekError(MorvekError::OutOfMemory, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("The call record of handle %1 cannot be made").arg(handle));
    // Source and line are set on every event, so the record is marked as a TAPI call of the line
    // that last reported it.
    record->Setsource(eS_TAPI);
    record->SetLineIx(lineOf(k));
    return record;
}

void LineEventAdapter::VERazad_OnCallState(qint16 k, qint32 state, qint32 code, qint32, qint32 handle)
{
    try {
        const CallInfoPtr record = recordOf(handle, k);
        record->SetLineState(state);
        // Only the error state sets a message here; other states keep the last one.
        if (state == ls_Error)
            record->SetLastMsg(QStringLiteral("Error: ") + Control(k)->ErrorText(code));
        // Nothing more is done or logged when the adapter was freed during the change.
        if (!changed(record))
            return;
        LogCallEvent(*record);
    } catch (...) {
        logErrorQuietly(kCallStatePrefix);
    }
}

bool LineEventAdapter::changed(const CallInfoPtr& record, bool callerKnown)
{
    // A consumer's error box runs an event loop, in which a stop may end the monitor's lines and
    // free this adapter.
    const QPointer<LineEventAdapter> self(this);
    // Admitted starts true, so with no screen every change goes to the monitor.
    bool admitted = true;
    if (iCallScreen* screen = m_monitor.Screen())
        CallChangedStep(30, [&] { admitted = screen->Admit(record, callerKnown); });
    if (admitted)
        m_monitor.CallChanged(record);
    // self becomes null if the adapter was destroyed inside CallChanged, and then its members may
    // not be touched.
    if (!self)
        return false;
    // A done record leaves the open calls after the monitor has heard of it, or after the screen
    // held it back.
    if (record->Done())
        CallChangedStep(280, [&] { m_calls.Remove(*record); });
    return true;
}

void LineEventAdapter::VERazad_OnCallerId(qint16 k, qint32 result, const QString& number, const QString& name,
                                          qint32 handle)
{
    partyEvent(true, k, result, number, name, handle);
}

void LineEventAdapter::VERazad_OnCalledId(qint16 k, qint32 result, const QString& number, const QString& name,
                                          qint32 handle)
{
    partyEvent(false, k, result, number, name, handle);
}

void LineEventAdapter::partyEvent(bool calling, qint16 k, qint32 result, const QString& number, const QString& name,
                                  qint32 handle)
{
    // A failure in the called-party handler is logged like one in the calling-party handler,
    // under its own prefix.
    const QString prefix = calling ? kCallStatePrefix : QStringLiteral("OCX:OnCalledId: ");
    try {
        const CallInfoPtr record = recordOf(handle, k);
        const QString party = calling ? QStringLiteral("Caller") : QStringLiteral("Called");
        // Results 0 and 153 both count as a delivered party; any other result is reported with the
        // control's error text.
        if (result != 0 && result != 153) {
            record->SetLastMsg(party + QStringLiteral(" ID Error: ") + Control(k)->ErrorText(result));
            // A called-party error drops the call's record at once, without telling the monitor. A
            // calling-party error reaches the monitor only when the screen is holding the call for
            // its caller.
            if (!calling) {
                m_calls.Remove(handle);
            } else if (const iCallScreen* screen = m_monitor.Screen(); screen && screen->WaitsForCaller(*record)) {
                // A withheld number is what the screen waited for.
                if (!changed(record, true))
                    return;
            }
        } else {
            // The message keeps the number and name exactly as the line delivered them, before any
            // phone book name.
            record->SetLastMsg(party + QStringLiteral(" ID Number: ") + number + QLatin1Char(' ') + party +
                               QStringLiteral(" ÌD Name: ") + name);
            // The phone book's name wins; where it knows none, the name the line delivers is shown
            // (a SIP display name, an exchange's directory), but it is not put into the phone book.
            const QString lineName = name.trimmed();
            if (calling) {
                record->SetCallingID(number);
                NameLookup::TakeCallingName(*record, m_monitor.PhoneBook());
                // Example: with no phone book entry for the number and the line name "Reception",
                // the call shows Reception; with an entry, the phone book's name is shown.
                if (record->CallingName().isEmpty())
                    record->SetCallingName(lineName);
            } else {
                record->SetCalledId(number);
                NameLookup::TakeCalledName(*record, m_monitor.PhoneBook());
                if (record->CalledName().isEmpty())
                    record->SetCalledName(lineName);
            }
            // callerKnown is true only for a calling party, so only such an event can end a
            // screen's hold.
            if (!changed(record, calling))
                return;
        }
        // Logged only when the adapter survived the change.
        LogCallEvent(*record);
    } catch (...) {
        logErrorQuietly(prefix);
    }
}
