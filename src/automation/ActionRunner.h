#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

// Runs the programs of the call actions: each started directly with its argument list (never
// through a shell), with no input and its output thrown away, at most a number at once, the
// others waiting in the order they came. A program still running at the time limit is asked to
// end (SIGTERM) and killed a little later. Each ends with one log line: its exit code, or that it
// could not start or was ended, with the first line of what it wrote to its error output.
// Programs still running when the runner goes are killed.
class ActionRunner : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionRunner)

public:
    struct Job
    {
        QString program;
        QStringList arguments;
        QString what; // how the log names it: "for the missed call {…}"
    };

    // Calls from the LAN can come faster than programs end: past this many waiting, a new one is
    // not run (one log line until the queue has room again).
    static constexpr qsizetype kMostWaiting = 1000;
    // After the polite request to end, a program that ignores it has this long.
    static constexpr int kKillAfter = 3000; // ms
    // Of the error output, the first line and no more than this is kept for the log.
    static constexpr qsizetype kMostErrorText = 500;

    explicit ActionRunner(QObject* parent = nullptr);
    ~ActionRunner() override;

    // Takes effect for the programs started from now on.
    void SetLimits(int atOnce, int timeLimitSeconds);
    void Run(Job job);
    int Running() const { return static_cast<int>(m_running.size()); }
    qsizetype Waiting() const { return m_waiting.size(); }
    // The most programs that ran at once so far.
    int MostAtOnce() const { return m_mostAtOnce; }

Q_SIGNALS:
    void started(const QString& program);
    // A program ended (or did not start); logLine is what was logged.
    void finished(const QString& logLine);

private:
    struct Started
    {
        Job job;
        QTimer* limit = nullptr;
        bool ended = false; // it reached the time limit
        QByteArray errors;  // the start of the error output, up to the first line's end
        bool errorsWhole = false;
    };

    void startWaiting();
    void start(Job job);
    void readErrors(QProcess* process);
    void timeUp(QProcess* process);
    void done(QProcess* process, const QString& how);

    int m_atOnce = 4;
    int m_timeLimit = 30; // s
    QList<Job> m_waiting;
    QHash<QProcess*, Started> m_running;
    bool m_fullLogged = false;
    bool m_starting = false;
    int m_mostAtOnce = 0;
};
