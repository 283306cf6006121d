/*
 * Runs the sip provider's softphone: Start reads the stored accounts and either launches its own
 * softphone with a broker link or opens a TCP link to a running one. Link events go to the
 * registrations or the call tracker, and the tracker's signals are raised again on each control
 * that opened the event's device. A lost link or softphone faults every line, ends the calls and
 * arms m_recovery, whose timeout restarts the softphone or reopens the link; the next Connected
 * clears the fault, adds the accounts once per process and asks listcalls to resynchronise. Stop
 * sets m_stopping, which holds back recovery and link faults.
 */
#include "SipPhone.h"

#include "BaresipConfig.h"
#include "BaresipLink.h"
#include "BaresipMqttLink.h"
#include "MorvekError.h"
#include "SipLineControl.h"
#include "modLog.h"

#include <utility>

SipPhone::SipPhone(QObject* parent)
    : QObject(parent)
    , m_softphone(new SipSoftphone(this))
{
    // A plain link is in place from the start, so m_link is never null; Start may replace it.
    useLink(new BaresipLink(this));
    connect(&m_calls, &SipCallTracker::CallState, this, [this](qint32 device, qint32 handle, qint32 state) {
        // raise calls the handler at once, so capturing by reference is enough.
        raise(device, [&](SipLineControl* c) { Q_EMIT c->OnCallState(c->Index(), state, 0, 0, handle); });
    });
    connect(&m_calls, &SipCallTracker::CallerId, this,
            [this](qint32 device, qint32 handle, const QString& number, const QString& name) {
                raise(device, [&](SipLineControl* c) { Q_EMIT c->OnCallerId(c->Index(), 0, number, name, handle); });
            });
    connect(&m_calls, &SipCallTracker::CalledId, this,
            [this](qint32 device, qint32 handle, const QString& number, const QString& name) {
                raise(device, [&](SipLineControl* c) { Q_EMIT c->OnCalledId(c->Index(), 0, number, name, handle); });
            });
    connect(&m_registrations, &SipRegistrations::Changed, this, &SipPhone::RegistrationChanged);
    // A new softphone process needs its accounts again: clearing the flag lets the next Connected
    // send uanew.
    connect(m_softphone, &SipSoftphone::Starting, this, [this] { m_accountsAdded = false; });
    connect(m_softphone, &SipSoftphone::Ready, this, &SipPhone::connectControl);
    connect(m_softphone, &SipSoftphone::Fault, this, &SipPhone::fault);
    m_recovery.setSingleShot(true);
    connect(&m_recovery, &QTimer::timeout, this, [this] {
        if (m_stopping)
            return;
        // In attach mode, or when Restart returns false, the link is only opened again.
        if (!m_own || !m_softphone->Restart())
            connectControl();
    });
}

void SipPhone::useLink(BaresipChannel* link)
{
    // The old link is closed and cut off from this object before its deferred deletion, so none of
    // its later signals reach the phone.
    if (m_link) {
        m_link->Close();
        m_link->disconnect(this);
        m_link->deleteLater();
    }
    m_link = link;
    connect(m_link, &BaresipChannel::Event, this, &SipPhone::OnEvent);
    connect(m_link, &BaresipChannel::Response, this, &SipPhone::OnResponse);
    connect(m_link, &BaresipChannel::Connected, this, [this] {
        // Only the first connection after a fault raises line state 0 on the devices; an ordinary
        // first connect raises nothing.
        if (m_faulted) {
            m_faulted = false;
            for (qint32 device = 0; device < m_accounts.size(); ++device)
                raise(device, [](SipLineControl* c) { Q_EMIT c->OnLineState(c->Index(), 0, 0); });
        }
        addAccounts();
        // Events are not buffered: what happened meanwhile is asked for.
        m_resyncToken = m_link->Send(QStringLiteral("listcalls"));
    });
    connect(m_link, &BaresipChannel::Disconnected, this, [this](const QString& reason) {
        // A disconnection during Stop is expected and raises no fault.
        if (!m_stopping)
            fault(kNoControl, reason);
    });
}

SipPhone::~SipPhone()
{
    Stop();
}

void SipPhone::SetAccounts(const QList<Account>& accounts)
{
    // The tracker and the registrations keep their own lists; a device is a position in this one.
    m_accounts = accounts;
    m_calls.SetAccounts(accounts);
    m_registrations.SetAccounts(accounts);
}

