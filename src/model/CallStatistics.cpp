/*
 * Counts the calls of a calls file over a range of days. The constructor settles the range and
 * makes one empty slot per day. Add files each record under its day, its weekday and hour, and its
 * remote number, and AddDamaged counts lines that did not read. Figures builds the totals and the
 * top callers on a copy, so it can be called at any time. ReadFile streams the file in chunks,
 * splits it into lines, and feeds every line through ReadText into Add or AddDamaged.
 * TakeBookNames and LogDamage then work only on the figures that result.
 */
#include "CallStatistics.h"

#include "TextConvert.h"
#include "clsCallInfo.h"
#include "iNameLookup.h"
#include "modCallsFile.h"
#include "modLog.h"

#include <QFile>

#include <algorithm>

CallCounts& CallCounts::operator+=(const CallCounts& other)
{
    answered += other.answered;
    missed += other.missed;
    outgoing += other.outgoing;
    return *this;
}

CallStatistics::CallStatistics(QDate from, QDate to, int topCount)
    : m_topCount(qMax(0, topCount))
{
    // A reversed range is swapped. A range longer than kMaxDays days keeps its start and is cut to
    // exactly kMaxDays days.
    if (from.isValid() && to.isValid() && to < from)
        std::swap(from, to);
    if (from.isValid() && to.isValid() && from.daysTo(to) >= kMaxDays)
        to = from.addDays(kMaxDays - 1);
    m_figures.from = from;
    m_figures.to = to;
    // If either date is invalid, days stays empty, so Add only counts records.
    if (from.isValid() && to.isValid()) {
        m_figures.days.reserve(from.daysTo(to) + 1);
        for (QDate day = from; day <= to; day = day.addDays(1))
            m_figures.days.append({day, {}});
    }
}

void CallStatistics::Add(const clsCallInfo& record)
{
    // Every record counts here, even one with no valid start or one outside the range.
    ++m_figures.records;
    const QDateTime start = record.StartTime();
    if (!start.isValid() || m_figures.days.isEmpty())
        return;
    const QDate day = start.date();
    if (day < m_figures.from || day > m_figures.to)
        return;
    // The slot index is the day's offset from the start: the third day of the range is index 2.
    // The range check above keeps this within days.
    CallCounts& counts = m_figures.days[m_figures.from.daysTo(day)].calls;
    const bool incoming = record.Incoming();
    // Every call of the calls file has ended, so an incoming call never connected is what Missed()
    // calls missed, whether or not its line kept a finish time.
    if (!incoming)
        ++counts.outgoing;
    else if (record.WasConnected())
        ++counts.answered;
    else
        ++counts.missed;
    // dayOfWeek runs from 1 (Monday) to 7, so the row is 0 to 6; the hour is 0 to 23.
    ++m_figures.hours[start.date().dayOfWeek() - 1][start.time().hour()];

    // The remote party is the caller of an incoming call and the called number of an outgoing one.
    // A call without a number still counted in its day and hour above.
    const QString number = (incoming ? record.CallingID() : record.CalledId()).trimmed();
    if (number.isEmpty()) {
        ++m_figures.withoutNumber;
        return;
    }
    auto caller = m_callers.find(number);
    if (caller == m_callers.end()) {
        // Once kMaxNumbers numbers are known, new numbers are dropped and the cap is flagged, but
        // numbers already known keep counting.
        if (m_callers.size() >= kMaxNumbers) {
            m_figures.callersCapped = true;
            return;
        }
        caller = m_callers.insert(number, {});
    }
    ++(incoming ? caller->incoming : caller->outgoing);
    // The latest name a record gave the number; a name with control characters shows them as spaces.
    const QString name = clsCallInfo::FieldText(incoming ? record.CallingName() : record.CalledName()).trimmed();
    if (!name.isEmpty())
        caller->name = name;
}

void CallStatistics::AddDamaged(qint64 lineNumber, const ErrorInfo& why)
{
    // Post-increment: only the line that takes damaged from 0 to 1 is kept.
    if (m_figures.damaged++ == 0) {
        m_figures.firstDamagedLine = lineNumber;
        m_figures.firstDamage = why;
    }
}

CallStatisticsFigures CallStatistics::Figures() const
{
    // Totals are summed from the day slots of a copy, so records outside the range add nothing,
    // and repeated calls never count twice.
    CallStatisticsFigures figures = m_figures;
    for (const DayCalls& day : std::as_const(figures.days))
        figures.totals += day.calls;
    QList<CallerFigures> callers;
    callers.reserve(m_callers.size());
    for (auto it = m_callers.cbegin(); it != m_callers.cend(); ++it)
        callers.append({it.key(), it->name, it->incoming, it->outgoing});
    // Most calls first; on a tie, the smaller number string comes first.
    const auto before = [](const CallerFigures& a, const CallerFigures& b) {
        return a.Total() != b.Total() ? a.Total() > b.Total() : a.number < b.number;
    };
    // The constructor clamps m_topCount to 0 or more. partial_sort orders only the first top
    // entries, and the rest are cut off.
    const qsizetype top = qMin<qsizetype>(m_topCount, callers.size());
    std::partial_sort(callers.begin(), callers.begin() + top, callers.end(), before);
    callers.resize(top);
    figures.topCallers = callers;
    return figures;
}

