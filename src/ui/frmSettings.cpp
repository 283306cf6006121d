/*
 * Builds the general settings window from constant tables: kFields gives each value's widget kind,
 * group, grid cell, captions, check order and source (a clsSettings id or an Accessor), and
 * kGroups places the groups on the pages. The constructor makes each page's widgets (makeFields)
 * and then lays them into group boxes (layOutPage). m_fields, m_browseButtons, m_notes and
 * m_groups are indexed by the Field and Group values; this holds because kFields and kGroups stand
 * page by page in kPages order. ReadSettings fills the fields and ApplyRules enables them.
 * SaveSettings checks every value before storing any, stores each in kStoreOrder, asks the program
 * to restart and then removes the window through Unload.
 */
#include "frmSettings.h"

#include "LineProviders.h"
#include "MorvekError.h"
#include "TextConvert.h"
#include "clsCommonDialog.h"
#include "clsSettings.h"
#include "frmBlockList.h"
#include "frmCallActions.h"
#include "modGlobals.h"
#include "modLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <span>

namespace {

// Names under which modLog records a failure while reading or saving the fields.
const QString kReadName = QStringLiteral("Settings:ReadSettings");
const QString kSaveName = QStringLiteral("Settings:SaveSettings");
// Marked for translation only; translated with tr() where the title is shown.
const char* const kTitle = QT_TRANSLATE_NOOP("frmSettings", "General Settings");

// Free functions have no tr(), so texts marked with QT_TRANSLATE_NOOP are looked up here in the
// same "frmSettings" context as the class uses.
QString translated(const char* text)
{
    return QCoreApplication::translate("frmSettings", text);
}
// Put before the refusal lines that checkFields collects, one per line.
const QString kRefusedText = QStringLiteral("These settings were refused, so nothing was stored; correct them, "
                                            "or Cancel to keep the settings as they are:\n\n");
// From here on a history costs a noticeably slower start and much memory.
constexpr qint32 kLargeHistory = 100000;
using Id = clsSettings::Id;

// Every read, check and store of a clsSettings value in this file goes through this one instance.
clsSettings& settings()
{
    return *modGlobals::Settings();
}

// The rows of the table, in the order in which the fields stand (and are made).
enum class Field
{
    // Each enum value is also the row's index in kFields and in the widget lists built by
    // makeFields; tableIsWhole checks the first at compile time.
    Network,
    Server,
    SendInfo,
    Port,
    ServerName,
    SaveCalls,
    CallsFile,
    ReadOld,
    MaxLines,
    Prefix,
    MaxDigits,
    Tray,
    AutoStart,
    PopUp,
    Inactive,
    IdFile,
    CountryCode,
    Provider,
    Accounts,
    Mode,
    ControlAddress,
    AllowedClients,
    ListenAddress,
    MaxConnections,
    Notifications,
    MarkMissed,
    LiveDurations,
    History,
    Statistics,
    CallActions,
    ActionTimeLimit,
    ActionsAtOnce,
    UseBlockList,
    RejectBlocked,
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
    Count
};
// Count is no field; it sizes kFields, kStoreOrder and the check in tableIsWhole.
constexpr int kFieldCount = static_cast<int>(Field::Count);

// The place of a row, a group or a page in its list.
template <typename Enum> constexpr int index(Enum value)
{
    return static_cast<int>(value);
}

enum class Page
{
    General,
    Lines,
    Desktop,
    Mqtt
};
// The order of the tabs and of making the pages; the constructor's contents list and kPageTitles
// are indexed by the same values.
constexpr std::array<Page, 4> kPages{Page::General, Page::Lines, Page::Desktop, Page::Mqtt};
constexpr std::array<const char*, 4> kPageTitles{
    QT_TRANSLATE_NOOP("frmSettings", "&General"), QT_TRANSLATE_NOOP("frmSettings", "&Lines and server"),
    QT_TRANSLATE_NOOP("frmSettings", "&Desktop"), QT_TRANSLATE_NOOP("frmSettings", "M&QTT broker")};

// Declared in the order of kGroups (checked by tableIsWhole); layOutPage appends the group boxes
// in that order, so m_groups[index(group)] finds each box.
enum class Group
{
    Network,
    Record,
    Pbx,
    Behaviour,
    NumberToNames,
    Lines,
    Sip,
    Server,
    Desktop,
    CallActions,
    BlockList,
    MqttBroker,
    MqttTopics,
    Count
};
// stretchColumn is the grid column that takes the group's spare width. For Network it is 3, where
// the server name stands; for Sip it is 2, the column of the account fields.
struct GroupSpec
{
    Group group;
    Page page;
    const char* caption;
    int stretchColumn; // -1: none
};
constexpr std::array<GroupSpec, static_cast<int>(Group::Count)> kGroups{{
    {Group::Network, Page::General, QT_TRANSLATE_NOOP("frmSettings", "Network"), 3},
    {Group::Record, Page::General, QT_TRANSLATE_NOOP("frmSettings", "Record"), 1},
    {Group::Pbx, Page::General, QT_TRANSLATE_NOOP("frmSettings", "PBX"), 1},
    {Group::Behaviour, Page::General, QT_TRANSLATE_NOOP("frmSettings", "Behaviour"), -1},
    {Group::NumberToNames, Page::General, QT_TRANSLATE_NOOP("frmSettings", "Number to Names"), 1},
    {Group::Lines, Page::Lines, QT_TRANSLATE_NOOP("frmSettings", "Telephone lines"), 1},
    {Group::Sip, Page::Lines, QT_TRANSLATE_NOOP("frmSettings", "SIP accounts"), 2},
    {Group::Server, Page::Lines, QT_TRANSLATE_NOOP("frmSettings", "Office server"), 1},
    {Group::Desktop, Page::Desktop, QT_TRANSLATE_NOOP("frmSettings", "On the desktop"), -1},
    {Group::CallActions, Page::Desktop, QT_TRANSLATE_NOOP("frmSettings", "Call actions"), 2},
    {Group::BlockList, Page::Desktop, QT_TRANSLATE_NOOP("frmSettings", "Block list"), 1},
    {Group::MqttBroker, Page::Mqtt, QT_TRANSLATE_NOOP("frmSettings", "The site's broker"), 1},
    {Group::MqttTopics, Page::Mqtt, QT_TRANSLATE_NOOP("frmSettings", "Topics and sites"), 1},
}};

// Decides which widget makeFields creates and how fieldText and showText read and fill it.
enum class Kind
{
    Check,    // a check box; the caption is its text
    Text,     // a line; the caption is its label's, on its left
    Number,   // digits of the setting's range
    Choice,   // a combo box of named values
    Accounts, // the SIP accounts: a list with one account's fields, all of their own
};

// A value kept outside clsSettings, as text: its getter, setter and check (the reason for a refusal).
struct Accessor
{
    // check answers an empty string when the text is accepted, and otherwise the reason; refuses
    // relies on that.
    QString (*get)();
    void (*set)(const QString&);
    QString (*check)(const QString&);
    // Checked and stored only when it differs from the stored one.
    bool onlyWhenChanged = false;
};
// The line provider and softphone mode are kept outside clsSettings, so their rows read, check and
// store through these functions.
constexpr Accessor kProvider{&LineProviders::StoredName, &LineProviders::SetStoredName, &LineProviders::CheckName};
constexpr Accessor kMode{&SipSettings::Mode, &SipSettings::SetMode, &SipSettings::CheckMode};
// Only an attached softphone has a control address to check.
constexpr Accessor kControlAddress{&SipSettings::ControlAddress, &SipSettings::SetControlAddress,
                                   &SipSettings::CheckControlAddress, true};

// text is shown translated; value is the stored text, kept as the item's data, so fieldText stores
// it and showText finds it with findData.
struct Choice
{
    const char* text;
    const char* value;
};
constexpr std::array<Choice, 2> kProviders{{
    {QT_TRANSLATE_NOOP("frmSettings", "Simulated lines (sim)"), "sim"},
    {QT_TRANSLATE_NOOP("frmSettings", "SIP accounts through the softphone baresip (sip)"), "sip"},
}};
constexpr std::array<Choice, 2> kModes{{
    {QT_TRANSLATE_NOOP("frmSettings", "Started by the monitor (own)"), "own"},
    {QT_TRANSLATE_NOOP("frmSettings", "A baresip that runs already (attach)"), "attach"},
}};

// A file field's button that picks the file.
struct Browse
{
    // filter and title go to clsCommonDialog as translated texts when the button is clicked.
    const char* name;
    const char* filter;
    const char* title;
};
constexpr Browse kCallsFileBrowse{"cmdCallsFile",
                                  QT_TRANSLATE_NOOP("frmSettings", "Export Files (*.CSV)|*.CSV|All Files (*.*)|*.*"),
                                  QT_TRANSLATE_NOOP("frmSettings", "Define Export File")};
constexpr Browse kIdFileBrowse{"cmdIdFile",
                               QT_TRANSLATE_NOOP("frmSettings", "Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*"),
                               QT_TRANSLATE_NOOP("frmSettings", "Define Phone Book File")};
constexpr Browse kCaFileBrowse{
    "cmdMqttCaFile", QT_TRANSLATE_NOOP("frmSettings", "Certificates (*.crt *.pem)|*.crt;*.pem|All Files (*.*)|*.*"),
    QT_TRANSLATE_NOOP("frmSettings", "Certificate Authority of the Broker")};
constexpr Browse kPasswordFileBrowse{"cmdMqttPasswordFile", QT_TRANSLATE_NOOP("frmSettings", "All Files (*.*)|*.*"),
                                     QT_TRANSLATE_NOOP("frmSettings", "Password File of the Broker")};

// A label beside a field.
struct Note
{
    const char* name;
    const char* text;
};
// Shown beside the inactivity field by layOutPage.
constexpr Note kInactiveNote{"lblInactiveTime", QT_TRANSLATE_NOOP("frmSettings", "0 = never minimise")};

// One field of the window: its widget, where it stands, and the value it edits.
struct FieldSpec
{
    // One row of kFields; its values select what makeFields builds, where layOutPage puts it, and
    // how it is read, checked and stored.
    Field field;
    const char* name; // the widget's object name
    Kind kind;
    Group group;
    // Its cell in the group's grid; a label stands in the column before it, a browse button after it.
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    // An empty alignment lets the widget fill its cell.
    Qt::Alignment alignment = {};
    const char* caption = nullptr; // with its mnemonic
    // Refusals name the field so, where not by its caption without the mnemonic.
    const char* named = nullptr;
    // Its place in the order in which the values are read, checked and stored.
    int stored = 0;
    // The value: a setting of clsSettings, or else the accessor's.
    Id id = Id::Count;
    const Accessor* accessor = nullptr;
    bool trimmed = false; // a text that is taken without its outer blanks (numbers always are)
    // QLineEdit's own default limit; number rows shrink it to the digits of their maximum in
    // lineField.
    int maxLength = 32767;
    const char* placeholder = nullptr;
    // A number's meaning, told after its range in the tool tip.
    const char* meaning = nullptr;
    const Note* note = nullptr;
    bool narrow = false; // a field for a digit or two
    const Browse* browse = nullptr;
    // Filled only for Choice rows; the combo box lists them in this order.
    std::span<const Choice> choices = {};
};

// clang-format off
constexpr std::array<FieldSpec, kFieldCount> kFields{{
    {.field = Field::Network, .name = "chkNetwork", .kind = Kind::Check, .group = Group::Network,
     .row = 0, .column = 0, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Use network mode"), .stored = 12, .id = Id::UseNetwork},
    {.field = Field::Server, .name = "chkServer", .kind = Kind::Check, .group = Group::Network,
     .row = 0, .column = 2, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "This is  the &server"), .named = "This is the server",
     .stored = 13, .id = Id::IsServer},
    {.field = Field::SendInfo, .name = "chkSendInfo", .kind = Kind::Check, .group = Group::Network,
     .row = 1, .column = 0, .columnSpan = 4, .caption = QT_TRANSLATE_NOOP("frmSettings", "Send TAPI &information to server"), .stored = 16,
     .id = Id::SendTapiInfoToServer},
    {.field = Field::Port, .name = "txtPort", .kind = Kind::Number, .group = Group::Network,
     .row = 2, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "P&ort number"), .stored = 14, .id = Id::NetworkPort, .maxLength = 5},
    {.field = Field::ServerName, .name = "txtServer", .kind = Kind::Text, .group = Group::Network,
     .row = 2, .column = 3, .caption = QT_TRANSLATE_NOOP("frmSettings", "Server&name / IP"), .stored = 15, .id = Id::Server},

    {.field = Field::SaveCalls, .name = "chkSaveCalls", .kind = Kind::Check, .group = Group::Record,
     .row = 0, .column = 0, .columnSpan = 3, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Save calls to file"), .stored = 1, .id = Id::SaveCallsToFile},
    {.field = Field::CallsFile, .name = "txtCallsFile", .kind = Kind::Text, .group = Group::Record,
     .row = 1, .column = 0, .columnSpan = 2, .named = "Calls file", .stored = 2, .id = Id::FileSaveCalls,
     .browse = &kCallsFileBrowse},
    {.field = Field::ReadOld, .name = "txtReadOldCalls", .kind = Kind::Number, .group = Group::Record,
     .row = 2, .column = 1, .columnSpan = 2, .alignment = Qt::AlignLeft,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "How many historic records to read at &start-up"), .stored = 3, .id = Id::ReadOldCalls,
     .meaning = QT_TRANSLATE_NOOP("frmSettings", "0: the call table starts empty. Every record read makes the start slower.")},
    {.field = Field::MaxLines, .name = "txtMaxCallLines", .kind = Kind::Number, .group = Group::Record,
     .row = 3, .column = 1, .columnSpan = 2, .alignment = Qt::AlignLeft,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "How many records to hold in &memory"), .stored = 4, .id = Id::MaxCallLines,
     .meaning = QT_TRANSLATE_NOOP("frmSettings", "past it the oldest rows leave the table. Every row held takes memory.")},

