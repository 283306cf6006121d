#include "modCallsFile.h"

#include "MorvekError.h"
#include "TextConvert.h"
#include "clsCallInfo.h"
#include "modFile.h"
#include "modLog.h"

#include <QFile>

namespace modCallsFile {

void ReadRecent(const QString& path, int count,
                const std::function<void(const QByteArray& line, clsCallInfo& record)>& take, qint64 maxBytes)
{
    count = qBound(0, count, kMaxLines);
    // A sound line is some hundred bytes; 8 KiB a line leaves room for long names.
    constexpr qint64 kBytesPerLine = 8 * 1024;
    const qint64 natural = qMax<qint64>(1024 * 1024, count * kBytesPerLine);
    maxBytes = maxBytes < 0 ? natural : qMin(maxBytes, natural);
    QList<qint64> offsets;
    QList<qint64> skipped;
    const QList<QByteArray> lines =
        ReadLastLines(path, count, nullptr, nullptr, maxBytes, kMaxLineBytes, &offsets, &skipped);
    // Where a line that does not read stands in the file, counted only when one needs naming.
    const auto lineNumber = [&path](qint64 offset) {
        try {
            return CountLineEnds(path, offset) + 1;
        } catch (...) {
            return qint64(0);
        }
    };
    for (const qint64 offset : std::as_const(skipped))
        modLog::LogSkipped(QStringLiteral("CallInfo:Serialize"),
                           QStringLiteral("%1 line %2").arg(path).arg(lineNumber(offset)),
                           ErrorInfo{MorvekError::Overflow, QStringLiteral("MorvekTapiMonitor"),
                                     QStringLiteral("longer than %1 bytes").arg(kMaxLineBytes)});
    clsCallInfo record;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        ErrorInfo why;
        if (record.ReadText(TextConvert::fromExternal(line), false, &why)) {
            take(line, record);
            continue;
        }
        modLog::LogSkipped(QStringLiteral("CallInfo:Serialize"),
                           QStringLiteral("%1 line %2").arg(path).arg(lineNumber(offsets[i])), why);
    }
}

namespace {

MorvekError fileError(int number, const QString& path, const QFile& file)
{
    return MorvekError(number, QStringLiteral("MorvekTapiMonitor"),
                       QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace

QByteArray LineOf(const clsCallInfo& record)
{
    return record.Serialize().toLocal8Bit() + "\r\n";
}

void Append(const QString& path, const QByteArray& lines)
{
    QByteArray text = lines;
    QFile file(path);
    // Read access only to look at the last byte; a file we may only write is appended blindly.
    // Unbuffered: a failed write must leave nothing behind that a later flush could still write.
    const bool canRead = file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered);
    if (!canRead && !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw fileError(MorvekError::PathFileAccessError, path, file);
    const qint64 oldSize = file.size();
    if (canRead && oldSize > 0) {
        char last = 0;
        if (file.seek(oldSize - 1) && file.getChar(&last) && last != '\n' && last != '\r')
            text.prepend("\r\n");
    }
    // One write, so that no other writer's line lands between our pieces.
    if (file.write(text) != text.size() || !file.flush()) {
        const MorvekError error = fileError(MorvekError::DiskFull, path, file);
        file.resize(oldSize); // no torn line stays behind
        throw error;
    }
}

} // namespace modCallsFile
