/*
 * Holds every setting in memory. Each value is read once from the store at construction and
 * written back one value at a time when it changes. One table gives each setting its names, kind,
 * default text and range. Boolean and Number values live in m_numbers and Text values in m_texts,
 * both indexed by the setting's id. Text coming from outside goes through CheckValueText, which
 * SetValueText runs first, so only a Changed result stores anything. Turning AutoStart on or off
 * also writes or removes a desktop autostart entry.
 */
#include "clsSettings.h"

#include "MorvekError.h"
#include "TextConvert.h"
#include "modFile.h"
#include "modHelper.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <limits>

namespace {

// Used as a maximum, the largest qint32 means a Number setting has no upper bound beyond what
// toInt32 accepts.
constexpr qint32 kNoLimit = std::numeric_limits<qint32>::max();
// Every failure while reading or defaulting a value at construction is reported under this name.
const QString kInitName = QStringLiteral("Settings:Init");

// A path as one argument of a desktop entry's Exec key.
QString quoteExecArgument(const QString& argument)
{
    // Any of these characters makes the argument quoted; a plain path is only %-escaped.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString escaped = argument;
    // A percent sign is doubled whether or not the argument is quoted, because the Exec key treats
    // % as the start of a field code.
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (const QChar c : escaped) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The desktop entry format unescapes backslashes once more when it reads a string value.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Example: /opt/my app/run becomes "/opt/my app/run", and a path with one backslash comes out
    // with four between the quotes.
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Each row's position must equal its Id's value, because definitions()[index] and the m_numbers
// and m_texts slots are all reached with the id as index. Booleans carry 0 to 0 as range, unused
// since only Number values are checked.
const std::array<clsSettings::Definition, clsSettings::kCount>& clsSettings::definitions()
{
    using K = Kind;
    static const std::array<Definition, kCount> table{{
        {Id::LogWindow, "TraceWindow", "TraceWindow", K::Boolean, "0", 0, 0, true},
        {Id::LogFile, "TraceFile", "TraceFile", K::Boolean, "0", 0, 0, true},
        {Id::LogFileName, "TraceFileName", "TraceFileName", K::Text, "", 0, 0, true},
        {Id::MaxTraceLines, "MaxTraceLines", "MaxTraceLines", K::Number, "5000", 0, kNoLimit, true},
        {Id::LogCommunication, "LogCommunication", "LogCommunication", K::Boolean, "0", 0, 0, false},
        {Id::LogCommunicationFile, "LogCommunicationFile", "LogCommunicationFile", K::Text, "", 0, 0, false},
        {Id::SaveCallsToFile, "SaveCallsToFile", "SaveCallsToFile", K::Boolean, "1", 0, 0, true},
        {Id::FileSaveCalls, "FileSaveCalls", "FileSaveCalls", K::Text, "", 0, 0, true},
        {Id::MaxCallLines, "MaxCallLines", "MaxCallLines", K::Number, "5000", 2, kNoLimit, true},
        {Id::ReadOldCalls, "ReadOldCalls", "ReadOldCalls", K::Number, "100", 0, kNoLimit, true},
        {Id::MinimizeToTray, "MinimizeToTray", "MinimizeToTray", K::Boolean, "0", 0, 0, true},
        {Id::InactiveTime, "InactiveTime", "InactiveTime", K::Number, "60", 0, kNoLimit, true},
        {Id::PopUpOnNewCall, "PopUpOnNewCall", "PopUpOnNewCall", K::Boolean, "1", 0, 0, true},
        {Id::IdFile, "IDFile", "IDFile", K::Text, "", 0, 0, true},
        {Id::MaxIntDigits, "MaxIntDigits", "MaxIntDigits", K::Number, "3", 1, 5, true},
        {Id::FirstDigit, "FirstDigit", "FirstDigit", K::Text, "0", 0, 0, true},
        {Id::AutoStart, "AutoStart", "AutoStart", K::Boolean, "0", 0, 0, true},
        {Id::UseNetwork, "UseNetwork", "UseNetWork", K::Boolean, "0", 0, 0, true},
        {Id::IsServer, "IsServer", "IsServer", K::Boolean, "0", 0, 0, true},
        {Id::Server, "Server", "Server", K::Text, "", 0, 0, true},
        {Id::NetworkPort, "NetworkPort", "NetworkPort", K::Number, "1960", 1, 65535, true},
        {Id::SendTapiInfoToServer, "SendTapiInfoToServer", "SendTapiInfoToServer", K::Boolean, "0", 0, 0, true},
        {Id::AllowedClients, "AllowedClients", "AllowedClients", K::Text, "", 0, 0, true},
        {Id::ListenAddress, "ListenAddress", "ListenAddress", K::Text, "", 0, 0, true},
        {Id::MaxConnections, "MaxConnections", "MaxConnections", K::Number, "256", 1, 65535, true},
        {Id::MaxConnectionsPerAddress, "MaxConnectionsPerAddress", "MaxConnectionsPerAddress", K::Number, "128", 1,
         65535, true},
        {Id::MaxUnsentBytes, "MaxUnsentBytes", "MaxUnsentBytes", K::Number, "4194304", 65536, kNoLimit, true},
        {Id::IdleTimeout, "IdleTimeout", "IdleTimeout", K::Number, "60", 1, 86400, true},
        {Id::MaxCommunicationTraceBytes, "MaxCommunicationTraceBytes", "MaxCommunicationTraceBytes", K::Number,
         "10485760", 4096, kNoLimit, true},
        {Id::ShowNotifications, "ShowNotifications", "ShowNotifications", K::Boolean, "1", 0, 0, true},
        {Id::MarkMissedCalls, "MarkMissedCalls", "MarkMissedCalls", K::Boolean, "1", 0, 0, true},
        {Id::LiveDurations, "LiveDurations", "LiveDurations", K::Boolean, "1", 0, 0, true},
        {Id::CallHistory, "CallHistory", "CallHistory", K::Boolean, "1", 0, 0, true},
        {Id::CallStatistics, "CallStatistics", "CallStatistics", K::Boolean, "1", 0, 0, true},
        {Id::MissedCallsSeen, "MissedCallsSeen", "MissedCallsSeen", K::Text, "", 0, 0, false},
        {Id::CallActions, "CallActions", "CallActions", K::Boolean, "1", 0, 0, true},
        {Id::ActionTimeLimit, "ActionTimeLimit", "ActionTimeLimit", K::Number, "30", 1, 86400, true},
        {Id::ActionsAtOnce, "ActionsAtOnce", "ActionsAtOnce", K::Number, "4", 1, 64, true},
        {Id::UseBlockList, "UseBlockList", "UseBlockList", K::Boolean, "1", 0, 0, true},
        {Id::RejectBlockedCalls, "RejectBlockedCalls", "RejectBlockedCalls", K::Boolean, "1", 0, 0, true},
        {Id::UseMqtt, "UseMqtt", "UseMqtt", K::Boolean, "0", 0, 0, true},
        {Id::MqttHost, "MqttHost", "MqttHost", K::Text, "", 0, 0, true},
        {Id::MqttPort, "MqttPort", "MqttPort", K::Number, "0", 0, 65535, true},
        {Id::MqttTls, "MqttTls", "MqttTls", K::Boolean, "0", 0, 0, true},
        {Id::MqttCaFile, "MqttCaFile", "MqttCaFile", K::Text, "", 0, 0, true},
        {Id::MqttUser, "MqttUser", "MqttUser", K::Text, "", 0, 0, true},
        {Id::MqttPasswordFile, "MqttPasswordFile", "MqttPasswordFile", K::Text, "", 0, 0, true},
        {Id::MqttClientId, "MqttClientId", "MqttClientId", K::Text, "", 0, 0, true},
        {Id::MqttTopicPrefix, "MqttTopicPrefix", "MqttTopicPrefix", K::Text, "morvek", 0, 0, true},
        {Id::MqttSite, "MqttSite", "MqttSite", K::Text, "", 0, 0, true},
        {Id::MqttFollowSites, "MqttFollowSites", "MqttFollowSites", K::Text, "", 0, 0, true},
        {Id::MqttQueueLimit, "MqttQueueLimit", "MqttQueueLimit", K::Number, "100000", 1, kNoLimit, true},
        {Id::MqttHomeAssistant, "MqttHomeAssistant", "MqttHomeAssistant", K::Boolean, "0", 0, 0, true},
        {Id::CountryCode, "CountryCode", "CountryCode", K::Text, "", 0, 0, true},
        {Id::TrunkPrefix, "TrunkPrefix", "TrunkPrefix", K::Text, "0", 0, 0, true},
        {Id::InternationalPrefix, "InternationalPrefix", "InternationalPrefix", K::Text, "00", 0, 0, true},
    }};
    return table;
}

clsSettings::clsSettings(const QString& commandLine)
{
    // A "debug=1" anywhere in the command line, in any case, switches only the default of the two
    // debug-switched logs.
    const QString debugDefault =
        commandLine.toLower().contains(QLatin1String("debug=1")) ? QStringLiteral("1") : QStringLiteral("0");
    for (const Definition& definition : definitions()) {
        const bool debugSwitched = definition.id == Id::LogWindow || definition.id == Id::LogCommunication;
        // Settings are read in table order, so each case below can use the values read before it.
        read(definition, debugSwitched ? debugDefault : QString::fromLatin1(definition.defaultText));
        switch (definition.id) {
        // The trace file gets its default name only when communication logging is on; that value
        // sits in the row just before, so it has already been read.
        case Id::LogCommunicationFile:
            if (LogCommunication())
                applyFileDefault(Id::LogCommunicationFile, QStringLiteral("ZevoRarTCPIPTrace.TXT"));
            break;
        case Id::FileSaveCalls:
            applyFileDefault(Id::FileSaveCalls, QStringLiteral("Calls.TXT"));
            break;
        // The ID file's default is filled in after MaxIntDigits, the row after IdFile, so by then
        // the ID file's own value has been read.
        case Id::MaxIntDigits:
            applyFileDefault(Id::IdFile, QStringLiteral("LMPhone.TXT"));
            break;
        default:
            break;
        }
    }
}

void clsSettings::read(const Definition& definition, const QString& defaultText)
{
    const int index = static_cast<int>(definition.id);
    // Each value is guarded by itself: a bad one costs only that value.
    try {
        // The store is read under readName, while every write below uses valueName.
        const QString text = reg_GetSettingString(kKeyPath, QString::fromLatin1(definition.readName), defaultText);
        switch (definition.kind) {
        case Kind::Boolean:
            // Booleans are kept as 1 or 0 in the number slot, so "True", "-1" and "2" all read as
            // 1.
            m_numbers[index] = TextConvert::toBool(text) ? 1 : 0;
            break;
        case Kind::Number:
            // A Number read here is not checked against its range; only setNumber and
            // CheckValueText apply the minimum and maximum.
            m_numbers[index] = TextConvert::toInt32(text);
            break;
        case Kind::Text:
            m_texts[index] = text;
            break;
        }
    } catch (...) {
        // On a failure the slot is left as it was, and the remaining settings are still read.
        modLog::ReportError(kInitName);
    }
}

void clsSettings::applyFileDefault(Id id, const QString& fileName)
{
    const int index = static_cast<int>(id);
    // A path that is already stored wins; only an empty one gets the default.
    if (!m_texts[index].isEmpty())
        return;
    try {
        // Memory only: the store keeps its empty value, so a moved documents folder moves the files too.
        m_texts[index] = modHelper::PrivateFolder() + fileName;
    } catch (...) {
        modLog::ReportError(kInitName);
    }
}

void clsSettings::setBool(Id id, bool value)
{
    const int index = static_cast<int>(id);
    // Nothing is written when the value is unchanged, so setting the same value twice touches the
    // store only once.
    if (boolOf(id) == value)
        return;
    m_numbers[index] = value ? 1 : 0;
    reg_SaveSettingString(kKeyPath, QString::fromLatin1(definitions()[index].valueName), TextConvert::fromBool(value));
}

void clsSettings::setNumber(Id id, qint32 value)
{
    const int index = static_cast<int>(id);
    const Definition& definition = definitions()[index];
    // A value outside the range is dropped without a word; callers that need a reason go through
    // CheckValueText.
    if (numberOf(id) == value || value < definition.minimum || value > definition.maximum)
        return;
    m_numbers[index] = value;
    reg_SaveSettingString(kKeyPath, QString::fromLatin1(definition.valueName), QString::number(value));
}

void clsSettings::setText(Id id, const QString& value)
{
    const int index = static_cast<int>(id);
    if (m_texts[index] == value)
        return;
    m_texts[index] = value;
    reg_SaveSettingString(kKeyPath, QString::fromLatin1(definitions()[index].valueName), value);
}

void clsSettings::SetAutoStart(bool value)
{
    // The value is stored before the entry is written, so if writing or removing the file throws,
    // memory and store already hold the new state.
    if (AutoStart() == value)
        return;
    m_numbers[static_cast<int>(Id::AutoStart)] = value ? 1 : 0;
    reg_SaveSettingString(kKeyPath, QStringLiteral("AutoStart"), TextConvert::fromBool(value));
    writeAutostartEntry(value);
}

QString clsSettings::AutostartFile()
{
    // GenericConfigLocation is the user's configuration folder, usually ~/.config on Linux, so the
    // entry lands in its autostart subfolder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
           kAutostartFileName;
}

void clsSettings::writeAutostartEntry(bool on)
{
    const QString path = AutostartFile();
    if (!on) {
        QFile entry(path);
        // Nothing is removed when the file is missing or empty.
        if (!entry.exists() || entry.size() == 0)
            return;
        // A failed removal throws error 75 with the system's reason, for the caller to report.
        if (!entry.remove())
            throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("Path/File access error: %1: %2").arg(path, entry.errorString()));
        return;
    }
    // The running executable's path goes into Exec, quoted for the desktop entry format.
    const QString program = QCoreApplication::applicationFilePath();
    const QByteArray content = QStringLiteral("[Desktop Entry]\n"
                                              "Type=Application\n"
                                              "Name=MorvekTapiMonitor\n"
                                              "Comment=Morvek TAPI Monitor: shows who is calling\n"
                                              "Exec=%1\n"
                                              "Icon=morvek-tapi-monitor\n"
                                              "Terminal=false\n"
                                              "X-GNOME-Autostart-enabled=true\n")
                                   .arg(quoteExecArgument(program))
                                   .toUtf8();
    // The autostart folder may not exist yet, so mkpath creates it along with any missing parents.
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteWholeFile(path, content);
}

bool clsSettings::IsNetClient() const
{
    // A network client is only the non-server side of a networked setup.
    return UseNetwork() && !IsServer();
}

bool clsSettings::MustLogCalls() const
{
    // Calls are written to a file only when saving is on, a file is named, and this instance is
    // not a network client.
    return SaveCallsToFile() && !FileSaveCalls().isEmpty() && !IsNetClient();
}

QStringList clsSettings::ValueNames()
{
    QStringList names;
    for (const Definition& definition : definitions())
        names << QString::fromLatin1(definition.valueName);
    return names;
}

// Only valueName is matched, not readName, and case is ignored: "maxcalllines" finds MaxCallLines.
// An unknown name gives nullptr.
const clsSettings::Definition* clsSettings::find(const QString& valueName)
{
    for (const Definition& definition : definitions()) {
        if (valueName.compare(QLatin1String(definition.valueName), Qt::CaseInsensitive) == 0)
            return &definition;
    }
    return nullptr;
}

std::pair<qint32, qint32> clsSettings::Range(Id id)
{
    const Definition& definition = definitions()[static_cast<std::size_t>(id)];
    return {definition.minimum, definition.maximum};
}

QString clsSettings::ValueName(Id id)
{
    return QString::fromLatin1(definitions()[static_cast<std::size_t>(id)].valueName);
}

QString clsSettings::ValueText(const QString& valueName) const
{
    const Definition* definition = find(valueName);
    if (!definition)
        return {};
    // Booleans come back as "1" or "0" and numbers in plain decimal, the same forms the setters
    // store.
    switch (definition->kind) {
    case Kind::Boolean:
        return TextConvert::fromBool(boolOf(definition->id));
    case Kind::Number:
        return QString::number(numberOf(definition->id));
    case Kind::Text:
        break;
    }
    return textOf(definition->id);
}

namespace {

QHash<QString, clsSettings::TextRule>& textRules()
{
    // The rules are shared by all instances and keyed by the lower-case value name, so a rule set
    // once applies to every later check.
    static QHash<QString, clsSettings::TextRule> rules;
    return rules;
}

// A file setting names a file whose folder exists (empty: the default in the private folder).
QString fileRule(const QString& value)
{
    if (value.isEmpty())
        return {};
    const QFileInfo file(value);
    // Example: "/tmp" is refused as a folder, and "/nowhere/x.txt" is refused while /nowhere is
    // missing. A relative path is resolved against the current working folder.
    if (file.isDir())
        return QStringLiteral("%1 is a folder, not a file").arg(value);
    if (!file.absoluteDir().exists())
        return QStringLiteral("the folder %1 does not exist").arg(file.absolutePath());
    return {};
}

} // namespace

void clsSettings::SetTextRule(const QString& valueName, TextRule rule)
{
    // A rule is stored under the lower-case name to match the lookup in CheckValueText; a second
    // rule for the same name replaces the first.
    textRules().insert(valueName.toLower(), std::move(rule));
}

clsSettings::SetResult clsSettings::CheckValueText(const QString& valueName, const QString& text, QString* pWhy) const
{
    const Definition* definition = find(valueName);
    // The outcomes are decided in the order Unknown, NotSettable, then Refused or Unchanged, then
    // Changed; nothing is stored here.
    if (!definition)
        return SetResult::Unknown;
    if (!definition->settable)
        return SetResult::NotSettable;
    // pWhy may be null; a reason is written only on refusal and is left alone otherwise.
    const auto refuse = [pWhy](const QString& why) {
        if (pWhy)
            *pWhy = why;
        return SetResult::Refused;
    };
    const Id id = definition->id;
    switch (definition->kind) {
    case Kind::Boolean:
        if (!TextConvert::isBool(text))
            return refuse(QStringLiteral("it is neither 1/0 nor True/False"));
        return TextConvert::toBool(text) == boolOf(id) ? SetResult::Unchanged : SetResult::Changed;
    case Kind::Number: {
        if (!TextConvert::isNumber(text))
            return refuse(QStringLiteral("it is no whole number"));
        const qint32 value = TextConvert::toInt32(text);
        // Unchanged is tested before the range, so a stored out-of-range value, which read never
        // checks, still counts as Unchanged when it is sent again.
        if (value == numberOf(id))
            return SetResult::Unchanged;
        if (value < definition->minimum || value > definition->maximum)
            return refuse(QStringLiteral("it is outside %1 to %2").arg(definition->minimum).arg(definition->maximum));
        return SetResult::Changed;
    }
    case Kind::Text:
        break;
    }
    // The same text, compared with case, gives Unchanged before any rule runs, so an existing
    // value is never checked again.
    if (text == textOf(id))
        return SetResult::Unchanged;
    QString why;
    // The four file settings get the folder check first; a registered rule runs only when that
    // check passes.
    if (id == Id::IdFile || id == Id::FileSaveCalls || id == Id::LogFileName || id == Id::LogCommunicationFile)
        why = fileRule(text);
    const auto rule = textRules().constFind(QString::fromLatin1(definition->valueName).toLower());
    // An empty std::function registered as a rule is skipped rather than called.
    if (why.isEmpty() && rule != textRules().constEnd() && *rule)
        why = (*rule)(text);
    if (!why.isEmpty())
        return refuse(why);
    return SetResult::Changed;
}

clsSettings::SetResult clsSettings::SetValueText(const QString& valueName, const QString& text, QString* pWhy)
{
    // Checking first means the setters' silent range drops can't hide a refusal; only Changed goes
    // on to store.
    const SetResult result = CheckValueText(valueName, text, pWhy);
    if (result != SetResult::Changed)
        return result;
    // find cannot fail here, because CheckValueText returns Changed only after it has found the
    // definition.
    const Definition& definition = *find(valueName);
    switch (definition.kind) {
    case Kind::Boolean:
        // AutoStart goes through SetAutoStart so that the autostart entry follows the stored
        // value; that step may throw.
        if (definition.id == Id::AutoStart)
            SetAutoStart(TextConvert::toBool(text));
        else
            setBool(definition.id, TextConvert::toBool(text));
        break;
    case Kind::Number:
        // The text is converted a second time; the check above guarantees that it parses and is in
        // range.
        setNumber(definition.id, TextConvert::toInt32(text));
        break;
    case Kind::Text:
        setText(definition.id, text);
        break;
    }
    return SetResult::Changed;
}
