#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>

// Every general setting of the monitor, read once from the settings store when the object is
// made and written back one value at a time by the setters. One instance per process
// (modGlobals::Settings); nothing is re-read while the program runs.
class clsSettings
{
public:
    inline static const QString kKeyPath = QStringLiteral("Software\\Morvek\\RaruDozeruv\\Settings");
    inline static const QString kAutostartFileName = QStringLiteral("MorvekTapiMonitor.desktop");

    // In the order in which they are read.
    enum class Id
    {
        LogWindow,
        LogFile,
        LogFileName,
        MaxTraceLines,
        LogCommunication,
        LogCommunicationFile,
        SaveCallsToFile,
        FileSaveCalls,
        MaxCallLines,
        ReadOldCalls,
        MinimizeToTray,
        InactiveTime,
        PopUpOnNewCall,
        IdFile,
        MaxIntDigits,
        FirstDigit,
        AutoStart,
        UseNetwork,
        IsServer,
        Server,
        NetworkPort,
        SendTapiInfoToServer,
        AllowedClients,
        ListenAddress,
        MaxConnections,
        MaxConnectionsPerAddress,
        MaxUnsentBytes,
        IdleTimeout,
        MaxCommunicationTraceBytes,
        ShowNotifications,
        MarkMissedCalls,
        LiveDurations,
        CallHistory,
        CallStatistics,
        MissedCallsSeen,
        CallActions,
        ActionTimeLimit,
        ActionsAtOnce,
        UseBlockList,
        RejectBlockedCalls,
        UseMqtt,
        MqttHost,
        MqttPort,
        MqttTls,
        MqttCaFile,
        MqttUser,
        MqttPasswordFile,
        MqttClientId,
        MqttTopicPrefix,
        MqttSite,
        MqttFollowSites,
        MqttQueueLimit,
        MqttHomeAssistant,
        CountryCode,
        TrunkPrefix,
        InternationalPrefix,
        Count
    };
    static constexpr int kCount = static_cast<int>(Id::Count);

    // Reads every setting; commandLine decides the "debug=1" defaults.
    explicit clsSettings(const QString& commandLine);