    {.field = Field::Prefix, .name = "txtFirstDigit", .kind = Kind::Text, .group = Group::Pbx,
     .row = 0, .column = 1, .alignment = Qt::AlignLeft, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Prefix for external calls"), .stored = 5,
     .id = Id::FirstDigit, .trimmed = true, .maxLength = 1, .narrow = true},
    {.field = Field::MaxDigits, .name = "txtMaxIntDigits", .kind = Kind::Number, .group = Group::Pbx,
     .row = 1, .column = 1, .alignment = Qt::AlignLeft, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Max digits for internal number"), .stored = 10,
     .id = Id::MaxIntDigits, .maxLength = 1, .narrow = true},

    {.field = Field::Tray, .name = "chkTray", .kind = Kind::Check, .group = Group::Behaviour,
     .row = 0, .column = 0, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Minimize to System-Tray"), .stored = 6, .id = Id::MinimizeToTray},
    {.field = Field::AutoStart, .name = "chkAutoStart", .kind = Kind::Check, .group = Group::Behaviour,
     .row = 0, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Auto-Startup"), .stored = 11, .id = Id::AutoStart},
    {.field = Field::PopUp, .name = "chkPopUp", .kind = Kind::Check, .group = Group::Behaviour,
     .row = 1, .column = 0, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "P&op-Up on new call information"), .stored = 7,
     .id = Id::PopUpOnNewCall},
    {.field = Field::Inactive, .name = "txtInactiveTime", .kind = Kind::Number, .group = Group::Behaviour,
     .row = 2, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "Minimize after seconds of &inactivity"), .stored = 8, .id = Id::InactiveTime,
     .meaning = QT_TRANSLATE_NOOP("frmSettings", "0: never minimise."), .note = &kInactiveNote},

