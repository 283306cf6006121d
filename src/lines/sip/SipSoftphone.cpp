/*
 * Runs the monitor's own baresip together with the mosquitto broker that is its control channel.
 * Prepare must run first: it makes the private folder and writes baresip's configuration and an
 * empty accounts file, and through writeBrokerConfiguration new passwords, the hashed password
 * file, the ACL and the broker's configuration. Start launches the broker, and its " running"
 * output line starts baresip, whose mqtt subscription line emits Ready. An exit of either process
 * emits Fault unless a stop has set m_stopping. The broker's exit kills baresip too, and Restart
 * brings them back broker first.
 */
#include "SipSoftphone.h"

#include "BaresipConfig.h"
#include "MorvekError.h"
#include "SipFaults.h"
#include "SipSettings.h"
#include "TextConvert.h"
#include "modFile.h"
#include "modHelper.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// A password for one run of the broker: 128 bits from the system's generator.
QString newSecret()
{
    QString secret;
    // Four 32-bit values as eight zero-padded hex digits each make 32 characters.
    for (int i = 0; i < 4; ++i)
        secret += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return secret;
}

QString stored(const QString& name, const QString& fallback)
{
    return reg_GetSettingString(SipSettings::kKeyPath, name, fallback);
}

void writePrivateFile(const QString& path, const QByteArray& content)
{
    WriteWholeFile(path, content, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

SipSoftphone::SipSoftphone(QObject* parent)
    : QObject(parent)
{}

SipSoftphone::~SipSoftphone() = default;

void SipSoftphone::Prepare()
{
    m_folder = modHelper::PrivateFolder() + QStringLiteral("baresip");
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    BaresipConfig::Media media;
    media.audio = stored(QStringLiteral("Audio"), QStringLiteral("alsa,default"));
    media.sipListen = stored(QStringLiteral("SipListen"), QStringLiteral("0.0.0.0:5060"));
    media.netInterface = stored(QStringLiteral("NetInterface"), QString());
    // Sets m_brokerSocket and m_baresipPassword, which the softphone's configuration below needs,
    // so it must come first.
    writeBrokerConfiguration();
    media.dnsServer = stored(QStringLiteral("DnsServer"), QString());
    writePrivateFile(m_folder + QStringLiteral("/config"),
                     BaresipConfig::Softphone(media, m_brokerSocket, m_baresipPassword).toUtf8());

    // The accounts reach the softphone through its private control channel once it listens: their
    // passwords never stand in a file of its configuration.
    writePrivateFile(m_folder + QStringLiteral("/accounts"), QByteArray());
}

void SipSoftphone::writeBrokerConfiguration()
{
    m_brokerFolder = m_folder + QStringLiteral("/broker");
    m_brokerSocket = m_brokerFolder + QStringLiteral("/broker.sock");
    // The user's runtime folder is as private, and short.
    if (!BaresipConfig::FitsSocketPath(m_brokerSocket)) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        m_brokerFolder = runtime + QStringLiteral("/morvek-sip-broker");
        m_brokerSocket = m_brokerFolder + QStringLiteral("/broker.sock");
    }
    QDir().mkpath(m_brokerFolder);
    // The owner check refuses a folder in the shared runtime location that another user made
    // first.
    if (!QFile::setPermissions(m_brokerFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        QFileInfo(m_brokerFolder).ownerId() != ::geteuid())
        throw MorvekError(MorvekError::PermissionDenied, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("The broker folder %1 is not the user's alone").arg(m_brokerFolder));
    QFile::remove(m_brokerSocket); // a stale socket of a run that was killed

    m_monitorPassword = newSecret();
    m_baresipPassword = newSecret();
    const QString passwordFile = m_brokerFolder + QStringLiteral("/passwd");
    // Emptied first so that the last run's users go; each mosquitto_passwd -b call then adds one
    // user with a hashed password.
    writePrivateFile(passwordFile, QByteArray());
    for (const auto& [user, password] : {qMakePair(BaresipConfig::kMonitorUser, m_monitorPassword),
                                         qMakePair(BaresipConfig::kBaresipUser, m_baresipPassword)}) {
        QProcess hasher;
        hasher.start(stored(QStringLiteral("BrokerPasswordTool"), QStringLiteral("mosquitto_passwd")),
                     {QStringLiteral("-b"), passwordFile, user, password});
        // A tool that hangs for 10 seconds, crashes or exits with nonzero status all throw
        // kNoBroker.
        if (!hasher.waitForFinished(10000) || hasher.exitStatus() != QProcess::NormalExit || hasher.exitCode() != 0)
            throw MorvekError(SipFaults::kNoBroker, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("mosquitto_passwd: %1").arg(hasher.errorString()));
    }
    const QString aclFile = m_brokerFolder + QStringLiteral("/acl");
    writePrivateFile(aclFile, BaresipConfig::BrokerAcl().toUtf8());
    writePrivateFile(m_brokerFolder + QStringLiteral("/mosquitto.conf"),
                     BaresipConfig::Broker(m_brokerSocket, passwordFile, aclFile, ::geteuid() == 0).toUtf8());
}

void SipSoftphone::Start()
{
    startBroker();
}

bool SipSoftphone::Restart()
{
    // Only the broker is started here; its " running" line brings baresip.
    if (!m_broker || m_broker->state() == QProcess::NotRunning)
        startBroker(); // baresip follows when the broker runs
    else if (!m_process || m_process->state() == QProcess::NotRunning)
        startProcess();
    else
        return false;
    return true;
}

bool SipSoftphone::IsRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void SipSoftphone::startBroker()
{
    // The old process's signals are cut before it is deleted, so its late exit raises no Fault for
    // the new one.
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
            Q_EMIT Fault(SipFaults::kNoBroker, broker->errorString());
    });
    connect(broker, &QProcess::finished, this, [this] {
        // Set by either stop, so an exit during shutdown is not reported.
        if (m_stopping)
            return;
        // Without its channel the softphone is of no use: it goes too, and both come back.
        if (m_process && m_process->state() != QProcess::NotRunning) {
            // Its signals are cut first, so this kill does not raise kExited as well.
            m_process->disconnect(this);
            m_process->kill();
        }
        Q_EMIT Fault(SipFaults::kNoBroker, QStringLiteral("the message broker has exited"));
    });
    broker->start(stored(QStringLiteral("Broker"), QStringLiteral("mosquitto")),
                  {QStringLiteral("-c"), m_brokerFolder + QStringLiteral("/mosquitto.conf")});
}

