#include "CallsFileSearch.h"

#include "BlockedCall.h"
#include "MorvekError.h"
#include "TextConvert.h"
#include "clsCallInfo.h"
#include "modCallsFile.h"
#include "modFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr int kFieldCount = 10;
// A blocked call's message field, as the file holds it.
const QByteArrayView kBlockedMessage(BlockedCall::kMessageText);

enum FieldIndex
{
    fStart,
    fFinish,
    fIncoming,
    fCalledId,
    fCalledName,
    fCallingId,
    fCallingName,
    fLineState,
    fLastMsg,
    fWasConnected,
};

// The first block is small, so that the newest calls show at once; later ones are large, so that
// a long file is read in few steps.
constexpr qint64 kFirstBlock = 64 * 1024;
constexpr qint64 kLargestBlock = 4 * 1024 * 1024;
// The line filter offers the own numbers that occur; an odd file must not fill a list with them.
constexpr qsizetype kMaxOwnNumbers = 200;

bool isSeparator(char c)
{
    return c == '\n' || c == '\r';
}

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\v' || c == '\f';
}

QByteArrayView trimmedAscii(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isAsciiSpace(text[from]))
        ++from;
    while (to > from && isAsciiSpace(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// A whole number of at most nine digits (with an optional sign): what a flag or a state is when
// this program wrote it. Anything else is left to the record's own reading.
std::optional<qint32> plainInteger(QByteArrayView text)
{
    text = trimmedAscii(text);
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        ++i;
    }
    if (i == text.size() || text.size() - i > 9)
        return std::nullopt;
    qint32 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<bool> plainFlag(QByteArrayView text)
{
    const QByteArrayView trimmed = trimmedAscii(text);
    if (trimmed.compare("true", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare("false", Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<qint32> number = plainInteger(trimmed))
        return *number != 0;
    return std::nullopt;
}

// As modHelper::StampToDate reads "yyyyMMddHHmmss" (fields beyond their range carry over).
qint64 stampKey(QByteArrayView text)
{
    if (text.size() != 14)
        return CallsFileSearch::kNoTime;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return CallsFileSearch::kNoTime;
    }
    const auto field = [&](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const qint64 secondsOfDay = field(8, 2) * 3600LL + field(10, 2) * 60LL + field(12, 2);
    QDate date(field(0, 4), 1, 1);
    if (!date.isValid())
        return CallsFileSearch::kNoTime;
    date = date.addMonths(field(4, 2) - 1).addDays(field(6, 2) - 1).addDays(secondsOfDay / 86400);
    return date.toJulianDay() * 86400 + secondsOfDay % 86400;
}

// The fields of a line: at least ten, split at TAB.
bool splitFields(QByteArrayView line, std::array<QByteArrayView, kFieldCount>& fields)
{
    const char* p = line.data();
    const char* end = p + line.size();
    for (int i = 0; i < kFieldCount; ++i) {
        const auto* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(end - p)));
        if (!tab && i < kFieldCount - 1)
            return false;
        const char* fieldEnd = tab ? tab : end;
        fields[size_t(i)] = QByteArrayView(p, fieldEnd - p);
        p = tab ? tab + 1 : end;
    }
    return true;
}

bool containsFolded(QByteArrayView haystack, QByteArrayView foldedNeedle)
{
    if (foldedNeedle.size() > haystack.size())
        return false;
    for (qsizetype i = 0; i + foldedNeedle.size() <= haystack.size(); ++i) {
        qsizetype j = 0;
        while (j < foldedNeedle.size() && foldAscii(haystack[i + j]) == foldedNeedle[j])
            ++j;
        if (j == foldedNeedle.size())
            return true;
    }
    return false;
}

QString fieldText(QByteArrayView bytes, qsizetype limit)
{
    return clsCallInfo::FieldText(clsCallInfo::Bounded(TextConvert::fromExternal(bytes), limit));
}

// What a query looks for, made once per read.
class Matcher
{
public:
    enum class Kind
    {
        None,   // no text: every line is read
        Number, // digits (and "+") in the numbers, byte for byte
        Ascii,  // a part of a name or number without regard to ASCII case
        Wide,   // a text with letters beyond ASCII: compared as text, prefiltered by its longest ASCII part
    };

    explicit Matcher(const CallsFileSearch::Query& query)
    {
        const QString text = query.text.trimmed();
        if (text.isEmpty())
            return;
        static const QString kSeparators = QStringLiteral(" -/().");
        QString digits;
        bool number = true;
        for (const QChar c : text) {
            if (c.isDigit() && c.unicode() < 0x80)
                digits += c;
            else if (c == u'+' && digits.isEmpty())
                digits += c;
            else if (!kSeparators.contains(c))
                number = false;
        }
        if (number && std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); })) {
            m_kind = Kind::Number;
            m_needle = digits.toLatin1();
        } else {
            bool ascii = true;
            for (const QChar c : text)
                ascii = ascii && c.unicode() < 0x80;
            m_text = text;
            if (ascii) {
                m_kind = Kind::Ascii;
                m_needle = text.toLatin1();
            } else {
                m_kind = Kind::Wide;
                // The longest run of ASCII letters and digits: it must be in the line whatever the
                // case or encoding of the rest.
                QString run, best;
                for (const QChar c : text) {
                    if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
                        run += c;
                    } else {
                        if (run.size() > best.size())
                            best = run;
                        run.clear();
                    }
                }
                if (run.size() > best.size())
                    best = run;
                m_needle = best.toLatin1();
            }
            for (char& c : m_needle)
                c = foldAscii(c);
        }
    }

    Kind kind() const { return m_kind; }
    // Whether a prefilter over the raw bytes applies; folded: over the bytes folded to lower case.
    bool prefilters() const { return !m_needle.isEmpty(); }
    bool folded() const { return m_kind != Kind::Number; }
    // glibc's memmem: as fast as grep's search on the page cache, several times faster than a
    // Boyer-Moore-Horspool loop over digits, where the skips stay short.
    const char* find(const char* from, const char* to) const
    {
        const void* hit = memmem(from, size_t(to - from), m_needle.constData(), size_t(m_needle.size()));
        return hit ? static_cast<const char*>(hit) : to;
    }
    qsizetype needleSize() const { return m_needle.size(); }

    bool matches(const std::array<QByteArrayView, kFieldCount>& fields) const
    {
        switch (m_kind) {
        case Kind::None:
            return true;
        case Kind::Number:
            return fields[fCalledId].indexOf(m_needle) >= 0 || fields[fCallingId].indexOf(m_needle) >= 0;
        case Kind::Ascii:
            for (const int field : {fCalledId, fCalledName, fCallingId, fCallingName}) {
                if (containsFolded(fields[size_t(field)], m_needle))
                    return true;
            }
            return false;
        case Kind::Wide:
            for (const int field : {fCalledId, fCalledName, fCallingId, fCallingName}) {
                if (TextConvert::fromExternal(fields[size_t(field)]).contains(m_text, Qt::CaseInsensitive))
                    return true;
            }
            return false;
        }
        return false;
    }

