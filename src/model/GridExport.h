#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QAbstractItemModel;

// The export of a grid's rows as a file: an HTML page with a table, or ";"-delimited text for a
// spreadsheet. Both take the model's display texts of the given columns (in the order shown) and
// rows, with a header row of the column captions, and are UTF-8 with a byte order mark, so that
// browsers and spreadsheets show every name right. Lines end with CR LF.
namespace GridExport {

// What to export: columns by model index in the order shown, rows by model row.
struct Cut
{
    QList<int> columns;
    QList<int> rows;
};

// The HTML page: the five head lines, the table, "</body></html>".
QByteArray Html(const QAbstractItemModel& model, const Cut& cut);
// ";" between fields; a field holding ";", a quote, CR or LF is quoted, its quotes doubled; a field
// beginning with "=", "+", "-" or "@" gets a leading apostrophe, so that a spreadsheet keeps it text.
QByteArray Delimited(const QAbstractItemModel& model, const Cut& cut);
// HTML when the path, in upper case, holds ".HT" anywhere (a folder name too); text otherwise.
bool IsHtmlPath(const QString& path);
// Writes the export that the path asks for. The file is replaced only when it was written whole;
// a failure throws MorvekError naming the path.
void Write(const QString& path, const QAbstractItemModel& model, const Cut& cut);

} // namespace GridExport
