/*
 * Forwards each line operation to the shared exchange; once the exchange is gone it answers with
 * no lines, an empty name and error 3.
 */
#include "SimLineControl.h"

#include "SimExchange.h"
#include "clsCallInfo.h"

SimLineControl::SimLineControl(SimExchange* exchange, QObject* parent)
    : VERazad(parent)
    , m_exchange(exchange)
{}

SimLineControl::~SimLineControl() = default;

qint32 SimLineControl::LineCount()
{
    return m_exchange ? m_exchange->LineCount() : 0;
}

void SimLineControl::LineName(qint32 pLngDevice, QString& pStrName)
{
    pStrName = m_exchange ? m_exchange->LineName(pLngDevice) : QString();
}

qint32 SimLineControl::LineCaps(qint32 pLngDevice, qint32& pLngFlags)
{
    return m_exchange ? m_exchange->LineCaps(pLngDevice, pLngFlags) : 3;
}

qint32 SimLineControl::OpenLine(qint32 pLngDevice, bool pBolOpen)
{
    if (!m_exchange)
        return 3;
    if (!pBolOpen) {
        m_device = -1;
        return 0;
    }
    return m_exchange->Open(this, pLngDevice);
}

// The dial mode is ignored; the call's events follow later on the event loop.
qint32 SimLineControl::Dial(const QString& pStrNumber, qint32)
{
    return m_exchange ? m_exchange->DialFromControl(this, pStrNumber) : 3;
}

QString SimLineControl::ErrorText(qint32 pLngCode)
{
    return SimExchange::ErrorText(pLngCode);
}

// With no valid opened device, call control is reported as available; the device's controlsCalls
// flag decides only once one is opened.
bool SimLineControl::CanControlCalls() const
{
    if (!m_exchange || m_device < 0 || m_device >= m_exchange->Devices().size())
        return true;
    return m_exchange->Devices()[m_device].controlsCalls;
}

qint32 SimLineControl::Answer(qint32 pLngHandle)
{
    if (!CanControlCalls())
        return 3;
    if (!m_exchange || !m_exchange->IsLive(pLngHandle))
        return 3;
    m_exchange->State(pLngHandle, ls_Connected);
    return 0;
}

// Returns 3 on a line without call control or for a handle that is not live; otherwise the
// exchange ends the call and raises its event before returning.
qint32 SimLineControl::HangUp(qint32 pLngHandle)
{
    if (!CanControlCalls())
        return 3;
    if (!m_exchange || !m_exchange->IsLive(pLngHandle))
        return 3;
    m_exchange->State(pLngHandle, ls_Disconnected);
    return 0;
}
