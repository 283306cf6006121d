/*
 * Keeps the waiting events in a deque ordered by rising sequence number and mirrors every change
 * into an append-only journal. Load rebuilds the deque from that journal and then rewrites it
 * compactly. Append writes its event line at once, together with any removal lines that
 * Acknowledge or the bound left in m_buffered; Flush writes those lines alone, or replaces the
 * journal when it has grown far beyond the waiting events. Every write goes through write(), which
 * after a failure stops appending and retries a whole rewrite from memory at most once a second.
 */
#include "BrokerQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// No event of ours comes near this; a longer line is damage.
constexpr qint64 kLongestLine = 4 * 1024 * 1024;

// Sequence numbers start at 1, so zero is refused like any text that is not a number, and an "S 0"
// or "A 0" line counts as skipped.
bool readNumber(const QByteArray& text, quint64& value)
{
    bool ok = false;
    value = text.toULongLong(&ok);
    return ok && value > 0;
}

QByteArray eventLine(const BrokerQueue::Event& event)
{
    // Base64 keeps spaces and line breaks of a topic or payload from splitting the line, so Load
    // can cut every line at its spaces into exactly five parts.
    return "E " + QByteArray::number(event.seq) + (event.retain ? " 1 " : " 0 ") + event.topic.toBase64() + ' ' +
           event.payload.toBase64() + '\n';
}

} // namespace

BrokerQueue::BrokerQueue(const QString& path, qsizetype limit)
    : m_file(path)
    , m_limit(std::max<qsizetype>(1, limit))
{}

BrokerQueue::~BrokerQueue()
{
    // Acknowledgements buffered since the last Flush would otherwise be lost, and those events
    // would be sent again after a restart.
    Flush();
}

qsizetype BrokerQueue::Load()
{
    m_events.clear();
    qsizetype skipped = 0;
    QFile in(m_file.fileName());
    std::deque<Event> read;
    // last makes accepted numbers strictly rising, so a repeated or earlier number is skipped and
    // the lower_bound search for A lines stays valid.
    quint64 last = 0;
    if (in.open(QIODevice::ReadOnly)) {
        while (!in.atEnd()) {
            // readLine returns at most kLongestLine - 1 bytes, so a line without its newline is
            // either the cut end of the file or part of an overlong line; the size test below
            // tells them apart.
            QByteArray line = in.readLine(kLongestLine);
            if (!line.endsWith('\n')) {
                // A cut last line (a stop in the middle of a write) or an endless one.
                if (!line.isEmpty())
                    ++skipped;
                if (line.size() >= kLongestLine - 1) {
                    while (!in.atEnd() && !in.readLine(kLongestLine).endsWith('\n')) {
                    }
                    continue;
                }
                break;
            }
            line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            const QList<QByteArray> parts = line.split(' ');
            quint64 seq = 0;
            if (parts.size() == 5 && parts[0] == "E" && readNumber(parts[1], seq) &&
                (parts[2] == "0" || parts[2] == "1") && seq > last) {
                const auto topic = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
                const auto payload = QByteArray::fromBase64Encoding(parts[4], QByteArray::AbortOnBase64DecodingErrors);
                // A line whose Base64 does not decode, or whose topic is empty, falls through to
                // the skipped count.
                if (topic && payload && !topic.decoded.isEmpty()) {
                    read.push_back({seq, topic.decoded, payload.decoded, parts[2] == "1"});
                    last = seq;
                    m_nextSeq = std::max(m_nextSeq, seq + 1);
                    // Bounded while reading too: a huge journal never fills the memory.
                    if (qsizetype(read.size()) > 2 * m_limit) {
                        // Twice the limit is kept here so that later A lines can still remove
                        // events before the final cut. With limit 3 and eight unacknowledged
                        // events, the two oldest go here, three more go at the end, and m_dropped
                        // reaches 5.
                        read.pop_front();
                        ++m_dropped;
                    }
                    continue;
                }
            } else if (parts.size() == 2 && parts[0] == "A" && readNumber(parts[1], seq)) {
                const auto at = std::lower_bound(read.begin(), read.end(), seq,
                                                 [](const Event& event, quint64 value) { return event.seq < value; });
                if (at != read.end() && at->seq == seq)
                    read.erase(at);
                continue;
            } else if (parts.size() == 2 && parts[0] == "S" && readNumber(parts[1], seq)) {
                // After a rewrite that left no events, this keeps numbers rising, so a new event
                // never reuses an acknowledged number.
                m_nextSeq = std::max(m_nextSeq, seq);
                continue;
            }
            ++skipped;
        }
    }
    while (qsizetype(read.size()) > m_limit) {
        read.pop_front();
        ++m_dropped;
    }
    m_events = std::move(read);
    // The new journal holds only the S line and the kept events, without skipped or removal lines.
    rewrite();
    return skipped;
}