private:
    Kind m_kind = Kind::None;
    QByteArray m_needle;
    QString m_text;
};

// Reads lines into entries of a batch under the query's filters.
class LineReader
{
public:
    LineReader(const CallsFileSearch::Query& query, const Matcher& matcher, CallsFileSearch::Summary& summary)
        : m_matcher(matcher)
        , m_summary(summary)
        , m_direction(query.direction)
        , m_missedOnly(query.missedOnly)
        , m_from(query.from.isValid() ? CallsFileSearch::TimeKey(query.from) : CallsFileSearch::kNoTime)
        , m_to(query.to.isValid() ? CallsFileSearch::TimeKey(query.to) : CallsFileSearch::kNoTime)
        , m_line(query.line)
    {}

    // One line (without its end) at fileOffset; an accepted one goes into the batch.
    void read(QByteArrayView line, qint64 fileOffset, CallsFileSearch::Batch& batch, QList<QByteArrayView>& lines)
    {
        if (line.isEmpty())
            return;
        if (line.size() > modCallsFile::kMaxLineBytes) {
            damaged(fileOffset, QStringLiteral("longer than %1 bytes").arg(modCallsFile::kMaxLineBytes));
            return;
        }
        std::array<QByteArrayView, kFieldCount> fields;
        CallsFileSearch::Entry entry;
        entry.fileOffset = fileOffset;
        if (!readFast(line, fields, entry) && !readSlow(line, fields, entry, fileOffset))
            return;
        ++m_summary.calls;
        entry.blocked = entry.incoming && !entry.wasConnected && fields[fLastMsg] == QByteArrayView(kBlockedMessage);
        entry.missed =
            entry.incoming && !entry.wasConnected && entry.finish != CallsFileSearch::kNoTime && !entry.blocked;
        const QByteArrayView own = entry.incoming ? fields[fCalledId] : fields[fCallingId];
        if (batch.ownNumbers.size() < kMaxOwnNumbers && !own.isEmpty())
            batch.ownNumbers.insert(fieldText(own, clsCallInfo::kMaxNumberLength));
        if (!accepts(entry, fields, own))
            return;
        entry.length = quint32(line.size());
        lines << line;
        batch.entries << entry;
        ++m_summary.matched;
    }

