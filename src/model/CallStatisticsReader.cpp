#include "CallStatisticsReader.h"

#include <QThread>

CallStatisticsReader::CallStatisticsReader(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<CallStatisticsFigures>();
}

CallStatisticsReader::~CallStatisticsReader()
{
    stopThread();
}

void CallStatisticsReader::stopThread()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    m_cancel.reset();
}

void CallStatisticsReader::Cancel()
{
    stopThread();
    ++m_run; // whatever the stopped read had posted is dropped
    m_running = false;
}

void CallStatisticsReader::Start(const QString& path, QDate from, QDate to, int topCount)
{
    Cancel();
    const quint64 run = m_run;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_running = true;
    auto cancel = m_cancel;
    // The results come back as events to this object: the thread touches nothing of it, and a
    // reader gone meanwhile (it waits for the thread first) takes its pending events with it.
    m_thread.reset(QThread::create([this, cancel, run, path, from, to, topCount] {
        int shown = -1;
        const auto told = [this, run, &shown](qint64 done, qint64 size) {
            const int percent = size > 0 ? int(qMin<qint64>(100, done * 100 / size)) : 100;
            if (percent == shown)
                return;
            shown = percent;
            QMetaObject::invokeMethod(
                this,
                [this, run, percent] {
                    if (run == m_run)
                        Q_EMIT progress(percent);
                },
                Qt::QueuedConnection);
        };
        const CallStatisticsFigures figures = CallStatistics::ReadFile(path, from, to, topCount, *cancel, told);
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, run, path, figures] {
                if (run != m_run)
                    return;
                m_running = false;
                CallStatistics::LogDamage(path, figures);
                Q_EMIT finished(figures);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
}
