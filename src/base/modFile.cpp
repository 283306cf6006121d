#include "modFile.h"

#include "MorvekError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Errors of the system calls below, with the system's own words for the cause.
MorvekError writeError(const QString& path, int code)
{
    const bool full = code == ENOSPC || code == EDQUOT || code == EFBIG;
    return MorvekError(full ? MorvekError::DiskFull : MorvekError::PathFileAccessError,
                       QStringLiteral("MorvekTapiMonitor"),
                       QStringLiteral("Path/File access error: %1: %2").arg(path, qt_error_string(code)));
}

} // namespace

void WriteWholeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions)
{
    // A link is followed: the file it names is the one replaced, as users who link their files expect.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path;
    // Written with the system calls themselves, so that a failure names its real cause (a full
    // disk says so) instead of a generic one.
    QByteArray temporary = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw writeError(path, errno);
    const auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temporary.constData());
        return writeError(path, code);
    };
    // The replaced file keeps its mode; a new one gets what the process's mask allows.
    mode_t mode = 0;
    struct stat old = {};
    if (permissions) {
        const auto p = uint(permissions);
        mode = ((p & 0x4400) ? S_IRUSR : 0) | ((p & 0x2200) ? S_IWUSR : 0) | ((p & 0x1100) ? S_IXUSR : 0) |
               ((p & 0x0040) ? S_IRGRP : 0) | ((p & 0x0020) ? S_IWGRP : 0) | ((p & 0x0010) ? S_IXGRP : 0) |
               ((p & 0x0004) ? S_IROTH : 0) | ((p & 0x0002) ? S_IWOTH : 0) | ((p & 0x0001) ? S_IXOTH : 0);
    } else if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        throw fail(errno);
    for (qsizetype at = 0; at < content.size();) {
        const ssize_t written = ::write(fd, content.constData() + at, size_t(content.size() - at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw fail(written < 0 ? errno : ENOSPC);
        at += written;
    }
    // On the disk before it replaces the old file: a power cut leaves the old or the new one.
    if (::fdatasync(fd) != 0)
        throw fail(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        throw writeError(path, code);
    }
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        throw writeError(path, code);
    }
}

namespace {

struct Span
{
    qsizetype offset;
    qsizetype length;
};

// The lines of a text: each ended by CR LF, LF or CR; what follows the last end is a line too
// when it is not empty.
QList<Span> lineSpans(QByteArrayView text)
{
    QList<Span> spans;
    qsizetype from = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        spans.append({from, i - from});
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    if (from < size)
        spans.append({from, size - from});
    return spans;
}

// Line ends in a piece of a file: every CR, and every LF that no CR precedes. An LF at the
// piece's start is counted; the caller takes it back when the byte before the piece is a CR.
qint64 countLineEnds(QByteArrayView piece)
{
    qint64 ends = 0;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] == '\r' || (piece[i] == '\n' && (i == 0 || piece[i - 1] != '\r')))
            ++ends;
    }
    return ends;
}

MorvekError readError(const QString& path, const QFile& file)
{
    return MorvekError(MorvekError::PathFileAccessError, QStringLiteral("MorvekTapiMonitor"),
                       QStringLiteral("Path/File access error: %1: %2").arg(path, file.errorString()));
}

} // namespace

QList<QByteArray> SplitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (const Span& span : lineSpans(text))
        lines << text.mid(span.offset, span.length);
    return lines;
}

