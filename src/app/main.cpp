#include "Admission.h"
#include "AutomationService.h"
#include "CallTableModel.h"
#include "Composition.h"
#include "ConsoleCallTable.h"
#include "ContactsImport.h"
#include "GridExport.h"
#include "NetworkStart.h"
#include "PhoneNumbers.h"
#include "TapiMonitor.h"
#include "TextConvert.h"
#include "VCardFormat.h"
#include "clsIdentification.h"
#include "clsLineInfo.h"
#include "clsSettings.h"
#include "modCallsFile.h"
#include "modFile.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"
#include "modMain.h"
#include "mvkghlp.h"

#ifdef MORVEK_WITH_UI
#include "AutomationKeyboard.h"
#include "Languages.h"
#include "MessageBoxPresenter.h"
#include "frmCallTable.h"
#include "frmTrace.h"

#include <QAction>
#include <QApplication>
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

const char* const kSettingsFileVariable = "MORVEK_SETTINGS_FILE";

[[maybe_unused]] bool hasArgument(int argc, char* argv[], std::initializer_list<const char*> names)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* name : names) {
            if (qstrcmp(argv[i], name) == 0)
                return true;
        }
    }
    return false;
}

// The windows need a display; everything else runs without one.
bool wantsWindows(int argc, char* argv[])
{
#ifdef MORVEK_WITH_UI
    if (hasArgument(argc, argv,
                    {"--headless", "--get", "--set", "--settings", "--help", "-h", "--version", "-v",
                     "--import-contacts", "--export-contacts"}))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    return false;
#endif
}

void listSettings(const clsSettings& settings)
{
    out() << "Settings store: " << mvkghlp::StoreFile() << '\n';
    for (const QString& name : clsSettings::ValueNames())
        out() << name << '=' << settings.ValueText(name) << '\n';
    // The lines' stored choices; a line without one takes the line's default.
    const std::pair<QString, const char*> choices[] = {{clsLineInfo::kMonitorLinesKey, "Monitor"},
                                                       {clsLineInfo::kUseOutgoingKey, "UseOutgoing"}};
    for (const auto& [key, flag] : choices) {
        QStringList lines = reg_GetValueNames(key);
        lines.sort(Qt::CaseInsensitive);
        for (const QString& line : std::as_const(lines))
            out() << "Line:" << line << ':' << flag << '=' << reg_GetSettingString(key, line, QString()) << '\n';
    }
    out().flush();
}

// The per-line choices, "Line:<line name>:Monitor" and "Line:<line name>:UseOutgoing" (the line
// name as the line list shows it; it may hold colons itself, so the choice is after the last).
struct LineChoice
{
    QString key; // empty: the choice named is none of the two
    QString line;
    QString flag;
};

std::optional<LineChoice> lineChoice(const QString& name)
{
    static const QLatin1String prefix("Line:");
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    LineChoice choice;
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon <= prefix.size())
        return choice;
    choice.line = name.mid(prefix.size(), colon - prefix.size());
    choice.flag = name.mid(colon + 1);
    if (choice.flag.compare(QLatin1String("Monitor"), Qt::CaseInsensitive) == 0) {
        choice.key = clsLineInfo::kMonitorLinesKey;
        choice.flag = QStringLiteral("Monitor");
    } else if (choice.flag.compare(QLatin1String("UseOutgoing"), Qt::CaseInsensitive) == 0) {
        choice.key = clsLineInfo::kUseOutgoingKey;
        choice.flag = QStringLiteral("UseOutgoing");
    }
    return choice;
}

int setLineChoice(const LineChoice& choice, const QString& name, const QString& value)
{
    if (choice.key.isEmpty()) {
        err() << "There is no setting named " << name
              << " (a line's choices are Line:<line name>:Monitor and Line:<line name>:UseOutgoing)\n";
        return 1;
    }
    if (!TextConvert::isBool(value)) {
        err() << "The value '" << value << "' is not accepted for " << name << ": it is neither 1/0 nor True/False\n";
        return 1;
    }
    // Written as a number: the line table reads only numbers as "monitored".
    const QString stored = TextConvert::fromBool(TextConvert::toBool(value));
    reg_SaveSettingString(choice.key, choice.line, stored);
    out() << "Line:" << choice.line << ':' << choice.flag << '=' << stored << '\n';
    return 0;
}

