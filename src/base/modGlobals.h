#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class clsSettings;

// The process-wide state that every layer reads: the instance identifier, the version, the
// stop flag, the command line and the one settings object.
namespace modGlobals {

inline const QString kAppTitle = QStringLiteral("MorvekTapiMonitor");
inline const QString kCallTableCaption = QStringLiteral("Morvek TAPI Monitor");
inline const QString kMsgBoxTitle = QStringLiteral("MORVEK Line Monitor");

QString InstanceId();
void SetInstanceId(const QString& id);

// major.minor.revision, plain decimal numbers.
QString AppVersion();

bool ShuttingDown();
void SetShuttingDown(bool value);

// The program's arguments joined by spaces, as the settings look for "debug=1" in it.
QString CommandLine();
void SetCommandLine(const QStringList& arguments);
// "debug=1" is on the command line.
bool DebugSwitch();

// The settings object, or nullptr before the monitor made it.
clsSettings* Settings();
void SetSettings(std::unique_ptr<clsSettings> settings);

} // namespace modGlobals