    void skipLong(qint64 fileOffset)
    {
        damaged(fileOffset, QStringLiteral("longer than %1 bytes").arg(modCallsFile::kMaxLineBytes));
    }

private:
    bool readFast(QByteArrayView line, std::array<QByteArrayView, kFieldCount>& fields, CallsFileSearch::Entry& entry)
    {
        if (!splitFields(line, fields))
            return false;
        const std::optional<bool> incoming = plainFlag(fields[fIncoming]);
        const std::optional<bool> connected = plainFlag(fields[fWasConnected]);
        if (!incoming || !connected || !plainInteger(fields[fLineState]))
            return false;
        entry.incoming = *incoming;
        entry.wasConnected = *connected;
        entry.start = stampKey(fields[fStart]);
        entry.finish = stampKey(fields[fFinish]);
        return true;
    }

    // What the fast reading leaves (odd spaces, fractions, words): the record's own reading decides.
    bool readSlow(QByteArrayView line, std::array<QByteArrayView, kFieldCount>& fields, CallsFileSearch::Entry& entry,
                  qint64 fileOffset)
    {
        ErrorInfo why;
        if (!m_record.ReadText(TextConvert::fromExternal(line), false, &why)) {
            damaged(fileOffset, why.description);
            return false;
        }
        splitFields(line, fields); // ten fields are there, or the record would not read
        entry.incoming = m_record.Incoming();
        entry.wasConnected = m_record.WasConnected();
        entry.start = CallsFileSearch::TimeKey(m_record.StartTime());
        entry.finish = CallsFileSearch::TimeKey(m_record.FinishTime());
        return true;
    }

    bool accepts(const CallsFileSearch::Entry& entry, const std::array<QByteArrayView, kFieldCount>& fields,
                 QByteArrayView own) const
    {
        if ((m_direction == CallsFileSearch::Direction::Incoming && !entry.incoming) ||
            (m_direction == CallsFileSearch::Direction::Outgoing && entry.incoming) || (m_missedOnly && !entry.missed))
            return false;
        const qint64 when = entry.start != CallsFileSearch::kNoTime ? entry.start : entry.finish;
        if (m_from != CallsFileSearch::kNoTime && (when == CallsFileSearch::kNoTime || when < m_from))
            return false;
        if (m_to != CallsFileSearch::kNoTime && (when == CallsFileSearch::kNoTime || when >= m_to))
            return false;
        if (!m_line.isEmpty() && fieldText(own, clsCallInfo::kMaxNumberLength) != m_line)
            return false;
        return m_matcher.matches(fields);
    }

