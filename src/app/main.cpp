#include "clsSettings.h"
#include "modGlobals.h"
#include "modHelper.h"
#include "modLog.h"
#include "mvkghlp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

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

void listSettings(const clsSettings& settings)
{
    out() << "Settings store: " << mvkghlp::StoreFile() << '\n';
    for (const QString& name : clsSettings::ValueNames())
        out() << name << '=' << settings.ValueText(name) << '\n';
    out().flush();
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
        switch (settings.SetValueText(name, value)) {
        case clsSettings::SetResult::Changed:
        case clsSettings::SetResult::Unchanged:
            out() << name << '=' << settings.ValueText(name) << '\n';
            return 0;
        case clsSettings::SetResult::Refused:
            err() << "The value '" << value << "' is not accepted for " << name << '\n';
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(modGlobals::kAppTitle);
    QCoreApplication::setApplicationVersion(modGlobals::AppVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Morvek TAPI Monitor: watches telephone lines and shows who is calling."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption get(QStringLiteral("get"), QStringLiteral("Print one setting by its stored name."),
                                 QStringLiteral("NAME"));
    const QCommandLineOption set(QStringLiteral("set"), QStringLiteral("Change one setting, within its range."),
                                 QStringLiteral("NAME=VALUE"));
    const QCommandLineOption list(QStringLiteral("settings"), QStringLiteral("List every setting and its value."));
    parser.addOptions({get, set, list});
    // The classic switches ("/RESTART", "debug=1") are plain arguments.
    parser.addPositionalArgument(QStringLiteral("switches"), QStringLiteral("debug=1, /RESTART"),
                                 QStringLiteral("[debug=1] [/RESTART]"));
    parser.process(app);

    modGlobals::SetCommandLine(QCoreApplication::arguments().mid(1));
    modGlobals::SetInstanceId(modHelper::NewGuidString());
    modGlobals::SetSettings(std::make_unique<clsSettings>(modGlobals::CommandLine()));
    clsSettings& settings = *modGlobals::Settings();

    if (parser.isSet(get)) {
        const QString name = parser.value(get);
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
    if (parser.isSet(list)) {
        listSettings(settings);
        return 0;
    }

    modLog::SetEchoToStandardError(true);
    modLog::WriteLog(QStringLiteral("Start ") + modGlobals::kAppTitle + QLatin1Char(' ') + modGlobals::AppVersion());
    listSettings(settings);
    out() << "The line monitor itself is not part of this build yet; see README.md.\n";
    return 0;
}
