#pragma once

#include "MorvekError.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

class clsCallInfo;
class iNameLookup;

// How the calls of a day (or of any span) went.
struct CallCounts
{
    int answered = 0;
    int missed = 0;
    int outgoing = 0;

    int Total() const { return answered + missed + outgoing; }
    CallCounts& operator+=(const CallCounts& other);
};

struct DayCalls
{
    QDate day;
    CallCounts calls;
};

// A remote party: the caller of an incoming call, the called number of an outgoing one.
struct CallerFigures
{
    QString number;
    QString name;
    int incoming = 0;
    int outgoing = 0;

    int Total() const { return incoming + outgoing; }
};

// What the statistics of a calls file over a range of days come to.
struct CallStatisticsFigures
{
    QDate from;
    QDate to;
    // Every day of the range, oldest first; days without calls too.
    QList<DayCalls> days;
    // Calls by the local time they started: [day of the week, Monday first][hour of the day].
    std::array<std::array<int, 24>, 7> hours{};
    // The remote parties with the most calls, most first (ties by number).
    QList<CallerFigures> topCallers;
    CallCounts totals;
    // Calls of the range without a remote number (withheld): not among the callers.
    int withoutNumber = 0;
    // Records read (in the range or not) and lines that did not read.
    qint64 records = 0;
    qint64 damaged = 0;
    // The first line that did not read: its number and why.
    qint64 firstDamagedLine = 0;
    ErrorInfo firstDamage;
    // More distinct numbers than are counted: the later ones are left out of the top callers.
    bool callersCapped = false;
    // Why the file could not be read; empty when it was read (an absent file is an empty one).
    QString error;
};
Q_DECLARE_METATYPE(CallStatisticsFigures)

// The statistics of calls: calls per day split into answered, missed and outgoing, the calls by
// hour of the week, and the most frequent remote parties with their names. Records are added
// one at a time (ReadFile does so for a whole calls file, line by line, so a file of any size
// costs only the counts); records outside the range of days are passed over.
class CallStatistics
{
public:
    // The most distinct remote numbers counted: a file of only new numbers cannot fill the memory.
    static constexpr qsizetype kMaxNumbers = 200000;
    // The days of a range are bounded too (a range of a few centuries is cut at its end).
    static constexpr qint64 kMaxDays = 100 * 366;

    CallStatistics(QDate from, QDate to, int topCount);

    void Add(const clsCallInfo& record);
    // A line that did not read: counted, the first one kept for the log.
    void AddDamaged(qint64 lineNumber, const ErrorInfo& why);
    CallStatisticsFigures Figures() const;

    // Reads the calls file (the short text form, lines ending in CR LF, LF or CR) from the start
    // to the end. cancel is checked as it goes: a cancelled read returns what it had counted.
    // progress is told the bytes read and the file's size now and then. Logs nothing: it runs
    // on a worker thread, and the caller logs the damaged lines once (LogDamage).
    static CallStatisticsFigures ReadFile(const QString& path, QDate from, QDate to, int topCount,
                                          const std::atomic_bool& cancel,
                                          const std::function<void(qint64 done, qint64 size)>& progress = {});
    // Names the top callers whose records named none from the phone book (on the book's thread).
    static void TakeBookNames(CallStatisticsFigures& figures, iNameLookup* book);
    // One error line for the lines that did not read, if any.
    static void LogDamage(const QString& path, const CallStatisticsFigures& figures);

private:
    struct Caller
    {
        QString name;
        int incoming = 0;
        int outgoing = 0;
    };

    CallStatisticsFigures m_figures;
    QHash<QString, Caller> m_callers;
    int m_topCount;
};