    void damaged(qint64 fileOffset, const QString& why)
    {
        ++m_summary.damaged;
        // Read from the end: the first one met is the newest.
        if (m_summary.firstDamagedOffset < 0) {
            m_summary.firstDamagedOffset = fileOffset;
            m_summary.firstDamagedWhy = why;
        }
    }

    const Matcher& m_matcher;
    CallsFileSearch::Summary& m_summary;
    CallsFileSearch::Direction m_direction;
    bool m_missedOnly;
    qint64 m_from;
    qint64 m_to;
    QString m_line;
    clsCallInfo m_record;
};

// The next line end in [p, end), or end.
const char* nextSeparator(const char* p, const char* end)
{
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* limit = lf ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(limit - p)));
    return cr ? cr : limit;
}

} // namespace

qint64 CallsFileSearch::TimeKey(const QDateTime& time)
{
    if (!time.isValid())
        return kNoTime;
    return time.date().toJulianDay() * 86400 + time.time().msecsSinceStartOfDay() / 1000;
}

QDateTime CallsFileSearch::TimeOfKey(qint64 key)
{
    if (key == kNoTime)
        return {};
    const qint64 day = key >= 0 ? key / 86400 : (key - 86399) / 86400;
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(key - day * 86400) * 1000));
}

CallsFileSearch::Fields CallsFileSearch::FieldsOf(QByteArrayView line)
{
    std::array<QByteArrayView, kFieldCount> fields;
    Fields result;
    if (!splitFields(line, fields))
        return result;
    result.calledId = fieldText(fields[fCalledId], clsCallInfo::kMaxNumberLength);
    result.calledName = fieldText(fields[fCalledName], clsCallInfo::kMaxTextLength);
    result.callingId = fieldText(fields[fCallingId], clsCallInfo::kMaxNumberLength);
    result.callingName = fieldText(fields[fCallingName], clsCallInfo::kMaxTextLength);
    result.lastMsg = fieldText(fields[fLastMsg], clsCallInfo::kMaxTextLength);
    return result;
}

