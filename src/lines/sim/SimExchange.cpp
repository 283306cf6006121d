/*
 * Keeps the simulated lines and their live calls, and turns what controls ask and what tests, the
 * bus driver or scenarios do into events on the controls. Controls register through Open; each
 * event is raised synchronously, via raise and controlsOn, on every still-existing control whose
 * opened device matches. A call lives in m_calls from newCall until a final state. Unknown lines
 * or handles throw MorvekError, while LineCaps, Open and DialFromControl return error codes
 * instead.
 */
#include "SimExchange.h"

#include "MorvekError.h"
#include "SimLineControl.h"
#include "TextConvert.h"
#include "VERazad.h"
#include "clsCallInfo.h"
#include "mvkghlp.h"

#include <QTimer>

namespace {

MorvekError badInput(const QString& text)
{
    return MorvekError(MorvekError::InvalidArgument, QStringLiteral("SimLines"), text);
}

QString storedText(const QString& name, const QString& fallback)
{
    return reg_GetSettingString(SimExchange::kKeyPath, name, fallback);
}

// Reads a setting as text, with the fallback's decimal form as the default; text that is not a
// number also gives the fallback, so a stored "three" for Lines counts as the default.
qint32 storedNumber(const QString& name, qint32 fallback)
{
    const QString text = storedText(name, QString::number(fallback));
    return TextConvert::isNumber(text) ? TextConvert::toInt32(text) : fallback;
}

bool isFinal(qint32 state)
{
    return state == ls_Disconnected || state == ls_Error || state == ls_OfferedCallDropped;
}

} // namespace

SimExchange::SimExchange(QObject* parent)
    : QObject(parent)
{
    QList<Device> devices;
    for (int i = 0; i < kDefaultLines; ++i)
        devices << Device{QStringLiteral("Simulated line %1").arg(i + 1), QString(), true, 0, 0};
    m_devices = devices;
}

SimExchange::~SimExchange() = default;

void SimExchange::LoadConfiguration()
{
    // The line count is clamped to 0..64, so a stored 100 gives 64 lines and a negative count
    // gives none; per-line keys are numbered from 0, as in Line0Name, while default names count
    // from 1.
    const qint32 count = qBound(0, storedNumber(QStringLiteral("Lines"), kDefaultLines), 64);
    QList<Device> devices;
    for (qint32 i = 0; i < count; ++i) {
        Device device;
        device.name = storedText(QStringLiteral("Line%1Name").arg(i), QStringLiteral("Simulated line %1").arg(i + 1));
        device.number = storedText(QStringLiteral("Line%1Number").arg(i), QString());
        device.callerId = storedNumber(QStringLiteral("Line%1CallerId").arg(i), 1) != 0;
        device.controlsCalls = storedNumber(QStringLiteral("Line%1ControlsCalls").arg(i), 1) != 0;
        device.capsError = storedNumber(QStringLiteral("Line%1CapsError").arg(i), 0);
        device.openError = storedNumber(QStringLiteral("Line%1OpenError").arg(i), 0);
        devices << device;
    }
    m_devices = devices;
    m_dialError = storedNumber(QStringLiteral("DialError"), 0);
    m_answerDialledAfter = qMax(0, storedNumber(QStringLiteral("AnswerDialledAfter"), 0));
}

void SimExchange::SetDevices(const QList<Device>& devices)
{
    m_devices = devices;
}

qint32 SimExchange::LineCount() const
{
    return static_cast<qint32>(m_devices.size());
}

QString SimExchange::LineName(qint32 device) const
{
    checkDevice(device);
    return m_devices[device].name;
}

// Error codes come before flags: for an unknown device (3) or a preset capsError, flags is left
// untouched. Otherwise a device with caller ID gets kCapsCallerId and one without gets 0.
qint32 SimExchange::LineCaps(qint32 device, qint32& flags) const
{
    if (device < 0 || device >= m_devices.size())
        return 3;
    const Device& d = m_devices[device];
    if (d.capsError != 0)
        return d.capsError;
    flags = d.callerId ? VERazad::kCapsCallerId : 0;
    return 0;
}