int setSetting(clsSettings& settings, const QString& assignment)
{
    const qsizetype equals = assignment.indexOf(u'=');
    if (equals <= 0) {
        err() << "--set takes NAME=VALUE, not '" << assignment << "'\n";
        return 2;
    }
    const QString name = assignment.left(equals);
    const QString value = assignment.mid(equals + 1);
    try {
        if (const auto choice = lineChoice(name))
            return setLineChoice(*choice, name, value);
        QString why;
        switch (settings.SetValueText(name, value, &why)) {
        case clsSettings::SetResult::Changed:
        case clsSettings::SetResult::Unchanged:
            out() << name << '=' << settings.ValueText(name) << '\n';
            return 0;
        case clsSettings::SetResult::Refused:
            err() << "The value '" << value << "' is not accepted for " << name
                  << (why.isEmpty() ? QString() : QStringLiteral(": ") + why) << '\n';
            return 1;
        case clsSettings::SetResult::NotSettable:
            err() << name << " can only be changed in the settings store " << mvkghlp::StoreFile() << '\n';
            return 1;
        case clsSettings::SetResult::Unknown:
            break;
        }
        err() << "There is no setting named " << name << " (see --settings)\n";
        return 1;
    } catch (const MorvekError& error) {
        err() << error.description() << '\n';
        return 1;
    }
}

int settingsCommand(const QCommandLineParser& parser, const QCommandLineOption& get, const QCommandLineOption& set)
{
    // A listing or a --get looks and leaves no folder or file behind.
    modHelper::SetReadOnly(!parser.isSet(set));
    modGlobals::SetSettings(std::make_unique<clsSettings>(modGlobals::CommandLine()));
    clsSettings& settings = *modGlobals::Settings();
    if (parser.isSet(get)) {
        const QString name = parser.value(get);
        if (const auto choice = lineChoice(name); choice && !choice->key.isEmpty()) {
            const QString stored = reg_GetSettingString(choice->key, choice->line, QString());
            if (stored.isEmpty())
                err() << name << " is not stored: the line's default applies\n";
            else
                out() << stored << '\n';
            return 0;
        }
        if (!clsSettings::ValueNames().contains(name, Qt::CaseInsensitive)) {
            err() << "There is no setting named " << name << " (see --settings)\n";
            return 1;
        }
        out() << settings.ValueText(name) << '\n';
        return 0;
    }
    if (parser.isSet(set)) {
        int result = 0;
        for (const QString& assignment : parser.values(set))
            result = qMax(result, setSetting(settings, assignment));
        return result;
    }
    listSettings(settings);
    return 0;
}

// The last calls of the calls file, newest first, as the call table shows them, written as the
// call table's export writes them; for the office server, which has no window to export from.
int exportCalls(const QString& path)
{
    modGlobals::SetSettings(std::make_unique<clsSettings>(modGlobals::CommandLine()));
    const clsSettings& settings = *modGlobals::Settings();
    try {
        CallTableModel model;
        if (settings.ReadOldCalls() > 0 && FileExists(settings.FileSaveCalls()))
            modCallsFile::ReadRecent(
                settings.FileSaveCalls(), settings.ReadOldCalls(),
                [&](const QByteArray&, clsCallInfo& record) { model.AddRecord(record, settings.ReadOldCalls()); });
        GridExport::Cut cut;
        for (int column = 0; column < CallTableModel::colId; ++column)
            cut.columns << column;
        for (int row = 0; row < model.rowCount(); ++row)
            cut.rows << row;
        GridExport::Write(path, model, cut);
    } catch (...) {
        err() << "The calls cannot be exported to " << path << ": " << CurrentError().description << '\n';
        return 1;
    }
    out() << "Exported to " << path << '\n';
    return 0;
}

