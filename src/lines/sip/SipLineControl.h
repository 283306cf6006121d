#pragma once

#include "VERazad.h"

#include <QPointer>

class SipPhone;

// A line control on the softphone: its devices are the phone's accounts, and its operations the
// phone's; the phone raises a device's events on the controls that opened it.
class SipLineControl : public VERazad
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SipLineControl)

public:
    SipLineControl(SipPhone* phone, QObject* parent);
    ~SipLineControl() override;

    qint32 LineCount() override;
    void LineName(qint32 pLngDevice, QString& pStrName) override;
    qint32 LineCaps(qint32 pLngDevice, qint32& pLngFlags) override;
    qint32 OpenLine(qint32 pLngDevice, bool pBolOpen) override;
    qint32 Dial(const QString& pStrNumber, qint32 pLngMode) override;
    QString ErrorText(qint32 pLngCode) override;
    bool CanControlCalls() const override { return true; }
    qint32 Answer(qint32 pLngHandle) override;
    qint32 HangUp(qint32 pLngHandle) override;
    QString Registration(qint32 pLngDevice) override;

    qint32 OpenedDevice() const { return m_device; }
    void SetOpenedDevice(qint32 device) { m_device = device; }

private:
    QPointer<SipPhone> m_phone;
    qint32 m_device = -1;
};
