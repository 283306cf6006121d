#pragma once

#include "VERazad.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTimer>

class BaresipChannel;
class SipLineControl;

// The "sip" line provider's telephone: a baresip softphone, each SIP account one line device. By
// default the monitor starts and owns baresip with a configuration it writes into "<private
// folder>baresip/", and talks to it through a message broker (mosquitto) of its own that listens
// only on a unix socket in a folder of the user's alone and admits only the monitor and baresip,
// by passwords made anew at each start: no other local user can dial on the line or feed it
// events. With Mode=attach it connects to the TCP control port of a baresip that the user runs.
//
// How the softphone's events become the line control's events (device = the event's account):
//
//   baresip event                       line control events                      (call)
//   CALL_INCOMING                       19 ls_Offering, 19 ls_Ring,              new handle
//                                       13 calling number (user part of peeruri,
//                                          peerdisplayname as the name),
//                                       18 called number (the account's user)
//   any other first event of a call     as CALL_INCOMING without ls_Ring (an     new handle
//     (auto-answered, or begun while      account that answers by itself), or
//     we could not listen)                as a dialled call; then the event
//   Dial (operation 2)                  19 ls_Dialing, 13 calling number (the     new handle
//                                          account's user), 18 called number
//   CALL_PROGRESS (183)                 19 ls_Proceeding
//   CALL_RINGING (180)                  19 ls_RingBack
//   CALL_ESTABLISHED                    19 ls_Connected
//   CALL_CLOSED, incoming, never        19 ls_OfferedCallDropped                  handle ends
//     established (cancelled or rejected)
//   CALL_CLOSED, outgoing, "486 ..."    19 ls_Busy, 19 ls_Disconnected           handle ends
//   CALL_CLOSED, otherwise              19 ls_Disconnected                        handle ends
//   softphone missing, exited or not    9 state 2 (error) with the fault's code  live calls end
//     answering on its control port       (ErrorText gives it in words)          (ls_Disconnected)
//   back again                          9 state 0 (activated); calls resynchronised with listcalls
//
// A call is known by its SIP Call-ID; an outgoing call has none until its first progress event,
// so it is found by its line meanwhile (one outgoing call per line). Handles are never reused.
class SipPhone : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SipPhone)

public:
    inline static const QString kKeyPath = QStringLiteral("Software\\Morvek\\CTI\\Sip");
    static constexpr qint32 kFirstHandle = 0x20001;
    // Fault codes of event 9 and operation results.
    static constexpr qint32 kNotRunning = 1001;
    static constexpr qint32 kNoControl = 1002;
    static constexpr qint32 kExited = 1003;
    static constexpr qint32 kNoSuchCall = 1004;
    static constexpr qint32 kLineBusy = 1005;
    static constexpr qint32 kNoBroker = 1006;
    // Calls that the softphone reports and never closes are not followed without end.
    static constexpr qsizetype kMaxCallsPerLine = 16;
    // How long a stop waits for the softphone to quit when asked, and for the broker to end.
    static constexpr int kQuitGraceMs = 1500;

    struct Account
    {
        QString line; // the accounts-file line: <sip:user@host>;params
        QString aor;  // sip:user@host
        QString user;
        QString passwordFile;
        bool inKeyring = false; // the password is in the desktop keyring
    };

    explicit SipPhone(QObject* parent = nullptr);
    ~SipPhone() override;

    // Reads the settings store and starts (or attaches to) the softphone.
    void Start();
    void Stop();

    const QList<Account>& Accounts() const { return m_accounts; }
    void SetAccounts(const QList<Account>& accounts) { m_accounts = accounts; }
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
    QString ConfigFolder() const { return m_folder; }
    // The broker's unix socket (own mode).
    QString BrokerSocket() const { return m_brokerSocket; }
    // The softphone and the broker this monitor started, or 0.
    qint64 ProcessId() const { return m_process ? m_process->processId() : 0; }
    qint64 BrokerProcessId() const { return m_broker ? m_broker->processId() : 0; }

Q_SIGNALS:
    // A line's registration changed (Registration gives it in words).
    void RegistrationChanged(qint32 device, const QString& registration);

private:
    struct Call
    {
        qint32 handle = 0;
        qint32 device = 0;
        QString id;
        bool incoming = true;
        bool established = false;
    };

    qint32 deviceOf(const QString& aor) const;
    void noteRegistration(qint32 device, const QString& type, const QString& reason);
    Call& startCall(qint32 device, const QString& id, bool incoming, const QJsonObject& event, bool ringing);
    Call* findCall(const QString& id, qint32 device, bool incoming);
    void endCall(qint32 handle);
    void useLink(BaresipChannel* link);
    void writeConfiguration();
    void writeBrokerConfiguration();
    void startBroker();
    void startProcess();
    void endProcess(QPointer<QProcess>& process, int graceMs, const QString& name);
    void connectControl();
    void addAccounts();
    void fault(qint32 code, const QString& reason);
    void scheduleRecovery();
    template <typename Emit> void raise(qint32 device, Emit emitOn);
    void state(const Call& call, qint32 lineState);
    qint32 commandOnCall(qint32 handle, const QString& command);

    QList<Account> m_accounts;
    QList<QPointer<SipLineControl>> m_controls;
    QHash<qint32, Call> m_calls; // by handle
    qint32 m_nextHandle = kFirstHandle;
    BaresipChannel* m_link = nullptr;
    QPointer<QProcess> m_process;
    QPointer<QProcess> m_broker;
    QString m_brokerFolder;
    QString m_brokerSocket;
    QString m_monitorPassword;
    QString m_baresipPassword;
    QTimer m_recovery;
    QString m_folder;
    QString m_controlHost = QStringLiteral("127.0.0.1");
    quint16 m_controlPort = 4444;
    bool m_own = true;
    bool m_stopping = false;
    bool m_faulted = false;
    QString m_resyncToken;
    QHash<qint32, QString> m_registration; // by device
    QSet<qint32> m_retryReported;          // devices whose retry after a refusal was logged
    QStringList m_closedIds;               // Call-IDs of the latest ended calls: late events start none
    bool m_accountsAdded = false;          // to the softphone process that runs now
};

// A line control on the softphone.
class SipLineControl : public VERazad
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SipLineControl)

public:
    SipLineControl(SipPhone* phone, QObject* parent);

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

class SipLineProvider : public iLineProvider
{
public:
    explicit SipLineProvider(QObject* owner);
    ~SipLineProvider() override;
    QString Name() const override { return QStringLiteral("sip"); }
    VERazad* CreateControl(QObject* parent) override;
    SipPhone* Phone() const { return m_phone; }

private:
    QPointer<SipPhone> m_phone;
};