quint64 BrokerQueue::Append(const QByteArray& topic, const QByteArray& payload, bool retain)
{
    if (qsizetype(m_events.size()) >= m_limit) {
        removeFront();
        ++m_dropped;
    }
    m_events.push_back({m_nextSeq++, topic, payload, retain});
    // Buffered A lines go out in the same write before the new event. m_buffered is cleared even
    // when the write fails, because a later rewrite rebuilds everything from memory.
    write(m_buffered + eventLine(m_events.back()));
    m_buffered.clear();
    return m_events.back().seq;
}

void BrokerQueue::removeFront()
{
    m_buffered += "A " + QByteArray::number(m_events.front().seq) + '\n';
    m_events.pop_front();
}

void BrokerQueue::Acknowledge(quint64 seq)
{
    // Acknowledgements usually come in order, so the oldest event is tried before the binary
    // search. The deque is sorted because Append numbers events from the rising m_nextSeq.
    if (!m_events.empty() && m_events.front().seq == seq) {
        removeFront();
        return;
    }
    const auto at = std::lower_bound(m_events.begin(), m_events.end(), seq,
                                     [](const Event& event, quint64 value) { return event.seq < value; });
    if (at == m_events.end() || at->seq != seq)
        return;
    m_buffered += "A " + QByteArray::number(seq) + '\n';
    m_events.erase(at);
}

void BrokerQueue::Flush()
{
    if (m_buffered.isEmpty())
        return;
    // Mostly events that have left: the journal starts again with those that wait.
    if (m_journalLines > 4096 && m_journalLines > 4 * qint64(m_events.size())) {
        // A rewrite writes only the waiting events, so the buffered A lines are not needed. For
        // example, 5000 journal lines over 1000 events pass both tests and shrink to 1001 lines.
        m_buffered.clear();
        rewrite();
        return;
    }
    write(m_buffered);
    m_buffered.clear();
}

qsizetype BrokerQueue::IndexAfter(quint64 seq) const
{
    // With events 3, 5 and 9 waiting, seq 5 gives index 2, seq 0 gives 0 and seq 9 gives 3.
    const auto at = std::upper_bound(m_events.begin(), m_events.end(), seq,
                                     [](quint64 value, const Event& event) { return value < event.seq; });
    return qsizetype(at - m_events.begin());
}

qint64 BrokerQueue::TakeDropped()
{
    return std::exchange(m_dropped, 0);
}

void BrokerQueue::write(const QByteArray& bytes)
{
    if (!m_error.isEmpty()) {
        // After a failure the journal may end in half a line: once a second it is written anew
        // whole, from what waits in memory (which holds these bytes' events too).
        if (m_failedAt.isValid() && m_failedAt.elapsed() < 1000)
            return;
        rewrite();
        // A successful rewrite clears m_error and ends this path.
        if (!m_error.isEmpty())
            m_failedAt.start();
        return;
    }
    if (!m_file.isOpen()) {
        QDir().mkpath(QFileInfo(m_file.fileName()).absolutePath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            m_error = m_file.errorString();
            m_failedAt.start();
            return;
        }
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (m_file.write(bytes) != bytes.size()) {
        // The events still wait in memory; the journal is written anew with the next rewrite.
        m_error = m_file.errorString();
        m_failedAt.start();
        // Closing the file sends the next write down the retry path above.
        m_file.close();
        return;
    }
    m_journalLines += bytes.count('\n');
}

void BrokerQueue::rewrite()
{
    // The append handle is closed first. QSaveFile replaces the journal only on commit, so a
    // failure leaves the old journal whole.
    m_file.close();
    QDir().mkpath(QFileInfo(m_file.fileName()).absolutePath());
    QSaveFile out(m_file.fileName());
    if (!out.open(QIODevice::WriteOnly)) {
        m_error = out.errorString();
        return;
    }
    QByteArray bytes = "S " + QByteArray::number(m_nextSeq) + '\n';
    for (const Event& event : m_events) {
        bytes += eventLine(event);
        // Writing in pieces of about one mebibyte keeps a large queue from being held whole in
        // memory as text.
        if (bytes.size() > (1 << 20)) {
            out.write(bytes);
            bytes.clear();
        }
    }
    out.write(bytes);
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!out.commit()) {
        m_error = out.errorString();
        return;
    }
    m_error.clear();
    m_journalLines = qint64(m_events.size()) + 1;
}