void SipSoftphone::startProcess()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    auto* process = new QProcess(this);
    m_process = process;
    // Emitted before the process starts, so listeners drop their account state before Ready can
    // arrive.
    Q_EMIT Starting();
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyRead, this, [this, process] {
        while (process->canReadLine()) {
            const QByteArray line = process->readLine();
            // Ready once its mqtt module listens for commands at the broker.
            if (line.contains("mqtt: subscribed to pattern"))
                Q_EMIT Ready();
        }
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Q_EMIT Fault(SipFaults::kNotRunning, process->errorString());
    });
    connect(process, &QProcess::finished, this, [this] {
        if (!m_stopping)
            Q_EMIT Fault(SipFaults::kExited, QStringLiteral("baresip has exited"));
    });
    const QString program = stored(QStringLiteral("Program"), QStringLiteral("baresip"));
    process->start(program, {QStringLiteral("-f"), m_folder});
}

void SipSoftphone::StopSoftphone(int graceMs)
{
    m_stopping = true;
    endProcess(m_process, graceMs, QStringLiteral("baresip"));
}

void SipSoftphone::StopBroker()
{
    m_stopping = true;
    if (m_broker && m_broker->state() != QProcess::NotRunning)
        m_broker->terminate();
    endProcess(m_broker, kQuitGraceMs, QStringLiteral("mosquitto"));
}

void SipSoftphone::endProcess(QPointer<QProcess>& process, int graceMs, const QString& name)
{
    if (!process)
        return;
    process->disconnect(this);
    // With graceMs 0 the wait ends at once and the process is killed without a log line.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(graceMs)) {
        if (graceMs > 0)
            modLog::WriteLogQuietly(QStringLiteral("SIP: %1 did not end in time; it is stopped").arg(name));
        process->kill();
        process->waitForFinished(kQuitGraceMs); // reaped, so nothing is left running behind us
    }
    // Deleting through the QPointer leaves it null, so IsRunning and the process id getters then
    // read false and 0.
    delete process.data();
}