    bool LogWindow() const { return boolOf(Id::LogWindow); }
    bool LogFile() const { return boolOf(Id::LogFile); }
    QString LogFileName() const { return textOf(Id::LogFileName); }
    qint32 MaxTraceLines() const { return numberOf(Id::MaxTraceLines); }
    bool LogCommunication() const { return boolOf(Id::LogCommunication); }
    QString LogCommunicationFile() const { return textOf(Id::LogCommunicationFile); }
    bool SaveCallsToFile() const { return boolOf(Id::SaveCallsToFile); }
    QString FileSaveCalls() const { return textOf(Id::FileSaveCalls); }
    qint32 MaxCallLines() const { return numberOf(Id::MaxCallLines); }
    qint32 ReadOldCalls() const { return numberOf(Id::ReadOldCalls); }
    bool MinimizeToTray() const { return boolOf(Id::MinimizeToTray); }
    qint32 InactiveTime() const { return numberOf(Id::InactiveTime); }
    bool PopUpOnNewCall() const { return boolOf(Id::PopUpOnNewCall); }
    QString IdFile() const { return textOf(Id::IdFile); }
    qint32 MaxIntDigits() const { return numberOf(Id::MaxIntDigits); }
    QString FirstDigit() const { return textOf(Id::FirstDigit); }
    bool AutoStart() const { return boolOf(Id::AutoStart); }
    bool UseNetwork() const { return boolOf(Id::UseNetwork); }
    bool IsServer() const { return boolOf(Id::IsServer); }
    QString Server() const { return textOf(Id::Server); }
    qint32 NetworkPort() const { return numberOf(Id::NetworkPort); }
    bool SendTapiInfoToServer() const { return boolOf(Id::SendTapiInfoToServer); }
    // The server's guard: the addresses or networks (CIDR) allowed to connect, separated by commas
    // or blanks (empty: loopback and the networks of the server's own interfaces); the address to
    // listen on (empty: all); the most connections at once.
    QString AllowedClients() const { return textOf(Id::AllowedClients); }
    QString ListenAddress() const { return textOf(Id::ListenAddress); }
    qint32 MaxConnections() const { return numberOf(Id::MaxConnections); }
    // The most connections from one address; the most bytes that may wait to be sent to one
    // connection (a client that does not read is disconnected past it); the seconds within which a
    // new connection must send its first whole frame and a begun frame must be completed.
    qint32 MaxConnectionsPerAddress() const { return numberOf(Id::MaxConnectionsPerAddress); }
    qint32 MaxUnsentBytes() const { return numberOf(Id::MaxUnsentBytes); }
    qint32 IdleTimeout() const { return numberOf(Id::IdleTimeout); }
    // The size at which the communication trace file moves aside to one old file (".1") and a new
    // one begins: peers decide how much is traced, the disk must not.
    qint32 MaxCommunicationTraceBytes() const { return numberOf(Id::MaxCommunicationTraceBytes); }
    // The desktop's extras, each of which a user may switch off: a notification of the desktop per
    // incoming call; missed calls marked in the call table and the history; durations of connected
    // calls counting up; the call history window; the call statistics window.
    bool ShowNotifications() const { return boolOf(Id::ShowNotifications); }
    bool MarkMissedCalls() const { return boolOf(Id::MarkMissedCalls); }
    bool LiveDurations() const { return boolOf(Id::LiveDurations); }
    bool CallHistory() const { return boolOf(Id::CallHistory); }
    bool CallStatistics() const { return boolOf(Id::CallStatistics); }
    // When the user last looked at the missed calls (a calls-file time stamp, empty: never): the
    // missed calls after it are the new ones.
    QString MissedCallsSeen() const { return textOf(Id::MissedCallsSeen); }
    // Programs and addresses started for calls by the user's rules: whether they run at all, the
    // seconds after which a program still running is ended, and how many run at once (more wait).
    bool CallActions() const { return boolOf(Id::CallActions); }
    qint32 ActionTimeLimit() const { return numberOf(Id::ActionTimeLimit); }
    qint32 ActionsAtOnce() const { return numberOf(Id::ActionsAtOnce); }
    // The list of unwanted callers: whether it is looked at, and whether their calls are rejected
    // on lines that can (else they are only marked).
    bool UseBlockList() const { return boolOf(Id::UseBlockList); }
    bool RejectBlockedCalls() const { return boolOf(Id::RejectBlockedCalls); }
    // The link to a site's MQTT broker. Port 0: the standard one (1883, or 8883 with TLS); an empty
    // client id or site: made from the host name; the password is read from a file only the user
    // can read; the queue limit counts the events that wait on disk while the broker is away.
    bool UseMqtt() const { return boolOf(Id::UseMqtt); }
    QString MqttHost() const { return textOf(Id::MqttHost); }
    qint32 MqttPort() const { return numberOf(Id::MqttPort); }
    bool MqttTls() const { return boolOf(Id::MqttTls); }
    QString MqttCaFile() const { return textOf(Id::MqttCaFile); }
    QString MqttUser() const { return textOf(Id::MqttUser); }
    QString MqttPasswordFile() const { return textOf(Id::MqttPasswordFile); }
    QString MqttClientId() const { return textOf(Id::MqttClientId); }
    QString MqttTopicPrefix() const { return textOf(Id::MqttTopicPrefix); }
    QString MqttSite() const { return textOf(Id::MqttSite); }
    QString MqttFollowSites() const { return textOf(Id::MqttFollowSites); }
    qint32 MqttQueueLimit() const { return numberOf(Id::MqttQueueLimit); }
    bool MqttHomeAssistant() const { return boolOf(Id::MqttHomeAssistant); }
    // How numbers written in other forms are matched by the phone book: the home country's calling
    // code (empty: numbers match only exactly), the prefix of a national call ("0"), and the prefix
    // that begins an international call ("00").
    QString CountryCode() const { return textOf(Id::CountryCode); }
    QString TrunkPrefix() const { return textOf(Id::TrunkPrefix); }
    QString InternationalPrefix() const { return textOf(Id::InternationalPrefix); }