// Registers the control once, however often it opens devices; it receives a device's events only
// while its OpenedDevice equals that device, so opening another device moves it.
qint32 SimExchange::Open(SimLineControl* control, qint32 device)
{
    if (device < 0 || device >= m_devices.size())
        return 3;
    if (m_devices[device].openError != 0)
        return m_devices[device].openError;
    control->SetOpenedDevice(device);
    if (!m_controls.contains(control))
        m_controls << control;
    return 0;
}

// Checks run in order: no opened device gives 3, a preset dial error comes next, then a blank
// number gives 18. On success nothing has happened yet when 0 is returned.
qint32 SimExchange::DialFromControl(SimLineControl* control, const QString& number)
{
    const qint32 device = control->OpenedDevice();
    if (device < 0)
        return 3;
    if (m_dialError != 0)
        return m_dialError;
    if (number.trimmed().isEmpty())
        return 18;
    // A driver reports the progress of the call after the dial operation has returned.
    QTimer::singleShot(0, this, [this, device, number] {
        // The device list may have been replaced by a shorter one before this runs; then the dial
        // is dropped.
        if (device >= m_devices.size())
            return;
        const qint32 handle = DialOut(device, number);
        State(handle, ls_RingBack);
        if (m_answerDialledAfter <= 0)
            return;
        // With AnswerDialledAfter 2, the call is answered 2 s after ringback starts and ended 6 s
        // after it, each step only if the call is still live.
        QTimer::singleShot(m_answerDialledAfter * 1000, this, [this, handle] {
            if (IsLive(handle))
                State(handle, ls_Connected);
        });
        QTimer::singleShot(m_answerDialledAfter * 3000, this, [this, handle] {
            if (IsLive(handle))
                State(handle, ls_Disconnected);
        });
    });
    return 0;
}

QString SimExchange::ErrorText(qint32 code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Success");
    case 1:
        return QStringLiteral("The line device is in use by another application");
    case 2:
        return QStringLiteral("The line device is out of service");
    case 3:
        return QStringLiteral("There is no such line device, or it is not open");
    case 5:
        return QStringLiteral("The caller's number is withheld");
    case 17:
        return QStringLiteral("No dial tone");
    case 18:
        return QStringLiteral("The number cannot be dialled");
    case 153:
        return QStringLiteral("The caller's number is not available");
    default:
        return QStringLiteral("Line error %1").arg(code);
    }
}

void SimExchange::checkDevice(qint32 device) const
{
    if (device < 0 || device >= m_devices.size())
        throw badInput(
            QStringLiteral("There is no line %1 (the lines are 0 to %2)").arg(device).arg(m_devices.size() - 1));
}

qint32 SimExchange::deviceOf(qint32 handle) const
{
    const auto found = m_calls.constFind(handle);
    if (found == m_calls.constEnd())
        throw badInput(QStringLiteral("There is no call with handle %1").arg(handle));
    return found.value();
}

// Handles are never reused within one exchange: the first call gets kFirstHandle, the next
// kFirstHandle + 1, and so on, even after earlier calls have ended.
qint32 SimExchange::newCall(qint32 device)
{
    checkDevice(device);
    const qint32 handle = m_nextHandle++;
    m_calls.insert(handle, device);
    return handle;
}

QList<SimLineControl*> SimExchange::controlsOn(qint32 device) const
{
    QList<SimLineControl*> controls;
    for (const QPointer<SimLineControl>& control : m_controls) {
        if (control && control->OpenedDevice() == device)
            controls << control.data();
    }
    return controls;
}

// Destroyed controls are pruned from m_controls first; emitOn then runs for each matching control
// in registration order, so the handlers run before this returns.
template <typename Emit> void SimExchange::raise(qint32 device, Emit emitOn)
{
    m_controls.removeAll(nullptr);
    for (SimLineControl* control : controlsOn(device))
        emitOn(control);
}

