/*
 * Reads vCard bytes into a ContactFile and writes contacts back as vCard. Read drops or decodes a
 * byte order mark, and unfold joins physical lines into logical ones. One CardReader then takes
 * the lines in order: parse splits each into a Property, and BEGIN and END open and close a card.
 * The reader keeps the first FN, N and ORG and every TEL of the open card until end appends it.
 * Problems go to the file with the line number of the card or of the line, and Write escapes and
 * folds each line it emits.
 */
#include "VCardFormat.h"

#include <QCoreApplication>

#include <optional>

namespace VCardFormat {

namespace {

// Longest logical line read: a photo is larger, but is no part of a name or a number.
constexpr qsizetype kMaxLine = 1024 * 1024;

// The texts a person reads, under the context the windows' catalogue gathers them in.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Contacts)
};

// A logical line, with the number of the physical line it starts on, counted from 1. tooLong marks
// a line cut at kMaxLine, which CardReader treats as a broken card instead of parsing it.
struct Line
{
    QByteArray text;
    int number = 0;
    bool tooLong = false;
};

// Looks for QUOTED-PRINTABLE anywhere before the first colon, so both "ENCODING=QUOTED-PRINTABLE"
// and the bare form count.
bool isQuotedPrintable(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// Physical lines joined into logical ones: a line beginning with a blank continues the one before
// (the blank dropped), and so does the next line after a quoted-printable value's "=" at the end.
QList<Line> unfold(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype at = 0;
    int number = 0;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArray physical = bytes.mid(at, end - at);
        ++number;
        at = end;
        // CR LF, LF and a lone CR each end one physical line, so "A\r\nB\nC\rD" gives four lines.
        if (at < bytes.size() && bytes[at] == '\r')
            ++at;
        if (at < bytes.size() && bytes[at] == '\n' && (at == end || bytes[at - 1] == '\r'))
            ++at;
        Line* last = lines.isEmpty() ? nullptr : &lines.last();
        // A soft line break: "NOTE;ENCODING=QUOTED-PRINTABLE:ab=" followed by "cd" becomes
        // "…:abcd", with the "=" removed before the join.
        if (last && last->text.endsWith('=') && isQuotedPrintable(last->text)) {
            last->text.chop(1);
            // Growth stops at kMaxLine. The rest is dropped and the line is flagged, so the card
            // is skipped instead of being read with a cut value.
            if (last->text.size() + physical.size() <= kMaxLine)
                last->text += physical;
            else
                last->tooLong = true;
        } else if (last && !physical.isEmpty() && (physical[0] == ' ' || physical[0] == '\t')) {
            // Only the first blank goes: " long" continues the line with "long", and a line that
            // starts with two blanks keeps one.
            if (last->text.size() + physical.size() <= kMaxLine)
                last->text += physical.mid(1);
            else
                last->tooLong = true;
        } else {
            lines.append({physical.left(kMaxLine), number, physical.size() > kMaxLine});
        }
    }
    return lines;
}

struct Property
{
    QByteArray name;                                 // upper case, without its group
    QList<QPair<QByteArray, QByteArray>> parameters; // names upper case; a bare value has an empty name
    QByteArray value;

    QByteArray parameter(const QByteArray& wanted) const
    {
        for (const auto& [key, text] : parameters) {
            if (key == wanted)
                return text;
        }
        return {};
    }
    bool hasBare(const QByteArray& wanted) const
    {
        for (const auto& [key, text] : parameters) {
            // The whole parameter text is compared in upper case, so "TYPE=work" matches "WORK"
            // but "TYPE=work,voice" does not.
            if ((key.isEmpty() || key == "TYPE") && text.toUpper() == wanted)
                return true;
        }
        return false;
    }
};

// Splits at the separator outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    bool quoted = false;
    for (const char c : text) {
        // A quote toggles the state and stays in the piece, so parse can strip it from a parameter
        // value afterwards.
        if (c == '"')
            quoted = !quoted;
        else if (c == separator && !quoted) {
            pieces << piece;
            piece.clear();
            continue;
        }
        piece += c;
    }
    pieces << piece;
    return pieces;
}

