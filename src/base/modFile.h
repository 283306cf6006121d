#pragma once

#include <QByteArray>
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
// The last count complete lines (each ended by CR LF, without it) of a file, oldest first; what
// follows the last CR LF is no complete line. Reads backwards from the end in blocks, so the cost
// follows the lines wanted, not the size of the file. bytesRead, when given, says how much was read.
// MorvekError 53 when the file is missing, 75 when it cannot be read.
QList<QByteArray> ReadLastLines(const QString& path, int count, qint64* bytesRead = nullptr);
