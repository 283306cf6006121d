/*
 * Runs the monitor as a separate process with its own temporary home, config, runtime and private
 * folders, inside dbus-run-session so that it has a session bus of its own. start() launches it
 * through a shell that writes the bus address and the shell's PID into monitor.bus and monitor.pid
 * in the temporary folder; the shell then execs the monitor, so that PID is the monitor's. line(),
 * stop() and pid() read those files to reach the bus and signal the monitor. Standard error is
 * collected into log(), which waitFor() polls.
 */
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// The program and the line driver that the tests of separate workstations start.
inline const QString kMonitor = QStringLiteral(MORVEK_MONITOR_PATH);
inline const QString kDriver = QStringLiteral(MORVEK_LINE_PATH);

// A workstation: a monitor process with folders and a session bus of its own.
class Workstation
{
public:
    Workstation()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        // The private folder reaches the monitor through VOVOZARURA, as IsolatedProcess sets it
        // in-process.
        m_environment.insert(QStringLiteral("VOVOZARURA"), m_dir.filePath(QStringLiteral("private")));
        for (const char* folder : {"home/Documents", "config", "private"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        // runtime is made on its own and limited to its owner, since XDG_RUNTIME_DIR points at it.
        QDir(m_dir.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only standard error is collected; the lambda uses m_process as its context, so it is
        // disconnected when the process object goes.
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_log += QString::fromLocal8Bit(m_process.readAllStandardError()); });
    }
    ~Workstation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // SIGKILL goes to the monitor's PID from the file; m_process is the dbus-run-session
            // wrapper, killed afterwards so the private bus ends too.
            stop(SIGKILL);
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString privateFile(const QString& name) const { return m_dir.filePath(QStringLiteral("private/")) + name; }
    QString home(const QString& name) const { return m_dir.filePath(QStringLiteral("home/")) + name; }
    QString config(const QString& name) const { return m_dir.filePath(QStringLiteral("config/")) + name; }
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }

    // Runs the monitor once with --set in this workstation's environment, so it writes this
    // workstation's settings; a 10-second timeout or a nonzero exit gives false.
    bool set(const QString& assignment)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(kMonitor, {QStringLiteral("--set"), assignment});
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }

    void start()
    {
        // $0 is the argument after the script, m_dir's monitor path, so the files become
        // monitor.bus and monitor.pid; exec keeps the written PID as the monitor's own.
        const QString script = QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.bus\"; echo $$ > \"$0.pid\"; "
                                              "exec \"$@\"");
        m_process.setProcessEnvironment(m_environment);
        m_process.start(QStringLiteral("dbus-run-session"),
                        {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                         m_dir.filePath(QStringLiteral("monitor")), kMonitor, QStringLiteral("--headless")});
        // Returns once the wrapper has started, not when the monitor is ready; waitFor covers
        // that.
        m_process.waitForStarted();
    }

    bool waitFor(const QString& text, int count = 1, int milliseconds = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        // Counts occurrences in the whole log, so waitFor(text, 2) waits for the second; qWait
        // keeps events flowing so the stderr lambda can append.
        while (m_log.count(text) < count && timer.elapsed() < milliseconds)
            QTest::qWait(50);
        // Checked again after the loop, so a match that comes at the deadline still counts.
        return m_log.count(text) >= count;
    }

    // morvek-line on this workstation's bus; its output, trimmed.
    QString line(const QStringList& arguments)
    {
        QProcessEnvironment environment = m_environment;
        // The address exists only after start() has written monitor.bus; before that it is empty.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromLocal8Bit(read(QStringLiteral("monitor.bus"))).trimmed());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(kDriver, arguments);
        // A driver that has not ended within 10 seconds yields whatever it has written so far.
        process.waitForFinished(10000);
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    int stop(int signal = SIGTERM)
    {
        // A missing pid file gives 0, and then no signal is sent although the wait still runs.
        const qint64 pid = read(QStringLiteral("monitor.pid")).trimmed().toLongLong();
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), signal);
        m_process.waitForFinished(15000);
        // The code is that of m_process, the dbus-run-session wrapper around the monitor.
        return m_process.exitCode();
    }

    const QString& log() const { return m_log; }
    qint64 pid() const { return read(QStringLiteral("monitor.pid")).trimmed().toLongLong(); }

private:
    QByteArray read(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_log;
};
