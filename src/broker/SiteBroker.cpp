/*
 * Connects the call monitor to a site's message broker. The constructor loads the on-disk queue,
 * wires the link's and the monitor's signals, publishes the retained discovery messages and line
 * states, then starts the link unless the configuration carries a refusal. TakeChange sends this
 * site's call changes, the last caller and each line's state out through publish. arrived takes
 * the followed sites' calls, remembers their IDs so TakeChange never sends them back out, and
 * hands them to the monitor. Status and dropped-event reports are gathered by two single-shot
 * timers so that a burst of changes gives one report.
 */
#include "SiteBroker.h"

#include "MorvekError.h"
#include "MqttPayloads.h"
#include "TapiMonitor.h"
#include "TextConvert.h"
#include "clsCaller.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// The name under which nameChanged, arrived and stateChanged run their steps through
// modLog::Quietly.
const QString kLogName = QStringLiteral("SiteBroker");
// The followed sites' call IDs kept to tell their changes from ours.
constexpr qsizetype kRemembered = 4096;
// No call of ours comes near this: a longer message is not read.
constexpr qsizetype kLongestCall = 64 * 1024;
// Tests only: the pause before connecting again, in milliseconds, instead of 1 s growing to 16 s.
const char* const kRetryVariable = "MORVEK_TEST_MQTT_RETRY_MS";

