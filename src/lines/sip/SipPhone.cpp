#include "SipPhone.h"

#include "BaresipLink.h"
#include "BaresipMqttLink.h"
#include "SipSettings.h"
#include "TextConvert.h"
#include "clsCallInfo.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <unistd.h>

namespace {

const QString kMonitorUser = QStringLiteral("monitor");
const QString kBaresipUser = QStringLiteral("baresip");
const QString kBaseTopic = QStringLiteral("baresip/01");

// A password for one run of the broker: 128 bits from the system's generator.
QString newSecret()
{
    QString secret;
    for (int i = 0; i < 4; ++i)
        secret += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return secret;
}

QString stored(const QString& name, const QString& fallback)
{
    return reg_GetSettingString(SipPhone::kKeyPath, name, fallback);
}

void writePrivateFile(const QString& path, const QByteArray& content)
{
    WriteWholeFile(path, content, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

SipPhone::SipPhone(QObject* parent)
    : QObject(parent)
{
    useLink(new BaresipLink(this));
    m_recovery.setSingleShot(true);
    connect(&m_recovery, &QTimer::timeout, this, [this] {
        if (m_stopping)
            return;
        if (m_own && (!m_broker || m_broker->state() == QProcess::NotRunning))
            startBroker(); // baresip follows when the broker runs
        else if (m_own && (!m_process || m_process->state() == QProcess::NotRunning))
            startProcess();
        else
            connectControl();
    });
}

void SipPhone::useLink(BaresipChannel* link)
{
    if (m_link) {
        m_link->Close();
        m_link->disconnect(this);
        m_link->deleteLater();
    }
    m_link = link;
    connect(m_link, &BaresipChannel::Event, this, &SipPhone::OnEvent);
    connect(m_link, &BaresipChannel::Response, this, &SipPhone::OnResponse);
    connect(m_link, &BaresipChannel::Connected, this, [this] {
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
        if (!m_stopping)
            fault(kNoControl, reason);
    });
}

SipPhone::~SipPhone()
{
    Stop();
}

SipPhone::Account SipPhone::ParseAccount(const QString& line)
{
    Account account;
    account.line = line.trimmed();
    static const QRegularExpression uri(QStringLiteral("<?(sips?:[^>;]+)"));
    const QRegularExpressionMatch match = uri.match(account.line);
    account.aor = match.hasMatch() ? match.captured(1) : account.line;
    account.user = UserOf(account.aor);
    return account;
}

QString SipPhone::UserOf(const QString& uri)
{
    QString text = uri.trimmed();
    if (text.startsWith(u'<'))
        text = text.mid(1);
    const qsizetype colon = text.indexOf(u':');
    if (text.startsWith(QLatin1String("sip")) && colon >= 0)
        text = text.mid(colon + 1);
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0)
        text = text.left(at);
    return text.section(u';', 0, 0).section(u'>', 0, 0);
}

QString SipPhone::ErrorText(qint32 code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Success");
    case kNotRunning:
        return QStringLiteral("The softphone baresip is not running");
    case kNoControl:
        return QStringLiteral("The softphone baresip does not answer on its control port");
    case kExited:
        return QStringLiteral("The softphone baresip has exited");
    case kNoSuchCall:
        return QStringLiteral("There is no such call");
    case kLineBusy:
        return QStringLiteral("The line has a call being dialled already");
    case kNoBroker:
        return QStringLiteral("The message broker mosquitto, baresip's private control channel, is not running");
    default:
        return QStringLiteral("SIP error %1").arg(code);
    }
}

void SipPhone::Start()
{
    try {
        m_accounts.clear();
        for (const SipSettings::StoredLine& line : SipSettings::StoredLines()) {
            if (line.line.trimmed().isEmpty())
                continue;
            Account account = ParseAccount(line.line);
            account.passwordFile = line.passwordFile;
            account.inKeyring = line.inKeyring;
            m_accounts << account;
        }
        m_own = SipSettings::Mode() != QLatin1String("attach");
        const QString control = SipSettings::ControlAddress();
        m_controlHost = control.section(u':', 0, -2);
        m_controlPort = static_cast<quint16>(control.section(u':', -1).toUInt());
        if (m_own) {
            useLink(new BaresipMqttLink(this));
            writeConfiguration();
            startBroker();
        } else {
            auto* link = new BaresipLink(this);
            link->SetAddress(m_controlHost, m_controlPort);
            useLink(link);
            connectControl();
        }
    } catch (...) {
        const ErrorInfo error = CurrentError();
        modLog::WriteLogQuietly(QStringLiteral("SIP: ") + error.description);
    }
}

void SipPhone::Stop()
{
    m_stopping = true;
    m_recovery.stop();
    // Asked over its channel, the softphone ends its calls and takes back its registrations
    // itself. It gets a moment for that and is ended then: a registrar that does not answer must
    // not hold up the monitor's stop.
    const bool asked = m_own && m_process && m_process->state() != QProcess::NotRunning && m_link->IsConnected();
    if (asked)
        m_link->Send(QStringLiteral("quit"));
    endProcess(m_process, asked ? kQuitGraceMs : 0, QStringLiteral("baresip"));
    m_link->Close();
    if (m_broker && m_broker->state() != QProcess::NotRunning)
        m_broker->terminate();
    endProcess(m_broker, kQuitGraceMs, QStringLiteral("mosquitto"));
}

void SipPhone::endProcess(QPointer<QProcess>& process, int graceMs, const QString& name)
{
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(graceMs)) {
        if (graceMs > 0)
            modLog::WriteLogQuietly(QStringLiteral("SIP: %1 did not end in time; it is stopped").arg(name));
        process->kill();
        process->waitForFinished(kQuitGraceMs); // reaped, so nothing is left running behind us
    }
    delete process.data();
}

