#pragma once

#include "CallStatistics.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

// Reads a calls file's statistics on a worker thread, so that a huge file never holds up the
// windows. One read at a time: a new start cancels the one before, whose result is dropped.
// Destroying the reader cancels its read and waits for the thread, which stops within a chunk.
class CallStatisticsReader : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallStatisticsReader)

public:
    explicit CallStatisticsReader(QObject* parent = nullptr);
    ~CallStatisticsReader() override;

    void Start(const QString& path, QDate from, QDate to, int topCount);
    void Cancel();
    bool Running() const { return m_running; }

Q_SIGNALS:
    // How far the read has come, 0 to 100.
    void progress(int percent);
    // The figures of a read that ran to its end (lines that did not read are logged by then).
    void finished(const CallStatisticsFigures& figures);

private:
    void stopThread();

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic_bool> m_cancel;
    quint64 m_run = 0;
    bool m_running = false;
};
