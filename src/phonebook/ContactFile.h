#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One person or place of an address book as the import sees it: a name and its numbers, and
// the line of the file where it begins.
struct Contact
{
    QString name;
    QStringList numbers;
    int line = 0;
};

// Something in a file that could not be read, by the line where it begins (0: the file).
struct ContactProblem
{
    int line = 0;
    QString reason;
};

// What a contacts file gave: its contacts in file order and what was skipped in it. Problems are
// kept up to a bound (a damaged file of a million lines must not make a million messages); the
// count goes on.
struct ContactFile
{
    static constexpr int kMaxProblems = 200;
    // Larger files are not read: no address book is that big, and it would all be in memory.
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

    QList<Contact> contacts;
    QList<ContactProblem> problems;
    int problemCount = 0;

    void addProblem(int line, const QString& reason);
};

namespace ContactText {

// Bytes of the named character set; without one (or one we do not know) UTF-8 where the bytes
// are UTF-8 and Windows-1252 otherwise, as old exports of Windows programs are.
QString Decode(const QByteArray& bytes, const QByteArray& charset = {});
// A file's text: a byte order mark (UTF-8 or UTF-16) decides, else Decode.
QString DecodeFile(const QByteArray& bytes);
// A name as the phone book keeps it: control characters and line breaks become blanks, runs of
// blanks one, none at either end.
QString CleanName(const QString& text);

} // namespace ContactText