QList<QByteArray> ReadLastLines(const QString& path, int count, qint64* bytesRead, qint64* firstLineOffset,
                                qint64 maxBytes, qint64 maxLineBytes, QList<qint64>* lineOffsets,
                                QList<qint64>* skipped)
{
    if (bytesRead)
        *bytesRead = 0;
    if (firstLineOffset)
        *firstLineOffset = 0;
    if (lineOffsets)
        lineOffsets->clear();
    if (skipped)
        skipped->clear();
    QFile file(path);
    openForReading(file);
    if (count <= 0)
        return {};
    constexpr qint64 kBlock = 64 * 1024;
    // Over-long lines are passed over, not kept, but looking past them has a bound too.
    const qint64 scanLimit = maxBytes < 0 ? -1 : maxBytes + 64 * 1024 * 1024;
    // Blocks from the end backwards; each byte is read once. The piece of a line whose start lies
    // in an earlier block is carried, with its line end, to be completed by that block; a line
    // too long to keep is carried only as a placeholder byte and its end.
    QList<QByteArray> newestFirst;
    QList<qint64> offsetsNewestFirst;
    QByteArray carry;
    bool skipping = false;
    bool enough = false;
    qint64 position = file.size();
    qint64 kept = 0;
    qint64 total = 0;
    const auto skip = [&](qint64 offset) {
        if (skipped)
            skipped->prepend(offset);
    };
    while (position > 0 && !enough && (scanLimit < 0 || total < scanLimit)) {
        const qint64 start = qMax<qint64>(0, position - kBlock);
        if (!file.seek(start))
            throw readError(path, file);
        QByteArray data = AllocString(position - start);
        if (file.read(data.data(), data.size()) != data.size())
            throw readError(path, file);
        total += data.size();
        position = start;
        data += carry;
        const QList<Span> spans = lineSpans(data);
        // The first piece may have begun in the block before, unless the file starts here.
        const qsizetype firstWhole = position > 0 ? 1 : 0;
        qsizetype last = spans.size() - 1;
        if (skipping && last >= firstWhole) {
            skip(position + spans[last].offset); // where the long line began
            skipping = false;
            --last;
        }
        for (qsizetype i = last; i >= firstWhole; --i) {
            const Span& span = spans[i];
            if (maxLineBytes >= 0 && span.length > maxLineBytes) {
                skip(position + span.offset);
                continue;
            }
            if (maxBytes >= 0 && kept + span.length + 2 > maxBytes) {
                enough = true;
                break;
            }
            newestFirst << data.mid(span.offset, span.length);
            offsetsNewestFirst << position + span.offset;
            kept += span.length + 2;
            if (newestFirst.size() >= count) {
                enough = true;
                break;
            }
        }
        if (firstWhole == 0 || spans.isEmpty())
            break;
        const Span& first = spans.first();
        const qsizetype endOfFirst = spans.size() > 1 ? spans[1].offset : data.size();
        if (skipping || (maxLineBytes >= 0 && first.length > maxLineBytes)) {
            skipping = true;
            carry = 'x' + data.mid(first.offset + first.length, endOfFirst - first.offset - first.length);
        } else {
            carry = data.left(endOfFirst);
        }
    }
    if (bytesRead)
        *bytesRead = total;
    QList<QByteArray> lines;
    lines.reserve(newestFirst.size());
    for (auto line = newestFirst.crbegin(); line != newestFirst.crend(); ++line)
        lines << *line;
    if (firstLineOffset && !offsetsNewestFirst.isEmpty())
        *firstLineOffset = offsetsNewestFirst.last();
    if (lineOffsets) {
        for (auto offset = offsetsNewestFirst.crbegin(); offset != offsetsNewestFirst.crend(); ++offset)
            *lineOffsets << *offset;
    }
    return lines;
}

qint64 CountLineEnds(const QString& path, qint64 upTo)
{
    QFile file(path);
    openForReading(file);
    constexpr qint64 kPiece = 1024 * 1024;
    qint64 ends = 0;
    char previous = 0;
    for (qint64 done = 0; done < upTo;) {
        const QByteArray piece = file.read(qMin(kPiece, upTo - done));
        if (piece.isEmpty())
            break;
        ends += countLineEnds(piece);
        if (previous == '\r' && piece.startsWith('\n'))
            --ends;
        previous = piece.back();
        done += piece.size();
    }
    return ends;
}
