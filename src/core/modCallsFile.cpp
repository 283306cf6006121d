/*
 * Reads the last lines of a calls file as records, and appends one record as a line. ReadRecent
 * hands each line that parses to the callback and logs each one that does not, with its line
 * number in the file. Append writes the record and a CRLF in a single write, prepends a line break
 * when the file does not end with one, and cuts the file back to its old size on a short write or
 * a failed flush.
 */
#include "modCallsFile.h"

#include "MorvekError.h"
#include "clsCallInfo.h"
#include "modFile.h"
#include "modLog.h"

#include <QFile>

namespace modCallsFile {

void ReadRecent(const QString& path, int count,
                const std::function<void(const QByteArray& line, clsCallInfo& record)>& take)
{
    // firstOffset is the byte offset of the first returned line, used only to work out line
    // numbers.
    qint64 firstOffset = 0;
    const QList<QByteArray> lines = ReadLastLines(path, count, nullptr, &firstOffset);
    // One record serves every line: its contents change with the next line, so the callback must
    // copy what it keeps.
    clsCallInfo record;
    qint64 firstLineNumber = -1; // counted only when a line needs naming
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        ErrorInfo why;
        if (record.ReadText(QString::fromLocal8Bit(line), false, &why)) {
            take(line, record);
            continue;
        }
        try {
            if (firstLineNumber < 0)
                firstLineNumber = CountLineEnds(path, firstOffset) + 1;
        } catch (...) {
            firstLineNumber = 0;
        }
        modLog::LogErrorQuietly(why.number, QStringLiteral("CallInfo:Serialize %1 line %2 does not read (%3); skipped")
                                                .arg(path)
                                                .arg(firstLineNumber > 0 ? firstLineNumber + i : 0)
                                                .arg(why.description));
    }
}

namespace {

MorvekError fileError(int number, const QString& path, const QFile& file)
{
    return MorvekError(number, QStringLiteral("MorvekTapiMonitor"),
                       QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace

void Append(const QString& path, const clsCallInfo& record)
{
    QByteArray text = record.Serialize().toLocal8Bit() + "\r\n";
    QFile file(path);
    // Read access only to look at the last byte; a file we may only write is appended blindly.
    const bool canRead = file.open(QIODevice::ReadWrite | QIODevice::Append);
    // In write-only mode canRead stays false, so the last byte is not checked.
    if (!canRead && !file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw fileError(MorvekError::PathFileAccessError, path, file);
    const qint64 oldSize = file.size();
    if (canRead && oldSize > 0) {
        char last = 0;
        // A file ending "...abc" gets "\r\n" before the record, so the record starts its own line.
        if (file.seek(oldSize - 1) && file.getChar(&last) && last != '\n' && last != '\r')
            text.prepend("\r\n");
    }
    // One write, so that no other writer's line lands between our pieces.
    if (file.write(text) != text.size() || !file.flush()) {
        // The error is built before the resize, so its text carries the write's error string.
        const MorvekError error = fileError(MorvekError::DiskFull, path, file);
        file.resize(oldSize); // no torn line stays behind
        throw error;
    }
}

} // namespace modCallsFile