    {.field = Field::IdFile, .name = "txtIdFile", .kind = Kind::Text, .group = Group::NumberToNames,
     .row = 0, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Store in file"), .named = "Phone book file", .stored = 9, .id = Id::IdFile,
     .browse = &kIdFileBrowse},
    // Numbers imported in international form name the calls that the lines report in national form:
    // beside the phone book's file.
    {.field = Field::CountryCode, .name = "txtCountryCode", .kind = Kind::Text, .group = Group::NumberToNames,
     .row = 1, .column = 1, .alignment = Qt::AlignLeft,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "Home countr&y code"), .stored = 32, .id = Id::CountryCode,
     .trimmed = true, .maxLength = 3, .placeholder = QT_TRANSLATE_NOOP("frmSettings", "none"), .narrow = true},

    {.field = Field::Provider, .name = "cboProvider", .kind = Kind::Choice, .group = Group::Lines,
     .row = 0, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "Line &provider"), .stored = 17, .accessor = &kProvider,
     .choices = kProviders},

    {.field = Field::Accounts, .name = "lstAccounts", .kind = Kind::Accounts, .group = Group::Sip,
     .named = "SIP accounts", .stored = 18},
    {.field = Field::Mode, .name = "cboSoftphone", .kind = Kind::Choice, .group = Group::Sip,
     .row = 6, .column = 1, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Softphone"), .stored = 19, .accessor = &kMode,
     .choices = kModes},
    {.field = Field::ControlAddress, .name = "txtControlAddress", .kind = Kind::Text, .group = Group::Sip,
     .row = 7, .column = 1, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "Con&trol address"), .stored = 20,
     .accessor = &kControlAddress, .trimmed = true, .placeholder = "127.0.0.1:4444"},

    {.field = Field::AllowedClients, .name = "txtAllowedClients", .kind = Kind::Text, .group = Group::Server,
     .row = 0, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Allowed clients (addresses, networks)"), .named = "Allowed clients",
     .stored = 21, .id = Id::AllowedClients, .trimmed = true, .placeholder = QT_TRANSLATE_NOOP("frmSettings", "loopback and this machine's networks")},
    {.field = Field::ListenAddress, .name = "txtListenAddress", .kind = Kind::Text, .group = Group::Server,
     .row = 1, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "Liste&n address"), .stored = 22, .id = Id::ListenAddress, .trimmed = true,
     .placeholder = QT_TRANSLATE_NOOP("frmSettings", "all addresses")},
    {.field = Field::MaxConnections, .name = "txtMaxConnections", .kind = Kind::Number, .group = Group::Server,
     .row = 2, .column = 1, .alignment = Qt::AlignLeft, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Most connections at once"), .stored = 23,
     .id = Id::MaxConnections, .maxLength = 5},

    {.field = Field::Notifications, .name = "chkNotifications", .kind = Kind::Check, .group = Group::Desktop,
     .row = 0, .column = 0, .caption = QT_TRANSLATE_NOOP("frmSettings", "Show a desktop &notification for each incoming call"), .stored = 24,
     .id = Id::ShowNotifications},
    {.field = Field::MarkMissed, .name = "chkMarkMissed", .kind = Kind::Check, .group = Group::Desktop,
     .row = 1, .column = 0, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Mark missed calls"), .stored = 25, .id = Id::MarkMissedCalls},
    {.field = Field::LiveDurations, .name = "chkLiveDurations", .kind = Kind::Check, .group = Group::Desktop,
     .row = 2, .column = 0, .caption = QT_TRANSLATE_NOOP("frmSettings", "Count up the d&uration of connected calls"), .stored = 26,
     .id = Id::LiveDurations},
    {.field = Field::History, .name = "chkCallHistory", .kind = Kind::Check, .group = Group::Desktop,
     .row = 3, .column = 0, .caption = QT_TRANSLATE_NOOP("frmSettings", "Offer the call &history"), .stored = 27, .id = Id::CallHistory},
    {.field = Field::Statistics, .name = "chkCallStatistics", .kind = Kind::Check, .group = Group::Desktop,
     .row = 4, .column = 0, .caption = QT_TRANSLATE_NOOP("frmSettings", "Offer the call s&tatistics"), .stored = 28, .id = Id::CallStatistics},

    {.field = Field::CallActions, .name = "chkCallActions", .kind = Kind::Check, .group = Group::CallActions,
     .row = 0, .column = 0, .columnSpan = 3,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "Run the call a&ctions of the rules"), .stored = 29,
     .id = Id::CallActions},
    {.field = Field::ActionTimeLimit, .name = "txtActionTimeLimit", .kind = Kind::Number, .group = Group::CallActions,
     .row = 1, .column = 1, .alignment = Qt::AlignLeft,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "End a program still running after &seconds"),
     .named = QT_TRANSLATE_NOOP("frmSettings", "Time limit of a call action"), .stored = 30,
     .id = Id::ActionTimeLimit,
     .meaning = QT_TRANSLATE_NOOP("frmSettings", "a program still running then is ended.")},
    {.field = Field::ActionsAtOnce, .name = "txtActionsAtOnce", .kind = Kind::Number, .group = Group::CallActions,
     .row = 2, .column = 1, .alignment = Qt::AlignLeft,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "Most programs running at &once"), .stored = 31,
     .id = Id::ActionsAtOnce,
     .meaning = QT_TRANSLATE_NOOP("frmSettings", "further ones wait for their turn.")},
    {.field = Field::UseBlockList, .name = "chkUseBlockList", .kind = Kind::Check, .group = Group::BlockList,
     .row = 0, .column = 0, .caption = QT_TRANSLATE_NOOP("frmSettings", "Keep calls from numbers on the &block list quiet"),
     .stored = 33, .id = Id::UseBlockList},
    {.field = Field::RejectBlocked, .name = "chkRejectBlocked", .kind = Kind::Check, .group = Group::BlockList,
     .row = 1, .column = 0,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "&Reject them on lines that can (a softphone, the simulated lines)"),
     .stored = 34, .id = Id::RejectBlockedCalls},
    {.field = Field::UseMqtt, .name = "chkUseMqtt", .kind = Kind::Check, .group = Group::MqttBroker,
     .row = 0, .column = 0, .columnSpan = 4,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "&Publish the calls through the site's MQTT broker"), .stored = 35,
     .id = Id::UseMqtt},
    {.field = Field::MqttHost, .name = "txtMqttHost", .kind = Kind::Text, .group = Group::MqttBroker,
     .row = 1, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Host"), .stored = 36, .id = Id::MqttHost,
     .trimmed = true, .placeholder = QT_TRANSLATE_NOOP("frmSettings", "name or address of the broker")},
    {.field = Field::MqttPort, .name = "txtMqttPort", .kind = Kind::Number, .group = Group::MqttBroker,
     .row = 1, .column = 3, .alignment = Qt::AlignLeft, .caption = QT_TRANSLATE_NOOP("frmSettings", "P&ort"),
     .stored = 37, .id = Id::MqttPort, .maxLength = 5,
     .meaning = QT_TRANSLATE_NOOP("frmSettings", "0 = 1883, or 8883 with TLS")},
    {.field = Field::MqttTls, .name = "chkMqttTls", .kind = Kind::Check, .group = Group::MqttBroker,
     .row = 2, .column = 0, .columnSpan = 4, .caption = QT_TRANSLATE_NOOP("frmSettings", "Encrypt with &TLS"),
     .stored = 38, .id = Id::MqttTls},
    {.field = Field::MqttCaFile, .name = "txtMqttCaFile", .kind = Kind::Text, .group = Group::MqttBroker,
     .row = 3, .column = 1, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "Certificate &authority"),
     .stored = 39, .id = Id::MqttCaFile, .trimmed = true,
     .placeholder = QT_TRANSLATE_NOOP("frmSettings", "the system's certificate authorities"),
     .browse = &kCaFileBrowse},
    {.field = Field::MqttUser, .name = "txtMqttUser", .kind = Kind::Text, .group = Group::MqttBroker,
     .row = 4, .column = 1, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "&User"), .stored = 40,
     .id = Id::MqttUser},
    {.field = Field::MqttPasswordFile, .name = "txtMqttPasswordFile", .kind = Kind::Text, .group = Group::MqttBroker,
     .row = 5, .column = 1, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "Pass&word file"),
     .stored = 41, .id = Id::MqttPasswordFile, .trimmed = true,
     .placeholder = QT_TRANSLATE_NOOP("frmSettings", "a file that only you can read"), .browse = &kPasswordFileBrowse},
    {.field = Field::MqttClientId, .name = "txtMqttClientId", .kind = Kind::Text, .group = Group::MqttBroker,
     .row = 6, .column = 1, .columnSpan = 2, .caption = QT_TRANSLATE_NOOP("frmSettings", "Client &ID"), .stored = 42,
     .id = Id::MqttClientId, .trimmed = true, .placeholder = QT_TRANSLATE_NOOP("frmSettings", "morvek-<site>")},
    {.field = Field::MqttTopicPrefix, .name = "txtMqttTopicPrefix", .kind = Kind::Text, .group = Group::MqttTopics,
     .row = 0, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "Topic p&refix"), .stored = 43,
     .id = Id::MqttTopicPrefix, .trimmed = true},
    {.field = Field::MqttSite, .name = "txtMqttSite", .kind = Kind::Text, .group = Group::MqttTopics,
     .row = 1, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "This &site"), .stored = 44,
     .id = Id::MqttSite, .trimmed = true, .placeholder = QT_TRANSLATE_NOOP("frmSettings", "this machine's host name")},
    {.field = Field::MqttFollowSites, .name = "txtMqttFollowSites", .kind = Kind::Text, .group = Group::MqttTopics,
     .row = 2, .column = 1, .caption = QT_TRANSLATE_NOOP("frmSettings", "&Follow the sites"), .stored = 45,
     .id = Id::MqttFollowSites, .trimmed = true,
     .placeholder = QT_TRANSLATE_NOOP("frmSettings", "site names, separated by commas")},
    {.field = Field::MqttQueueLimit, .name = "txtMqttQueueLimit", .kind = Kind::Number, .group = Group::MqttTopics,
     .row = 3, .column = 1, .alignment = Qt::AlignLeft,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "Events &waiting for the broker, at most"), .stored = 46,
     .id = Id::MqttQueueLimit, .maxLength = 9},
    {.field = Field::MqttHomeAssistant, .name = "chkMqttHomeAssistant", .kind = Kind::Check,
     .group = Group::MqttTopics, .row = 4, .column = 0, .columnSpan = 2,
     .caption = QT_TRANSLATE_NOOP("frmSettings", "Announce the sensors to Home &Assistant"), .stored = 47,
     .id = Id::MqttHomeAssistant},
}};
// clang-format on

