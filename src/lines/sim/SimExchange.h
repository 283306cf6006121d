#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class SimLineControl;

// The simulated telephone system behind the "sim" line provider: line devices with names and
// caller-ID capability, and the calls on them. What the telephone and the exchange would do
// (offer a call, report numbers, change states) comes from tests, from the morvek-line driver
// over D-Bus, or from a scenario; every change is raised as an event on each control that has
// opened the device. Bad input (an unknown line or call) throws MorvekError 5.
class SimExchange : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimExchange)

public:
    struct Device
    {
        QString name;
        QString number; // the line's own number; empty: the line does not know it
        bool callerId = true;
        bool controlsCalls = true; // false: a plain telephony driver, which cannot answer or reject
        qint32 capsError = 0;      // non-zero: operation 1 fails with it
        qint32 openError = 0;      // non-zero: operation 11 fails with it
    };

    inline static const QString kKeyPath = QStringLiteral("Software\\Morvek\\CTI\\Sim");
    static constexpr int kDefaultLines = 3;
    static constexpr qint32 kFirstHandle = 0x10001;

    explicit SimExchange(QObject* parent = nullptr);
    ~SimExchange() override;

    // Devices as the settings store describes them (three unless it says otherwise).
    void LoadConfiguration();
    void SetDevices(const QList<Device>& devices);
    const QList<Device>& Devices() const { return m_devices; }
    qint32 DialError() const { return m_dialError; }
    void SetDialError(qint32 code) { m_dialError = code; }
    // Seconds after which a call dialled through the monitor is answered, and then ended; 0: never.
    void SetAnswerDialledAfter(int seconds) { m_answerDialledAfter = seconds; }

    // What the controls ask.
    qint32 LineCount() const;
    QString LineName(qint32 device) const;
    qint32 LineCaps(qint32 device, qint32& flags) const;
    qint32 Open(SimLineControl* control, qint32 device);
    qint32 DialFromControl(SimLineControl* control, const QString& number);
    static QString ErrorText(qint32 code);

    // What the telephone and the exchange do. Each returns after the events were raised.
    qint32 Offer(qint32 device);
    qint32 DialOut(qint32 device, const QString& number);
    // The handset is lifted: a call with a dial tone and nothing more yet.
    qint32 Seize(qint32 device);
    void CallerId(qint32 handle, const QString& number, const QString& name, qint32 result = 0);
    void CalledId(qint32 handle, const QString& number, const QString& name, qint32 result = 0);
    void State(qint32 handle, qint32 state, qint32 code = 0);
    void LineState(qint32 device, qint32 state, qint32 code = 0);
    void Hook(qint32 device, bool onHook);
    void Consult(qint32 device, qint32 state, qint32 code = 0);
    void OtherEvent(qint32 device, qint32 value1, qint32 value2, qint32 value3, qint32 value4);
    // Makes operation 1 ("caps"), 11 ("open") or 2 ("dial") fail with code; 0 makes it work again.
    void Fail(const QString& operation, qint32 device, qint32 code);

    bool IsLive(qint32 handle) const { return m_calls.contains(handle); }
    QList<qint32> LiveCalls() const { return m_calls.keys(); }
    QStringList Describe() const;

private:
    qint32 deviceOf(qint32 handle) const;
    void checkDevice(qint32 device) const;
    qint32 newCall(qint32 device);
    QList<SimLineControl*> controlsOn(qint32 device) const;
    template <typename Emit> void raise(qint32 device, Emit emitOn);

    QList<Device> m_devices;
    QList<QPointer<SimLineControl>> m_controls;
    QHash<qint32, qint32> m_calls; // handle -> device, while the call lives
    qint32 m_nextHandle = kFirstHandle;
    qint32 m_dialError = 0;
    int m_answerDialledAfter = 0;
};
