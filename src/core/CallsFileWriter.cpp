/*
 * Writes each finished call that is wanted as one line of the calls file and keeps lines that
 * could not be written in m_unwritten. TakeChange runs Wants and then Write as two separate steps.
 * Write queues the line and tries to append the whole queue at once; on failure the 30 s retry
 * timer runs writeWaiting until it succeeds, and Flush makes a last try at the stop.
 */
#include "CallsFileWriter.h"

#include "clsSettings.h"
#include "modCallsFile.h"
#include "modGlobals.h"
#include "modLog.h"

CallsFileWriter::CallsFileWriter(QObject* parent)
    : QObject(parent)
{
    // While lines wait, they are retried every 30000 ms.
    m_retry.setInterval(30000);
    connect(&m_retry, &QTimer::timeout, this, [this] { writeWaiting(); });
}

void CallsFileWriter::TakeChange(const CallInfoPtr& record)
{
    if (!record->Done())
        return;
    bool wanted = false;
    // Write runs only when the Wants step returned true and the call is wanted.
    if (CallChangedStep(180, [&] { wanted = Wants(*record); }) && wanted)
        CallChangedStep(200, [&] { Write(*record); });
}

bool CallsFileWriter::Wants(const clsCallInfo& record)
{
    if (record.NoInfo() || !modGlobals::Settings()->MustLogCalls())
        return false;
    // A client may send the final state of one call more than once; the calls file gets it once.
    if (record.source() != eS_Network)
        return true;
    // Client IDs are remembered in arrival order. At 4096 the oldest is forgotten, so a repeat
    // arriving after that many newer client calls would be written again.
    if (m_networkCallsWritten.contains(record.ID()))
        return false;
    constexpr qsizetype kRemembered = 4096;
    if (m_networkCallOrder.size() >= kRemembered)
        m_networkCallsWritten.remove(m_networkCallOrder.dequeue());
    m_networkCallsWritten.insert(record.ID());
    m_networkCallOrder.enqueue(record.ID());
    return true;
}

bool CallsFileWriter::Write(const clsCallInfo& record)
{
    constexpr qsizetype kMostWaiting = 100000;
    // At 100000 waiting lines the oldest is dropped and logged, which bounds memory during a long
    // outage.
    if (m_unwritten.size() >= kMostWaiting) {
        m_unwritten.removeFirst();
        modLog::LogErrorQuietly(
            MorvekError::DiskFull,
            QStringLiteral("TapiMonitor:CallChanged(200) the oldest of %1 unwritten calls is lost").arg(kMostWaiting));
    }
    m_unwritten.append(modCallsFile::LineOf(record));
    // A size of 1 after appending means nothing was waiting before. This is then the first failure
    // of an outage, and its error is thrown to the caller.
    const bool firstFailure = m_unwritten.size() == 1;
    if (writeWaiting())
        return true;
    m_retry.start();
    if (firstFailure)
        throw MorvekError(m_error);
    // Reported once an outage; the log has the rest.
    modLog::LogErrorQuietly(m_error.number(), QStringLiteral("TapiMonitor:CallChanged(200) ") + m_error.description() +
                                                  QStringLiteral("; %1 calls wait").arg(m_unwritten.size()));
    return false;
}

void CallsFileWriter::Flush()
{
    m_retry.stop();
    if (!m_unwritten.isEmpty() && !writeWaiting())
        modLog::LogError(m_error.number(), QStringLiteral("TapiMonitor:Shutdown %1 finished calls could not be written "
                                                          "to the calls file: %2")
                                               .arg(m_unwritten.size())
                                               .arg(m_error.description()));
}

bool CallsFileWriter::writeWaiting()
{
    if (m_unwritten.isEmpty())
        return true;
    try {
        // All waiting lines go out in one append, oldest first; on any failure the whole queue
        // stays for the next try.
        modCallsFile::Append(modGlobals::Settings()->FileSaveCalls(), m_unwritten.join());
    } catch (const MorvekError& error) {
        m_error = error;
        return false;
    }
    if (m_unwritten.size() > 1)
        modLog::WriteLogQuietly(
            QStringLiteral("TapiMonitor: %1 waiting calls written to the calls file").arg(m_unwritten.size()));
    m_unwritten.clear();
    // Stopping here ends the retries once the queue is empty, whether this ran from Write, Flush
    // or the timer.
    m_retry.stop();
    return true;
}