// The rows in the order of their values: the order of the settings store's reading and storing.
constexpr std::array<Field, kFieldCount> kStoreOrder = [] {
    // stored is 1-based, so each row goes to slot stored-1. For example SaveCalls (stored 1) goes
    // first and Network (stored 12) goes to slot 11.
    std::array<Field, kFieldCount> order{};
    for (const FieldSpec& spec : kFields)
        order[static_cast<std::size_t>(spec.stored - 1)] = spec.field;
    return order;
}();

// Proves at compile time that every row stands at its enum index, that the stored numbers form
// 1..kFieldCount with none twice (so kStoreOrder leaves no slot empty), and that each group stands
// at its enum index.
constexpr bool tableIsWhole()
{
    std::array<bool, kFieldCount> placed{};
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldSpec& spec = kFields[static_cast<std::size_t>(i)];
        if (index(spec.field) != i || spec.stored < 1 || spec.stored > kFieldCount ||
            placed[static_cast<std::size_t>(spec.stored - 1)])
            return false;
        placed[static_cast<std::size_t>(spec.stored - 1)] = true;
        // A value row needs exactly one source: a clsSettings id or an accessor, not both and not
        // neither. Only the accounts row, stored through SipSettings directly, has neither.
        if ((spec.id == Id::Count) == (spec.accessor == nullptr) && spec.kind != Kind::Accounts)
            return false;
    }
    for (int i = 0; i < index(Group::Count); ++i) {
        if (index(kGroups[static_cast<std::size_t>(i)].group) != i)
            return false;
    }
    return true;
}
// A table edit that breaks any of these rules stops the build instead of indexing the wrong widget
// at run time.
static_assert(tableIsWhole(), "every row and group in its place, each value once in the order, each with one source");

// Valid because tableIsWhole proved that row i of kFields belongs to Field i.
const FieldSpec& specOf(Field field)
{
    return kFields[static_cast<std::size_t>(field)];
}

Page pageOf(const FieldSpec& spec)
{
    return kGroups[static_cast<std::size_t>(spec.group)].page;
}

// The name used in refusal messages: named where given, otherwise the caption without its
// mnemonic, e.g. "P&ort number" becomes "Port number".
QString caption(const FieldSpec& spec)
{
    return spec.named ? QString::fromUtf8(spec.named) : QString::fromUtf8(spec.caption).remove(u'&');
}

// The stored value as the field shows it.
QString storedText(const FieldSpec& spec)
{
    // The accessor's getter, or the clsSettings value looked up by the id's value name, as text.
    return spec.accessor ? spec.accessor->get() : settings().ValueText(clsSettings::ValueName(spec.id));
}

// The reason the value would be refused, in why; whether it would be.
bool refuses(const FieldSpec& spec, const QString& text, QString* why)
{
    // An accessor's check answers the reason directly; a clsSettings value is refused only when
    // CheckValueText answers Refused, with the reason in why.
    if (spec.accessor) {
        *why = spec.accessor->check(text);
        return !why->isEmpty();
    }
    return settings().CheckValueText(clsSettings::ValueName(spec.id), text, why) == clsSettings::SetResult::Refused;
}

// Through the setting's own setter, which converts the text and applies its rules; a refusal is
// thrown as InvalidArgument.
void store(const FieldSpec& spec, const QString& text)
{
    if (spec.accessor) {
        spec.accessor->set(text);
        return;
    }
    QString why;
    // The refusal reason travels in the exception; storeField catches InvalidArgument and lists it
    // for the user.
    if (settings().SetValueText(clsSettings::ValueName(spec.id), text, &why) == clsSettings::SetResult::Refused)
        throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"), why);
}

// Whether the value is passed over: unchanged, where only a change counts.
bool passedOver(const FieldSpec& spec, const QString& text)
{
    // Only rows with onlyWhenChanged are passed over. For the control address, an unchanged text
    // is neither checked nor stored, so a stored address is not re-checked while the softphone is
    // started by the monitor.
    return spec.accessor && spec.accessor->onlyWhenChanged && text == spec.accessor->get();
}

// The field's value as text, as the settings store keeps it.
QString fieldText(const FieldSpec& spec, const QWidget* widget)
{
    // A check box becomes TextConvert's boolean text and a combo box its item data. Any other
    // widget is taken as a QLineEdit, so callers handle the accounts row, a list, themselves.
    if (const auto* box = qobject_cast<const QCheckBox*>(widget))
        return TextConvert::fromBool(box->isChecked());
    if (const auto* choice = qobject_cast<const QComboBox*>(widget))
        return choice->currentData().toString();
    const auto* line = qobject_cast<const QLineEdit*>(widget);
    // Number rows are always trimmed, so " 80 " is stored as "80".
    return spec.trimmed || spec.kind == Kind::Number ? line->text().trimmed() : line->text();
}

// A combo box whose stored value matches no item falls back to the first item: findData answers -1
// and std::max makes it 0.
void showText(QWidget* widget, const QString& text)
{
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        box->setChecked(TextConvert::toBool(text));
    else if (auto* choice = qobject_cast<QComboBox*>(widget))
        choice->setCurrentIndex(std::max(0, choice->findData(text)));
    else
        qobject_cast<QLineEdit*>(widget)->setText(text);
}

