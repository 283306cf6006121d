#pragma once

#include "SipAccount.h"
#include "SipCallTracker.h"
#include "SipFaults.h"
#include "SipRegistrations.h"
#include "SipSettings.h"
#include "SipSoftphone.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class BaresipChannel;
class SipLineControl;

// The "sip" line provider's telephone: a baresip softphone, each SIP account one line device. By
// default the monitor runs the softphone itself (SipSoftphone) and talks to it over its private
// broker (BaresipMqttLink); with Mode=attach it connects to the TCP control port of a baresip that
// the user runs (BaresipLink). The phone wires these together: the link's events go to the call
// tracker and the registrations, whose steps it raises on the controls that opened the line; a
// lost softphone or link is a fault of every line (event 9, state 2, with the fault's code) that
// ends the live calls, and is recovered from after a pause (event 9, state 0, and the calls
// resynchronised with listcalls).
class SipPhone : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SipPhone)

public:
    inline static const QString kKeyPath = SipSettings::kKeyPath;
    static constexpr qint32 kFirstHandle = SipCallTracker::kFirstHandle;
    // Fault codes of event 9 and operation results.
    static constexpr qint32 kNotRunning = SipFaults::kNotRunning;
    static constexpr qint32 kNoControl = SipFaults::kNoControl;
    static constexpr qint32 kExited = SipFaults::kExited;
    static constexpr qint32 kNoSuchCall = SipFaults::kNoSuchCall;
    static constexpr qint32 kLineBusy = SipFaults::kLineBusy;
    static constexpr qint32 kNoBroker = SipFaults::kNoBroker;
    static constexpr qsizetype kMaxCallsPerLine = SipCallTracker::kMaxCallsPerLine;
    static constexpr int kQuitGraceMs = SipSoftphone::kQuitGraceMs;

    using Account = SipAccount;

    explicit SipPhone(QObject* parent = nullptr);
    ~SipPhone() override;

    // Reads the settings store and starts (or attaches to) the softphone.
    void Start();
    void Stop();

    const QList<Account>& Accounts() const { return m_accounts; }
    void SetAccounts(const QList<Account>& accounts);
    static Account ParseAccount(const QString& line);
    static QString UserOf(const QString& uri);
    static QString ErrorText(qint32 code);

    // What the controls ask.
    qint32 Open(SipLineControl* control, qint32 device);
    qint32 Dial(SipLineControl* control, const QString& number);
    qint32 Answer(qint32 handle);
    qint32 HangUp(qint32 handle);

    // The account's registration as the softphone last reported it: "Yes", "No", "Registering",
    // "Failed: <reason>"; "Not asked" for an account that does not register (regint=0).
    QString Registration(qint32 device) const;

    // The softphone's messages (the control link hands them in; tests may too).
    void OnEvent(const QJsonObject& event);
    void OnResponse(const QJsonObject& response);
    bool IsLive(qint32 handle) const;

    BaresipChannel* Link() const { return m_link; }
    QString ConfigFolder() const { return m_softphone->Folder(); }
    // The broker's unix socket (own mode).
    QString BrokerSocket() const { return m_softphone->BrokerSocket(); }
    // The softphone and the broker this monitor started, or 0.
    qint64 ProcessId() const { return m_softphone->ProcessId(); }
    qint64 BrokerProcessId() const { return m_softphone->BrokerProcessId(); }

Q_SIGNALS:
    // A line's registration changed (Registration gives it in words).
    void RegistrationChanged(qint32 device, const QString& registration);

private:
    void useLink(BaresipChannel* link);
    void connectControl();
    void addAccounts();
    void fault(qint32 code, const QString& reason);
    void scheduleRecovery();
    template <typename Emit> void raise(qint32 device, Emit emitOn);
    qint32 commandOnCall(qint32 handle, const QString& command);

    QList<Account> m_accounts;
    QList<QPointer<SipLineControl>> m_controls;
    SipCallTracker m_calls;
    SipRegistrations m_registrations;
    SipSoftphone* m_softphone;
    BaresipChannel* m_link = nullptr;
    QTimer m_recovery;
    bool m_own = true;
    bool m_stopping = false;
    bool m_faulted = false;
    QString m_resyncToken;
    bool m_accountsAdded = false; // to the softphone process that runs now
};
