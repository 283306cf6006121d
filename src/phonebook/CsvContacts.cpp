/*
 * Reads CSV address books into a Table, turns its rows into contacts and writes contacts back out.
 * Read decodes the bytes, guesses the separator from the first line and parses records with
 * Parser. The first non-blank record becomes the header; later records are kept with the line each
 * starts on, and damaged ones become bounded problems. Guess chooses name, company and number
 * columns from the header text, and Contacts joins those columns into Contact values. Write puts
 * an apostrophe before fields a spreadsheet would take for a formula, and unguarded removes it
 * again on import.
 */
#include "CsvContacts.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace CsvContacts {

namespace {

// The texts a person reads, under the context the windows' catalogue gathers them in.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Contacts)
};

// Every problem is counted, but only the first kMaxProblems are kept, the same rule ContactFile
// uses.
void addProblem(Table& table, int line, const QString& reason)
{
    ++table.problemCount;
    if (table.problems.size() < ContactFile::kMaxProblems)
        table.problems.append({line, reason});
}

// Counts separators on the first line only, skipping those inside quotes. A tab wins only when it
// beats both others, and a tie between comma and semicolon gives a comma. Example:
// "Name;Phone;Mobile" has two semicolons and no comma, so ';'.
QChar guessSeparator(const QString& text)
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (tabs > commas && tabs > semicolons)
        return u'\t';
    return semicolons > commas ? QChar(u';') : QChar(u',');
}

// Walks the text by index and tracks the line number. It holds a reference to the text, so the
// string must outlive the parser, as it does in Read.
class Parser
{
public:
    Parser(const QString& text, QChar separator)
        : m_text(text)
        , m_separator(separator)
    {}

    bool atEnd() const { return m_at >= m_text.size(); }
    int line() const { return m_line; }

    // One record; false when a quoted field is still open at the end of the file, in which case
    // reading goes on at the line after the record's first.
    bool record(QStringList& fields, int& firstLine)
    {
        fields.clear();
        const qsizetype start = m_at;
        const int startLine = m_line;
        firstLine = m_line;
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (quoted) {
                // Inside quotes a doubled quote is one literal quote, and a single quote closes
                // the field. Characters after the closing quote, up to the separator, are added to
                // the field unquoted.
                if (c == u'"') {
                    if (m_at < m_text.size() && m_text[m_at] == u'"') {
                        field += u'"';
                        ++m_at;
                    } else {
                        quoted = false;
                    }
                } else {
                    countLine(c);
                    field += c;
                }
            } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == m_separator) {
                fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == u'\r' || c == u'\n') {
                endLine(c);
                fields << field;
                return true;
            } else {
                field += c;
            }
        }
        if (quoted) {
            // The rest of the file is inside the quote: start again after the record's first line.
            m_at = start;
            m_line = startLine;
            while (m_at < m_text.size() && m_text[m_at] != u'\r' && m_text[m_at] != u'\n')
                ++m_at;
            if (m_at < m_text.size())
                endLine(m_text[m_at++]);
            return false;
        }
        // The last record of a file that does not end with a line break.
        fields << field;
        return true;
    }

private:
    // m_at is already past c, so m_text[m_at - 2] is the character before it.
    void countLine(QChar c)
    {
        // Inside quotes a CR LF is one line end.
        if (c == u'\n' && m_at >= 2 && m_text[m_at - 2] == u'\r')
            return;
        if (c == u'\r' || c == u'\n')
            ++m_line;
    }
    // m_at is already past the CR, so m_text[m_at] is the next character.
    void endLine(QChar c)
    {
        if (c == u'\r' && m_at < m_text.size() && m_text[m_at] == u'\n')
            ++m_at;
        ++m_line;
    }

    const QString& m_text;
    QChar m_separator;
    qsizetype m_at = 0;
    int m_line = 1;
};

bool isBlank(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A field that a spreadsheet would take for a formula starts with a quote mark in our export; the
// import takes it off again.
bool looksLikeFormula(const QString& text, bool name)
{
    if (text.isEmpty())
        return false;
    const QChar c = text[0];
    return c == u'=' || c == u'@' || (name && (c == u'+' || c == u'-'));
}

// Removes the apostrophe only when the rest would pass as a guarded name. Example: "'+49 30"
// becomes "+49 30", while "'abc" stays as it is.
QString unguarded(const QString& text)
{
    if (text.size() > 1 && text[0] == u'\'' && looksLikeFormula(text.mid(1), true))
        return text.mid(1);
    return text;
}

// Quotes a field that holds either separator, a quote, a line break, or blank space at either end,
// so readers splitting on ',' or ';' and readers that trim both get the text back.
QByteArray field(const QString& text)
{
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r') ||
        text.contains(u';') || text != text.trimmed()) {
        QString quoted = text;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        return '"' + quoted.toUtf8() + '"';
    }
    return text.toUtf8();
}

} // namespace