// The settings store named on the command line, else by $MORVEK_SETTINGS_FILE (a service's
// configuration folder, say); made absolute so that a restart from another folder finds it.
bool chooseStoreFile(const QString& named)
{
    const QString path = named.isEmpty() ? qEnvironmentVariable(kSettingsFileVariable) : named;
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (info.isDir()) {
        err() << "The settings file " << path << " is a folder\n";
        return false;
    }
    mvkghlp::SetStoreFile(info.absoluteFilePath());
    return true;
}

// The format of a contacts file by its name's ending; none (and why, on standard error) for another.
std::optional<ContactsImport::Format> contactsFormat(const QString& path)
{
    const ContactsImport::Format format = ContactsImport::FormatOf(path);
    if (format == ContactsImport::Format::Unknown) {
        err() << "The format of " << path << " is told by its name's ending: .vcf or .vcard for vCard, .csv for CSV\n";
        return std::nullopt;
    }
    return format;
}

// The settings for the contacts commands; false on a network client, which has no phone book.
bool hasLocalPhoneBook()
{
    modGlobals::SetSettings(std::make_unique<clsSettings>(modGlobals::CommandLine()));
    // Why a save fails (a full disk) is said where the admin looks.
    modLog::SetEchoToStandardError(true);
    if (!clsIdentification::IsLocal()) {
        err() << "This monitor is a network client: its names are the phone book of the office server "
              << modGlobals::Settings()->Server() << ". Import and export the contacts there.\n";
        return false;
    }
    return true;
}

// Contacts from a vCard or CSV file into the phone book, for an admin without windows. A monitor
// that runs holds the phone book in memory and would write its own over the import: it is asked
// to stop first.
int importContacts(const QString& path, ContactsImport::Choice atConflict)
{
    const std::optional<ContactsImport::Format> format = contactsFormat(path);
    if (!format)
        return 2;
    if (!hasLocalPhoneBook())
        return 1;
    if (!modGlobals::CommandLine().toUpper().contains(QLatin1String("/RESTART")) && modMain::IsAlreadyRunning()) {
        err() << "The monitor runs and holds the phone book: import the contacts from its File menu, or stop it "
                 "first.\n";
        return 1;
    }
    const auto release = qScopeGuard([] { modMain::ReleaseInstanceLock(); });
    QByteArray bytes;
    try {
        bytes = ContactsImport::ReadFile(path);
    } catch (const MorvekError& error) {
        err() << "The contacts cannot be read: " << error.description() << '\n';
        return 1;
    }
    ContactFile file;
    if (*format == ContactsImport::Format::VCard) {
        file = VCardFormat::Read(bytes);
    } else {
        const CsvContacts::Table table = CsvContacts::Read(bytes);
        const CsvContacts::Mapping mapping = CsvContacts::Guess(table.header);
        if (mapping.numbers.isEmpty() || (mapping.name.isEmpty() && mapping.fallback.isEmpty())) {
            err() << "The header of " << path << " names no column of "
                  << (mapping.numbers.isEmpty() ? "numbers" : "names")
                  << " (it reads: " << table.header.join(QLatin1String(", ")) << ")\n";
            return 1;
        }
        file = CsvContacts::Contacts(table, mapping);
    }
    if (file.contacts.isEmpty() && file.problemCount > 0) {
        err() << "No contact of " << path << " can be read:\n";
        for (const ContactProblem& problem : std::as_const(file.problems))
            err() << "line " << problem.line << ": " << problem.reason << '\n';
        return 1;
    }
    const auto book = std::make_unique<clsIdentification>();
    const ContactsImport::Result result =
        ContactsImport::Run(*book, file, [atConflict](const ContactsImport::Conflict& conflict) {
            out() << conflict.number << ": \"" << conflict.bookName << "\" in the phone book, \""
                  << conflict.contact.name << "\" in the file (line " << conflict.contact.line << "): "
                  << (atConflict == ContactsImport::Choice::Keep      ? "kept"
                      : atConflict == ContactsImport::Choice::Replace ? "replaced"
                                                                      : "contact skipped")
                  << '\n';
            return atConflict;
        });
    for (const QString& line : ContactsImport::Summary(result))
        out() << line << '\n';
    out().flush();
    for (const QString& line : ContactsImport::ProblemLines(result))
        err() << line << '\n';
    out() << "Phone book: " << modGlobals::Settings()->IdFile() << '\n';
    return result.saved ? 0 : 1;
}

