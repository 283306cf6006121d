#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class TapiMonitor;

// The frame of the process: the single-instance rule, bringing the first instance forward, the
// self-restart, and stopping on SIGINT and SIGTERM.
namespace modMain {

// The environment flag that makes the first window of a restarted program start minimised.
inline const char* const kStartMinimizedVariable = "MORVEK_START_MINIMIZED";
// Set by the restart of a running demo to the demo's folder: the new process goes on in it.
inline const char* const kDemoGoesOnVariable = "MORVEK_DEMO_GOES_ON";

// True when another monitor of this user runs; otherwise this process takes the instance lock.
bool IsAlreadyRunning();
// What a second start's request to bring the call table forward does here (the program sets it).
void OnActivation(std::function<void()> handler);
// What a second start's request to open the call table's export does here (the program sets it).
void OnExportRequest(std::function<void()> handler);
// Asks the running instance to bring its call table forward; every failure is ignored.
void ActivatePreviousInstance(const QString& title);
// Asks the running instance to bring its call table forward and open its export; failures are ignored.
void AskPreviousInstanceToExport();
bool HoldsInstanceLock();
void ReleaseInstanceLock();
// The per-user socket of the instance lock.
QString InstanceSocketPath();

// The arguments for a restart: the same ones less every "/restart", in any case.
QStringList RestartArguments(const QStringList& arguments);
// The environment of the restarted process: environment with the flag for a minimised first
// window, and, while this process plays the demo, the demo's folder to go on in.
QProcessEnvironment RestartEnvironment(QProcessEnvironment environment);
// Stops the monitor (through the handler the program set) and starts the program again as a new
// process whose first window is minimised.
void RestartProgram();
void OnRestart(std::function<void()> stopMonitor);
// Tests see a restart here instead of one happening (empty: restarts for real).
void SetRestartHook(std::function<void()> hook);

// Runs handler on the main thread when SIGINT or SIGTERM arrives.
void OnStopSignal(std::function<void()> handler);

// The demo's own folder in the cache folder (empty when there is no cache folder).
QString DemoFolder();
// Points the settings store and the private folder at the demo's folder. A new demo makes it
// afresh (simulated lines, an outgoing line, a demo phone book); the restart of a running demo
// goes on in it as it is. The user's settings and files are not touched. Returns the folder, or
// an empty text when it cannot be made.
QString PrepareDemo();
// Plays the demo scenario on the simulated lines; false when the lines are not simulated.
bool PlayDemo(TapiMonitor& monitor);

} // namespace modMain