std::optional<Property> parse(const QByteArray& line)
{
    qsizetype colon = -1;
    bool quoted = false;
    // The first colon outside double quotes ends the head, so a quoted parameter value may hold a
    // colon. A line with no colon, or one that starts with it, is no property.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    Property property;
    const QList<QByteArray> head = splitOutsideQuotes(line.left(colon), ';');
    QByteArray name = head.first().trimmed().toUpper();
    // A group prefix goes: "item1.TEL" is read as TEL.
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    if (name.isEmpty())
        return std::nullopt;
    property.name = name;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray& parameter = head[i];
        const qsizetype equals = parameter.indexOf('=');
        // A parameter without "=", as in "TEL;WORK;VOICE", is kept with an empty name so that
        // hasBare can find it.
        if (equals < 0) {
            property.parameters.append({QByteArray(), parameter.trimmed()});
            continue;
        }
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        property.parameters.append({parameter.left(equals).trimmed().toUpper(), value});
    }
    property.value = line.mid(colon + 1);
    return property;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray fromQuotedPrintable(const QByteArray& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "=" is decoded only when two hex digits follow it: "=C3=A9" gives two bytes, while
        // "=G1" or an "=" too near the end is kept as written.
        if (text[i] == '=' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            bytes += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The value's text: its transfer encoding undone and its bytes read in its character set.
QString valueText(const Property& property)
{
    QByteArray bytes = property.value;
    const QByteArray encoding = property.parameter("ENCODING").toUpper();
    // An ENCODING parameter, or a bare QUOTED-PRINTABLE or BASE64 parameter, decides the decoding.
    // "B" is the vCard 3.0 name for base64.
    if (encoding == "QUOTED-PRINTABLE" || property.hasBare("QUOTED-PRINTABLE"))
        bytes = fromQuotedPrintable(bytes);
    else if (encoding == "B" || encoding == "BASE64" || property.hasBare("BASE64"))
        bytes = QByteArray::fromBase64(bytes);
    return ContactText::Decode(bytes, property.parameter("CHARSET"));
}

// Splits a structured value at ";" that is not escaped, and undoes the escapes of each piece.
QStringList components(const QString& value)
{
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash takes the next character as it is, except that "\n" or "\N" gives a line
        // break. So "A\;B;C" gives "A;B" and "C", and a backslash at the very end is kept.
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            piece += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else if (c == u';') {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    return pieces;
}

QString unescaped(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            text += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else {
            text += value[i];
        }
    }
    return text;
}

QString number(const Property& property)
{
    QString text = valueText(property).trimmed();
    // With VALUE=text, as Write produces, a leading "tel:" counts as part of the number and stays.
    const bool asText = property.parameter("VALUE").toLower() == "text";
    // vCard 4.0 writes numbers as tel: addresses; what follows ";" there (an extension, a context)
    // is no part of what the line reports.
    if (!asText && text.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        // "tel:+49-30-1234;ext=5" gives "+49-30-1234". Percent escapes such as "%20" are then
        // decoded as UTF-8.
        text = text.mid(4);
        if (const qsizetype semicolon = text.indexOf(u';'); semicolon >= 0)
            text.truncate(semicolon);
        text = QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
        return text.trimmed();
    }
    return unescaped(text).trimmed();
}

// Takes logical lines in file order, and finish must follow the last line so that an unclosed card
// is reported. m_open marks a card in progress, and m_broken marks one already reported that end
// will not append. m_garbageSeen makes a run of stray text outside cards give a single problem.
class CardReader
{
public:
    explicit CardReader(ContactFile& file)
        : m_file(file)
    {}

    void line(const Line& line)
    {
        if (line.text.trimmed().isEmpty())
            return;
        // A line cut at kMaxLine is never parsed. Inside a card, both it and a line without a
        // colon break the card.
        const std::optional<Property> property = line.tooLong ? std::nullopt : parse(line.text);
        if (!property) {
            if (m_open)
                breakCard(line.tooLong ? Texts::tr("line %1 is longer than a card's line may be").arg(line.number)
                                       : Texts::tr("line %1 is no property (it has no \":\")").arg(line.number));
            else if (!m_garbageSeen)
                m_file.addProblem(line.number, Texts::tr("text outside a card"));
            // Outside a card the flag is set so the rest of the run stays silent. Inside one the
            // card breaks instead and the flag is cleared.
            m_garbageSeen = !m_open;
            return;
        }
        const QByteArray value = property->value.trimmed().toUpper();
        if (property->name == "BEGIN" && value == "VCARD") {
            // A BEGIN inside an open card drops that card: the problem is named by its first line,
            // and begin starts the new card from nothing.
            if (m_open)
                m_file.addProblem(m_contact.line, Texts::tr("the card has no END:VCARD before the next card"));
            begin(line.number);
            return;
        }
        if (property->name == "END" && value == "VCARD") {
            if (!m_open)
                m_file.addProblem(line.number, Texts::tr("END:VCARD without BEGIN:VCARD"));
            else
                end();
            return;
        }
        // Properties outside a card, such as a VERSION after END, share the one report with other
        // stray text.
        if (!m_open) {
            if (!m_garbageSeen)
                m_file.addProblem(line.number, Texts::tr("text outside a card"));
            m_garbageSeen = true;
            return;
        }
        take(*property);
    }

    void finish()
    {
        if (m_open)
            m_file.addProblem(m_contact.line, Texts::tr("the card has no END:VCARD (the file ends)"));
        m_open = false;
    }

private:
    void begin(int line)
    {
        m_open = true;
        m_broken = false;
        m_garbageSeen = false;
        m_contact = Contact{};
        m_contact.line = line;
        m_formatted.clear();
        m_structured.clear();
        m_organisation.clear();
    }

    void breakCard(const QString& why)
    {
        if (!m_broken)
            m_file.addProblem(m_contact.line, Texts::tr("the card is skipped: %1").arg(why));
        m_broken = true;
    }

    void take(const Property& property)
    {
        if (property.name == "FN") {
            // The first FN, N and ORG of a card win, and later ones of the same kind are ignored.
            // Every TEL with text is kept, in order.
            if (m_formatted.isEmpty())
                m_formatted = ContactText::CleanName(unescaped(valueText(property)));
        } else if (property.name == "N") {
            if (m_structured.isEmpty()) {
                // Family; given; additional; prefixes; suffixes: read in the order a name is said.
                const QStringList parts = components(valueText(property));
                const auto part = [&parts](int i) { return i < parts.size() ? parts[i] : QString(); };
                // "Doe;John;Q;Dr.;Jr." becomes "Dr. John Q Doe Jr." before CleanName. Missing
                // parts are empty but still leave their blanks.
                m_structured =
                    ContactText::CleanName(QStringList{part(3), part(1), part(2), part(0), part(4)}.join(u' '));
            }
        } else if (property.name == "ORG") {
            if (m_organisation.isEmpty())
                m_organisation = ContactText::CleanName(components(valueText(property)).value(0));
        } else if (property.name == "TEL") {
            const QString text = number(property);
            if (!text.isEmpty())
                m_contact.numbers << text;
        }
    }

    void end()
    {
        m_open = false;
        if (m_broken)
            return;
        // The name is FN if it has text, else the N name, else the organisation, else empty. A
        // card with numbers but no name is still appended.
        m_contact.name = !m_formatted.isEmpty() ? m_formatted : !m_structured.isEmpty() ? m_structured : m_organisation;
        m_file.contacts.append(m_contact);
    }

    ContactFile& m_file;
    Contact m_contact;
    QString m_formatted;
    QString m_structured;
    QString m_organisation;
    bool m_open = false;
    bool m_broken = false;
    bool m_garbageSeen = false;
};

QByteArray escaped(const QString& text)
{
    QString value;
    for (const QChar c : text) {
        // Backslash, comma and semicolon get a backslash, a line break becomes "\n" and a CR is
        // dropped: "A;B\r\nC" is written "A\;B\nC".
        if (c == u'\\' || c == u',' || c == u';')
            value += u'\\';
        if (c == u'\n')
            value += QLatin1String("\\n");
        else if (c != u'\r')
            value += c;
    }
    return value.toUtf8();
}

// Folded so that no line is longer than 75 bytes, never inside a character.
void appendFolded(QByteArray& out, const QByteArray& line)
{
    qsizetype at = 0;
    // The first line carries 75 bytes and each continuation 74 after its leading blank: a 200-byte
    // line gives 75, 74 and 51.
    qsizetype room = 75;
    while (line.size() - at > room) {
        qsizetype cut = at + room;
        // Steps back over UTF-8 continuation bytes, so the cut falls before the first byte of a
        // character.
        while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(at, cut - at);
        out += "\r\n ";
        at = cut;
        room = 74;
    }
    out += line.mid(at);
    out += "\r\n";
}

} // namespace

// A UTF-8 byte order mark is removed so that it does not stand in front of the first BEGIN and
// turn it into stray text.
ContactFile Read(const QByteArray& bytes)
{
    ContactFile file;
    QByteArray text = bytes;
    // Files with a byte order mark (UTF-16 ones of Windows programs) are read as UTF-8 from here.
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        text = ContactText::DecodeFile(text).toUtf8();
    else if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    CardReader reader(file);
    for (const Line& line : unfold(text))
        reader.line(line);
    reader.finish();
    return file;
}

QByteArray Write(const QList<Contact>& contacts)
{
    QByteArray out;
    for (const Contact& contact : contacts) {
        // Every card gets an FN line, empty when the contact has no name. Numbers are written as
        // text so that Read keeps even a number beginning with "tel:" as it is.
        out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
        appendFolded(out, "FN:" + escaped(contact.name));
        // As text: a number is written as the phone book holds it, whatever the line reported.
        for (const QString& number : contact.numbers)
            appendFolded(out, "TEL;VALUE=text:" + escaped(number));
        out += "END:VCARD\r\n";
    }
    return out;
}

} // namespace VCardFormat