int exportContacts(const QString& path)
{
    const std::optional<ContactsImport::Format> format = contactsFormat(path);
    if (!format)
        return 2;
    if (!hasLocalPhoneBook())
        return 1;
    const auto book = std::make_unique<clsIdentification>();
    try {
        const auto [contacts, numbers] = ContactsImport::Export(*book, path, *format);
        out() << "Exported " << contacts << " contacts with " << numbers << " numbers to " << path << '\n';
    } catch (const MorvekError& error) {
        err() << "The contacts cannot be exported: " << error.description() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Calls, names, traces and settings are the user's alone: what the monitor makes (folders,
    // files) is open to no other local user, whatever the session's mask.
    ::umask(077);
    const bool windows = wantsWindows(argc, argv);
    // Without windows, Qt's own event dispatcher: GLib's walks every socket notifier each time a
    // notifier is switched, which a server switches for every client at every message (measured:
    // three times the throughput at 100 clients). Windows keep GLib for the desktop's plugins.
    if (!windows && !qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
#ifdef MORVEK_WITH_UI
    std::unique_ptr<QCoreApplication> app =
        windows ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
#else
    auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication::setApplicationName(modGlobals::kAppTitle);
    QCoreApplication::setApplicationVersion(modGlobals::AppVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Morvek TAPI Monitor: watches telephone lines and shows who is calling."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run without windows; log lines also go to standard error."));
    const QCommandLineOption demo(
        QStringLiteral("demo"), QStringLiteral("Play the demo calls on simulated lines, with settings, phone book and "
                                               "calls file of its own (the user's are not touched)."));
    const QCommandLineOption automation(
        QStringLiteral("automation"), QStringLiteral("Started for an attached application: no window until it asks."));
    const QCommandLineOption get(QStringLiteral("get"),
                                 QStringLiteral("Print one setting by its stored name, or a line's choice "
                                                "(Line:<line name>:Monitor, Line:<line name>:UseOutgoing)."),
                                 QStringLiteral("NAME"));
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("Change one setting, within its range, or a line's choice "
                                                "(Line:<line name>:Monitor=1, Line:<line name>:UseOutgoing=1)."),
                                 QStringLiteral("NAME=VALUE"));
    const QCommandLineOption exportCallsOption(
        QStringLiteral("export-calls"),
        QStringLiteral("Write the last calls of the calls file (as many as ReadOldCalls) to FILE: HTML when its "
                       "name holds \".ht\", \";\"-delimited text otherwise."),
        QStringLiteral("FILE"));
    const QCommandLineOption importContactsOption(
        QStringLiteral("import-contacts"),
        QStringLiteral("Read the contacts of FILE into the phone book: vCard when its name ends in .vcf or .vcard, "
                       "CSV when in .csv (the columns of names and numbers found by its header). A number that the "
                       "phone book names otherwise keeps the phone book's name."),
        QStringLiteral("FILE"));
    const QCommandLineOption replaceConflicts(
        QStringLiteral("replace-conflicts"),
        QStringLiteral("With --import-contacts: the file's name replaces the phone book's where they differ."));
    const QCommandLineOption skipConflicts(
        QStringLiteral("skip-conflicts"),
        QStringLiteral("With --import-contacts: a contact with a number that the phone book names otherwise is "
                       "skipped whole."));
    const QCommandLineOption exportContactsOption(
        QStringLiteral("export-contacts"),
        QStringLiteral("Write the names and numbers of the phone book to FILE: vCard 4.0 when its name ends in .vcf "
                       "or .vcard, CSV when in .csv."),
        QStringLiteral("FILE"));
    const QCommandLineOption list(QStringLiteral("settings"),
                                  QStringLiteral("List every setting and its value, then the lines' stored choices."));
    const QCommandLineOption settingsFile(
        QStringLiteral("settings-file"),
        QStringLiteral("Keep the settings in FILE instead of $XDG_CONFIG_HOME/Morvek/registry.ini (also "
                       "$MORVEK_SETTINGS_FILE); the files the settings keep beside them go to FILE's folder."),
        QStringLiteral("FILE"));
    const QCommandLineOption exportDialog(
        QStringLiteral("export-dialog"),
        QStringLiteral("Bring the call table forward and open its export (of a running monitor, else of this one)."));
    parser.addOptions({headless, demo, automation, get, set, list, exportCallsOption, settingsFile, exportDialog,
                       importContactsOption, replaceConflicts, skipConflicts, exportContactsOption});
    parser.addPositionalArgument(QStringLiteral("switches"),
                                 QStringLiteral("debug=1 shows the trace window and writes the communication "
                                                "trace; /RESTART skips the single-instance test."),
                                 QStringLiteral("[debug=1] [/RESTART]"));
    parser.process(*app);
    // The office server's address and network settings are checked wherever they are changed:
    // on the command line and in the settings window.
    Admission::InstallSettingRules();
    PhoneNumbers::InstallSettingRules();
    modGlobals::SetCommandLine(QCoreApplication::arguments().mid(1));
    if (parser.isSet(settingsFile) && parser.value(settingsFile).isEmpty()) {
        err() << "--settings-file takes the path of a file\n";
        return 2;
    }
    if (!chooseStoreFile(parser.value(settingsFile)))
        return 2;
    if (parser.isSet(exportDialog) && !windows) {
        err() << "The call table's export needs a display (--export-calls FILE writes one without)\n";
        return 1;
    }

    if (parser.isSet(get) || parser.isSet(set) || parser.isSet(list))
        return settingsCommand(parser, get, set);
    if (parser.isSet(exportCallsOption))
        return exportCalls(parser.value(exportCallsOption));
    if (parser.isSet(replaceConflicts) && parser.isSet(skipConflicts)) {
        err() << "--replace-conflicts and --skip-conflicts exclude each other\n";
        return 2;
    }
    if ((parser.isSet(replaceConflicts) || parser.isSet(skipConflicts)) && !parser.isSet(importContactsOption)) {
        err() << (parser.isSet(replaceConflicts) ? "--replace-conflicts" : "--skip-conflicts")
              << " goes with --import-contacts\n";
        return 2;
    }
    if (parser.isSet(importContactsOption))
        return importContacts(parser.value(importContactsOption),
                              parser.isSet(replaceConflicts) ? ContactsImport::Choice::Replace
                              : parser.isSet(skipConflicts)  ? ContactsImport::Choice::Skip
                                                             : ContactsImport::Choice::Keep);
    if (parser.isSet(exportContactsOption))
        return exportContacts(parser.value(exportContactsOption));
    // The single-instance test comes before anything is written: a second start must leave the
    // running monitor's files (a running demo's folder too) as they are.
    const bool automationStart = parser.isSet(automation);
    if (!automationStart && !modGlobals::CommandLine().toUpper().contains(QLatin1String("/RESTART")) &&
        modMain::IsAlreadyRunning()) {
        if (parser.isSet(exportDialog))
            modMain::AskPreviousInstanceToExport();
        else
            modMain::ActivatePreviousInstance(modGlobals::kCallTableCaption);
        // Not a log line (there is none for this), but a word for whoever started it from a terminal.
        err() << "The monitor runs already; it was asked to bring its call table forward.\n";
        err().flush();
        return 0;
    }
    // The demo keeps to a folder of its own: nothing of the user's is read or changed.
    if (parser.isSet(demo) && modMain::PrepareDemo().isEmpty()) {
        err() << "The demo cannot make its folder in the cache folder.\n";
        return 1;
    }

    // Without windows the log goes to standard error and the call table's rows are log lines.
    ConsoleCallTable console;
#ifdef MORVEK_WITH_UI
    MessageBoxPresenter boxes;
    std::unique_ptr<CallTableHost> callTable;
    if (windows) {
        // After the command line is read: --help and its errors stay English, like the manual page.
        Languages::Install();
        QApplication::setQuitOnLastWindowClosed(false); // the call table's final close ends the program
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/morvek-tapi-monitor.svg")));
        // The desktop entry's id: a Wayland compositor finds the entry's name and icon by it.
        QGuiApplication::setDesktopFileName(QStringLiteral("com.morvek.TapiMonitor"));
        modLog::SetMessagePresenter(&boxes);
        frmTrace::InstallFactory();
        callTable = std::make_unique<CallTableHost>();
    }
#endif
    iCallTable* table = &console;
#ifdef MORVEK_WITH_UI
    if (callTable)
        table = callTable.get();
#endif
    if (!windows)
        modLog::SetEchoToStandardError(true);

    auto monitor = Composition::MakeMonitor(
        automationStart ? TapiMonitor::StartKind::Automation : TapiMonitor::StartKind::User, table,
        Composition::LanNetwork(), windows ? Composition::Desktop::Windows : Composition::Desktop::Headless);
#ifdef MORVEK_WITH_UI
    if (callTable)
        callTable->SetMonitor(monitor.get());
#endif
    // A second start asks for the call table; a restart stops this monitor before the new one starts.
    modMain::OnActivation([&monitor] { monitor->ShowCallTable(); });
    // The export asks for a file in a dialog of its own: after the request that asked for it is answered.
    const auto openExport = [&] {
        monitor->ShowCallTable();
#ifdef MORVEK_WITH_UI
        if (callTable && callTable->Window()) {
            if (QAction* exportRows = callTable->Window()->Action(QStringLiteral("export")))
                exportRows->trigger();
        }
#endif
    };
    modMain::OnExportRequest([&openExport] { QTimer::singleShot(0, QCoreApplication::instance(), openExport); });
    modMain::OnRestart([&monitor] {
        monitor->HideCallTable();
        monitor->Shutdown();
    });
    if (!automationStart)
        monitor->ShowCallTable();
    if (parser.isSet(exportDialog))
        QTimer::singleShot(0, QCoreApplication::instance(), openExport);
    // Other programs attach over the session bus; an automation start ends with its last reference.
    AutomationService::MonitorObjectFactory monitorObjects;
#ifdef MORVEK_WITH_UI
    if (windows)
        monitorObjects = AutomationKeyboard::Factory(); // applications may type into the focused window
#endif
    auto bus = std::make_unique<AutomationService>(
        *monitor, [] { QCoreApplication::quit(); }, monitorObjects);
    if (QString why; !bus->Publish(&why))
        modLog::WriteLogQuietly(QStringLiteral("Automation over the session bus is not available: %1").arg(why));
    if (parser.isSet(demo) && !modMain::PlayDemo(*monitor))
        modLog::WriteLogQuietly(
            QStringLiteral("The demo needs the simulated lines; the configured line provider is used"));

    // The program holds the instance lock of a user start until its monitor has stopped (a
    // restart lets it go itself, before the new process starts).
    modMain::OnStopSignal([&monitor] {
        monitor->Shutdown();
        modMain::ReleaseInstanceLock();
        QCoreApplication::quit();
    });
    const int result = app->exec();
    modMain::ReleaseInstanceLock();
    modMain::OnActivation({});
    modMain::OnExportRequest({});
    modMain::OnRestart({});
    bus.reset();
    monitor.reset();
#ifdef MORVEK_WITH_UI
    callTable.reset();
#endif
    modLog::SetMessagePresenter(nullptr);
    return result;
}
