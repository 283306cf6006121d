/*
 * Turns a chosen set of model rows and columns into file bytes, either as an HTML table or as
 * semicolon-separated text, and writes them. Both builders start with the same marker bytes, read
 * every cell and caption through the model's display role, and end each line with CR LF. Write
 * chooses between them only by IsHtmlPath. The Cut sets the order: columns come out in the order
 * of cut.columns and rows in the order of cut.rows, so an empty column list gives empty rows.
 */
#include "GridExport.h"

#include "MorvekError.h"
#include "modFile.h"

#include <QAbstractItemModel>

namespace GridExport {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kEnd("\r\n");

QString cellText(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

QString caption(const QAbstractItemModel& model, int column)
{
    return model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QByteArray escaped(const QString& text)
{
    // Escapes markup characters before encoding, so a name holding "<" or "&" shows as text
    // instead of breaking the table.
    return text.toHtmlEscaped().toUtf8();
}

QByteArray field(const QString& cell)
{
    // A spreadsheet takes a field that begins like this for a formula (a caller's name
    // "=HYPERLINK(...)" would become a live link): a leading apostrophe keeps it text. A number
    // "+49..." gets one too, as spreadsheet exports do.
    static const QString kFormulaStart = QStringLiteral("=+-@");
    const QString text = !cell.isEmpty() && kFormulaStart.contains(cell.front()) ? QLatin1Char('\'') + cell : cell;
    // Quoting is needed only for the separator, a quote or a line break: 'a;b' becomes '"a;b"' and
    // 'say "hi"' becomes '"say ""hi"""'. The apostrophe is added before this test, so it ends up
    // inside the quotes.
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text.toUtf8();
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

} // namespace

QByteArray Html(const QAbstractItemModel& model, const Cut& cut)
{
    QByteArray out = kBom;
    for (const char* line :
         {"<html><head>", "<meta http-equiv=\"content-type\" content=\"text/html\">",
          "<meta name=\"GENERATOR\" CONTENT=\"MORVEK\">", "<title>MORVEK Export</title>", "</head><body>"})
        out += QByteArray(line) + kEnd;
    out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">" + kEnd;
    out += "<tr>";
    for (const int column : cut.columns)
        out += "<th>" + escaped(caption(model, column)) + "</th>";
    out += "</tr>" + kEnd;
    for (const int row : cut.rows) {
        out += "<tr>";
        for (const int column : cut.columns)
            out += "<td>" + escaped(cellText(model, row, column)) + "</td>";
        out += "</tr>" + kEnd;
    }
    out += "</table>" + kEnd;
    out += "</body></html>" + kEnd;
    return out;
}

QByteArray Delimited(const QAbstractItemModel& model, const Cut& cut)
{
    QByteArray out = kBom;
    // Writes one line. The callback maps a model column to its text, so the caption line and each
    // data line share the same separators and quoting.
    const auto line = [&](auto text) {
        for (qsizetype i = 0; i < cut.columns.size(); ++i) {
            if (i > 0)
                out += ';';
            out += field(text(cut.columns[i]));
        }
        out += kEnd;
    };
    // The caption line also goes through field(), so a caption is quoted or prefixed just like a
    // cell.
    line([&](int column) { return caption(model, column); });
    for (const int row : cut.rows)
        line([&](int column) { return cellText(model, row, column); });
    return out;
}

bool IsHtmlPath(const QString& path)
{
    return path.toUpper().contains(QLatin1String(".HT"));
}

void Write(const QString& path, const QAbstractItemModel& model, const Cut& cut)
{
    WriteWholeFile(path, IsHtmlPath(path) ? Html(model, cut) : Delimited(model, cut));
}

} // namespace GridExport