SipPhone::Account SipPhone::ParseAccount(const QString& line)
{
    return SipAccount::Parse(line);
}

QString SipPhone::UserOf(const QString& uri)
{
    return SipAccount::UserOf(uri);
}

QString SipPhone::ErrorText(qint32 code)
{
    return SipFaults::Text(code);
}

void SipPhone::Start()
{
    try {
        QList<Account> accounts;
        for (const SipSettings::StoredLine& line : SipSettings::StoredLines()) {
            // Blank lines are skipped, so the devices count only non-blank stored lines.
            if (line.line.trimmed().isEmpty())
                continue;
            Account account = ParseAccount(line.line);
            account.passwordFile = line.passwordFile;
            account.inKeyring = line.inKeyring;
            accounts << account;
        }
        SetAccounts(accounts);
        // Any mode other than "attach", an empty one included, runs the monitor's own softphone.
        m_own = SipSettings::Mode() != QLatin1String("attach");
        const QString control = SipSettings::ControlAddress();
        // Split at the last colon, e.g. "[::1]:4444" gives host "[::1]" and port 4444; a port that
        // is not a number becomes 0.
        const QString controlHost = control.section(u':', 0, -2);
        const auto controlPort = static_cast<quint16>(control.section(u':', -1).toUInt());
        if (m_own) {
            auto* link = new BaresipMqttLink(this);
            useLink(link);
            m_softphone->Prepare();
            link->SetBroker(m_softphone->BrokerSocket(), BaresipConfig::kMonitorUser, m_softphone->MonitorPassword(),
                            BaresipConfig::kBaseTopic);
            m_softphone->Start();
        } else {
            auto* link = new BaresipLink(this);
            link->SetAddress(controlHost, controlPort);
            useLink(link);
            // In attach mode the link opens at once; the own softphone's link opens on its Ready
            // signal.
            connectControl();
        }
    } catch (...) {
        // A failure is only logged: Start does not rethrow, and what was set before the failure
        // stays.
        const ErrorInfo error = CurrentError();
        modLog::WriteLogQuietly(QStringLiteral("SIP: ") + error.description);
    }
}

void SipPhone::Stop()
{
    // Set first, so that the Disconnected caused by Close below raises no fault and no recovery is
    // scheduled.
    m_stopping = true;
    m_recovery.stop();
    // Asked over its channel, the softphone ends its calls and takes back its registrations
    // itself. It gets a moment for that and is ended then: a registrar that does not answer must
    // not hold up the monitor's stop.
    const bool asked = m_own && m_softphone->IsRunning() && m_link->IsConnected();
    if (asked)
        m_link->Send(QStringLiteral("quit"));
    // Without a quit sent, the softphone gets no grace time.
    m_softphone->StopSoftphone(asked ? kQuitGraceMs : 0);
    m_link->Close();
    m_softphone->StopBroker();
}

void SipPhone::addAccounts()
{
    // std::exchange sets the flag and returns the old value, so each process gets its accounts
    // once; in attach mode none are sent.
    if (!m_own || std::exchange(m_accountsAdded, true))
        return;
    for (qint32 device = 0; device < m_accounts.size(); ++device) {
        const Account& account = m_accounts[device];
        QString line = account.line;
        // Manual answering is added unless the line sets an answermode itself, e.g.
        // "<sip:201@pbx>" becomes "<sip:201@pbx>;answermode=manual".
        if (!line.contains(QLatin1String("answermode=")))
            line += QStringLiteral(";answermode=manual");
        try {
            const QString password = SipSettings::Passwords::Read(account.aor, account.passwordFile, account.inKeyring);
            // An empty password adds no auth_pass; if it cannot be read, this is logged and the
            // account is still sent without one.
            if (!password.isEmpty())
                line += QStringLiteral(";auth_pass=") + password;
        } catch (...) {
            modLog::WriteLogQuietly(QStringLiteral("SIP: %1: the password cannot be read: %2")
                                        .arg(account.aor, CurrentError().description));
        }
        // A line with regint=0 is expected not to register.
        m_registrations.Expect(device, !line.contains(QLatin1String("regint=0")));
        m_link->Send(QStringLiteral("uanew"), line);
    }
}

void SipPhone::connectControl()
{
    m_link->Open();
}