void SipPhone::writeConfiguration()
{
    m_folder = modHelper::PrivateFolder() + QStringLiteral("baresip");
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString audio = stored(QStringLiteral("Audio"), QStringLiteral("alsa,default"));
    const QString listen = stored(QStringLiteral("SipListen"), QStringLiteral("0.0.0.0:5060"));
    const QString interface = stored(QStringLiteral("NetInterface"), QString());
    QString config;
    config += QStringLiteral("poll_method epoll\n");
    if (!interface.isEmpty())
        config += QStringLiteral("net_interface %1\n").arg(interface);
    config += QStringLiteral("sip_listen %1\n").arg(listen);
    config += QStringLiteral("audio_player %1\naudio_source %1\naudio_alert %1\n").arg(audio);
    config += QStringLiteral("module_path /usr/lib/baresip/modules\n"
                             "module g711.so\nmodule alsa.so\n"
                             "module_tmp account.so\nmodule_app menu.so\nmodule_app mqtt.so\n");
    // The control channel: the private broker, never a TCP port that any local user could reach.
    writeBrokerConfiguration();
    config += QStringLiteral("mqtt_broker_host %1\nmqtt_broker_port 0\nmqtt_broker_clientid %2\n"
                             "mqtt_broker_user %3\nmqtt_broker_password %4\nmqtt_basetopic %5\n")
                  .arg(m_brokerSocket, kBaresipUser, kBaresipUser, m_baresipPassword, kBaseTopic);
    const QString dns = stored(QStringLiteral("DnsServer"), QString());
    if (!dns.isEmpty())
        config += QStringLiteral("dns_server %1\n").arg(dns);
    writePrivateFile(m_folder + QStringLiteral("/config"), config.toUtf8());

    // The accounts reach the softphone through its private control channel once it listens
    // (addAccounts): their passwords never stand in a file of its configuration.
    writePrivateFile(m_folder + QStringLiteral("/accounts"), QByteArray());
}

