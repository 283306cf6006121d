#include "modLog.h"

#include "Clock.h"
#include "TextConvert.h"
#include "clsSettings.h"
#include "modGlobals.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace modLog {

namespace {

class ConsolePresenter : public iMessagePresenter
{
public:
    void ShowErrorReport(const QString& title, const QString& text) override
    {
        show(title + QLatin1String(": ") + QString(text).replace(QLatin1String("\r\n"), QLatin1String(" | ")), false);
    }

    void ShowMessage(const QString& prompt, int, const QString& title, const QString&, int) override
    {
        // LogMsgBox has logged the prompt already.
        show(title + QLatin1String(": ") + prompt, true);
    }

private:
    static void show(const QString& text, bool logged)
    {
        FlushStandardError(); // in order with the log lines before it
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
        if (logged)
            return;
        try {
            WriteLog(text);
        } catch (...) {
            // The log file cannot take it; standard error has it.
        }
    }
};

struct State
{
    ConsolePresenter console;
    QByteArray pendingEcho; // standard error, written in batches
    bool flushScheduled = false;
    qint64 prefixSecond = -1;
    QString prefix; // date and time of the log lines of that second
    iMessagePresenter* presenter = nullptr;
    std::function<iTraceWindow*()> traceFactory;
    iTraceWindow* traceWindow = nullptr;
    bool traceAsked = false; // the user opened the trace window this run
    bool echo = false;
};

State& state()
{
    static State instance;
    return instance;
}

iMessagePresenter& presenter()
{
    State& s = state();
    return s.presenter ? *s.presenter : s.console;
}

void appendToFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Path/File access error: %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw MorvekError(MorvekError::DiskFull, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Disk full: %1: %2").arg(path, file.errorString()));
}

} // namespace

namespace {

// The log itself failed (a full disk, a gone folder): standard error, which a desktop session
// keeps in its journal, says so once; the rest is lost.
void lost() noexcept
{
    static std::atomic<bool> said = false;
    if (!said.exchange(true))
        std::fputs("morvek-tapi-monitor: the log cannot be written; its lines are lost\n", stderr);
}

// The date and time before a log line: worked out once a second from the system clock, which is
// read without the time zone in between (a look at the zone file for every line is costly).
QString linePrefix()
{
    if (!Clock::IsSystem())
        return LogLine(Clock::Now(), QString());
    State& s = state();
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != s.prefixSecond) {
        s.prefixSecond = second;
        s.prefix = LogLine(QDateTime::currentDateTime(), QString());
    }
    return s.prefix;
}

void echo(const QString& line)
{
    State& s = state();
    s.pendingEcho += line.toLocal8Bit();
    s.pendingEcho += '\n';
    if (s.pendingEcho.size() >= 64 * 1024 || !QCoreApplication::instance()) {
        FlushStandardError();
        return;
    }
    if (!s.flushScheduled) {
        s.flushScheduled = true;
        // Soon enough for a person or a test that watches; one write for a burst of lines.
        QTimer::singleShot(20, QCoreApplication::instance(), [] { FlushStandardError(); });
    }
}

// Where a line goes now; with none of the three it is not even formatted.
struct Destinations
{
    bool echo = false;
    bool window = false;
    bool file = false;
    bool any() const { return echo || window || file; }
};

Destinations destinations(bool toStandardError)
{
    const clsSettings* settings = modGlobals::Settings();
    Destinations to;
    to.echo = state().echo && toStandardError;
    to.window = settings && !modGlobals::ShuttingDown() && (settings->LogWindow() || state().traceAsked);
    to.file = settings && settings->LogFile() && !settings->LogFileName().isEmpty();
    return to;
}

void writeLine(const QString& pStrText, bool toStandardError)
{
    const Destinations to = destinations(toStandardError);
    if (!to.any())
        return; // nobody reads it: not even the date is formatted
    // Names and numbers from peers and files reach the log: a line break in them must not start
    // a forged line, nor a NUL cut one short.
    const QString line = linePrefix() + TextConvert::printable(pStrText);
    if (to.echo)
        echo(line);
    if (to.window) {
        State& s = state();
        if (!s.traceWindow && s.traceFactory)
            s.traceWindow = s.traceFactory();
        if (s.traceWindow)
            s.traceWindow->AddLine(line);
    }
    if (to.file)
        appendToFile(modGlobals::Settings()->LogFileName(), line.toLocal8Bit() + "\r\n");
}

} // namespace

void FlushStandardError()
{
    State& s = state();
    s.flushScheduled = false;
    if (s.pendingEcho.isEmpty())
        return;
    std::fwrite(s.pendingEcho.constData(), 1, static_cast<size_t>(s.pendingEcho.size()), stderr);
    std::fflush(stderr);
    s.pendingEcho.clear();
}

QString LogLine(const QDateTime& when, const QString& text)
{
    return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text;
}

QString ErrorLogText(int number, const QString& text)
{
    const QString digits = QString::number(qAbs(static_cast<qint64>(number))).rightJustified(4, QLatin1Char('0'));
    return QLatin1String("ERR ") + (number < 0 ? QLatin1String("-") : QLatin1String("")) + digits + QLatin1Char(' ') +
           text;
}