Table Read(const QByteArray& bytes)
{
    Table table;
    const QString text = ContactText::DecodeFile(bytes);
    table.separator = guessSeparator(text);
    Parser parser(text, table.separator);
    QStringList fields;
    int line = 0;
    while (!parser.atEnd()) {
        if (!parser.record(fields, line)) {
            addProblem(table, line, Texts::tr("a quoted field is not closed; the row is skipped"));
            continue;
        }
        if (isBlank(fields))
            continue;
        // The first non-blank record is the header; its names are trimmed for Guess.
        if (table.header.isEmpty()) {
            for (QString& name : fields)
                name = name.trimmed();
            table.header = fields;
            continue;
        }
        // A row longer than the header is kept when its extra fields are blank (trailing
        // separators). Shorter rows are kept too; Contacts reads missing fields as empty through
        // value().
        if (fields.size() > table.header.size() && !isBlank(fields.mid(table.header.size()))) {
            addProblem(table, line,
                       Texts::tr("the row has %1 fields, the header %2; it is skipped")
                           .arg(fields.size())
                           .arg(table.header.size()));
            continue;
        }
        table.rows.append(fields);
        table.lines.append(line);
    }
    return table;
}

Mapping Guess(const QStringList& header)
{
    Mapping mapping;
    // Tries the names in list order and returns the first column matching one, ignoring case, so
    // earlier names take priority; returns -1 when none match.
    const auto named = [&header](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            for (int i = 0; i < header.size(); ++i) {
                if (header[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return i;
            }
        }
        return -1;
    };
    // A whole-name column wins. Otherwise the first, middle and last name columns are used in that
    // order, and any that are missing are left out.
    const int whole = named({"Name", "Full Name", "Display Name", "Anzeigename", "Nom complet"});
    if (whole >= 0) {
        mapping.name << whole;
    } else {
        for (const int part : {named({"First Name", "Given Name", "Vorname", "Prénom"}),
                               named({"Middle Name", "Additional Name", "Weitere Vornamen"}),
                               named({"Last Name", "Family Name", "Surname", "Nachname", "Nom"})}) {
            if (part >= 0)
                mapping.name << part;
        }
    }
    const int company = named({"Company", "Organization Name", "Organization 1 - Name", "Organization", "Firma"});
    if (company >= 0)
        mapping.fallback << company;
    static const QRegularExpression phone(
        QStringLiteral("phone|telefon|t\\xe9l\\xe9phone|mobile|mobil|handy|fax|pager|callback|isdn|\\btel\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression label(QStringLiteral("(type|label)$"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < header.size(); ++i) {
        // A column matching a phone word is a number column unless its header ends in type or
        // label: "Phone 1 - Value" is used, "Phone 1 - Type" is not.
        if (header[i].contains(phone) && !header[i].contains(label))
            mapping.numbers << i;
    }
    return mapping;
}

ContactFile Contacts(const Table& table, const Mapping& mapping)
{
    ContactFile file;
    file.problems = table.problems;
    file.problemCount = table.problemCount;
    const auto joined = [](const QStringList& row, const QList<int>& columns) {
        QStringList parts;
        for (const int column : columns) {
            const QString part = unguarded(row.value(column).trimmed());
            if (!part.isEmpty())
                parts << part;
        }
        return ContactText::CleanName(parts.join(u' '));
    };
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        Contact contact;
        contact.line = table.lines.value(r);
        contact.name = joined(row, mapping.name);
        // The company column is used only when the name columns give nothing.
        if (contact.name.isEmpty())
            contact.name = joined(row, mapping.fallback);
        for (const int column : mapping.numbers) {
            // Google writes a field's several values as "a ::: b".
            for (const QString& value : row.value(column).split(QLatin1String(":::"))) {
                const QString number = unguarded(value.trimmed());
                if (!number.isEmpty())
                    contact.numbers << number;
            }
        }
        file.contacts.append(contact);
    }
    return file;
}

QByteArray Write(const QList<Contact>& contacts)
{
    // most starts at 1, so the header always has at least one phone column, even for no contacts.
    qsizetype most = 1;
    for (const Contact& contact : contacts)
        most = std::max(most, contact.numbers.size());
    // The UTF-8 byte order mark, so that spreadsheets read the file as UTF-8.
    QByteArray out("\xEF\xBB\xBF");
    out += "Name";
    for (qsizetype i = 1; i <= most; ++i)
        out += ",Phone " + QByteArray::number(i) + " - Value";
    out += "\r\n";
    for (const Contact& contact : contacts) {
        // Names are guarded also for a leading + or -, numbers only for = or @, so "+49 30 123456"
        // is written as it stands.
        out += field(looksLikeFormula(contact.name, true) ? QLatin1Char('\'') + contact.name : contact.name);
        for (qsizetype i = 0; i < most; ++i) {
            const QString number = contact.numbers.value(i);
            out += ',';
            out += field(looksLikeFormula(number, false) ? QLatin1Char('\'') + number : number);
        }
        out += "\r\n";
    }
    return out;
}

} // namespace CsvContacts