void SipPhone::addAccounts()
{
    if (!m_own || std::exchange(m_accountsAdded, true))
        return;
    for (qint32 device = 0; device < m_accounts.size(); ++device) {
        const Account& account = m_accounts[device];
        m_retryReported.remove(device);
        QString line = account.line;
        if (!line.contains(QLatin1String("answermode=")))
            line += QStringLiteral(";answermode=manual");
        try {
            const QString password = SipSettings::Passwords::Read(account.aor, account.passwordFile, account.inKeyring);
            if (!password.isEmpty())
                line += QStringLiteral(";auth_pass=") + password;
        } catch (...) {
            modLog::WriteLogQuietly(QStringLiteral("SIP: %1: the password cannot be read: %2")
                                        .arg(account.aor, CurrentError().description));
        }
        m_registration.insert(device, line.contains(QLatin1String("regint=0")) ? QStringLiteral("Not asked")
                                                                               : QStringLiteral("No"));
        m_link->Send(QStringLiteral("uanew"), line);
    }
}

void SipPhone::writeBrokerConfiguration()
{
    m_brokerFolder = m_folder + QStringLiteral("/broker");
    m_brokerSocket = m_brokerFolder + QStringLiteral("/broker.sock");
    // A unix socket path has room for 107 bytes; the user's runtime folder is as private and short.
    if (QFile::encodeName(m_brokerSocket).size() > 100) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        m_brokerFolder = runtime + QStringLiteral("/morvek-sip-broker");
        m_brokerSocket = m_brokerFolder + QStringLiteral("/broker.sock");
    }
    QDir().mkpath(m_brokerFolder);
    if (!QFile::setPermissions(m_brokerFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        QFileInfo(m_brokerFolder).ownerId() != ::geteuid())
        throw MorvekError(MorvekError::PermissionDenied, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("The broker folder %1 is not the user's alone").arg(m_brokerFolder));
    QFile::remove(m_brokerSocket); // a stale socket of a run that was killed

    m_monitorPassword = newSecret();
    m_baresipPassword = newSecret();
    const QString passwordFile = m_brokerFolder + QStringLiteral("/passwd");
    writePrivateFile(passwordFile, QByteArray());
    for (const auto& [user, password] :
         {qMakePair(kMonitorUser, m_monitorPassword), qMakePair(kBaresipUser, m_baresipPassword)}) {
        QProcess hasher;
        hasher.start(stored(QStringLiteral("BrokerPasswordTool"), QStringLiteral("mosquitto_passwd")),
                     {QStringLiteral("-b"), passwordFile, user, password});
        if (!hasher.waitForFinished(10000) || hasher.exitStatus() != QProcess::NormalExit || hasher.exitCode() != 0)
            throw MorvekError(kNoBroker, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("mosquitto_passwd: %1").arg(hasher.errorString()));
    }
    // Each side may only say what it says: the monitor commands, baresip answers and reports.
    const QString base = QLatin1Char('/') + kBaseTopic;
    writePrivateFile(m_brokerFolder + QStringLiteral("/acl"),
                     QStringLiteral("user %1\ntopic write %3/command/#\ntopic read %3/command_resp/#\n"
                                    "topic read %3/event\n\nuser %2\ntopic read %3/command/#\n"
                                    "topic write %3/command_resp/#\ntopic write %3/event\n")
                         .arg(kMonitorUser, kBaresipUser, base)
                         .toUtf8());
    QString config = QStringLiteral("listener 0 %1\nallow_anonymous false\npassword_file %2\nacl_file %3\n"
                                    "persistence false\nlog_dest stderr\nlog_type error\nlog_type warning\n"
                                    "log_type notice\nlog_type information\n")
                         .arg(m_brokerSocket, passwordFile, m_brokerFolder + QStringLiteral("/acl"));
    // Started as root, mosquitto would become the user "mosquitto", who cannot read this folder.
    if (::geteuid() == 0)
        config += QStringLiteral("user root\n");
    writePrivateFile(m_brokerFolder + QStringLiteral("/mosquitto.conf"), config.toUtf8());
    auto* link = static_cast<BaresipMqttLink*>(m_link);
    link->SetBroker(m_brokerSocket, kMonitorUser, m_monitorPassword, kBaseTopic);
}

