#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class clsCallInfo;

// The calls file: one call a line, appended as calls finish, read from its end for the history.
// It is a file that users keep and other tools touch, so its reader takes every line end and
// skips a line that does not read, and its writer never glues a call onto a cut line.
namespace modCallsFile {

// The last count lines that read as call records (short form), oldest first, each handed to take
// with the record read from it (one record, reused). A line that does not read is skipped with
// one error log line that names the file and the line's number; blank lines are no records.
// At most maxBytes are kept from the end (by default what count sound lines could fill), so a
// huge count never stalls the program; a line longer than kMaxLineBytes is skipped and logged.
void ReadRecent(const QString& path, int count,
                const std::function<void(const QByteArray& line, clsCallInfo& record)>& take, qint64 maxBytes = -1);

// The most lines any reader takes.
constexpr int kMaxLines = 1000000;
// A line longer than this is no call this program wrote (its fields are bounded): it is skipped,
// and the calls before it are still read.
constexpr qint64 kMaxLineBytes = 64 * 1024;

// The record's line as the calls file holds it: the short form and CR LF.
QByteArray LineOf(const clsCallInfo& record);

// Appends whole lines (each ended by CR LF). An unended last line (a crash or a full disk in the
// middle of a write) is ended first, so the calls start lines of their own. The lines are written
// whole or not at all: a short write is cut back off. Throws MorvekError with the cause.
void Append(const QString& path, const QByteArray& lines);

} // namespace modCallsFile