CallStatisticsFigures CallStatistics::ReadFile(const QString& path, QDate from, QDate to, int topCount,
                                               const std::atomic_bool& cancel,
                                               const std::function<void(qint64, qint64)>& progress)
{
    CallStatistics statistics(from, to, topCount);
    QFile file(path);
    // A missing file gives empty figures with no error.
    if (path.isEmpty() || !file.exists())
        return statistics.Figures(); // no call was written yet
    if (!file.open(QIODevice::ReadOnly)) {
        CallStatisticsFigures figures = statistics.Figures();
        figures.error = file.errorString();
        return figures;
    }
    const qint64 size = file.size();
    clsCallInfo record;
    QByteArray line;
    bool tooLong = false;
    qint64 lineNumber = 1;
    // Ends the current line. An overlong line is one Overflow damage and an empty line is skipped.
    // The line number advances in every case, so damage reports match the file's lines.
    const auto finishLine = [&] {
        if (tooLong) {
            statistics.AddDamaged(lineNumber,
                                  ErrorInfo{MorvekError::Overflow, QStringLiteral("MorvekTapiMonitor"),
                                            QStringLiteral("longer than %1 bytes").arg(modCallsFile::kMaxLineBytes)});
        } else if (!line.isEmpty()) {
            ErrorInfo why;
            if (record.ReadText(TextConvert::fromExternal(line), false, &why))
                statistics.Add(record);
            else
                statistics.AddDamaged(lineNumber, why);
        }
        line.clear();
        tooLong = false;
        ++lineNumber;
    };

    constexpr qint64 kChunk = 256 * 1024;
    // afterCr survives across chunks, so a CR at the end of one chunk and an LF at the start of
    // the next still make one line end.
    bool afterCr = false;
    qint64 done = 0;
    while (!cancel.load(std::memory_order_relaxed)) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        const char* at = chunk.constData();
        const char* const end = at + chunk.size();
        while (at < end) {
            if (afterCr && *at == '\n') { // the LF of a CR LF
                afterCr = false;
                ++at;
                continue;
            }
            afterCr = false;
            // If no line end is in this chunk, stop is end and the bytes carry over into the next
            // chunk.
            const char* stop = std::find_if(at, end, [](char c) { return c == '\r' || c == '\n'; });
            if (!tooLong) {
                // Once a line passes kMaxLineBytes, its bytes are dropped until its line end,
                // which then gives a single damage entry.
                if (line.size() + (stop - at) > modCallsFile::kMaxLineBytes) {
                    tooLong = true;
                    line.clear();
                } else {
                    line.append(at, stop - at);
                }
            }
            if (stop == end)
                break;
            // Without the skip, the LF of a CR LF would end an empty line and push every later
            // line number up by one.
            afterCr = *stop == '\r';
            finishLine();
            at = stop + 1;
            // Cancel is checked every 4096 lines too, so a chunk of many short lines stops early.
            // The outer loop then sees the flag and ends.
            if ((lineNumber & 0xFFF) == 0 && cancel.load(std::memory_order_relaxed))
                break;
        }
        done += chunk.size();
        if (progress)
            progress(done, size);
    }
    // A cancelled read leaves its partial last line uncounted.
    if (!cancel.load(std::memory_order_relaxed) && (tooLong || !line.isEmpty()))
        finishLine(); // a last line without its line end (a cut write)
    // A read error still returns whatever was counted before it.
    if (file.error() != QFileDevice::NoError) {
        CallStatisticsFigures figures = statistics.Figures();
        figures.error = file.errorString();
        return figures;
    }
    return statistics.Figures();
}

void CallStatistics::TakeBookNames(CallStatisticsFigures& figures, iNameLookup* book)
{
    if (!book)
        return;
    // Only top callers whose records gave no name take the book's name, with control characters
    // shown as spaces.
    for (CallerFigures& caller : figures.topCallers) {
        if (caller.name.isEmpty())
            caller.name = clsCallInfo::FieldText(book->Info(caller.number)).trimmed();
    }
}

void CallStatistics::LogDamage(const QString& path, const CallStatisticsFigures& figures)
{
    if (figures.damaged == 0)
        return;
    QString what = QStringLiteral("%1 line %2").arg(path).arg(figures.firstDamagedLine);
    if (figures.damaged > 1)
        what += QStringLiteral(" (and %1 more lines)").arg(figures.damaged - 1);
    modLog::LogSkipped(QStringLiteral("CallStatistics:Read"), what, figures.firstDamage);
}