    // A value equal to the current one, or outside the setter's range, changes nothing and
    // writes nothing. A store failure is thrown to the caller.
    void SetLogWindow(bool value) { setBool(Id::LogWindow, value); }
    void SetLogFile(bool value) { setBool(Id::LogFile, value); }
    void SetLogFileName(const QString& value) { setText(Id::LogFileName, value); }
    void SetMaxTraceLines(qint32 value) { setNumber(Id::MaxTraceLines, value); }
    void SetSaveCallsToFile(bool value) { setBool(Id::SaveCallsToFile, value); }
    void SetFileSaveCalls(const QString& value) { setText(Id::FileSaveCalls, value); }
    void SetMaxCallLines(qint32 value) { setNumber(Id::MaxCallLines, value); }
    void SetReadOldCalls(qint32 value) { setNumber(Id::ReadOldCalls, value); }
    void SetMinimizeToTray(bool value) { setBool(Id::MinimizeToTray, value); }
    void SetInactiveTime(qint32 value) { setNumber(Id::InactiveTime, value); }
    void SetPopUpOnNewCall(bool value) { setBool(Id::PopUpOnNewCall, value); }
    void SetIdFile(const QString& value) { setText(Id::IdFile, value); }
    void SetMaxIntDigits(qint32 value) { setNumber(Id::MaxIntDigits, value); }
    void SetFirstDigit(const QString& value) { setText(Id::FirstDigit, value); }
    // Also writes or removes the desktop's autostart entry.
    void SetAutoStart(bool value);
    void SetUseNetwork(bool value) { setBool(Id::UseNetwork, value); }
    void SetIsServer(bool value) { setBool(Id::IsServer, value); }
    void SetServer(const QString& value) { setText(Id::Server, value); }
    void SetNetworkPort(qint32 value) { setNumber(Id::NetworkPort, value); }
    void SetSendTapiInfoToServer(bool value) { setBool(Id::SendTapiInfoToServer, value); }
    void SetAllowedClients(const QString& value) { setText(Id::AllowedClients, value); }
    void SetListenAddress(const QString& value) { setText(Id::ListenAddress, value); }
    void SetMaxConnections(qint32 value) { setNumber(Id::MaxConnections, value); }
    void SetMaxConnectionsPerAddress(qint32 value) { setNumber(Id::MaxConnectionsPerAddress, value); }
    void SetMaxUnsentBytes(qint32 value) { setNumber(Id::MaxUnsentBytes, value); }
    void SetIdleTimeout(qint32 value) { setNumber(Id::IdleTimeout, value); }
    void SetMaxCommunicationTraceBytes(qint32 value) { setNumber(Id::MaxCommunicationTraceBytes, value); }
    void SetShowNotifications(bool value) { setBool(Id::ShowNotifications, value); }
    void SetMarkMissedCalls(bool value) { setBool(Id::MarkMissedCalls, value); }
    void SetLiveDurations(bool value) { setBool(Id::LiveDurations, value); }
    void SetCallHistory(bool value) { setBool(Id::CallHistory, value); }
    void SetCallStatistics(bool value) { setBool(Id::CallStatistics, value); }
    void SetMissedCallsSeen(const QString& value) { setText(Id::MissedCallsSeen, value); }
    void SetCallActions(bool value) { setBool(Id::CallActions, value); }
    void SetActionTimeLimit(qint32 value) { setNumber(Id::ActionTimeLimit, value); }
    void SetActionsAtOnce(qint32 value) { setNumber(Id::ActionsAtOnce, value); }
    void SetUseBlockList(bool value) { setBool(Id::UseBlockList, value); }
    void SetRejectBlockedCalls(bool value) { setBool(Id::RejectBlockedCalls, value); }
    void SetUseMqtt(bool value) { setBool(Id::UseMqtt, value); }
    void SetMqttHost(const QString& value) { setText(Id::MqttHost, value); }
    void SetMqttPort(qint32 value) { setNumber(Id::MqttPort, value); }
    void SetMqttTls(bool value) { setBool(Id::MqttTls, value); }
    void SetMqttCaFile(const QString& value) { setText(Id::MqttCaFile, value); }
    void SetMqttUser(const QString& value) { setText(Id::MqttUser, value); }
    void SetMqttPasswordFile(const QString& value) { setText(Id::MqttPasswordFile, value); }
    void SetMqttClientId(const QString& value) { setText(Id::MqttClientId, value); }
    void SetMqttTopicPrefix(const QString& value) { setText(Id::MqttTopicPrefix, value); }
    void SetMqttSite(const QString& value) { setText(Id::MqttSite, value); }
    void SetMqttFollowSites(const QString& value) { setText(Id::MqttFollowSites, value); }
    void SetMqttQueueLimit(qint32 value) { setNumber(Id::MqttQueueLimit, value); }
    void SetMqttHomeAssistant(bool value) { setBool(Id::MqttHomeAssistant, value); }
    void SetCountryCode(const QString& value) { setText(Id::CountryCode, value); }
    void SetTrunkPrefix(const QString& value) { setText(Id::TrunkPrefix, value); }
    void SetInternationalPrefix(const QString& value) { setText(Id::InternationalPrefix, value); }

