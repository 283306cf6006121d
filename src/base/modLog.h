#pragma once

#include "MorvekError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

// Where log lines are shown: the trace window, installed by the user interface.
class iTraceWindow
{
public:
    virtual ~iTraceWindow() = default;
    virtual void AddLine(const QString& line) = 0;
    // Unloads and releases the window (the stop sequence).
    virtual void Unload() {}
    // Brings a hidden window back to the screen (the user asked for it).
    virtual void ShowWindow() {}
};

// Shows the error report box and the standard message box. The user interface installs one that
// shows modal boxes; without it (tests, the headless server) the console presenter writes the
// text to the log and to standard error and never blocks.
class iMessagePresenter
{
public:
    virtual ~iMessagePresenter() = default;
    virtual void ShowErrorReport(const QString& title, const QString& text) = 0;
    virtual void ShowMessage(const QString& prompt, int buttons, const QString& title, const QString& helpFile,
                             int helpContext) = 0;
};

// Message box styles, with their classic values.
constexpr int vbOKOnly = 0;
constexpr int vbCritical = 16;
constexpr int vbExclamation = 48;

// The program's diary and error reports: log lines to the trace window and the log file, error
// log lines, the error report box, message boxes and the network communication trace.
namespace modLog {

inline const QString kErrorReportTitle = QStringLiteral("MORVEK");

void WriteLog(const QString& pStrText);
// A line of the network's detail (every read, every send to every client): in the trace window
// and the log file as any line, on standard error only with debug=1, so that a busy server does
// not spend its time on a copy that nobody reads.
void WriteDetail(const QString& pStrText) noexcept;
// True when a detail line would go anywhere: callers skip building it otherwise.
bool WantsDetail();
// Writes out what waits for standard error (also done on its own a moment later, and at exit).
void FlushStandardError();
void LogError(int pLngNumber, const QString& pStrText);
// One error line for a record or message from a file or a peer that is skipped because it does
// not read: "<name> <what> does not read (<why>); skipped", where what says which and whence.
void LogSkipped(const QString& pStrName, const QString& pStrWhat, const ErrorInfo& why) noexcept;
// Reports the error being handled (call it in a catch block) under the caller's name string.
void ReportError(const QString& pStrName);
void ReportError(const QString& pStrName, const ErrorInfo& error);
// Runs a step of a handler or a sequence; a failure is reported under the name and what comes
// after the step goes on.
template <typename Step> void Guarded(const QString& pStrName, Step&& step)
{
    try {
        step();
    } catch (...) {
        ReportError(pStrName);
    }
}
void LogMsgBox(const QString& pStrPrompt, int pIntButtons, const QString& pStrTitle, const QString& pStrHelpFile = {},
               int pLngContext = 0);
void TraceCommunication(bool pBolSent, const QString& pStrPeer, const QByteArray& pBytData);
// For event handlers that must never let an error escape: a line the log file cannot take is lost.
void WriteLogQuietly(const QString& pStrText) noexcept;
void LogErrorQuietly(int pLngNumber, const QString& pStrText) noexcept;
// For a step whose failure must not stop what follows (a shutdown, storing a window's place):
// the error being handled (call it in a catch block) is one line in the log under the caller's
// name, never a box.
void LogQuietly(const QString& pStrName) noexcept;
// Runs such a step: a failure is one line in the log under the name, and what follows goes on.
template <typename Step> void Quietly(const QString& pStrName, Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
        LogQuietly(pStrName);
    }
}

// The pieces, for those that show or test them.
QString LogLine(const QDateTime& when, const QString& text);
QString ErrorLogText(int number, const QString& text);
QString ErrorReportText(const QString& name, const ErrorInfo& error);
QByteArray CommunicationTraceLine(const QDateTime& when, bool sent, const QString& peer, const QByteArray& data);

// Installs the factory that creates, loads and shows the trace window on the first log line.
// The window stays the interface's; TraceWindowDestroyed tells the log it is gone.
void SetTraceWindowFactory(std::function<iTraceWindow*()> factory);
void TraceWindowDestroyed();
// Unloads the trace window if there is one (the stop sequence).
void CloseTraceWindow();
// The user asked to see the trace window: it is made if need be, shown, and gets every line from
// now on for the rest of the run, even where the settings leave it off.
void ShowTraceWindow();
// Installs a presenter (not owned); nullptr returns to the console presenter.
void SetMessagePresenter(iMessagePresenter* presenter);
// Every log line is also written to standard error (the headless monitor).
void SetEchoToStandardError(bool echo);

} // namespace modLog
