/*
 * Turns call records and line states into compact JSON payloads and topics for the site's broker,
 * and reads a call payload back into a record. Every topic is built as prefix/site/rest with each
 * free-text level passed through TopicLevel, giving calls/<id>, lines/<n>, names and last_caller
 * under one site. The discovery functions describe the line and last-caller topics as sensors
 * under the homeassistant/sensor/ tree, all tied to one device per site. Times go out as local ISO
 * 8601 text with a numeric offset and come back through FromIsoTime. ReadCall rebuilds a record by
 * laying the JSON fields out as tab-separated text for clsCallInfo::ReadText.
 */
#include "MqttPayloads.h"

#include "TextConvert.h"
#include "clsCallInfo.h"
#include "modHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <iterator>

namespace MqttPayloads {

namespace {

// StateName indexes this by state number, so the name at position n is the one published for state
// n; a number past the end reads as ls_Unknown.
const char* const kStateNames[] = {"ls_Disconnected",
                                   "ls_Connected",
                                   "ls_Proceeding",
                                   "ls_Dialing",
                                   "ls_RemotePartyDisconnectd",
                                   "ls_Busy",
                                   "ls_Offering",
                                   "ls_Ring",
                                   "ls_Error",
                                   "ls_OfferedCallDropped",
                                   "ls_WaitingDisconnection",
                                   "ls_NoDialTone",
                                   "ls_DialTone",
                                   "ls_RingBack",
                                   "ls_OnHold",
                                   "ls_UnHold",
                                   "ls_InConference",
                                   "ls_RemovedFromConference"};

QJsonValue timeValue(const QDateTime& when)
{
    const QString text = IsoTime(when);
    // An invalid time becomes JSON null rather than an empty string.
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString objectId(const QString& site)
{
    // Keeps ASCII letters, digits and '-' and turns every other character into '_'. For example,
    // site "Büro 2" gives the fixed prefix followed by "B_ro_2". The same site always gives the
    // same id.
    QString id = QStringLiteral("morvek_");
    for (const QChar c : site)
        id += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' ? c : QChar(u'_');
    return id;
}

QJsonObject device(const QString& site)
{
    // Every discovery entry of a site carries this identical block, so they all group under one
    // device.
    return QJsonObject{{QStringLiteral("identifiers"), QJsonArray{objectId(site)}},
                       {QStringLiteral("manufacturer"), QStringLiteral("Morvek")},
                       {QStringLiteral("model"), QStringLiteral("TAPI Monitor")},
                       {QStringLiteral("name"), QStringLiteral("Morvek TAPI Monitor ") + site}};
}

QByteArray topic(const QString& prefix, const QString& site, const QString& rest)
{
    // Prefix and site are made safe here, but rest is taken as given, so callers clean their own
    // parts; CallsFilter relies on this to keep its '+' wildcard.
    return (TopicLevel(prefix) + QLatin1Char('/') + TopicLevel(site) + QLatin1Char('/') + rest).toUtf8();
}

} // namespace

QString TopicLevel(const QString& name)
{
    QString level = name;
    for (QChar& c : level) {
        // A '/' would split the name into two levels, and '+' or '#' would act as wildcards;
        // control characters are replaced as well. For example, "a/b#" becomes "a_b_".
        if (c == u'/' || c == u'+' || c == u'#' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    // An empty name would leave an empty topic level.
    return level.isEmpty() ? QStringLiteral("_") : level;
}

QString IsoTime(const QDateTime& when)
{
    if (!when.isValid())
        return {};
    // The offset is always written as a sign and HH:MM, never "Z". An offset of 5400 seconds gives
    // 90 minutes and "+01:30", -18000 gives "-05:00", and UTC gives "+00:00".
    const QDateTime local = when.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QDateTime FromIsoTime(const QString& text)
{
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    // Text that does not parse, including empty text, gives an invalid QDateTime.
    return when.isValid() ? when.toLocalTime() : QDateTime();
}

QString StateName(qint32 state)
{
    if (state < 0 || state >= qint32(std::size(kStateNames)))
        return QStringLiteral("ls_Unknown");
    return QString::fromLatin1(kStateNames[state]);
}

QString LineActivity(qint32 state)
{
    // States not listed, including ls_Disconnected and unknown numbers, read as idle.
    switch (state) {
    case ls_Offering:
    case ls_Ring:
        return QStringLiteral("ringing");
    case ls_Dialing:
    case ls_Proceeding:
    case ls_RingBack:
    case ls_DialTone:
        return QStringLiteral("dialling");
    case ls_Connected:
    case ls_UnHold:
    case ls_InConference:
    case ls_RemovedFromConference:
        return QStringLiteral("connected");
    case ls_OnHold:
        return QStringLiteral("on-hold");
    case ls_Busy:
        return QStringLiteral("busy");
    default:
        return QStringLiteral("idle");
    }
}

QByteArray CallTopic(const QString& prefix, const QString& site, const QString& id)
{
    // The call id passes TopicLevel too, so an id containing '/' or a wildcard still names exactly
    // one topic.
    return topic(prefix, site, QStringLiteral("calls/") + TopicLevel(id));
}

QByteArray LineTopic(const QString& prefix, const QString& site, qint32 line)
{
    return topic(prefix, site, QStringLiteral("lines/") + QString::number(line));
}

QByteArray NamesTopic(const QString& prefix, const QString& site)
{
    return topic(prefix, site, QStringLiteral("names"));
}

QByteArray LastCallerTopic(const QString& prefix, const QString& site)
{
    return topic(prefix, site, QStringLiteral("last_caller"));
}

QByteArray CallsFilter(const QString& prefix, const QString& site)
{
    // The '+' matches any single call id, so one subscription receives every call of the site.
    return topic(prefix, site, QStringLiteral("calls/+"));
}

QByteArray CallJson(const clsCallInfo& record, const QString& site, const QString& lineName)
{
    // Missing times go out as null, and the line state appears both as its number and as its name.
    return compact(QJsonObject{
        {QStringLiteral("CalledId"), record.CalledId()},
        {QStringLiteral("CalledName"), record.CalledName()},
        {QStringLiteral("CallingID"), record.CallingID()},
        {QStringLiteral("CallingName"), record.CallingName()},
        {QStringLiteral("Done"), record.Done()},
        {QStringLiteral("FinishTime"), timeValue(record.FinishTime())},
        {QStringLiteral("Handle"), record.Handle()},
        {QStringLiteral("ID"), record.ID()},
        {QStringLiteral("Incoming"), record.Incoming()},
        {QStringLiteral("LastMsg"), record.LastMsg()},
        {QStringLiteral("Line"), lineName},
        {QStringLiteral("LineIx"), record.LineIx()},
        {QStringLiteral("LineState"), qint32(record.LineState())},
        {QStringLiteral("LineStateName"), StateName(record.LineState())},
        {QStringLiteral("Missed"), record.Missed()},
        {QStringLiteral("NoInfo"), record.NoInfo()},
        {QStringLiteral("Owner"), record.Owner()},
        {QStringLiteral("Site"), site},
        {QStringLiteral("StartTime"), timeValue(record.StartTime())},
        {QStringLiteral("WasConnected"), record.WasConnected()},
    });
}

QByteArray LineJson(const QString& site, qint32 line, const QString& lineName, const clsCallInfo* call)
{
    QJsonObject object{{QStringLiteral("Line"), lineName},
                       {QStringLiteral("LineIx"), line},
                       {QStringLiteral("Site"), site},
                       {QStringLiteral("State"), call ? LineActivity(call->LineState()) : QStringLiteral("idle")}};
    // Without a call these keys are still sent, as null, so every line payload has the same keys.
    object.insert(QStringLiteral("CallID"), call ? QJsonValue(call->ID()) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("LineState"),
                  call ? QJsonValue(qint32(call->LineState())) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("LineStateName"),
                  call ? QJsonValue(StateName(call->LineState())) : QJsonValue(QJsonValue::Null));
    return compact(object);
}

QByteArray NameJson(const QString& site, const QString& number, const QString& name)
{
    return compact(QJsonObject{
        {QStringLiteral("Name"), name}, {QStringLiteral("Number"), number}, {QStringLiteral("Site"), site}});
}

QByteArray LastCallerJson(const QString& site, const clsCallInfo& record)
{
    // Time is the call's start time.
    return compact(QJsonObject{{QStringLiteral("ID"), record.ID()},
                               {QStringLiteral("Name"), record.CallingName()},
                               {QStringLiteral("Number"), record.CallingID()},
                               {QStringLiteral("Site"), site},
                               {QStringLiteral("Time"), timeValue(record.StartTime())}});
}

QByteArray LastCallerDiscoveryTopic(const QString& site)
{
    // The object id holds only ASCII letters, digits, '-' and '_', so it stays a single topic
    // level.
    return QStringLiteral("homeassistant/sensor/%1_last_caller/config").arg(objectId(site)).toUtf8();
}

QByteArray LastCallerDiscovery(const QString& prefix, const QString& site)
{
    const QString id = objectId(site) + QStringLiteral("_last_caller");
    const QString state = QString::fromUtf8(LastCallerTopic(prefix, site));
    // Both the state and the attributes come from the last_caller topic. The template shows the
    // caller's name, or the number when the name is empty.
    return compact(QJsonObject{
        {QStringLiteral("device"), device(site)},
        {QStringLiteral("icon"), QStringLiteral("mdi:phone-incoming")},
        {QStringLiteral("json_attributes_topic"), state},
        {QStringLiteral("name"), QStringLiteral("Last caller")},
        {QStringLiteral("object_id"), id},
        {QStringLiteral("state_topic"), state},
        {QStringLiteral("unique_id"), id},
        {QStringLiteral("value_template"),
         QStringLiteral("{{ value_json.Name if value_json.Name else value_json.Number }}")},
    });
}

QByteArray LineDiscoveryTopic(const QString& site, qint32 line)
{
    return QStringLiteral("homeassistant/sensor/%1_line_%2/config").arg(objectId(site)).arg(line).toUtf8();
}

QByteArray LineDiscovery(const QString& prefix, const QString& site, qint32 line, const QString& lineName)
{
    const QString id = objectId(site) + QStringLiteral("_line_") + QString::number(line);
    const QString state = QString::fromUtf8(LineTopic(prefix, site, line));
    // The id is built as in LineDiscoveryTopic, so the entry and its topic agree. An unnamed line
    // is called "Line n".
    return compact(QJsonObject{
        {QStringLiteral("device"), device(site)},
        {QStringLiteral("icon"), QStringLiteral("mdi:phone-classic")},
        {QStringLiteral("json_attributes_topic"), state},
        {QStringLiteral("name"), lineName.isEmpty() ? QStringLiteral("Line %1").arg(line) : lineName},
        {QStringLiteral("object_id"), id},
        {QStringLiteral("state_topic"), state},
        {QStringLiteral("unique_id"), id},
        {QStringLiteral("value_template"), QStringLiteral("{{ value_json.State }}")},
    });
}

std::shared_ptr<clsCallInfo> ReadCall(const QByteArray& payload, const QString& site, QString* why)
{
    // Stores the reason only when the caller gave somewhere to put it; every failure returns an
    // empty pointer.
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::shared_ptr<clsCallInfo>();
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (!document.isObject())
        return fail(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
    const QJsonObject o = document.object();
    // A missing Site reads as an empty string, so such a payload matches only an empty site.
    if (o.value(QStringLiteral("Site")).toString() != site)
        return fail(QStringLiteral("the call of another site"));
    const auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    const auto flag = [&o](const char* key) { return TextConvert::fromBool(o.value(QLatin1String(key)).toBool()); };
    const auto stamp = [&o](const char* key) {
        return modHelper::DateToStamp(FromIsoTime(o.value(QLatin1String(key)).toString()));
    };
    // LineState must be a JSON number, which is taken as an int below.
    if (text("ID").isEmpty() || !o.value(QStringLiteral("LineState")).isDouble())
        return fail(QStringLiteral("no ID or line state"));
    const QStringList fields{stamp("StartTime"),
                             stamp("FinishTime"),
                             flag("Incoming"),
                             clsCallInfo::FieldText(text("CalledId")),
                             clsCallInfo::FieldText(text("CalledName")),
                             clsCallInfo::FieldText(text("CallingID")),
                             clsCallInfo::FieldText(text("CallingName")),
                             QString::number(o.value(QStringLiteral("LineState")).toInt()),
                             clsCallInfo::FieldText(text("LastMsg")),
                             flag("WasConnected"),
                             clsCallInfo::FieldText(text("ID")),
                             clsCallInfo::FieldText(text("Owner")),
                             o.value(QStringLiteral("NoInfo")).toBool() ? QStringLiteral("True")
                                                                        : QStringLiteral("False")};
    auto record = std::make_shared<clsCallInfo>();
    ErrorInfo readError;
    // Any field the record's text reader refuses makes the whole payload fail with that reader's
    // description.
    if (!record->ReadText(fields.join(QLatin1Char('\t')), true, &readError))
        return fail(readError.description);
    // The site in the local party's name: the call table, the history and the calls file show
    // where the call was, and the calls file keeps its fields.
    const QString line = clsCallInfo::FieldText(text("Line"));
    // For example, an incoming call at site "North" with an empty CalledName and Line "Reception"
    // gets the called name "North: Reception"; with both empty it is just "North".
    const auto marked = [&](const QString& name) {
        const QString local = name.isEmpty() ? line : name;
        return local.isEmpty() ? site : site + QStringLiteral(": ") + local;
    };
    // The local party is the called one for an incoming call and the calling one otherwise.
    if (record->Incoming())
        record->SetCalledName(marked(record->CalledName()));
    else
        record->SetCallingName(marked(record->CallingName()));
    return record;
}

} // namespace MqttPayloads
