/*
 * Passes a line control's operations on to the SipPhone it was made with. m_phone is a QPointer,
 * which becomes null once that phone is destroyed; from then on the operations report kNotRunning,
 * or an empty name, no lines or "No".
 */
#include "SipLineControl.h"

#include "SipPhone.h"

SipLineControl::SipLineControl(SipPhone* phone, QObject* parent)
    : VERazad(parent)
    , m_phone(phone)
{}

SipLineControl::~SipLineControl() = default;

qint32 SipLineControl::LineCount()
{
    return m_phone ? static_cast<qint32>(m_phone->Accounts().size()) : 0;
}

void SipLineControl::LineName(qint32 pLngDevice, QString& pStrName)
{
    // A device out of range, or a lost phone, names no line.
    pStrName = m_phone && pLngDevice >= 0 && pLngDevice < m_phone->Accounts().size()
                   ? m_phone->Accounts()[pLngDevice].aor
                   : QString();
}

qint32 SipLineControl::LineCaps(qint32 pLngDevice, qint32& pLngFlags)
{
    if (!m_phone || pLngDevice < 0 || pLngDevice >= m_phone->Accounts().size())
        return SipFaults::kNoSuchCall;
    pLngFlags = kCapsCallerId;
    return 0;
}

qint32 SipLineControl::OpenLine(qint32 pLngDevice, bool pBolOpen)
{
    if (!m_phone)
        return SipFaults::kNotRunning;
    if (!pBolOpen) {
        // Closing only forgets the device here; the phone still lists the control, but raise skips
        // it, since -1 matches no device.
        m_device = -1;
        return 0;
    }
    return m_phone->Open(this, pLngDevice);
}

// The dial mode is not used.
qint32 SipLineControl::Dial(const QString& pStrNumber, qint32)
{
    return m_phone ? m_phone->Dial(this, pStrNumber) : SipFaults::kNotRunning;
}

QString SipLineControl::ErrorText(qint32 pLngCode)
{
    return SipFaults::Text(pLngCode);
}

qint32 SipLineControl::Answer(qint32 pLngHandle)
{
    return m_phone ? m_phone->Answer(pLngHandle) : SipFaults::kNotRunning;
}

qint32 SipLineControl::HangUp(qint32 pLngHandle)
{
    return m_phone ? m_phone->HangUp(pLngHandle) : SipFaults::kNotRunning;
}

QString SipLineControl::Registration(qint32 pLngDevice)
{
    return m_phone ? m_phone->Registration(pLngDevice) : QStringLiteral("No");
}
