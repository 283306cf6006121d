#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>

// File-system tests and the one-allocation whole-file read.
// A byte string of exactly n bytes whose content is undefined; MorvekError 5 for a negative n.
QByteArray AllocString(qsizetype n);
// An existing file-system object that is not a folder.
bool FileExists(const QString& path);
// An existing folder.
bool DirExists(const QString& path);
// The whole file in one read; MorvekError 53 when it is missing, 75 when it cannot be read.
QByteArray ReadWholeFile(const QString& path);
// Replaces the file with content only when all of it is written and synced (a temporary file
// renamed over it; a link is followed), with the given permissions when there are any, else those
// of the file replaced; MorvekError 61 when the content does not go in whole (a full disk), 75 when
// the file cannot be made or replaced, each with the system's words for the cause.
void WriteWholeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions = {});
// Lines end with CR LF, LF or CR (files written by other tools and systems); what follows the
// last line end is a line too when it is not empty. The program itself writes CR LF.
QList<QByteArray> SplitLines(const QByteArray& text);
// The last count lines of a file, oldest first, without their ends. Reads backwards from the end
// in blocks, each byte once, so the cost follows the lines wanted, not the size of the file.
// bytesRead, when given, says how much was read; firstLineOffset where the first line returned
// starts, lineOffsets where each does. With maxBytes, no more than that is kept: fewer lines come
// back when they are longer. A line longer than maxLineBytes is passed over (skipped gets where it
// starts) and the lines before it are still read, looking at most 64 MiB past maxBytes.
// MorvekError 53 when the file is missing, 75 when it cannot be read.
QList<QByteArray> ReadLastLines(const QString& path, int count, qint64* bytesRead = nullptr,
                                qint64* firstLineOffset = nullptr, qint64 maxBytes = -1, qint64 maxLineBytes = -1,
                                QList<qint64>* lineOffsets = nullptr, QList<qint64>* skipped = nullptr);
// The line ends in the first upTo bytes of a file: the number (from 0) of the line that starts there.
qint64 CountLineEnds(const QString& path, qint64 upTo);
