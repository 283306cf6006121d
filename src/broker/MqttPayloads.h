#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class clsCallInfo;

// What the monitor publishes on a site's broker and reads from the sites it follows: the topics
// and the JSON of a call, a line's state, a phone-book name and Home Assistant's discovery
// messages (docs/mqtt-schema.json describes them). Objects are written compact with their keys
// in alphabetical order, so that the same event always gives the same bytes.
namespace MqttPayloads {

// A topic level of a name: "/", "+", "#" and control characters become "_"; empty: "_".
QString TopicLevel(const QString& name);
// "2026-12-14T09:05:00+01:00": the local time with its offset from UTC; null when invalid.
QString IsoTime(const QDateTime& when);
QDateTime FromIsoTime(const QString& text);
// "ls_Connected" for 1; "ls_Unknown" for a number without a name.
QString StateName(qint32 state);
// What a line is doing for a call in this state: "idle", "ringing", "dialling", "connected",
// "on-hold" or "busy".
QString LineActivity(qint32 state);

QByteArray CallTopic(const QString& prefix, const QString& site, const QString& id);
QByteArray LineTopic(const QString& prefix, const QString& site, qint32 line);
QByteArray NamesTopic(const QString& prefix, const QString& site);
QByteArray LastCallerTopic(const QString& prefix, const QString& site);
// The subscription for every call of a site.
QByteArray CallsFilter(const QString& prefix, const QString& site);

// A change of a call at this site, on its line.
QByteArray CallJson(const clsCallInfo& record, const QString& site, const QString& lineName);
// A line's state: idle without a call, else what it does for its latest call.
QByteArray LineJson(const QString& site, qint32 line, const QString& lineName, const clsCallInfo* call);
QByteArray NameJson(const QString& site, const QString& number, const QString& name);
QByteArray LastCallerJson(const QString& site, const clsCallInfo& record);

// Home Assistant's discovery topic and message of the "last caller" sensor and of a line's sensor.
QByteArray LastCallerDiscoveryTopic(const QString& site);
QByteArray LastCallerDiscovery(const QString& prefix, const QString& site);
QByteArray LineDiscoveryTopic(const QString& site, qint32 line);
QByteArray LineDiscovery(const QString& prefix, const QString& site, qint32 line, const QString& lineName);

// A call of another site as a record of ours (its local party's name says the site), or null
// with the reason when the message is not a call of that site.
std::shared_ptr<clsCallInfo> ReadCall(const QByteArray& payload, const QString& site, QString* why);

} // namespace MqttPayloads