// Returns the first line of the file, or an empty string with refusal set; a refusal stops the
// link from starting.
QString readPassword(const QString& path, QString& refusal)
{
    // stat needs the path in the local 8-bit encoding.
    const QByteArray name = QFile::encodeName(path);
    struct stat modes = {};
    if (::stat(name.constData(), &modes) != 0) {
        refusal = QStringLiteral("the password file %1 cannot be read: %2")
                      .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return {};
    }
    // Any group or other permission bit refuses the file: mode 0644 gives 0644 & 077 = 044, which
    // is refused, while 0600 passes.
    if ((modes.st_mode & 077) != 0) {
        refusal = QStringLiteral("the password file %1 is open to other users (mode %2) and is not used; allow its "
                                 "owner alone to read it (chmod 600)")
                      .arg(path)
                      .arg(modes.st_mode & 0777, 3, 8, QLatin1Char('0'));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refusal = QStringLiteral("the password file %1 cannot be read: %2").arg(path, file.errorString());
        return {};
    }
    // The first line is the password; a line end after it is no part of it.
    QByteArray line = file.readLine(4096);
    // Strips every trailing CR and LF, so "secret\r\n" becomes "secret"; an empty file gives an
    // empty password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

// Blank settings fall back to defaults: the prefix becomes "morvek", and the site becomes the host
// name, or "localhost" if that is empty too.
SiteBroker::Config SiteBroker::ConfigFromSettings(const clsSettings& settings)
{
    Config config;
    config.prefix = settings.MqttTopicPrefix().trimmed();
    if (config.prefix.isEmpty())
        config.prefix = QStringLiteral("morvek");
    config.site = settings.MqttSite().trimmed();
    if (config.site.isEmpty())
        config.site = QSysInfo::machineHostName();
    if (config.site.isEmpty())
        config.site = QStringLiteral("localhost");
    for (const QString& site : settings.MqttFollowSites().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = site.trimmed();
        // Blank names, this site itself and repeats are left out (the comparison is
        // case-sensitive): " a, b,a ,HQ" with site HQ gives [a, b].
        if (!name.isEmpty() && name != config.site && !config.follow.contains(name))
            config.follow << name;
    }
    config.homeAssistant = settings.MqttHomeAssistant();
    // A limit of zero or less becomes 1.
    config.queueLimit = std::max(1, settings.MqttQueueLimit());
    config.queueFile = QDir(modHelper::PrivateFolder()).filePath(QStringLiteral("MqttQueue.journal"));
    BrokerLink::Options& broker = config.broker;
    broker.host = settings.MqttHost().trimmed();
    broker.port = settings.MqttPort();
    broker.tls = settings.MqttTls();
    broker.caFile = settings.MqttCaFile().trimmed();
    broker.user = settings.MqttUser();
    // The file is read only when one is named; a read failure fills refusal before the host check
    // below can.
    if (!settings.MqttPasswordFile().trimmed().isEmpty())
        broker.password = readPassword(settings.MqttPasswordFile().trimmed(), config.refusal);
    broker.clientId = settings.MqttClientId().trimmed();
    // For example, site "hq/1" gives the client ID "morvek-hq_1".
    if (broker.clientId.isEmpty())
        broker.clientId = QStringLiteral("morvek-") + MqttPayloads::TopicLevel(config.site);
    // A persistent session is asked for only when there are followed sites, whose subscriptions
    // are added just below.
    broker.persistentSession = !config.follow.isEmpty();
    for (const QString& site : std::as_const(config.follow))
        broker.subscriptions << QString::fromUtf8(MqttPayloads::CallsFilter(config.prefix, site));
    // A refusal from the password file takes precedence over the missing-host message.
    if (broker.host.isEmpty() && config.refusal.isEmpty())
        config.refusal = QStringLiteral("no broker host is set (MqttHost)");
    return config;
}

std::unique_ptr<SiteBroker> SiteBroker::FromSettings(TapiMonitor& monitor)
{
    const clsSettings* settings = modGlobals::Settings();
    // Returns null when there are no settings or MQTT is switched off.
    if (!settings || !settings->UseMqtt())
        return nullptr;
    return std::make_unique<SiteBroker>(monitor, ConfigFromSettings(*settings));
}

SiteBroker::SiteBroker(TapiMonitor& monitor, Config config, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_config(std::move(config))
    , m_queue(m_config.queueFile, m_config.queueLimit)
    , m_link(m_queue)
{
    // Loaded first, so the startup log and the first status report show the events left from the
    // last run.
    const qsizetype skipped = m_queue.Load();
    if (skipped > 0)
        modLog::WriteLogQuietly(
            QStringLiteral("MQTT broker queue %1: %2 damaged lines skipped").arg(m_queue.Path()).arg(skipped));
    const QByteArray pauses = qgetenv(kRetryVariable);
    if (!pauses.isEmpty())
        m_link.SetRetryPauses(pauses.toInt(), pauses.toInt());
    // Bursts of queueChanged start this timer only once, so there is one status report within 250
    // ms.
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(250);
    connect(&m_statusTimer, &QTimer::timeout, this, &SiteBroker::reportStatus);
    // publish restarts this timer at each drop, so it fires 1 s after the last drop.
    m_dropTimer.setSingleShot(true);
    m_dropTimer.setInterval(1000);
    connect(&m_dropTimer, &QTimer::timeout, this, &SiteBroker::reportDropped);
    connect(&m_link, &BrokerLink::stateChanged, this, &SiteBroker::stateChanged);
    connect(&m_link, &BrokerLink::queueChanged, this, [this] {
        if (!m_statusTimer.isActive())
            m_statusTimer.start();
    });
    connect(&m_link, &BrokerLink::messageArrived, this, &SiteBroker::arrived);
    connect(&m_monitor, &TapiMonitor::callerInfoChanged, this, &SiteBroker::nameChanged);

    modLog::WriteLogQuietly(
        QStringLiteral("MQTT broker %1: site %2, topic prefix %3%4, %5 events queued")
            .arg(BrokerName(), m_config.site, m_config.prefix,
                 m_config.follow.isEmpty()
                     ? QString()
                     : QStringLiteral(", following %1").arg(m_config.follow.join(QLatin1String(", "))))
            .arg(m_queue.Size()));
    // What the sensors and the lines' states show from the start.
    const LineTable& lines = m_monitor.Lines();
    // The discovery and line-state messages are retained and go into the queue before the link
    // starts; lines the monitor does not watch get neither.
    if (m_config.homeAssistant)
        publish(MqttPayloads::LastCallerDiscoveryTopic(m_config.site),
                MqttPayloads::LastCallerDiscovery(m_config.prefix, m_config.site), true);
    for (qint32 line = 0; line < lines.size(); ++line) {
        if (!lines[line].Monitor())
            continue;
        if (m_config.homeAssistant)
            publish(MqttPayloads::LineDiscoveryTopic(m_config.site, line),
                    MqttPayloads::LineDiscovery(m_config.prefix, m_config.site, line, lines[line].LineName()), true);
        publishLine(line);
    }
    // With a refusal the link is never started; stateChanged logs nothing for it, because the
    // refusal was logged here, and only the status is reported.
    if (m_config.refusal.isEmpty()) {
        m_link.Start(m_config.broker);
    } else {
        modLog::WriteLogQuietly(QStringLiteral("MQTT broker %1 refused: %2; the calls are still recorded and their "
                                               "events wait in the queue")
                                    .arg(BrokerName(), m_config.refusal));
        stateChanged(BrokerLink::State::Refused);
    }
    // Reports the starting state, even if no signal arrives.
    reportStatus();
}

SiteBroker::~SiteBroker()
{
    // Disconnected first, so that signals raised by Stop do not reach this object's handlers while
    // it is being destroyed; pending drops are then logged at once.
    disconnect(&m_link, nullptr, this, nullptr);
    m_link.Stop();
    reportDropped();
    modLog::WriteLogQuietly(
        QStringLiteral("MQTT broker %1: stopped, %2 events queued").arg(BrokerName()).arg(m_queue.Size()));
}

QString SiteBroker::BrokerName() const
{
    const BrokerLink::Options& broker = m_config.broker;
    // A port of zero or less is shown as the default: 8883 with TLS, else 1883.
    return broker.host + QLatin1Char(':') + QString::number(broker.port > 0 ? broker.port : broker.tls ? 8883 : 1883);
}

QString SiteBroker::lineName(qint32 line) const
{
    const LineTable& lines = m_monitor.Lines();
    // A negative or out-of-range line gives an empty name.
    return line >= 0 && line < lines.size() ? lines[line].LineName() : QString();
}

void SiteBroker::publish(const QByteArray& topic, const QByteArray& payload, bool retain)
{
    m_link.Publish(topic, payload, retain);
    // Said once an outage of the disk; the events wait in memory meanwhile.
    if (m_queue.Error() != m_journalError) {
        m_journalError = m_queue.Error();
        if (!m_journalError.isEmpty())
            modLog::LogErrorQuietly(MorvekError::DiskFull,
                                    QStringLiteral("MQTT broker queue %1 cannot be written: %2; the events wait in "
                                                   "memory")
                                        .arg(m_queue.Path(), m_journalError));
    }
    // The count is added to m_dropped until reportDropped logs it and sets it back to zero.
    const qint64 dropped = m_queue.TakeDropped();
    if (dropped > 0) {
        m_dropped += dropped;
        // One line once the dropping pauses, however many it dropped.
        m_dropTimer.start();
    }
}

void SiteBroker::TakeChange(const CallInfoPtr& record)
{
    // Calls of the followed sites and the server's calls at a LAN client are published where
    // they happened.
    if (m_foreign.contains(record->ID()) || record->source() == eS_FromServer || record->source() == eS_File)
        return;
    CallChangedStep(300, [&] {
        const qint32 line = record->LineIx();
        // A LAN client's call names a line of that workstation, whose name only it knows.
        const QString name = record->source() == eS_TAPI ? lineName(line) : QString();
        publish(MqttPayloads::CallTopic(m_config.prefix, m_config.site, record->ID()),
                MqttPayloads::CallJson(*record, m_config.site, name));
        // Only incoming calls with a number count, and the retained message is sent only when its
        // bytes differ from the last one sent.
        if (m_config.homeAssistant && record->Incoming() && !record->CallingID().isEmpty()) {
            const QByteArray caller = MqttPayloads::LastCallerJson(m_config.site, *record);
            if (caller != m_lastCaller.toUtf8()) {
                m_lastCaller = QString::fromUtf8(caller);
                publish(MqttPayloads::LastCallerTopic(m_config.prefix, m_config.site), caller, true);
            }
        }
        // Only calls from this machine's TAPI lines, with a valid line index, change a line's
        // state.
        if (record->source() != eS_TAPI || line < 0)
            return;
        QList<CallInfoPtr>& open = m_openCalls[line];
        // Removed and added again if still open, so the latest changed call is last: with [A, B]
        // on a line, a change of A gives [B, A]; a call that is done or has NoInfo leaves the
        // list.
        open.removeIf([&](const CallInfoPtr& call) { return call->ID() == record->ID(); });
        if (!record->Done() && !record->NoInfo())
            open << record;
        publishLine(line);
    });
}

void SiteBroker::publishLine(qint32 line)
{
    // The last open call decides the state; with none, LineJson gets null and reports idle.
    const QList<CallInfoPtr> open = m_openCalls.value(line);
    const QByteArray state =
        MqttPayloads::LineJson(m_config.site, line, lineName(line), open.isEmpty() ? nullptr : open.last().get());
    // The same bytes as last time are not sent again; a line not seen before compares against an
    // empty array.
    if (m_lineStates.value(line) == state)
        return;
    m_lineStates.insert(line, state);
    publish(MqttPayloads::LineTopic(m_config.prefix, m_config.site, line), state, true);
}

void SiteBroker::nameChanged(const clsCaller& caller)
{
    modLog::Quietly(kLogName, [&] {
        // Every change of caller info is published, not retained.
        publish(MqttPayloads::NamesTopic(m_config.prefix, m_config.site),
                MqttPayloads::NameJson(m_config.site, caller.PhoneNo(), caller.Name()));
    });
}

void SiteBroker::arrived(const QByteArray& topic, const QByteArray& payload)
{
    modLog::Quietly(kLogName, [&] {
        // "<prefix>/<site>/calls/<ID>": the site is the one subscribed to, and the payload must
        // say the same; a call that says it is ours (an echo) is never taken.
        const QList<QByteArray> levels = topic.split('/');
        // Topic levels are compared after TopicLevel, so a followed site "hq/1" matches the level
        // "hq_1"; if two followed names give the same level, the last one in the list wins.
        if (levels.size() != 4)
            return;
        QString site;
        for (const QString& followed : std::as_const(m_config.follow)) {
            if (MqttPayloads::TopicLevel(followed).toUtf8() == levels[1])
                site = followed;
        }
        // A call published under this site's own name is never taken.
        if (site.isEmpty() || site == m_config.site)
            return;
        QString why;
        if (payload.size() > kLongestCall) {
            modLog::WriteLogQuietly(QStringLiteral("MQTT broker %1: a message of %2 bytes on %3 is skipped: longer "
                                                   "than a call")
                                        .arg(BrokerName())
                                        .arg(payload.size())
                                        .arg(TextConvert::printable(TextConvert::fromExternal(topic))));
            return;
        }
        const CallInfoPtr record = MqttPayloads::ReadCall(payload, site, &why);
        if (!record) {
            modLog::WriteLogQuietly(QStringLiteral("MQTT broker %1: a message on %2 is skipped: %3")
                                        .arg(BrokerName(), TextConvert::printable(TextConvert::fromExternal(topic)),
                                             TextConvert::printable(why)));
            return;
        }
        // The ID is remembered before CallChanged, so that a change with this ID that reaches
        // TakeChange is not published; a repeated ID is not queued twice.
        if (!m_foreign.contains(record->ID())) {
            if (m_foreignOrder.size() >= kRemembered)
                m_foreign.remove(m_foreignOrder.dequeue());
            m_foreign.insert(record->ID());
            m_foreignOrder.enqueue(record->ID());
        }
        // Marked as network-sourced: AttachedApplications::take skips such calls, so the
        // applications are not told of them.
        record->Setsource(eS_Network);
        record->SetDoneByState();
        m_monitor.CallChanged(record);
    });
}

void SiteBroker::stateChanged(BrokerLink::State state)
{
    modLog::Quietly(kLogName, [&] {
        const QString queued = QStringLiteral("%1 events queued").arg(m_queue.Size());
        switch (state) {
        case BrokerLink::State::Connected:
            modLog::WriteLogQuietly(QStringLiteral("MQTT broker %1: connected, %2").arg(BrokerName(), queued));
            break;
        case BrokerLink::State::Connecting:
            modLog::WriteLogQuietly(m_link.Reason().isEmpty()
                                        ? QStringLiteral("MQTT broker %1: connecting, %2").arg(BrokerName(), queued)
                                        : QStringLiteral("MQTT broker %1: not reached (%2); connecting again, %3")
                                              .arg(BrokerName(), m_link.Reason(), queued));
            break;
        case BrokerLink::State::Refused:
            // A refusal from the configuration was already logged by the constructor.
            if (m_config.refusal.isEmpty())
                modLog::WriteLogQuietly(QStringLiteral("MQTT broker %1 refused the monitor: %2 (check MqttUser and "
                                                       "MqttPasswordFile); the calls are still recorded, %3")
                                            .arg(BrokerName(), m_link.Reason(), queued));
            break;
        case BrokerLink::State::Off:
            break;
        }
    });
    reportStatus();
}

void SiteBroker::reportStatus()
{
    m_statusTimer.stop();
    BrokerStatus status;
    // The refusal in the configuration takes precedence over whatever state the link reports.
    const BrokerLink::State state = m_config.refusal.isEmpty() ? m_link.CurrentState() : BrokerLink::State::Refused;
    status.state = static_cast<BrokerStatus::State>(state);
    status.queued = m_queue.Size();
    status.broker = BrokerName();
    m_monitor.SetBroker(status);
}

void SiteBroker::reportDropped()
{
    // Nothing is logged when nothing was dropped since the last report.
    if (m_dropped <= 0)
        return;
    modLog::WriteLogQuietly(QStringLiteral("MQTT broker %1: the queue held its limit of %2 events; the %3 oldest "
                                           "were dropped")
                                .arg(BrokerName())
                                .arg(m_queue.Limit())
                                .arg(m_dropped));
    m_dropped = 0;
}
