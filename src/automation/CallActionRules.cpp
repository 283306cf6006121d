/*
 * Converts call-action rules between JSON text and CallActionRule values, and fills a call's
 * values into a rule's text. Parse first checks the document as a whole, then gives each element
 * of its "rules" list to readRule, which returns either a rule or a reason. Reasons collect in
 * Reading::skipped, and reading stops once kMostRules rules are held. Serialize writes the same
 * shape back, and the kEvents and kDirections tables supply both the names written and the names
 * accepted. Values builds one call's placeholder map, and Fill substitutes it into a text in a
 * single left-to-right pass.
 */
#include "CallActionRules.h"

#include "clsCallInfo.h"
#include "modFile.h"
#include "mvkghlp.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <array>
#include <utility>

namespace CallActionRules {

namespace {

using Event = CallActionRule::Event;
using Direction = CallActionRule::Direction;

// Each table maps both ways: EventName and EventNamed walk the same pairs, so a name added here is
// both written and read. An enum value missing from its table gets an empty name.
constexpr std::array<std::pair<Event, const char*>, 4> kEvents{{
    {Event::Offered, "offered"},
    {Event::Connected, "connected"},
    {Event::Ended, "ended"},
    {Event::Missed, "missed"},
}};
constexpr std::array<std::pair<Direction, const char*>, 3> kDirections{{
    {Direction::Both, "both"},
    {Direction::Incoming, "incoming"},
    {Direction::Outgoing, "outgoing"},
}};

// The JSON keys, shared by readRule and Serialize so that what is written reads back.
const QString kRules = QStringLiteral("rules");
const QString kEvent = QStringLiteral("event");
const QString kDirection = QStringLiteral("direction");
const QString kLine = QStringLiteral("line");
const QString kProgram = QStringLiteral("program");
const QString kArguments = QStringLiteral("arguments");
const QString kUrl = QStringLiteral("url");

// The rule's fields, or why it is passed over.
std::optional<CallActionRule> readRule(const QJsonValue& value, QString* why)
{
    if (!value.isObject()) {
        *why = QStringLiteral("it is no object");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    CallActionRule rule;
    const QJsonValue event = object.value(kEvent);
    // A missing or non-text event reads as an empty string, which matches no name, so it fails
    // like an unknown name; the message then tells the two cases apart.
    const std::optional<Event> named = EventNamed(event.toString());
    if (!named) {
        *why = event.isString() ? QStringLiteral("it names an unknown event \"%1\"").arg(event.toString())
                                : QStringLiteral("it names no event");
        return std::nullopt;
    }
    rule.event = *named;
    // Direction is optional and keeps its default Both when absent; a direction that is present
    // but not text reads as an empty name and is refused.
    if (object.contains(kDirection)) {
        const std::optional<Direction> direction = DirectionNamed(object.value(kDirection).toString());
        if (!direction) {
            *why = QStringLiteral("it names an unknown direction \"%1\"").arg(object.value(kDirection).toString());
            return std::nullopt;
        }
        rule.direction = *direction;
    }
    // An absent line reads as empty, which means every line; a line of only spaces trims to empty
    // as well.
    if (object.contains(kLine) && !object.value(kLine).isString()) {
        *why = QStringLiteral("its line is no text");
        return std::nullopt;
    }
    rule.line = object.value(kLine).toString().trimmed();
    const bool program = object.contains(kProgram);
    const bool url = object.contains(kUrl);
    // Exactly one of the two keys must be present: a rule with both, or with neither, is refused.
    if (program == url) {
        *why = program ? QStringLiteral("it names both a program and an address")
                       : QStringLiteral("it names neither a program nor an address");
        return std::nullopt;
    }
    if (program) {
        rule.kind = CallActionRule::Kind::Program;
        rule.program = object.value(kProgram).toString().trimmed();
        if (rule.program.isEmpty()) {
            *why = QStringLiteral("its program is empty");
            return std::nullopt;
        }
        // An absent key is undefined and reads as an empty list; a JSON null is neither undefined
        // nor an array, so it is refused.
        const QJsonValue arguments = object.value(kArguments);
        if (!arguments.isUndefined() && !arguments.isArray()) {
            *why = QStringLiteral("its arguments are no list");
            return std::nullopt;
        }
        // Arguments are kept untrimmed, unlike program and url, and a single non-text element
        // refuses the whole rule.
        for (const QJsonValue& argument : arguments.toArray()) {
            if (!argument.isString()) {
                *why = QStringLiteral("an argument is no text");
                return std::nullopt;
            }
            rule.arguments << argument.toString();
        }
    } else {
        rule.kind = CallActionRule::Kind::Url;
        rule.url = object.value(kUrl).toString().trimmed();
        if (rule.url.isEmpty()) {
            *why = QStringLiteral("its address is empty");
            return std::nullopt;
        }
    }
    return rule;
}

} // namespace

// Uses the folder of the settings store, made absolute, not the current directory.
QString DefaultFile()
{
    return QDir(QFileInfo(mvkghlp::StoreFile()).absolutePath()).filePath(kFileName);
}

QString EventName(Event event)
{
    for (const auto& [value, name] : kEvents) {
        if (value == event)
            return QLatin1String(name);
    }
    return {};
}

QString DirectionName(Direction direction)
{
    for (const auto& [value, name] : kDirections) {
        if (value == direction)
            return QLatin1String(name);
    }
    return {};
}

// Matching trims and ignores case, so " Offered" and "MISSED" both read; EventName always gives
// the lower-case table form.
std::optional<Event> EventNamed(const QString& name)
{
    for (const auto& [value, text] : kEvents) {
        if (name.trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<Direction> DirectionNamed(const QString& name)
{
    for (const auto& [value, text] : kDirections) {
        if (name.trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// There are two levels of failure: text that is not JSON, or has no "rules" array, sets damaged
// and yields no rules at all, while a bad element is only reported in skipped.
Reading Parse(const QByteArray& content)
{
    Reading reading;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        reading.damaged = QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset);
        return reading;
    }
    if (!document.isObject() || !document.object().value(kRules).isArray()) {
        reading.damaged = QStringLiteral("it holds no list \"%1\"").arg(kRules);
        return reading;
    }
    const QJsonArray rules = document.object().value(kRules).toArray();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        // The check runs before element i is read, so the limit counts read rules, not skipped
        // ones. With 1005 elements of which 3 are bad, elements 1 to 1003 are read and the message
        // covers 1004 to 1005.
        if (reading.rules.size() >= kMostRules) {
            reading.skipped << QStringLiteral("rules %1 to %2: no more than %3 rules are read; they are skipped")
                                   .arg(i + 1)
                                   .arg(rules.size())
                                   .arg(kMostRules);
            break;
        }
        QString why;
        if (const std::optional<CallActionRule> rule = readRule(rules.at(i), &why))
            reading.rules << *rule;
        else
            reading.skipped << QStringLiteral("rule %1: %2; it is skipped").arg(i + 1).arg(why);
    }
    return reading;
}

// Event and direction are always written, Both included; line is written only when set; a program
// always gets an arguments list, even an empty one. Reading trims line, program and url, so a rule
// reads back equal only if those fields have no outer spaces.
QByteArray Serialize(const QList<CallActionRule>& rules)
{
    QJsonArray list;
    for (const CallActionRule& rule : rules) {
        QJsonObject object{{kEvent, EventName(rule.event)}, {kDirection, DirectionName(rule.direction)}};
        if (!rule.line.isEmpty())
            object.insert(kLine, rule.line);
        if (rule.kind == CallActionRule::Kind::Program) {
            object.insert(kProgram, rule.program);
            object.insert(kArguments, QJsonArray::fromStringList(rule.arguments));
        } else {
            object.insert(kUrl, rule.url);
        }
        list.append(object);
    }
    return QJsonDocument(QJsonObject{{kRules, list}}).toJson(QJsonDocument::Indented);
}

void Write(const QString& path, const QList<CallActionRule>& rules)
{
    WriteWholeFile(path, Serialize(rules));
}

QStringList Placeholders()
{
    return {QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("line"), QStringLiteral("direction"),
            QStringLiteral("state"),  QStringLiteral("id"),   QStringLiteral("start")};
}

// number and name belong to the other party: the caller on an incoming call, the called party on
// an outgoing one. start is empty when the start time is invalid; otherwise it is ISO text that
// keeps the time's own UTC offset.
QHash<QString, QString> Values(const clsCallInfo& record, Event event, const QString& lineName)
{
    const bool incoming = record.Incoming();
    QString start;
    if (const QDateTime when = record.StartTime(); when.isValid())
        start = when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
    return {
        {QStringLiteral("number"), clsCallInfo::FieldText(incoming ? record.CallingID() : record.CalledId())},
        {QStringLiteral("name"), clsCallInfo::FieldText(incoming ? record.CallingName() : record.CalledName())},
        {QStringLiteral("line"), clsCallInfo::FieldText(lineName)},
        {QStringLiteral("direction"), DirectionName(incoming ? Direction::Incoming : Direction::Outgoing)},
        {QStringLiteral("state"), EventName(event)},
        {QStringLiteral("id"), clsCallInfo::FieldText(record.ID())},
        {QStringLiteral("start"), start},
    };
}

// With "{{number}" and number set to 5, the first "{" finds the final "}" but the name "{number"
// is unknown, so one "{" is copied and the search resumes at the second "{", which gives "{5". A
// "{" with no later "}" ends the search, and the rest is copied unchanged.
QString Fill(const QString& text, const QHash<QString, QString>& values, bool percentEncoded)
{
    QString filled;
    filled.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'{', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open + 1);
        if (close < 0) {
            filled += QStringView(text).mid(from);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        const auto value = values.constFind(name);
        if (value == values.constEnd()) {
            // Not ours: the brace stays, and the search goes on after it (a "{{number}" too).
            filled += QStringView(text).mid(from, open - from + 1);
            from = open + 1;
            continue;
        }
        filled += QStringView(text).mid(from, open - from);
        // Percent-encoding leaves only unreserved characters, so a value cannot add "/", "?", "&"
        // or "#" to the address; the encoded bytes are ASCII, hence fromLatin1.
        filled += percentEncoded ? QString::fromLatin1(QUrl::toPercentEncoding(*value)) : *value;
        from = close + 1;
    }
    return filled;
}

} // namespace CallActionRules
