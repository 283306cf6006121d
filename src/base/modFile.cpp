#include "modFile.h"

#include "MorvekError.h"

#include <QFile>
#include <QFileInfo>

QByteArray AllocString(qsizetype n)
{
    if (n < 0)
        throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Invalid procedure call or argument"));
    return QByteArray(n, Qt::Uninitialized);
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool DirExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir();
}

namespace {

// Opens an existing file for reading: MorvekError 53 when it is missing, 75 when it cannot be read.
void openForReading(QFile& file)
{
    if (!file.exists())
        throw MorvekError(MorvekError::FileNotFound, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("File not found: %1").arg(file.fileName()));
    if (!file.open(QIODevice::ReadOnly))
        throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Path/File access error: %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    openForReading(file);
    QByteArray content = AllocString(file.size());
    const qint64 read = file.read(content.data(), content.size());
    if (read < 0)
        throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                          QStringLiteral("Path/File access error: %1: %2").arg(path, file.errorString()));
    content.truncate(read);
    return content;
}

QList<QByteArray> ReadLastLines(const QString& path, int count, qint64* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    QFile file(path);
    openForReading(file);
    if (count <= 0)
        return {};
    constexpr qint64 kBlock = 64 * 1024;
    const QByteArrayView separator("\r\n");
    QByteArray tail; // the file from offset position to its end
    qint64 position = file.size();
    // Enough is read when count + 1 line ends are in hand (the piece before the first may be cut)
    // or the start of the file is reached.
    while (position > 0 && tail.count(separator) < count + 1) {
        const qint64 start = qMax<qint64>(0, position - kBlock);
        if (!file.seek(start))
            throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("Path/File access error: %1: %2").arg(path, file.errorString()));
        QByteArray block = AllocString(position - start);
        if (file.read(block.data(), block.size()) != block.size())
            throw MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                              QStringLiteral("Path/File access error: %1: %2").arg(path, file.errorString()));
        if (bytesRead)
            *bytesRead += block.size();
        tail.prepend(block);
        position = start;
    }
    QList<QByteArray> lines;
    for (qsizetype from = 0;;) {
        const qsizetype end = tail.indexOf(separator, from);
        if (end < 0)
            break; // what follows the last line end is no complete line
        lines << tail.mid(from, end - from);
        from = end + separator.size();
    }
    if (lines.isEmpty())
        return {};
    if (position > 0)
        lines.removeFirst(); // may have been cut by the first block read
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines;
}