// "minimum to maximum" of a number field.
QString rangeText(const QLineEdit* box)
{
    // Empty for fields without a QIntValidator, that is for every non-number field.
    const auto* range = qobject_cast<const QIntValidator*>(box->validator());
    return range ? translated(QT_TRANSLATE_NOOP("frmSettings", "%1 to %2")).arg(range->bottom()).arg(range->top())
                 : QString();
}

// Digits of a whole number within the range: a keystroke that leaves the range is not taken (the
// stock validator lets "99999" stand in a field that ends at 65535, to be dropped later).
class RangeValidator : public QIntValidator
{
public:
    using QIntValidator::QIntValidator;
    // With a range ending at 65535, typing a digit that turns "6553" into "65530" is accepted,
    // while "99999" answers Invalid and the keystroke is dropped. Values below the minimum and
    // empty text go on to QIntValidator, which lets them stand as incomplete so that typing can
    // continue.
    State validate(QString& input, int& pos) const override
    {
        bool number = false;
        const qlonglong value = input.toLongLong(&number);
        if (number && value > top())
            return Invalid;
        return QIntValidator::validate(input, pos);
    }
};

QLineEdit* lineField(const FieldSpec& spec, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    if (spec.kind != Kind::Number) {
        box->setMaxLength(spec.maxLength);
    } else {
        // Digits only: a keystroke that makes no number of the range is not taken. What is left
        // incomplete (empty, or below the smallest) is named on OK.
        const auto [minimum, maximum] = clsSettings::Range(spec.id);
        box->setValidator(new RangeValidator(minimum, maximum, box));
        // The smaller of the row's limit and the digit count of the maximum: a maximum of 65535
        // allows five digits even if the row allowed more.
        box->setMaxLength(std::min(spec.maxLength, static_cast<int>(QString::number(maximum).size())));
        const QString range = rangeText(box);
        // What the number means where the range alone does not say it.
        box->setToolTip(spec.meaning ? range + QStringLiteral("; ") + translated(spec.meaning) : range);
        box->setPlaceholderText(range);
        // Wide enough for the longest allowed number plus two digit widths of margin.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(box->maxLength() + 2, u'0')));
    }
    // A row's own placeholder replaces the range shown above.
    if (spec.placeholder)
        box->setPlaceholderText(translated(spec.placeholder));
    // A one- or two-character field gets a fixed width of twice its preferred height.
    if (spec.narrow)
        box->setFixedWidth(box->sizeHint().height() * 2);
    return box;
}

QToolButton* browseButton(const Browse& browse, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(browse.name));
    // The icon comes from the parent's style, and the accessible name stands in for the missing
    // button text.
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(translated(QT_TRANSLATE_NOOP("frmSettings", "Choose the file")));
    button->setAccessibleName(translated(QT_TRANSLATE_NOOP("frmSettings", "Browse")));
    return button;
}

// Made without a parent; the grid it is added to gives it one. The label's mnemonic moves the
// focus to its field.
QLabel* buddyLabel(const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    return label;
}

// A page that scrolls where the screen is too low for it (a netbook's 600 pixels), so that OK and
// Cancel below it always stay on the screen. Its size hint is its page's whole size: on a screen
// that is large enough nothing scrolls.
class PageScroller : public QScrollArea
{
public:
    // widgetResizable lets the page follow the viewport's width; with horizontal scrolling off,
    // only a too-low screen makes it scroll, vertically.
    explicit PageScroller(QWidget* page)
    {
        setWidget(page);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override
    {
        // Room for the vertical scroll bar is included, so the page keeps its full width when it
        // has to scroll.
        const QSize page = widget()->sizeHint();
        return {page.width() + verticalScrollBar()->sizeHint().width(), page.height()};
    }
};

} // namespace

