#pragma once

#include "ContactFile.h"

// Comma-separated address books as spreadsheets and mail programs export them (Google Contacts,
// Outlook): a header row, quoted fields that hold separators, quotes and line breaks, "," or ";"
// (or a TAB) between fields, UTF-8 with or without a byte order mark, UTF-16, or Windows-1252.
// Which columns make the name and which hold numbers is a Mapping: guessed from the header, and
// chosen by the user in the import dialog.
namespace CsvContacts {

struct Table
{
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines; // where each row begins in the file
    QChar separator = u',';
    QList<ContactProblem> problems;
    int problemCount = 0;
};

struct Mapping
{
    QList<int> name;     // joined with blanks in this order ("First Name", "Last Name")
    QList<int> fallback; // the name when those are empty (the company)
    QList<int> numbers;
    bool operator==(const Mapping&) const = default;
};

Table Read(const QByteArray& bytes);
Mapping Guess(const QStringList& header);
// The rows as contacts; a row's problems (a field count the header does not have) are the table's.
ContactFile Contacts(const Table& table, const Mapping& mapping);
// "Name,Phone 1 - Value,…" in UTF-8 with a byte order mark, quoted where needed, CR LF.
QByteArray Write(const QList<Contact>& contacts);

} // namespace CsvContacts