CallsFileSearch::Summary CallsFileSearch::Scan(const QString& path, const Query& query, qint64 from, qint64 to,
                                               const std::function<void(Batch&&)>& take,
                                               const std::atomic<bool>* cancel, bool parseAll)
{
    Summary summary;
    QFile file(path);
    if (path.isEmpty() || !file.exists()) {
        summary.missing = true;
        summary.complete = true;
        return summary;
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        summary.error = file.errorString();
        return summary;
    }
    const Matcher matcher(query);
    const bool prefilter = matcher.prefilters() && !parseAll;
    // Without a prefilter every line is read, and so counted.
    summary.complete = !prefilter;
    const qint64 size = file.size();
    to = to < 0 ? size : qMin(to, size);
    from = qBound<qint64>(0, from, to);
    summary.end = to;
    LineReader reader(query, matcher, summary);

    QByteArray buffer;
    QByteArray folded;
    QByteArray carry;      // the end of a line whose start is in the block read next
    bool longLine = false; // the line being carried is longer than any call: it is dropped
    qint64 block = kFirstBlock;
    qint64 pos = to;
    QList<QByteArrayView> lines;
    while (pos > from) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            summary.cancelled = true;
            return summary;
        }
        const qint64 n = qMin(block, pos - from);
        block = qMin(block * 2, kLargestBlock);
        pos -= n;
        buffer.resize(n + carry.size());
        if (!file.seek(pos) || file.read(buffer.data(), n) != n) {
            summary.error = file.errorString();
            return summary;
        }
        std::memcpy(buffer.data() + n, carry.constData(), size_t(carry.size()));
        carry.clear();
        const char* data = buffer.constData();
        const char* begin = data;
        const char* end = data + buffer.size();
        // The line whose end was carried (and dropped as too long) starts in this block.
        const bool dropLast = longLine;
        longLine = false;
        if (pos > from) {
            // Up to the first line end, the bytes end a line that starts in the next block.
            const char* first = std::find_if(data, end, isSeparator);
            if (first == end) {
                if (dropLast || buffer.size() > modCallsFile::kMaxLineBytes)
                    longLine = true;
                else
                    carry = buffer;
                continue;
            }
            if (first - data > modCallsFile::kMaxLineBytes)
                longLine = true;
            else
                carry = QByteArray(data, first - data);
            begin = first;
        }
        if (dropLast) {
            const char* last = end;
            while (last > begin && !isSeparator(last[-1]))
                --last;
            reader.skipLong(pos + (last - data));
            end = last;
        }
        Batch batch;
        lines.clear();
        if (prefilter) {
            // Searched in the raw bytes, or in the bytes folded to lower case, at the same offsets.
            const qsizetype length = end - begin;
            const char* hay = begin;
            if (matcher.folded()) {
                folded.resize(length);
                std::transform(begin, end, folded.data(), foldAscii);
                hay = folded.constData();
            }
            qsizetype at = 0;
            while (at < length) {
                const char* hit = matcher.find(hay + at, hay + length);
                if (hit == hay + length)
                    break;
                const char* lineStart = begin + (hit - hay);
                while (lineStart > begin && !isSeparator(lineStart[-1]))
                    --lineStart;
                const char* lineEnd = nextSeparator(begin + (hit - hay) + matcher.needleSize(), end);
                reader.read(QByteArrayView(lineStart, lineEnd - lineStart), pos + (lineStart - data), batch, lines);
                at = lineEnd - begin;
            }
        } else {
            for (const char* p = begin; p < end;) {
                while (p < end && isSeparator(*p))
                    ++p;
                if (p == end)
                    break;
                const char* lineEnd = nextSeparator(p, end);
                reader.read(QByteArrayView(p, lineEnd - p), pos + (p - data), batch, lines);
                p = lineEnd;
            }
        }
        if (batch.entries.isEmpty() && batch.ownNumbers.isEmpty())
            continue;
        // Newest first, and only the matched lines' bytes are kept.
        std::reverse(batch.entries.begin(), batch.entries.end());
        std::reverse(lines.begin(), lines.end());
        qsizetype total = 0;
        for (const QByteArrayView line : std::as_const(lines))
            total += line.size();
        batch.text.reserve(total);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            batch.entries[i].offset = quint32(batch.text.size());
            batch.text.append(lines[i]);
        }
        take(std::move(batch));
    }
    return summary;
}

