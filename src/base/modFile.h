#pragma once

#include <QByteArray>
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
