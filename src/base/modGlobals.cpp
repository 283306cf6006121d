/*
 * Keeps the process-wide values in one function-local State, made on first use, behind getter and
 * setter pairs. SetCommandLine also works out the debug switch, so DebugSwitch follows the last
 * command line set. The state owns the settings object; Settings gives nullptr until SetSettings
 * hands one over.
 */
#include "modGlobals.h"

#include "clsSettings.h"

namespace modGlobals {

namespace {

struct State
{
    QString instanceId;
    bool shuttingDown = false;
    QString commandLine;
    bool debug = false;
    std::unique_ptr<clsSettings> settings;
};

State& state()
{
    static State instance;
    return instance;
}

} // namespace

QString InstanceId()
{
    return state().instanceId;
}

void SetInstanceId(const QString& id)
{
    state().instanceId = id;
}

QString AppVersion()
{
    return QStringLiteral(MORVEK_VERSION);
}

bool ShuttingDown()
{
    return state().shuttingDown;
}

void SetShuttingDown(bool value)
{
    state().shuttingDown = value;
}

QString CommandLine()
{
    return state().commandLine;
}

void SetCommandLine(const QStringList& arguments)
{
    state().commandLine = arguments.join(QLatin1Char(' '));
    // Matched case-insensitively anywhere in the joined text, so "DEBUG=1" inside a longer
    // argument also turns it on.
    state().debug = state().commandLine.toLower().contains(QLatin1String("debug=1"));
}

bool DebugSwitch()
{
    return state().debug;
}

clsSettings* Settings()
{
    return state().settings.get();
}

void SetSettings(std::unique_ptr<clsSettings> settings)
{
    state().settings = std::move(settings);
}

} // namespace modGlobals
