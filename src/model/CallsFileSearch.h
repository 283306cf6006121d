#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

class QFileSystemWatcher;
class QThread;
class QTimer;

// The call history's reader: finds the calls of the calls file that a query asks for, newest
// first, without reading every line into text. The file is read in blocks from its end; each
// block's raw bytes are searched for the query's text first and only the lines that hold it are
// read as calls, so a search over a million lines runs at the speed of the disk cache.
//
// Scan is the synchronous core (a benchmark and the tests call it directly); an object of the
// class runs it in a worker thread, hands the results over in batches on the thread it lives in,
// follows the file as calls are appended and stops its worker when it goes.
class CallsFileSearch : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallsFileSearch)

public:
    enum class Direction
    {
        Any,
        Incoming,
        Outgoing,
    };

    struct Query
    {
        // A number (separators such as spaces, "-", "/" and brackets are ignored) or a part of a
        // name, without regard to case; it is looked for in both parties' numbers and names.
        QString text;
        Direction direction = Direction::Any;
        bool missedOnly = false;
        // Calls that started (or, without a start, finished) in [from, to); an invalid bound is open.
        QDateTime from;
        QDateTime to;
        // The own party's number: the called number of an incoming call, the calling one of an
        // outgoing call. Empty: every line.
        QString line;
    };

    // A time as a number of seconds that orders like the wall-clock time the file holds (no time
    // zone is applied, just as the file has none); kNoTime when the field is empty or no time.
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    static qint64 TimeKey(const QDateTime& time);
    static QDateTime TimeOfKey(qint64 key);

    // One call that matched: where its line lies in the batch's text, and what sorting and
    // filtering need without reading the text again.
    struct Entry
    {
        qint64 start = kNoTime;
        qint64 finish = kNoTime;
        qint64 fileOffset = 0;
        quint32 offset = 0; // in Batch::text
        quint32 length = 0;
        bool incoming = false;
        bool wasConnected = false;
        bool missed = false;  // never a blocked call
        bool blocked = false; // from a number on the block list
    };

    // The calls of one block, newest first, and the bytes of their lines (only of these).
    struct Batch
    {
        QByteArray text;
        QList<Entry> entries;
        // The own numbers seen (bounded), for the line filter's choices.
        QSet<QString> ownNumbers;
        // From a read of the calls appended since the last read: they are newer than all before.
        bool appended = false;
    };

    struct Summary
    {
        bool missing = false; // no file there
        QString error;        // could not be read (permissions, a folder ...)
        bool cancelled = false;
        bool complete = false; // every line was read as a call (no text to search for), so calls counts them all
        qint64 end = 0;        // the bytes read up to here
        qint64 matched = 0;
        qint64 calls = 0; // sound call lines seen
        qint64 damaged = 0;
        qint64 firstDamagedOffset = -1; // the newest damaged line
        qint64 firstDamagedLine = 0;    // its number, counted from 1 (by the worker, not by Scan)
        QString firstDamagedWhy;
    };

    // The fields of a line as text: the row's view of a matched call.
    struct Fields
    {
        QString calledId, calledName, callingId, callingName, lastMsg;
    };
    static Fields FieldsOf(QByteArrayView line);

    // Reads the bytes [from, to) of the file (to < 0: its size) from the end backwards and hands
    // each block's matches to take, newest first. A line that does not read is skipped and
    // counted, never reported here. cancel, when set, is looked at between blocks. parseAll reads
    // every line even when a text is searched for, so that calls counts all sound lines.
    static Summary Scan(const QString& path, const Query& query, qint64 from, qint64 to,
                        const std::function<void(Batch&&)>& take, const std::atomic<bool>* cancel = nullptr,
                        bool parseAll = false);

    explicit CallsFileSearch(QObject* parent = nullptr);
    ~CallsFileSearch() override;

    // Reads the file for the query from scratch (a running read is stopped), then follows it: calls
    // appended later arrive as batches marked appended. A file that shrinks or is replaced is read
    // again from scratch (reset first).
    void Start(const QString& path, const Query& query);
    // Stops the worker; nothing more arrives.
    void Stop();
    bool Busy() const { return m_running; }
    // The number of sound calls in the whole file, once a read that saw them all has finished; -1 before.
    qint64 TotalCalls() const { return m_total; }
    QString Path() const { return m_path; }

Q_SIGNALS:
    // A new read from scratch begins: what came before is void.
    void reset();
    void arrived(const CallsFileSearch::Batch& batch);
    void finished(const CallsFileSearch::Summary& summary);

private:
    void launch(qint64 from, bool appended, bool parseAll);
    void check();
    void onFinished(const Summary& summary, bool appended);
    void watch();

    QString m_path;
    Query m_query;
    qint64 m_end = 0;
    qint64 m_total = -1;
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_following = false;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QList<QThread*> m_threads;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_poll = nullptr;
    QTimer* m_settle = nullptr;
};