// Non-modal, with a title bar and close button only; the window closes through reject, closeEvent
// or SaveSettings, and each ends in Unload.
frmSettings::frmSettings(QWidget* parent, iProgramControl* program)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_program(program)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(tr(kTitle));
    setModal(false);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    // Page by page: its fields in the order in which they stand (the order of the Tab key), then
    // the page with its groups.
    QList<QWidget*> contents;
    // makeFields must run before layOutPage for the same page, because layout reads the widgets by
    // index. contents is filled in kPages order, so contents[index(page)] is that page.
    for (const Page page : kPages) {
        makeFields(index(page));
        contents << layOutPage(index(page));
    }
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("tabPages"));
    for (const Page page : kPages)
        pages->addTab(new PageScroller(contents[index(page)]), tr(kPageTitles[index(page)]));

    auto* ok = new QPushButton(tr("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // OK goes to SaveSettings, not accept: the window stays open while a value is refused.
    connect(ok, &QPushButton::clicked, this, &frmSettings::SaveSettings);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc too
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The first page top to bottom, as the fields stand, then OK and Cancel; a disabled field is
    // passed over. The second page keeps the order in which its fields were made.
    QList<QWidget*> order;
    // Only the General page gets an explicit chain: its fields in kFields order, each followed by
    // its browse button, then OK and Cancel.
    for (const FieldSpec& spec : kFields) {
        if (pageOf(spec) != Page::General)
            continue;
        order << m_fields[index(spec.field)];
        if (QToolButton* button = m_browseButtons[index(spec.field)])
            order << button;
    }
    order << ok << cancel;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The Browse entry lives in a static table, so capturing its pointer stays valid. Its texts
    // are translated each time the button is clicked.
    for (const FieldSpec& spec : kFields) {
        if (QToolButton* button = m_browseButtons[index(spec.field)]) {
            auto* box = qobject_cast<QLineEdit*>(m_fields[index(spec.field)]);
            connect(button, &QToolButton::clicked, this,
                    [this, box, picker = spec.browse] { browse(box, tr(picker->filter), tr(picker->title)); });
        }
    }
}

// Appends one entry per row of the page to m_fields, m_browseButtons and m_notes, null where a row
// has no button or note. The three lists therefore stay aligned, and pages made in kPages order
// keep them indexed by Field.
void frmSettings::makeFields(int page)
{
    for (const FieldSpec& spec : kFields) {
        if (index(pageOf(spec)) != page)
            continue;
        QWidget* field = nullptr;
        switch (spec.kind) {
        case Kind::Check: {
            auto* box = new QCheckBox(tr(spec.caption), this);
            // clicked fires only on user action, so showText's setChecked does not call
            // ApplyRules; ReadSettings calls it once at the end.
            connect(box, &QCheckBox::clicked, this, &frmSettings::ApplyRules);
            field = box;
            break;
        }
        case Kind::Text:
        case Kind::Number:
            field = lineField(spec, this);
            break;
        case Kind::Choice: {
            auto* choice = new QComboBox(this);
            for (const Choice& item : spec.choices)
                choice->addItem(tr(item.text), QString::fromUtf8(item.value));
            // currentIndexChanged also fires when showText sets the stored value, so ApplyRules
            // may run during ReadSettings before all fields are filled; the final call there sets
            // the end state.
            connect(choice, &QComboBox::currentIndexChanged, this, &frmSettings::ApplyRules);
            field = choice;
            break;
        }
        case Kind::Accounts:
            // The accounts row has no single widget; the list stands in for it in m_fields, while
            // makeAccounts creates the rest.
            makeAccounts();
            field = m_accountList;
            break;
        }
        field->setObjectName(QLatin1String(spec.name));
        m_fields << field;
        m_browseButtons << (spec.browse ? browseButton(*spec.browse, this) : nullptr);
        QLabel* note = nullptr;
        if (spec.note) {
            note = new QLabel(tr(spec.note->text), this);
            note->setObjectName(QLatin1String(spec.note->name));
        }
        m_notes << note;
    }
    // Made with the Desktop page's fields so that layOutPage can place it in the Call actions
    // group.
    if (page == index(Page::Desktop)) {
        // The rules are a file of their own, written by their own window (whatever OK or Cancel does here).
        m_editRules = new QPushButton(tr("Edit the &rules…"), this);
        m_editRules->setObjectName(QStringLiteral("cmdCallActionRules"));
        connect(m_editRules, &QPushButton::clicked, this, [this] { frmCallActions::Open(this); });
    }
    // Made here because layOutPage puts it in the Record group of this page.
    if (page == index(Page::General)) {
        m_historyNote = new QLabel(tr("Many records: the start reads them all and the call table holds "
                                      "them all, which takes time and memory."),
                                   this);
        m_historyNote->setObjectName(QStringLiteral("lblHistory"));
        m_historyNote->setWordWrap(true);
        m_historyNote->hide();
        // textChanged also fires on setText, so the note follows the values ReadSettings shows as
        // well as those typed.
        for (const Field count : {Field::ReadOld, Field::MaxLines})
            connect(qobject_cast<QLineEdit*>(m_fields[index(count)]), &QLineEdit::textChanged, this,
                    &frmSettings::showHistoryNote);
    }
}

QWidget* frmSettings::layOutPage(int page)
{
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    for (const GroupSpec& group : kGroups) {
        if (index(group.page) != page)
            continue;
        // The box is parented to the window; adding it to content's layout below reparents it into
        // the page.
        auto* box = new QGroupBox(tr(group.caption), this);
        auto* grid = new QGridLayout(box);
        m_groups << box;
        for (const FieldSpec& spec : kFields) {
            if (spec.group != group.group)
                continue;
            // The accounts row has no grid cell of its own; layAccountsOut places the list and its
            // account fields.
            if (spec.kind == Kind::Accounts) {
                layAccountsOut(grid);
                continue;
            }
            QWidget* field = m_fields[index(spec.field)];
            // Check boxes carry their caption; other rows get a label in the column before the
            // field. Port at column 1 has its label in column 0, and the server name at column 3
            // has its label in column 2.
            if (spec.caption && spec.kind != Kind::Check)
                grid->addWidget(buddyLabel(tr(spec.caption), field), spec.row, spec.column - 1);
            // Field, note and stretch share one cell, so the note stays right beside the field.
            if (QLabel* note = m_notes[index(spec.field)]) {
                auto* beside = new QHBoxLayout;
                beside->addWidget(field);
                beside->addWidget(note);
                beside->addStretch();
                grid->addLayout(beside, spec.row, spec.column, spec.rowSpan, spec.columnSpan, spec.alignment);
            } else {
                grid->addWidget(field, spec.row, spec.column, spec.rowSpan, spec.columnSpan, spec.alignment);
            }
            // The browse button stands just after the field's span: the calls file spans columns
            // 0–1, so its button goes to column 2.
            if (QToolButton* button = m_browseButtons[index(spec.field)])
                grid->addWidget(button, spec.row, spec.column + spec.columnSpan);
        }
        // rowCount() is the next free row: the Record fields use rows 0–3, so the note goes to row
        // 4, across three columns.
        if (group.group == Group::Record)
            grid->addWidget(m_historyNote, grid->rowCount(), 0, 1, 3); // below the counts it speaks of
        if (group.group == Group::CallActions)
            grid->addWidget(m_editRules, grid->rowCount(), 0, 1, 2, Qt::AlignLeft);
        if (group.group == Group::BlockList) {
            auto* edit = new QPushButton(tr("&Edit block list…"), this);
            edit->setObjectName(QStringLiteral("cmdBlockList"));
            edit->setToolTip(tr("The numbers, prefixes and withheld callers whose calls are kept quiet"));
            connect(edit, &QPushButton::clicked, this, [this] { frmBlockList::Show(this); });
            // Spans rows 0–1 of column 1, beside both block list check boxes in column 0.
            grid->addWidget(edit, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        if (group.stretchColumn >= 0)
            grid->setColumnStretch(group.stretchColumn, 1);
        contentLayout->addWidget(box);
    }
    // The stretch keeps the groups at the top of a page taller than they need.
    contentLayout->addStretch();
    return content;
}

// Creates the account list and its fields; layAccountsOut places them later, when the Sip group is
// laid out.
void frmSettings::makeAccounts()
{
    m_accountList = new QListWidget(this);
    const auto text = [this](const char* name, const QString& placeholder = {}) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setPlaceholderText(placeholder);
        return box;
    };
    m_sipAddress = text("txtSipAddress", QStringLiteral("sip:201@pbx.example.com"));
    m_sipRegistrar = text("txtSipRegistrar", tr("the address's domain"));
    m_sipUser = text("txtSipUser", tr("the address's user"));
    m_sipPassword = text("txtSipPassword");
    m_sipPassword->setEchoMode(QLineEdit::Password);
    m_sipPasswordNote = new QLabel(this);
    m_sipPasswordNote->setObjectName(QStringLiteral("lblSipPassword"));
    m_addAccount = new QPushButton(tr("A&dd account"), this);
    m_addAccount->setObjectName(QStringLiteral("cmdAddAccount"));
    m_removeAccount = new QPushButton(tr("Remo&ve account"), this);
    m_removeAccount->setObjectName(QStringLiteral("cmdRemoveAccount"));
    connect(m_addAccount, &QPushButton::clicked, this, &frmSettings::addAccount);
    connect(m_removeAccount, &QPushButton::clicked, this, &frmSettings::removeAccount);
    // textEdited fires only on typing, not on setText, so showAccount filling the fields does not
    // write back into m_accounts.
    connect(m_accountList, &QListWidget::currentRowChanged, this, &frmSettings::showAccount);
    for (QLineEdit* field : {m_sipAddress, m_sipRegistrar, m_sipUser, m_sipPassword})
        connect(field, &QLineEdit::textEdited, this, &frmSettings::editAccount);
}

void frmSettings::layAccountsOut(QGridLayout* grid)
{
    // The list takes column 0 over rows 0–4 beside the four fields (labels in column 1, fields in
    // column 2) and the password note; the buttons follow in row 5. The Softphone and Control
    // address rows of kFields continue at rows 6 and 7.
    grid->addWidget(m_accountList, 0, 0, 5, 1);
    grid->addWidget(buddyLabel(tr("Addr&ess"), m_sipAddress), 0, 1);
    grid->addWidget(m_sipAddress, 0, 2);
    grid->addWidget(buddyLabel(tr("&Registrar"), m_sipRegistrar), 1, 1);
    grid->addWidget(m_sipRegistrar, 1, 2);
    grid->addWidget(buddyLabel(tr("&User for login"), m_sipUser), 2, 1);
    grid->addWidget(m_sipUser, 2, 2);
    grid->addWidget(buddyLabel(tr("Pass&word"), m_sipPassword), 3, 1);
    grid->addWidget(m_sipPassword, 3, 2);
    grid->addWidget(m_sipPasswordNote, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addAccount);
    buttons->addWidget(m_removeAccount);
    buttons->addStretch();
    grid->addLayout(buttons, 5, 0, 1, 3);
    // About 34 average characters wide, so the fields beside it get the rest of the stretched
    // column.
    m_accountList->setMaximumWidth(fontMetrics().averageCharWidth() * 34);
}

frmSettings::~frmSettings() = default;

// The window is created on the heap, filled, sized and shown here. It deletes itself through
// Unload's deleteLater, so the returned pointer holds only until the window is closed.
frmSettings* frmSettings::Open(QWidget* parent, iProgramControl* program)
{
    auto* dialog = new frmSettings(parent, program);
    dialog->ReadSettings();
    dialog->fitToScreen();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

// Fixes the window at its size hint, or smaller if the screen is too low. Example: 600 pixels of
// available height, a 720-pixel hint and a 45-pixel frame give 700×555 on a 1024-wide screen,
// placed at x = 162 and y = max(0, (600−555−45)/2) = 0.
void frmSettings::fitToScreen()
{
    QSize size = sizeHint();
    const QScreen* screen = this->screen();
    // Without a screen the window keeps its size hint.
    if (!screen) {
        setFixedSize(size);
        return;
    }
    // A fixed border: the size the fields need, but no taller than the screen leaves room for,
    // title bar and frame included (the pages scroll then).
    const QRect available = screen->availableGeometry();
    // The window manager's title bar is not known before the window is shown: room for a tall one.
    const int frame =
        std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 3 * fontMetrics().height()) +
        2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    size = size.boundedTo(QSize(available.width(), available.height() - frame));
    // A fixed size leaves nothing for the user to resize; PageScroller makes up the height that
    // was cut.
    setFixedSize(size);
    // Centred, the title bar within the screen.
    move(available.left() + std::max(0, (available.width() - size.width()) / 2),
         available.top() + std::max(0, (available.height() - size.height() - frame) / 2));
}

// Instead of QDialog's hiding, the window is hidden and deleted, and nothing typed is stored.
void frmSettings::reject()
{
    Unload(); // Cancel, Esc: nothing is stored
}

void frmSettings::closeEvent(QCloseEvent* event)
{
    // The base handler runs first, then the window goes away as on Cancel.
    QDialog::closeEvent(event);
    Unload();
}

void frmSettings::Unload()
{
    // Cancel, the close button and the end of SaveSettings can all reach this; the flag makes hide
    // and deleteLater happen once. Deletion waits for the event loop, so the calling method
    // finishes first.
    if (m_unloading)
        return;
    m_unloading = true;
    hide();
    deleteLater();
}

void frmSettings::showHistoryNote()
{
    const auto large = [this](Field count) {
        // An empty or incomplete field reads as 0; for example 150000 records to read exceed
        // kLargeHistory and show the note.
        return qobject_cast<const QLineEdit*>(m_fields[index(count)])->text().toLongLong() > kLargeHistory;
    };
    m_historyNote->setVisible(large(Field::ReadOld) || large(Field::MaxLines));
}

void frmSettings::ReadSettings()
{
    // In the order of the settings store's reading; each field by itself.
    for (const Field field : kStoreOrder) {
        // Each field is read in its own guarded step, so a value that cannot be read leaves the
        // others shown.
        modLog::Guarded(kReadName, [&] {
            if (field == Field::Accounts)
                readAccounts();
            else
                showText(m_fields[index(field)], storedText(specOf(field)));
        });
    }
    ApplyRules();
}

void frmSettings::readAccounts()
{
    m_accounts = SipSettings::Accounts();
    // One entry per account, empty meaning that no new password has been typed; it is kept the
    // same length as m_accounts in add and remove.
    m_newPasswords = QList<QString>(m_accounts.size());
    m_accountList->clear();
    for (const SipSettings::Account& account : std::as_const(m_accounts))
        m_accountList->addItem(account.address);
    // After clear() the current row is -1. Setting row 0 emits currentRowChanged, but an empty
    // list stays at -1 and emits nothing, so showAccount is called directly as well.
    m_accountList->setCurrentRow(m_accounts.isEmpty() ? -1 : 0);
    showAccount(m_accountList->currentRow());
}

// Later calls override earlier ones for the same widget, so the order matters. With network mode
// on and this machine no server, the calls file is first enabled by its check box, then disabled
// with SaveCalls and IdFile, while ServerName and SendInfo are enabled. With network off,
// SaveCalls and IdFile are enabled and the calls file follows its check box.
void frmSettings::ApplyRules()
{
    using enum Field;
    // A file's browse button goes with its field.
    const auto enable = [this](std::initializer_list<Field> fields, bool on) {
        for (const Field field : fields) {
            m_fields[index(field)]->setEnabled(on);
            if (QToolButton* button = m_browseButtons[index(field)])
                button->setEnabled(on);
        }
    };
    const auto checked = [this](Field field) {
        return qobject_cast<const QCheckBox*>(m_fields[index(field)])->isChecked();
    };
    const auto chosen = [this](Field field) {
        return qobject_cast<const QComboBox*>(m_fields[index(field)])->currentData().toString();
    };
    enable({CallsFile}, checked(SaveCalls));
    const bool network = checked(Network);
    enable({Server, ServerName, Port, SendInfo}, network);
    if (network) {
        // A network client keeps neither calls file nor phone book: both come from the server.
        const bool server = checked(Server);
        enable({SaveCalls, CallsFile, IdFile}, server);
        enable({ServerName, SendInfo}, !server);
    } else {
        enable({SaveCalls, IdFile}, true);
    }
    // The office server settings matter only when this machine is the network's server.
    m_groups[index(Group::Server)]->setEnabled(network && checked(Server));
    // The rules stay open to editing while they are off.
    enable({ActionTimeLimit, ActionsAtOnce}, checked(CallActions));
    const bool sip = chosen(Provider) == QLatin1String("sip");
    // A disabled group box disables every widget inside it, including the account fields; the
    // settings below take effect only while SIP is chosen.
    m_groups[index(Group::Sip)]->setEnabled(sip);
    // The control address is used only when attaching to a softphone that runs already.
    m_fields[index(ControlAddress)]->setEnabled(sip && chosen(Mode) == QLatin1String("attach"));
    // Without a selected account there is nothing to edit or remove.
    const bool account = m_accountList->currentRow() >= 0;
    for (QWidget* field : {m_sipAddress, m_sipRegistrar, m_sipUser, m_sipPassword})
        field->setEnabled(account);
    m_removeAccount->setEnabled(account);
    enable({MqttHost, MqttPort, MqttTls, MqttCaFile, MqttUser, MqttPasswordFile, MqttClientId, MqttTopicPrefix,
            MqttSite, MqttFollowSites, MqttQueueLimit, MqttHomeAssistant},
           checked(UseMqtt));
    // Runs after the MQTT block, so with TLS off the certificate field stays disabled even while
    // MQTT is on.
    if (checked(UseMqtt))
        enable({MqttCaFile}, checked(MqttTls));
}

void frmSettings::showAccount(int row)
{
    const bool valid = row >= 0 && row < m_accounts.size();
    // An invalid row, such as -1 for an empty list, shows an empty account, which blanks the
    // fields.
    const SipSettings::Account account = valid ? m_accounts[row] : SipSettings::Account{};
    m_sipAddress->setText(account.address);
    m_sipRegistrar->setText(account.registrar);
    m_sipUser->setText(account.user);
    // A stored password is never shown back: the field is for a new one.
    m_sipPassword->clear();
    // A password typed in this session is reported before the stored one, so the note reflects
    // what OK would store.
    const bool newPassword = valid && !m_newPasswords.value(row).isEmpty();
    m_sipPasswordNote->setText(!valid                ? QString()
                               : newPassword         ? tr("A new password is typed.")
                               : account.hasPassword ? tr("A password is kept; type to replace it.")
                                                     : tr("No password is kept."));
    // Keeps the enabled state of the fields in step with whether an account is selected.
    ApplyRules();
}

void frmSettings::editAccount()
{
    const int row = m_accountList->currentRow();
    if (row < 0 || row >= m_accounts.size())
        return;
    // Every keystroke rewrites the selected account from all four fields and renames its list item
    // after the address.
    SipSettings::Account& account = m_accounts[row];
    account.address = m_sipAddress->text().trimmed();
    account.registrar = m_sipRegistrar->text().trimmed();
    account.user = m_sipUser->text().trimmed();
    // An emptied password field leaves any password typed before in place, so the only way to set
    // a new one is to type it.
    if (!m_sipPassword->text().isEmpty())
        m_newPasswords[row] = m_sipPassword->text();
    m_accountList->item(row)->setText(account.address);
}

void frmSettings::addAccount()
{
    // The entries are added before the row is selected, so the showAccount that the row change
    // triggers finds them.
    m_accounts << SipSettings::Account{};
    m_newPasswords << QString();
    m_accountList->addItem(QString());
    m_accountList->setCurrentRow(static_cast<int>(m_accounts.size()) - 1);
    // setText emits no textEdited, so the account's address stays empty until the user types.
    m_sipAddress->setText(QStringLiteral("sip:"));
    m_sipAddress->setFocus();
}

void frmSettings::removeAccount()
{
    const int row = m_accountList->currentRow();
    if (row < 0 || row >= m_accounts.size())
        return;
    // The entries are removed before the item, so a currentRowChanged raised by takeItem already
    // sees the shortened list.
    m_accounts.removeAt(row);
    m_newPasswords.removeAt(row);
    delete m_accountList->takeItem(row);
    // Called directly because the row number may stay the same: removing row 1 of three leaves row
    // 1 current, now holding a different account, and no signal comes.
    showAccount(m_accountList->currentRow());
}

void frmSettings::browse(QLineEdit* box, const QString& filter, const QString& title)
{
    // A save dialog with no existence check and no overwrite prompt lets the user name a file that
    // does not exist yet. The field changes only when the dialog is confirmed; FilterIndex 1
    // preselects the first filter.
    modLog::Guarded(QStringLiteral("Settings:Search"), [&] {
        clsCommonDialog dialogs;
        clsCommonDialog::FileRequest request;
        request.Filename = box->text();
        request.Filter = filter;
        request.FilterIndex = 1;
        request.DlgTitle = title;
        request.FileMustExist = false;
        request.OverWritePrompt = false;
        request.Owner = this;
        if (dialogs.VBGetSaveFileName(request))
            box->setText(request.Filename);
    });
}

QWidget* frmSettings::checkFields()
{
    QWidget* first = nullptr;
    // A refusal line quotes the text when there is one: an empty field reads "Caption: reason.",
    // otherwise "Caption: \"text\" is refused: reason.". The first refused widget, in store order,
    // is the one showField moves to.
    const auto refuse = [&](QWidget* widget, const QString& caption, const QString& text, const QString& why) {
        m_refused << (text.isEmpty() ? QStringLiteral("%1: %2.").arg(caption, why)
                                     : QStringLiteral("%1: \"%2\" is refused: %3.").arg(caption, text, why));
        if (!first)
            first = widget;
    };
    // Set below only when the accounts refusal is the first one, so showField selects that account
    // only when it moves to the account fields.
    m_refusedAccount = -1;
    for (const Field field : kStoreOrder) {
        const FieldSpec& entry = specOf(field);
        if (field == Field::Accounts) {
            int index = -1;
            QString why;
            if (QWidget* refused = refusedAccountField(&index, &why)) {
                if (index >= 0 && !first)
                    m_refusedAccount = index;
                refuse(refused, caption(entry), QString(), why);
            }
            continue;
        }
        QWidget* widget = m_fields[index(field)];
        const QString text = fieldText(entry, widget);
        // Skipped here exactly as SaveSettings skips it, so check and store agree.
        if (passedOver(entry, text))
            continue;
        // A number field holds only digits of the range, but may be left short of it.
        const auto* line = qobject_cast<const QLineEdit*>(widget);
        QString why;
        // A number field can only hold digits within the range's top, but an empty field or one
        // below the minimum is incomplete, and that is refused with the range here before the
        // setting's own check.
        if (line && line->validator() && !line->hasAcceptableInput())
            why = QStringLiteral("it is no number from %1").arg(rangeText(line));
        else if (!refuses(entry, text, &why))
            continue;
        refuse(widget, caption(entry), text, why);
    }
    return first;
}

QWidget* frmSettings::refusedAccountField(int* index, QString* why) const
{
    // Checks every account together with the new passwords; an empty reason means that all are
    // accepted.
    const SipSettings::AccountsCheck check = SipSettings::CheckAccounts(m_accounts, m_newPasswords);
    if (check.why.isEmpty())
        return nullptr;
    *index = check.index;
    *why = check.why;
    // A refusal without an account index is shown on the address field.
    if (check.index < 0)
        return m_sipAddress;
    // The field of the account that is refused: the checks go from the address to the password.
    const SipSettings::Account& account = m_accounts[check.index];
    // Re-checks the refused account with its fields added one by one, and the first partial
    // account that fails names the field. For example, a valid address with a bad registrar passes
    // the first check and fails the second, so the registrar field is answered.
    if (!SipSettings::CheckAccount({account.address, {}, {}, {}, false}).isEmpty())
        return m_sipAddress;
    if (!SipSettings::CheckAccount({account.address, account.registrar, {}, {}, false}).isEmpty())
        return m_sipRegistrar;
    if (!SipSettings::CheckAccount(account).isEmpty())
        return m_sipUser;
    return m_sipPassword;
}

// Moves the focus to a refused field: it selects the refused account, switches to the field's tab
// and scrolls to it.
void frmSettings::showField(QWidget* field)
{
    // Selecting the refused account first makes showAccount fill the fields with that account
    // before one of them gets the focus.
    if (m_refusedAccount >= 0 && m_groups[index(Group::Sip)]->isAncestorOf(field))
        m_accountList->setCurrentRow(m_refusedAccount);
    if (auto* pages = findChild<QTabWidget*>(QStringLiteral("tabPages"))) {
        for (int page = 0; page < pages->count(); ++page) {
            auto* scroller = qobject_cast<QScrollArea*>(pages->widget(page));
            // Each tab holds a PageScroller, so the field's page is found through the scroller's
            // widget.
            if (scroller && scroller->widget()->isAncestorOf(field)) {
                pages->setCurrentIndex(page);
                scroller->ensureWidgetVisible(field);
            }
        }
    }
    field->setFocus(Qt::OtherFocusReason);
    // The whole text is selected so that typing replaces it.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
}

void frmSettings::storeField(const QString& caption, const QString& text, const std::function<void()>& step)
{
    // Each value is stored in its own step. An InvalidArgument refusal joins m_refused for the
    // message after storing; any other failure goes to modLog's error report. Either way, the
    // remaining values are still stored.
    try {
        step();
    } catch (const MorvekError& error) {
        if (error.number() != MorvekError::InvalidArgument)
            modLog::ReportError(kSaveName);
        else
            m_refused << QStringLiteral("%1: %2 was not stored: %3.")
                             .arg(caption,
                                  text.isEmpty() ? QStringLiteral("the change")
                                                 : QLatin1Char('"') + text + QLatin1Char('"'),
                                  error.description());
    } catch (...) {
        modLog::ReportError(kSaveName);
    }
}

void frmSettings::SaveSettings()
{
    // Cleared so that only this attempt's refusals are reported.
    m_refused.clear();
    // Every value is checked before any is stored: a refused one stores nothing and keeps the
    // window open on it, with everything typed, to be corrected.
    if (QWidget* refused = checkFields()) {
        // Nothing has been stored at this point; the window stays open on the first refused field.
        modLog::LogMsgBox(kRefusedText + m_refused.join(u'\n'), vbExclamation, tr(kTitle));
        showField(refused);
        return;
    }

    // In the order the settings are stored; each by itself.
    for (const Field field : kStoreOrder) {
        const FieldSpec& entry = specOf(field);
        if (field == Field::Accounts) {
            // The accounts and their new passwords are stored together in the accounts row's place
            // in the order; the empty text makes a failure read "the change".
            storeField(caption(entry), QString(), [&] { SipSettings::SetAccounts(m_accounts, m_newPasswords); });
            continue;
        }
        const QString text = fieldText(entry, m_fields[index(field)]);
        // The unchanged control address is skipped here as in checkFields.
        if (!passedOver(entry, text))
            storeField(caption(entry), text, [&] { store(entry, text); });
    }

    // Checked and still not taken (the store failed meanwhile): said before the monitor starts afresh.
    if (!m_refused.isEmpty())
        modLog::LogMsgBox(QStringLiteral("These settings were not changed:\n\n") + m_refused.join(u'\n'), vbExclamation,
                          tr(kTitle));
    // The restart runs after all values are stored and reported, so the program starts on the new
    // settings. The window is removed afterwards, whether the restart succeeds or fails.
    modLog::Guarded(kSaveName, [this] {
        if (m_program)
            m_program->Restart();
    });
    Unload();
}
