/*
 * A line control whose operations forward to a shared simulated exchange, which raises events on
 * it while it has a device open.
 */
#pragma once

#include "VERazad.h"

#include <QPointer>

class SimExchange;

// A line control on the simulated telephone system.
class SimLineControl : public VERazad
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimLineControl)

public:
    SimLineControl(SimExchange* exchange, QObject* parent);
    ~SimLineControl() override;

    qint32 LineCount() override;
    void LineName(qint32 pLngDevice, QString& pStrName) override;
    qint32 LineCaps(qint32 pLngDevice, qint32& pLngFlags) override;
    qint32 OpenLine(qint32 pLngDevice, bool pBolOpen) override;
    qint32 Dial(const QString& pStrNumber, qint32 pLngMode) override;
    QString ErrorText(qint32 pLngCode) override;
    bool CanControlCalls() const override;
    qint32 Answer(qint32 pLngHandle) override;
    qint32 HangUp(qint32 pLngHandle) override;

    // The device opened on this control, or -1.
    qint32 OpenedDevice() const { return m_device; }
    // Called by the exchange when an open succeeds; OpenLine with false sets -1, after which no
    // events reach this control.
    void SetOpenedDevice(qint32 device) { m_device = device; }

private:
    // Null once the exchange is deleted.
    QPointer<SimExchange> m_exchange;
    qint32 m_device = -1;
};
