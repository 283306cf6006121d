#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <deque>

// The events that wait for the site's broker, in the order they happened, kept in a journal file
// of the private folder so that a restart of the monitor finds them again. An event leaves only
// when the broker has acknowledged it (Acknowledge); at its bound the queue gives up its oldest
// event for each new one and counts them (TakeDropped), so that one log line can say how many.
//
// The journal is text: "E <seq> <retain> <topic> <payload>" (topic and payload in Base64) for an
// event, "A <seq>" for one that left, "S <next seq>" first after a rewrite. A line that does not
// read (a damaged or cut file) is skipped and counted; the journal is rewritten once most of it
// names events that have left.
class BrokerQueue
{
public:
    struct Event
    {
        quint64 seq = 0;
        QByteArray topic;
        QByteArray payload;
        bool retain = false;
    };

    // The journal at path (made with its folder when missing); at most limit events (1 or more).
    BrokerQueue(const QString& path, qsizetype limit);
    ~BrokerQueue();
    BrokerQueue(const BrokerQueue&) = delete;
    BrokerQueue& operator=(const BrokerQueue&) = delete;

    // Reads the journal: the events that were waiting at the last stop. The lines it skipped.
    qsizetype Load();
    // Appends an event (written through at once); its sequence number.
    quint64 Append(const QByteArray& topic, const QByteArray& payload, bool retain);
    // The event left (acknowledged by the broker); an unknown number is ignored.
    void Acknowledge(quint64 seq);
    // Writes what Acknowledge left buffered.
    void Flush();

    qsizetype Size() const { return qsizetype(m_events.size()); }
    qsizetype Limit() const { return m_limit; }
    bool IsEmpty() const { return m_events.empty(); }
    const Event& At(qsizetype index) const { return m_events[size_t(index)]; }
    // The index of the first event with a number above seq (Size() when none).
    qsizetype IndexAfter(quint64 seq) const;
    // The events dropped at the bound since the last call.
    qint64 TakeDropped();
    QString Path() const { return m_file.fileName(); }
    // Why the journal cannot be written, empty while it can.
    QString Error() const { return m_error; }

private:
    void write(const QByteArray& bytes);
    void rewrite();
    void removeFront();

    QFile m_file;
    qsizetype m_limit;
    std::deque<Event> m_events;
    quint64 m_nextSeq = 1;
    qint64 m_dropped = 0;
    qint64 m_journalLines = 0;
    QByteArray m_buffered;
    QString m_error;
    QElapsedTimer m_failedAt;
};
