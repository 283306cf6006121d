#pragma once

#include <QString>

// The texts of the configuration files of the softphone that the monitor runs, and of its private
// message broker, made from the SIP settings alone. Writing them (mode 0600, in folders of the
// user's alone) is the softphone process object's part.
namespace BaresipConfig {

// The two users at the broker, and the topic under which baresip's mqtt module talks.
inline const QString kMonitorUser = QStringLiteral("monitor");
inline const QString kBaresipUser = QStringLiteral("baresip");
inline const QString kBaseTopic = QStringLiteral("baresip/01");

// What the settings store says of the softphone's network and sound.
struct Media
{
    QString audio;        // audio driver,device for playing, recording and ringing
    QString sipListen;    // address:port of its SIP socket
    QString netInterface; // empty: baresip chooses
    QString dnsServer;    // empty: the system's
};

// baresip's "config": its modules, and the broker as its only control channel.
QString Softphone(const Media& media, const QString& brokerSocket, const QString& baresipPassword);
// mosquitto's access list: each side may only say what it says.
QString BrokerAcl();
// mosquitto's configuration: a unix socket only, the users of the password file only.
QString Broker(const QString& socket, const QString& passwordFile, const QString& aclFile, bool asRoot);
// Whether a unix socket can be made at this path (its bytes, with room to spare).
bool FitsSocketPath(const QString& path);

} // namespace BaresipConfig