void SipPhone::fault(qint32 code, const QString& reason)
{
    modLog::WriteLogQuietly(QStringLiteral("SIP: %1 (%2)").arg(ErrorText(code), reason));
    // Line state 2 is raised once per fault, but the calls are ended and recovery is asked for on
    // each call.
    if (!m_faulted) {
        m_faulted = true;
        for (qint32 device = 0; device < m_accounts.size(); ++device)
            raise(device, [code](SipLineControl* c) { Q_EMIT c->OnLineState(c->Index(), 2, code); });
    }
    // The calls the softphone took with it are over.
    m_calls.EndAll();
    scheduleRecovery();
}

void SipPhone::scheduleRecovery()
{
    // A running timer is not restarted, so repeated faults keep the first deadline: 2 s for the
    // own softphone, 3 s for an attached one.
    if (!m_stopping && !m_recovery.isActive())
        m_recovery.start(m_own ? 2000 : 3000);
}

template <typename Emit> void SipPhone::raise(qint32 device, Emit emitOn)
{
    // Destroyed controls are dropped, and the loop runs over a copy, so a handler that opens a
    // control does not change the list beneath it.
    m_controls.removeAll(nullptr);
    const QList<QPointer<SipLineControl>> controls = m_controls;
    for (const QPointer<SipLineControl>& control : controls) {
        if (control && control->OpenedDevice() == device)
            emitOn(control.data());
    }
}

bool SipPhone::IsLive(qint32 handle) const
{
    return m_calls.IsLive(handle);
}

void SipPhone::OnEvent(const QJsonObject& event)
{
    if (SipRegistrations::IsRegistrationEvent(event.value(QStringLiteral("type")).toString()))
        m_registrations.OnEvent(event);
    else
        m_calls.OnEvent(event);
}

void SipPhone::OnResponse(const QJsonObject& response)
{
    // Only the answer carrying the listcalls token counts, and only once; with no token pending,
    // nothing matches, not even a response whose token is empty.
    if (response.value(QStringLiteral("token")).toString() != m_resyncToken || m_resyncToken.isEmpty())
        return;
    m_resyncToken.clear();
    m_calls.OnCallList(response.value(QStringLiteral("data")).toString());
}

QString SipPhone::Registration(qint32 device) const
{
    if (device < 0 || device >= m_accounts.size())
        return {};
    // A faulted phone reports every line as unregistered, whatever was last heard.
    if (m_faulted)
        return QStringLiteral("No");
    // An attached softphone registered its accounts before we listened, or did not.
    return m_registrations.Value(device, m_own ? QStringLiteral("No") : QStringLiteral("Unknown"));
}

qint32 SipPhone::Open(SipLineControl* control, qint32 device)
{
    if (device < 0 || device >= m_accounts.size())
        return kNoSuchCall;
    // Each control is listed once; opening another device moves it, since raise goes by
    // OpenedDevice.
    control->SetOpenedDevice(device);
    if (!m_controls.contains(control))
        m_controls << control;
    return 0;
}

qint32 SipPhone::Dial(SipLineControl* control, const QString& number)
{
    const qint32 device = control->OpenedDevice();
    if (device < 0 || device >= m_accounts.size())
        return kNoSuchCall;
    if (!m_link->IsConnected())
        return kNoControl;
    if (!m_calls.CanDial(device))
        return kLineBusy;
    // The call exists before the commands are sent, so the softphone's first event for it finds it
    // by its line.
    const qint32 handle = m_calls.BeginDial(device);
    // uafind selects the account, so that the dial goes out with this line's address.
    m_link->Send(QStringLiteral("uafind"), m_accounts[device].aor);
    m_link->Send(QStringLiteral("dial"), number);
    // A driver reports the call's progress after the operation has returned.
    QTimer::singleShot(0, this, [this, handle, number] { m_calls.AnnounceDial(handle, number); });
    return 0;
}

qint32 SipPhone::Answer(qint32 handle)
{
    return commandOnCall(handle, QStringLiteral("accept"));
}

qint32 SipPhone::HangUp(qint32 handle)
{
    return commandOnCall(handle, QStringLiteral("hangup"));
}

qint32 SipPhone::commandOnCall(qint32 handle, const QString& command)
{
    const qint32 device = m_calls.DeviceOf(handle);
    // Only a live handle is acted on; the command carries no Call-ID.
    if (device < 0)
        return kNoSuchCall;
    if (!m_link->IsConnected())
        return kNoControl;
    // The command acts on the account chosen first (one call per account).
    m_link->Send(QStringLiteral("uafind"), m_accounts[device].aor);
    m_link->Send(command);
    return 0;
}