void SipPhone::startBroker()
{
    if (m_broker) {
        m_broker->disconnect(this);
        m_broker->deleteLater();
    }
    auto* broker = new QProcess(this);
    m_broker = broker;
    broker->setProcessChannelMode(QProcess::MergedChannels);
    connect(broker, &QProcess::readyRead, this, [this, broker] {
        while (broker->canReadLine()) {
            const QByteArray line = broker->readLine();
            if (line.contains(" running")) {
                // The broker listens: the softphone may come.
                if (!m_process || m_process->state() == QProcess::NotRunning)
                    startProcess();
            } else if (line.contains("rror")) {
                modLog::WriteLogQuietly(QStringLiteral("SIP broker: ") + TextConvert::fromExternal(line.trimmed()));
            }
        }
    });
    connect(broker, &QProcess::errorOccurred, this, [this, broker](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fault(kNoBroker, broker->errorString());
    });
    connect(broker, &QProcess::finished, this, [this] {
        if (m_stopping)
            return;
        // Without its channel the softphone is of no use: it goes too, and both come back.
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->disconnect(this);
            m_process->kill();
        }
        fault(kNoBroker, QStringLiteral("the message broker has exited"));
    });
    broker->start(stored(QStringLiteral("Broker"), QStringLiteral("mosquitto")),
                  {QStringLiteral("-c"), m_brokerFolder + QStringLiteral("/mosquitto.conf")});
}

void SipPhone::startProcess()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    auto* process = new QProcess(this);
    m_process = process;
    m_accountsAdded = false; // a new softphone knows no account yet
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyRead, this, [this, process] {
        while (process->canReadLine()) {
            const QByteArray line = process->readLine();
            // Own mode: ready once its mqtt module listens for commands at the broker.
            if (line.contains(m_own ? "mqtt: subscribed to pattern" : "baresip is ready"))
                connectControl();
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fault(kNotRunning, process->errorString());
    });
    connect(process, &QProcess::finished, this, [this] {
        if (!m_stopping)
            fault(kExited, QStringLiteral("baresip has exited"));
    });
    const QString program = stored(QStringLiteral("Program"), QStringLiteral("baresip"));
    process->start(program, {QStringLiteral("-f"), m_folder});
}

void SipPhone::connectControl()
{
    m_link->Open();
}

void SipPhone::fault(qint32 code, const QString& reason)
{
    modLog::WriteLogQuietly(QStringLiteral("SIP: %1 (%2)").arg(ErrorText(code), reason));
    if (!m_faulted) {
        m_faulted = true;
        for (qint32 device = 0; device < m_accounts.size(); ++device)
            raise(device, [code](SipLineControl* c) { Q_EMIT c->OnLineState(c->Index(), 2, code); });
    }
    // The calls the softphone took with it are over.
    const QList<qint32> handles = m_calls.keys();
    for (const qint32 handle : handles)
        endCall(handle);
    scheduleRecovery();
}

void SipPhone::scheduleRecovery()
{
    if (!m_stopping && !m_recovery.isActive())
        m_recovery.start(m_own ? 2000 : 3000);
}

template <typename Emit> void SipPhone::raise(qint32 device, Emit emitOn)
{
    m_controls.removeAll(nullptr);
    const QList<QPointer<SipLineControl>> controls = m_controls;
    for (const QPointer<SipLineControl>& control : controls) {
        if (control && control->OpenedDevice() == device)
            emitOn(control.data());
    }
}

void SipPhone::state(const Call& call, qint32 lineState)
{
    const qint32 handle = call.handle;
    raise(call.device, [&](SipLineControl* c) { Q_EMIT c->OnCallState(c->Index(), lineState, 0, 0, handle); });
}