CallsFileSearch::CallsFileSearch(QObject* parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
    , m_poll(new QTimer(this))
    , m_settle(new QTimer(this))
{
    // A change is looked at once the writer is done with it; some file systems tell nothing, so
    // the size is also looked at now and then.
    m_settle->setSingleShot(true);
    m_settle->setInterval(150);
    connect(m_settle, &QTimer::timeout, this, &CallsFileSearch::check);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    m_poll->setInterval(2000);
    connect(m_poll, &QTimer::timeout, this, &CallsFileSearch::check);
}

CallsFileSearch::~CallsFileSearch()
{
    Stop();
    // Each worker looks at its flag between blocks, so this is short.
    for (QThread* thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
}

void CallsFileSearch::Stop()
{
    ++m_generation;
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    m_running = false;
    m_following = false;
    m_poll->stop();
    m_settle->stop();
}

void CallsFileSearch::Start(const QString& path, const Query& query)
{
    Stop();
    if (path != m_path) {
        m_path = path;
        m_total = -1;
        m_end = 0;
        watch();
    }
    m_query = query;
    const QFileInfo info(m_path);
    // Calls appended since the count was made would be missed by a search that does not read every line.
    if (!info.exists() || info.size() != m_end)
        m_total = -1;
    m_end = 0;
    Q_EMIT reset();
    m_following = true;
    launch(0, false, m_total < 0);
    m_poll->start();
}

void CallsFileSearch::watch()
{
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    if (m_path.isEmpty())
        return;
    const QFileInfo info(m_path);
    // The folder tells of a file that is made, or replaced, after the window opened.
    if (info.absoluteDir().exists())
        m_watcher->addPath(info.absolutePath());
    if (info.exists())
        m_watcher->addPath(m_path);
}

void CallsFileSearch::launch(qint64 from, bool appended, bool parseAll)
{
    m_running = true;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const quint64 generation = m_generation;
    QThread* thread =
        QThread::create([this, cancel, generation, from, appended, parseAll, path = m_path, query = m_query] {
            // Appended calls arrive as one batch, so that they go on top in their order.
            Batch gathered;
            gathered.appended = appended;
            const auto take = [&](Batch&& batch) {
                if (appended) {
                    const auto shift = quint32(gathered.text.size());
                    for (Entry& entry : batch.entries)
                        entry.offset += shift;
                    gathered.text.append(batch.text);
                    gathered.entries.append(batch.entries);
                    gathered.ownNumbers.unite(batch.ownNumbers);
                    return;
                }
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, batch = std::move(batch)] {
                        if (generation == m_generation)
                            Q_EMIT arrived(batch);
                    },
                    Qt::QueuedConnection);
            };
            Summary summary = Scan(path, query, from, -1, take, cancel.get(), parseAll);
            if (summary.firstDamagedOffset >= 0 && !summary.cancelled) {
                try {
                    summary.firstDamagedLine = CountLineEnds(path, summary.firstDamagedOffset) + 1;
                } catch (const MorvekError&) {
                    summary.firstDamagedLine = 0; // the file went meanwhile: the offset names it
                }
            }
            QMetaObject::invokeMethod(
                this,
                [this, generation, summary, appended, gathered = std::move(gathered)] {
                    if (generation != m_generation)
                        return;
                    if (!gathered.entries.isEmpty() || !gathered.ownNumbers.isEmpty())
                        Q_EMIT arrived(gathered);
                    onFinished(summary, appended);
                },
                Qt::QueuedConnection);
        });
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.removeOne(thread);
        thread->deleteLater();
    });
    m_threads << thread;
    thread->start(QThread::LowPriority);
}

void CallsFileSearch::onFinished(const Summary& summary, bool appended)
{
    m_running = false;
    m_cancel.reset();
    if (summary.missing) {
        m_end = 0;
        m_total = 0;
    } else if (summary.error.isEmpty()) {
        m_end = summary.end;
        if (appended && m_total >= 0)
            m_total += summary.calls;
        else if (!appended && summary.complete)
            m_total = summary.calls;
    }
    Q_EMIT finished(summary);
    // What was appended while this read ran; a file that cannot be read is tried again by the poll.
    if (summary.error.isEmpty())
        check();
}

void CallsFileSearch::check()
{
    // A running read looks again when it finishes.
    if (m_path.isEmpty() || !m_following || m_running)
        return;
    const QFileInfo info(m_path);
    if (info.exists() && !m_watcher->files().contains(m_path))
        watch();
    if (!info.exists() && m_end == 0)
        return;
    const qint64 size = info.exists() ? info.size() : -1;
    if (size < m_end) {
        // Shortened, replaced by a shorter one, or gone: read anew.
        m_total = -1;
        m_end = 0;
        ++m_generation;
        Q_EMIT reset();
        launch(0, false, true);
    } else if (size > m_end) {
        launch(m_end, true, true);
    }
}
