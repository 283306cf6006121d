/*
 * Runs each call action as an external program, at most m_atOnce at a time, with up to
 * kMostWaiting more queued in order of arrival. Run queues a job and startWaiting starts as many
 * as there is room for. Each started process has an entry in m_running with its job, a single-shot
 * time-limit timer and the first line of its standard error. When the process finishes or fails to
 * start, done logs one line, emits finished and starts waiting jobs, except while start itself is
 * still running.
 */
#include "ActionRunner.h"

#include "TextConvert.h"
#include "modLog.h"

#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {

const QString kGuardName = QStringLiteral("ActionRunner");

// "~/bin/x" as the user means it; there is no shell to say so.
QString expandedProgram(const QString& program)
{
    // Only "~" alone or "~/…" is expanded: "~/bin/x" becomes the home folder plus "/bin/x", while
    // "~user/x" stays as written.
    if (program == QLatin1String("~") || program.startsWith(QLatin1String("~/")))
        return QDir::homePath() + program.mid(1);
    return program;
}

} // namespace

ActionRunner::ActionRunner(QObject* parent)
    : QObject(parent)
{}

ActionRunner::~ActionRunner()
{
    // Their ends would report to a runner that is gone.
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        QProcess* process = it.key();
        process->disconnect(this);
        process->kill();
        // This waits up to one second per running program, so destruction can block that long for
        // each one.
        process->waitForFinished(1000);
        delete process;
    }
    m_running.clear();
}

void ActionRunner::SetLimits(int atOnce, int timeLimitSeconds)
{
    // Both limits are clamped to at least 1: an atOnce of 0 would start nothing, and a limit of 0
    // s would end every program at once.
    m_atOnce = std::max(1, atOnce);
    m_timeLimit = std::max(1, timeLimitSeconds);
}

void ActionRunner::Run(Job job)
{
    if (m_waiting.size() >= kMostWaiting) {
        // A full queue drops the job. This is logged only once, until startWaiting sees the queue
        // fall below half.
        if (!std::exchange(m_fullLogged, true))
            modLog::WriteLogQuietly(QStringLiteral("Call actions: %1 actions wait already; the action %2 is not run, "
                                                   "nor others until there is room")
                                        .arg(kMostWaiting)
                                        .arg(job.what));
        return;
    }
    m_waiting << std::move(job);
    startWaiting();
}

void ActionRunner::startWaiting()
{
    while (!m_waiting.isEmpty() && Running() < m_atOnce)
        start(m_waiting.takeFirst());
    // The half mark re-arms the log, so a queue that hovers at the limit does not log every
    // dropped job.
    if (m_waiting.size() < kMostWaiting / 2)
        m_fullLogged = false;
}

void ActionRunner::start(Job job)
{
    auto* process = new QProcess(this);
    process->setProgram(expandedProgram(job.program));
    process->setArguments(job.arguments);
    process->setWorkingDirectory(QDir::homePath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    Started& running = m_running[process];
    running.job = std::move(job);
    // The timer is a child of the process, so it is deleted with it.
    running.limit = new QTimer(process);
    running.limit->setSingleShot(true);
    connect(running.limit, &QTimer::timeout, this, [this, process] { timeUp(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { readErrors(process); });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        modLog::Guarded(kGuardName, [&] {
            const auto it = m_running.constFind(process);
            if (it == m_running.constEnd())
                return;
            QString how;
            // A program ended by the time limit dies by a signal and would otherwise read as
            // ending abnormally.
            if (it->ended)
                how = QStringLiteral("ran longer than %1 s and was ended").arg(m_timeLimit);
            else if (status == QProcess::CrashExit)
                how = QStringLiteral("ended abnormally (%1)").arg(process->errorString());
            else
                how = QStringLiteral("ended with exit code %1").arg(exitCode);
            done(process, how);
        });
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // The other errors come with the end (finished) as well.
        if (error == QProcess::FailedToStart)
            modLog::Guarded(kGuardName, [&] {
                done(process, QStringLiteral("could not be started (%1)").arg(process->errorString()));
            });
    });
    running.limit->start(m_timeLimit * 1000);
    const QString program = running.job.program;
    // A program that cannot start ends inside start(): the loop that started it goes on.
    const bool starting = std::exchange(m_starting, true);
    process->start(QIODevice::ReadOnly);
    // The previous value is restored rather than cleared, so a start nested inside another keeps
    // the outer one's state.
    m_starting = starting;
    // A start that failed has said so already, and the process is gone.
    if (m_running.contains(process)) {
        m_mostAtOnce = std::max(m_mostAtOnce, Running());
        Q_EMIT started(program);
    }
}

void ActionRunner::readErrors(QProcess* process)
{
    const auto it = m_running.find(process);
    if (it == m_running.end())
        return;
    // Read all of it (a full pipe would hold the program), keep the first line.
    const QByteArray bytes = process->readAllStandardError();
    // Once the first line is complete, later output is still read but dropped.
    if (it->errorsWhole)
        return;
    it->errors += bytes.left(kMostErrorText * 4);
    qsizetype end = it->errors.indexOf('\n');
    // The first line ends at whichever of '\n' and '\r' comes first: "abc\r\ndef" keeps "abc".
    if (const qsizetype cr = it->errors.indexOf('\r'); cr >= 0 && (end < 0 || cr < end))
        end = cr;
    if (end >= 0) {
        it->errors.truncate(end);
        it->errorsWhole = true;
    } else if (it->errors.size() >= kMostErrorText * 4) {
        it->errorsWhole = true;
    }
}

void ActionRunner::timeUp(QProcess* process)
{
    const auto it = m_running.find(process);
    if (it == m_running.end())
        return;
    it->ended = true;
    process->terminate();
    // The program is asked to end first and killed after kKillAfter ms. The kill timer belongs to
    // the process, so it goes away if the process is deleted first.
    QTimer::singleShot(kKillAfter, process, [process] { process->kill(); });
}

void ActionRunner::done(QProcess* process, const QString& how)
{
    const auto it = m_running.find(process);
    if (it == m_running.end())
        return;
    // Standard error is read once more, since output may still be pending at the end.
    readErrors(process);
    QString errors = TextConvert::fromExternal(it->errors).trimmed();
    if (errors.size() > kMostErrorText)
        errors = errors.left(kMostErrorText) + QStringLiteral("…");
    QString line =
        QStringLiteral("Call action %1: \"%2\" %3").arg(it->job.what, TextConvert::printable(it->job.program), how);
    if (!errors.isEmpty())
        line += QStringLiteral(": ") + TextConvert::printable(errors);
    // The entry is erased and the process disconnected first, so no later signal of this process
    // can report it a second time.
    m_running.erase(it);
    process->disconnect(this);
    process->deleteLater();
    modLog::WriteLogQuietly(line);
    Q_EMIT finished(line);
    if (!m_starting)
        startWaiting();
}