qint32 SipPhone::deviceOf(const QString& aor) const
{
    for (qint32 i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].aor.compare(aor, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

SipPhone::Call* SipPhone::findCall(const QString& id, qint32 device, bool incoming)
{
    for (Call& call : m_calls) {
        if (!id.isEmpty() && call.id == id)
            return &call;
    }
    // An outgoing call has no Call-ID until its first progress event: one per line.
    for (Call& call : m_calls) {
        if (!incoming && !call.incoming && call.device == device && call.id.isEmpty()) {
            call.id = id;
            return &call;
        }
    }
    return nullptr;
}

void SipPhone::endCall(qint32 handle)
{
    const auto found = m_calls.constFind(handle);
    if (found == m_calls.constEnd())
        return;
    const Call call = found.value();
    m_calls.remove(handle);
    state(call, ls_Disconnected);
}

bool SipPhone::IsLive(qint32 handle) const
{
    return m_calls.contains(handle);
}

void SipPhone::noteRegistration(qint32 device, const QString& type, const QString& reason)
{
    const QString aor = m_accounts[device].aor;
    const QString before = m_registration.value(device);
    QString now;
    QString logged;
    if (type == QLatin1String("REGISTER_OK")) {
        now = QStringLiteral("Yes");
        logged = QStringLiteral("SIP: %1 registered").arg(aor);
    } else if (type == QLatin1String("REGISTER_FAIL")) {
        now = QStringLiteral("Failed: ") + reason;
        logged = QStringLiteral("SIP: %1 registration failed: %2").arg(aor, reason);
    } else if (type == QLatin1String("REGISTERING")) {
        // A refresh of a registration changes nothing; after a refusal the softphone tries again,
        // as often as it likes: that is said once, and the refusal stays what the line shows.
        if (before == QLatin1String("Yes"))
            return;
        if (before.startsWith(QLatin1String("Failed: "))) {
            if (!m_retryReported.contains(device)) {
                m_retryReported.insert(device);
                modLog::WriteLogQuietly(QStringLiteral("SIP: %1 registration failed; retrying").arg(aor));
            }
            return;
        }
        now = QStringLiteral("Registering");
        logged = QStringLiteral("SIP: %1 registering").arg(aor);
    } else {
        now = QStringLiteral("No");
        logged = QStringLiteral("SIP: %1 not registered").arg(aor);
    }
    if (now == before)
        return;
    m_retryReported.remove(device);
    m_registration.insert(device, now);
    modLog::WriteLogQuietly(TextConvert::printable(logged));
    Q_EMIT RegistrationChanged(device, now);
}

SipPhone::Call& SipPhone::startCall(qint32 device, const QString& id, bool incoming, const QJsonObject& event,
                                    bool ringing)
{
    // A softphone that reports calls and never closes them must not fill the memory.
    QList<qint32> onLine;
    for (const Call& open : std::as_const(m_calls)) {
        if (open.device == device)
            onLine << open.handle;
    }
    if (onLine.size() >= kMaxCallsPerLine) {
        const qint32 oldest = *std::min_element(onLine.cbegin(), onLine.cend());
        modLog::WriteLogQuietly(QStringLiteral("SIP: %1 has %2 open calls; the oldest, %3, is ended")
                                    .arg(m_accounts[device].aor)
                                    .arg(onLine.size())
                                    .arg(oldest));
        endCall(oldest);
    }
    Call call;
    call.handle = m_nextHandle++;
    call.device = device;
    call.id = id;
    call.incoming = incoming;
    m_calls.insert(call.handle, call);
    const QString peer = UserOf(event.value(QStringLiteral("peeruri")).toString());
    const QString name = event.value(QStringLiteral("peerdisplayname")).toString();
    const QString own = m_accounts[device].user;
    const qint32 handle = call.handle;
    if (incoming) {
        state(call, ls_Offering);
        if (ringing)
            state(call, ls_Ring);
        raise(device, [&](SipLineControl* c) { Q_EMIT c->OnCallerId(c->Index(), 0, peer, name, handle); });
        raise(device, [&](SipLineControl* c) { Q_EMIT c->OnCalledId(c->Index(), 0, own, QString(), handle); });
    } else {
        // Dialled elsewhere (baresip's own keys, in attach mode): followed all the same.
        state(call, ls_Dialing);
        raise(device, [&](SipLineControl* c) { Q_EMIT c->OnCallerId(c->Index(), 0, own, QString(), handle); });
        raise(device, [&](SipLineControl* c) { Q_EMIT c->OnCalledId(c->Index(), 0, peer, name, handle); });
    }
    return m_calls[handle];
}

void SipPhone::OnEvent(const QJsonObject& event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type.startsWith(QLatin1String("REGISTER")) || type == QLatin1String("UNREGISTERING")) {
        const qint32 device = deviceOf(event.value(QStringLiteral("accountaor")).toString());
        if (device >= 0)
            noteRegistration(device, type, event.value(QStringLiteral("param")).toString());
        return;
    }
    if (!type.startsWith(QLatin1String("CALL_")))
        return; // shutdown and the like
    const qint32 device = deviceOf(event.value(QStringLiteral("accountaor")).toString());
    if (device < 0) {
        modLog::WriteLogQuietly(QStringLiteral("SIP: event for an unknown account skipped: ") +
                                event.value(QStringLiteral("accountaor")).toString());
        return;
    }
    const QString id = event.value(QStringLiteral("id")).toString();
    const bool incoming = event.value(QStringLiteral("direction")).toString() != QLatin1String("outgoing");

    if (type == QLatin1String("CALL_INCOMING")) {
        if (!findCall(id, device, incoming))
            startCall(device, id, true, event, true);
        return;
    }
    Call* call = findCall(id, device, incoming);
    if (!call) {
        // The first word of a call need not be CALL_INCOMING: an account that answers by itself
        // reports its call first as established, and a call that began while we could not
        // listen turns up in the middle. Each is followed from its first event with a Call-ID
        // (an outgoing call's first description has none), unless it has ended already.
        if (id.isEmpty() || m_closedIds.contains(id) || type == QLatin1String("CALL_CLOSED"))
            return;
        call = &startCall(device, id, incoming, event, false);
    }
    if (type == QLatin1String("CALL_RINGING")) {
        state(*call, ls_RingBack);
    } else if (type == QLatin1String("CALL_PROGRESS")) {
        state(*call, ls_Proceeding);
    } else if (type == QLatin1String("CALL_ESTABLISHED")) {
        call->established = true;
        state(*call, ls_Connected);
    } else if (type == QLatin1String("CALL_CLOSED")) {
        const Call ended = *call;
        m_calls.remove(ended.handle);
        m_closedIds.append(ended.id);
        if (m_closedIds.size() > kMaxCallsPerLine * 4)
            m_closedIds.removeFirst();
        const QString reason = event.value(QStringLiteral("param")).toString();
        if (ended.incoming && !ended.established) {
            state(ended, ls_OfferedCallDropped);
        } else if (!ended.incoming && reason.startsWith(QLatin1String("486"))) {
            state(ended, ls_Busy);
            state(ended, ls_Disconnected);
        } else {
            state(ended, ls_Disconnected);
        }
    }
}

void SipPhone::OnResponse(const QJsonObject& response)
{
    if (response.value(QStringLiteral("token")).toString() != m_resyncToken || m_resyncToken.isEmpty())
        return;
    m_resyncToken.clear();
    static const QRegularExpression count(QStringLiteral("Active calls \\((\\d+)\\)"));
    const QRegularExpressionMatch match = count.match(response.value(QStringLiteral("data")).toString());
    // Nothing active any more: the calls we still follow ended while we could not listen.
    if (match.hasMatch() && match.captured(1).toInt() == 0) {
        const QList<qint32> handles = m_calls.keys();
        for (const qint32 handle : handles)
            endCall(handle);
    }
}

QString SipPhone::Registration(qint32 device) const
{
    if (device < 0 || device >= m_accounts.size())
        return {};
    if (m_faulted)
        return QStringLiteral("No");
    // An attached softphone registered its accounts before we listened, or did not.
    return m_registration.value(device, m_own ? QStringLiteral("No") : QStringLiteral("Unknown"));
}

qint32 SipPhone::Open(SipLineControl* control, qint32 device)
{
    if (device < 0 || device >= m_accounts.size())
        return kNoSuchCall;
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
    for (const Call& call : std::as_const(m_calls)) {
        if (call.device == device && !call.incoming && !call.established)
            return kLineBusy;
    }
    Call call;
    call.handle = m_nextHandle++;
    call.device = device;
    call.incoming = false;
    m_calls.insert(call.handle, call);
    m_link->Send(QStringLiteral("uafind"), m_accounts[device].aor);
    m_link->Send(QStringLiteral("dial"), number);
    // A driver reports the call's progress after the operation has returned.
    QTimer::singleShot(0, this, [this, call, number] {
        if (!m_calls.contains(call.handle))
            return;
        state(call, ls_Dialing);
        const qint32 handle = call.handle;
        // The line's own number is the account's user: the call table's Local Number.
        const QString own = m_accounts[call.device].user;
        raise(call.device, [&](SipLineControl* c) { Q_EMIT c->OnCallerId(c->Index(), 0, own, QString(), handle); });
        raise(call.device, [&](SipLineControl* c) { Q_EMIT c->OnCalledId(c->Index(), 0, number, QString(), handle); });
    });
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
    const auto found = m_calls.constFind(handle);
    if (found == m_calls.constEnd())
        return kNoSuchCall;
    if (!m_link->IsConnected())
        return kNoControl;
    // The command acts on the account chosen first (one call per account).
    m_link->Send(QStringLiteral("uafind"), m_accounts[found->device].aor);
    m_link->Send(command);
    return 0;
}

SipLineControl::SipLineControl(SipPhone* phone, QObject* parent)
    : VERazad(parent)
    , m_phone(phone)
{}

qint32 SipLineControl::LineCount()
{
    return m_phone ? static_cast<qint32>(m_phone->Accounts().size()) : 0;
}

void SipLineControl::LineName(qint32 pLngDevice, QString& pStrName)
{
    pStrName = m_phone && pLngDevice >= 0 && pLngDevice < m_phone->Accounts().size()
                   ? m_phone->Accounts()[pLngDevice].aor
                   : QString();
}

qint32 SipLineControl::LineCaps(qint32 pLngDevice, qint32& pLngFlags)
{
    if (!m_phone || pLngDevice < 0 || pLngDevice >= m_phone->Accounts().size())
        return SipPhone::kNoSuchCall;
    pLngFlags = kCapsCallerId;
    return 0;
}

qint32 SipLineControl::OpenLine(qint32 pLngDevice, bool pBolOpen)
{
    if (!m_phone)
        return SipPhone::kNotRunning;
    if (!pBolOpen) {
        m_device = -1;
        return 0;
    }
    return m_phone->Open(this, pLngDevice);
}

qint32 SipLineControl::Dial(const QString& pStrNumber, qint32)
{
    return m_phone ? m_phone->Dial(this, pStrNumber) : SipPhone::kNotRunning;
}

QString SipLineControl::ErrorText(qint32 pLngCode)
{
    return SipPhone::ErrorText(pLngCode);
}

qint32 SipLineControl::Answer(qint32 pLngHandle)
{
    return m_phone ? m_phone->Answer(pLngHandle) : SipPhone::kNotRunning;
}

qint32 SipLineControl::HangUp(qint32 pLngHandle)
{
    return m_phone ? m_phone->HangUp(pLngHandle) : SipPhone::kNotRunning;
}

QString SipLineControl::Registration(qint32 pLngDevice)
{
    return m_phone ? m_phone->Registration(pLngDevice) : QStringLiteral("No");
}

SipLineProvider::SipLineProvider(QObject* owner)
    : m_phone(new SipPhone(owner))
{
    m_phone->Start();
}

SipLineProvider::~SipLineProvider()
{
    delete m_phone.data();
}

VERazad* SipLineProvider::CreateControl(QObject* parent)
{
    return new SipLineControl(m_phone, parent);
}