QString ErrorReportText(const QString& name, const ErrorInfo& error)
{
    return QLatin1String("An error occured:\r\nFunction:") + name + QLatin1String("\r\nSource: ") + error.source +
           QLatin1String("\r\nDescription: ") + error.description + QLatin1String("\r\nNumber: ") +
           QString::number(error.number);
}

QByteArray CommunicationTraceLine(const QDateTime& when, bool sent, const QString& peer, const QByteArray& data)
{
    QByteArray line = when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    line += sent ? "*S*" : "*R*";
    line += peer.toLocal8Bit();
    line += '*';
    // The peer's bytes are escaped as the log escapes text (each byte as its Latin-1 character, so
    // every other byte stays as it came): a line break in them must not start a forged line.
    line += TextConvert::printable(QString::fromLatin1(data)).toLatin1();
    line += "\r\n";
    return line;
}

void WriteLog(const QString& pStrText)
{
    writeLine(pStrText, true);
}

bool WantsDetail()
{
    return destinations(modGlobals::DebugSwitch()).any();
}

void WriteDetail(const QString& pStrText) noexcept
{
    try {
        writeLine(pStrText, modGlobals::DebugSwitch());
    } catch (...) {
        lost();
    }
}

void LogError(int pLngNumber, const QString& pStrText)
{
    if (pLngNumber == 0)
        return;
    WriteLog(ErrorLogText(pLngNumber, pStrText));
}

void WriteLogQuietly(const QString& pStrText) noexcept
{
    try {
        WriteLog(pStrText);
    } catch (...) {
        lost();
    }
}

void LogSkipped(const QString& pStrName, const QString& pStrWhat, const ErrorInfo& why) noexcept
{
    LogErrorQuietly(why.number,
                    QStringLiteral("%1 %2 does not read (%3); skipped").arg(pStrName, pStrWhat, why.description));
}

void LogErrorQuietly(int pLngNumber, const QString& pStrText) noexcept
{
    try {
        LogError(pLngNumber, pStrText);
    } catch (...) {
        lost();
    }
}

void LogQuietly(const QString& pStrName) noexcept
{
    try {
        const ErrorInfo error = CurrentError();
        LogErrorQuietly(error.number, pStrName + QLatin1Char(' ') + error.description);
    } catch (...) {
        lost();
    }
}

void ReportError(const QString& pStrName)
{
    ReportError(pStrName, CurrentError());
}

void ReportError(const QString& pStrName, const ErrorInfo& error)
{
    presenter().ShowErrorReport(kErrorReportTitle, ErrorReportText(pStrName, error));
}

void LogMsgBox(const QString& pStrPrompt, int pIntButtons, const QString& pStrTitle, const QString& pStrHelpFile,
               int pLngContext)
{
    WriteLog(pStrPrompt);
    presenter().ShowMessage(pStrPrompt, pIntButtons, pStrTitle, pStrHelpFile, pLngContext);
}

void TraceCommunication(bool pBolSent, const QString& pStrPeer, const QByteArray& pBytData)
{
    const clsSettings* settings = modGlobals::Settings();
    if (!settings || !settings->LogCommunication())
        return;
    // The trace must never disturb the traffic it records: every failure is ignored.
    try {
        const QString path = settings->LogCommunicationFile();
        const QByteArray line = CommunicationTraceLine(Clock::Now(), pBolSent, pStrPeer, pBytData);
        // One old file is kept beside the current one: the trace takes at most twice its bound.
        const qint64 size = QFileInfo(path).size();
        if (size > 0 && size + line.size() > settings->MaxCommunicationTraceBytes()) {
            const QString old = path + QStringLiteral(".1");
            QFile::remove(old);
            QFile::rename(path, old);
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(line);
    } catch (...) {
        lost();
    }
}

void SetTraceWindowFactory(std::function<iTraceWindow*()> factory)
{
    state().traceFactory = std::move(factory);
    state().traceWindow = nullptr;
}

void ShowTraceWindow()
{
    State& s = state();
    if (modGlobals::ShuttingDown())
        return;
    s.traceAsked = true;
    if (!s.traceWindow && s.traceFactory)
        s.traceWindow = s.traceFactory();
    if (s.traceWindow)
        s.traceWindow->ShowWindow();
}

void TraceWindowDestroyed()
{
    state().traceWindow = nullptr;
}

void CloseTraceWindow()
{
    iTraceWindow* window = state().traceWindow;
    state().traceWindow = nullptr;
    state().traceAsked = false;
    if (window)
        window->Unload();
}

void SetMessagePresenter(iMessagePresenter* presenter)
{
    state().presenter = presenter;
}

void SetEchoToStandardError(bool echo)
{
    // Registered after the state exists, so that it runs before the state is destroyed.
    static const bool flushAtExit = [] {
        state();
        return std::atexit([] { FlushStandardError(); }) == 0;
    }();
    Q_UNUSED(flushAtExit)
    state().echo = echo;
}

} // namespace modLog
