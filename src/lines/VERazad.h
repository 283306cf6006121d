#pragma once

#include <QObject>
#include <QString>

// The telephony line control: one control serves one line device. The operations carry the
// control's dispatch numbers in their comments; results are 0 for success. Events are raised on
// the main thread, one at a time, and carry the control's member index first.
//
// A provider (the simulated lines, a SIP softphone) makes the controls; the monitor reaches line
// devices only through this interface.
class VERazad : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VERazad)

public:
    explicit VERazad(QObject* parent = nullptr);
    ~VERazad() override;

    // Operation 19: the number of line devices.
    virtual qint32 LineCount() = 0;
    // Operation 10: the device's name.
    virtual void LineName(qint32 pLngDevice, QString& pStrName) = 0;
    // Operation 1: the device's capability flags; bit value 4 = it reports calling numbers.
    virtual qint32 LineCaps(qint32 pLngDevice, qint32& pLngFlags) = 0;
    // Operation 11: opens the device on this control, so that its events arrive here.
    virtual qint32 OpenLine(qint32 pLngDevice, bool pBolOpen) = 0;
    // Operation 2: starts a call to the number on the opened device.
    virtual qint32 Dial(const QString& pStrNumber, qint32 pLngMode) = 0;
    // Operation 8: the readable text of an event's code.
    virtual QString ErrorText(qint32 pLngCode) = 0;

    // Answering and hanging up from the monitor: what a softphone can do and a plain telephony
    // driver cannot. Defaults: not supported (non-zero).
    virtual bool CanControlCalls() const;
    virtual qint32 Answer(qint32 pLngHandle);
    virtual qint32 HangUp(qint32 pLngHandle);
    // Whether the device's account is registered with its telephone system, in words; empty for
    // a device that has no registration (the simulated lines).
    virtual QString Registration(qint32 pLngDevice);

    static constexpr qint32 kCapsCallerId = 4;

    // The container property: the line index that this member serves, as decimal text.
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    // The member index that the events carry.
    qint16 Index() const { return m_index; }
    void SetIndex(qint16 index) { m_index = index; }

Q_SIGNALS:
    void OnLineState(qint16 k, qint32 state, qint32 code);                                               // 9
    void OnCallerId(qint16 k, qint32 result, const QString& number, const QString& name, qint32 handle); // 13
    void OnHookState(qint16 k, bool onHook);                                                             // 14
    void OnConsultState(qint16 k, qint32 state, qint32 code, qint32 value1, qint32 value2);              // 17
    void OnCalledId(qint16 k, qint32 result, const QString& number, const QString& name, qint32 handle); // 18
    void OnCallState(qint16 k, qint32 state, qint32 code, qint32 value, qint32 handle);                  // 19
    void OnOtherEvent(qint16 k, qint32 value1, qint32 value2, qint32 value3, qint32 value4);             // 20

private:
    QString m_tag;
    qint16 m_index = 0;
};