    bool IsNetClient() const;
    bool MustLogCalls() const;

    // By stored value name (without regard to case), for the command line's --get, --set and --settings.
    static QStringList ValueNames();
    // The value as it would be stored; empty when the name is unknown.
    QString ValueText(const QString& valueName) const;
    enum class SetResult
    {
        Changed,
        Unchanged,
        Refused,
        Unknown,
        NotSettable
    };
    // The smallest and largest number that a number setting's setter takes.
    static std::pair<qint32, qint32> Range(Id id);
    // The name under which the setting is stored (and known to ValueText and SetValueText).
    static QString ValueName(Id id);
    // Converts the text to the setting's type and calls its setter. A refusal says why in pWhy.
    SetResult SetValueText(const QString& valueName, const QString& text, QString* pWhy = nullptr);
    // What SetValueText would answer, with nothing stored: a window checks every value first.
    SetResult CheckValueText(const QString& valueName, const QString& text, QString* pWhy = nullptr) const;
    // A check of a text value beyond its type: the reason it is refused, or empty text. File
    // settings must name a file in an existing folder; other layers add theirs (the network's
    // addresses) before values are set.
    using TextRule = std::function<QString(const QString& value)>;
    static void SetTextRule(const QString& valueName, TextRule rule);

    // The autostart entry's path: $XDG_CONFIG_HOME/autostart/MorvekTapiMonitor.desktop.
    static QString AutostartFile();

private:
    enum class Kind
    {
        Boolean,
        Number,
        Text
    };
    struct Definition
    {
        Id id;
        const char* valueName; // the spelling under which it is written
        const char* readName;  // the spelling under which it is read
        Kind kind;
        const char* defaultText;
        qint32 minimum;
        qint32 maximum;
        bool settable;
    };
    static const std::array<Definition, kCount>& definitions();
    static const Definition* find(const QString& valueName);

    bool boolOf(Id id) const { return m_numbers[static_cast<int>(id)] != 0; }
    qint32 numberOf(Id id) const { return m_numbers[static_cast<int>(id)]; }
    QString textOf(Id id) const { return m_texts[static_cast<int>(id)]; }

    void read(const Definition& definition, const QString& defaultText);
    void applyFileDefault(Id id, const QString& fileName);
    void setBool(Id id, bool value);
    void setNumber(Id id, qint32 value);
    void setText(Id id, const QString& value);
    void writeAutostartEntry(bool on);

    std::array<qint32, kCount> m_numbers{};
    std::array<QString, kCount> m_texts{};
};