qint32 SimExchange::Offer(qint32 device)
{
    const qint32 handle = newCall(device);
    State(handle, ls_Offering);
    return handle;
}

qint32 SimExchange::Seize(qint32 device)
{
    const qint32 handle = newCall(device);
    State(handle, ls_DialTone);
    return handle;
}

// A full outgoing sequence on one handle: DialTone, Dialing, the line's own number as caller ID if
// it is known, the dialled number as called ID, then Proceeding.
qint32 SimExchange::DialOut(qint32 device, const QString& number)
{
    const qint32 handle = Seize(device);
    State(handle, ls_Dialing);
    // A line that knows its own number reports it as the calling party: the call's local number.
    const QString own = device >= 0 && device < m_devices.size() ? m_devices[device].number : QString();
    if (!own.isEmpty())
        CallerId(handle, own, QString());
    CalledId(handle, number, QString());
    State(handle, ls_Proceeding);
    return handle;
}

void SimExchange::CallerId(qint32 handle, const QString& number, const QString& name, qint32 result)
{
    raise(deviceOf(handle), [&](SimLineControl* c) { Q_EMIT c->OnCallerId(c->Index(), result, number, name, handle); });
}

void SimExchange::CalledId(qint32 handle, const QString& number, const QString& name, qint32 result)
{
    raise(deviceOf(handle), [&](SimLineControl* c) { Q_EMIT c->OnCalledId(c->Index(), result, number, name, handle); });
}

void SimExchange::State(qint32 handle, qint32 state, qint32 code)
{
    // Looking up the device first means that a state for an ended or unknown handle throws,
    // including a second final state for the same call.
    const qint32 device = deviceOf(handle);
    // The call ends for the exchange before the event: a handler may already offer the next one.
    if (isFinal(state))
        m_calls.remove(handle);
    raise(device, [&](SimLineControl* c) { Q_EMIT c->OnCallState(c->Index(), state, code, 0, handle); });
}

void SimExchange::LineState(qint32 device, qint32 state, qint32 code)
{
    checkDevice(device);
    raise(device, [&](SimLineControl* c) { Q_EMIT c->OnLineState(c->Index(), state, code); });
}

void SimExchange::Hook(qint32 device, bool onHook)
{
    checkDevice(device);
    raise(device, [&](SimLineControl* c) { Q_EMIT c->OnHookState(c->Index(), onHook); });
}

void SimExchange::Consult(qint32 device, qint32 state, qint32 code)
{
    checkDevice(device);
    raise(device, [&](SimLineControl* c) { Q_EMIT c->OnConsultState(c->Index(), state, code, 0, 0); });
}

void SimExchange::OtherEvent(qint32 device, qint32 value1, qint32 value2, qint32 value3, qint32 value4)
{
    checkDevice(device);
    raise(device, [&](SimLineControl* c) { Q_EMIT c->OnOtherEvent(c->Index(), value1, value2, value3, value4); });
}

// "dial" is checked before the device, so Fail("dial", -1, 17) works whatever the line number;
// "caps" and "open" need a valid line and set only that device.
void SimExchange::Fail(const QString& operation, qint32 device, qint32 code)
{
    const QString op = operation.trimmed().toLower();
    if (op == QLatin1String("dial")) {
        m_dialError = code;
        return;
    }
    checkDevice(device);
    if (op == QLatin1String("caps"))
        m_devices[device].capsError = code;
    else if (op == QLatin1String("open"))
        m_devices[device].openError = code;
    else
        throw badInput(QStringLiteral("Unknown operation \"%1\": use caps, open or dial").arg(operation));
}

QStringList SimExchange::Describe() const
{
    QStringList lines;
    for (qint32 i = 0; i < m_devices.size(); ++i) {
        const Device& d = m_devices[i];
        const bool open = !controlsOn(i).isEmpty();
        lines << QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(i)
                     .arg(d.name, d.callerId ? QStringLiteral("caller ID") : QStringLiteral("no caller ID"),
                          open ? QStringLiteral("open") : QStringLiteral("closed"));
    }
    return lines;
}
