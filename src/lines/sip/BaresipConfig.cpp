#include "BaresipConfig.h"

#include <QFile>

namespace BaresipConfig {

QString Softphone(const Media& media, const QString& brokerSocket, const QString& baresipPassword)
{
    QString config;
    config += QStringLiteral("poll_method epoll\n");
    if (!media.netInterface.isEmpty())
        config += QStringLiteral("net_interface %1\n").arg(media.netInterface);
    config += QStringLiteral("sip_listen %1\n").arg(media.sipListen);
    config += QStringLiteral("audio_player %1\naudio_source %1\naudio_alert %1\n").arg(media.audio);
    config += QStringLiteral("module_path /usr/lib/baresip/modules\n"
                             "module g711.so\nmodule alsa.so\n"
                             "module_tmp account.so\nmodule_app menu.so\nmodule_app mqtt.so\n");
    // The control channel: the private broker, never a TCP port that any local user could reach.
    config += QStringLiteral("mqtt_broker_host %1\nmqtt_broker_port 0\nmqtt_broker_clientid %2\n"
                             "mqtt_broker_user %3\nmqtt_broker_password %4\nmqtt_basetopic %5\n")
                  .arg(brokerSocket, kBaresipUser, kBaresipUser, baresipPassword, kBaseTopic);
    if (!media.dnsServer.isEmpty())
        config += QStringLiteral("dns_server %1\n").arg(media.dnsServer);
    return config;
}

QString BrokerAcl()
{
    // The monitor commands, baresip answers and reports.
    const QString base = QLatin1Char('/') + kBaseTopic;
    return QStringLiteral("user %1\ntopic write %3/command/#\ntopic read %3/command_resp/#\n"
                          "topic read %3/event\n\nuser %2\ntopic read %3/command/#\n"
                          "topic write %3/command_resp/#\ntopic write %3/event\n")
        .arg(kMonitorUser, kBaresipUser, base);
}

QString Broker(const QString& socket, const QString& passwordFile, const QString& aclFile, bool asRoot)
{
    QString config = QStringLiteral("listener 0 %1\nallow_anonymous false\npassword_file %2\nacl_file %3\n"
                                    "persistence false\nlog_dest stderr\nlog_type error\nlog_type warning\n"
                                    "log_type notice\nlog_type information\n")
                         .arg(socket, passwordFile, aclFile);
    // Started as root, mosquitto would become the user "mosquitto", who cannot read the folder.
    if (asRoot)
        config += QStringLiteral("user root\n");
    return config;
}

bool FitsSocketPath(const QString& path)
{
    // A unix socket path has room for 107 bytes.
    return QFile::encodeName(path).size() <= 100;
}

} // namespace BaresipConfig
