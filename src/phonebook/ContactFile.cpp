/*
 * Turns contact-file bytes into text and tidies names. DecodeFile picks an encoding from a leading
 * byte mark or hands the bytes to Decode. Decode tries the declared charset, then strict UTF-8,
 * then Windows-1252, which always yields text. addProblem counts every problem but keeps only a
 * capped sample.
 */
#include "ContactFile.h"

#include <QStringDecoder>

#include <optional>

void ContactFile::addProblem(int line, const QString& reason)
{
    // problemCount counts every problem; problems keeps only the first kMaxProblems.
    ++problemCount;
    if (problems.size() < kMaxProblems)
        problems.append({line, reason});
}

namespace ContactText {

namespace {

// Windows-1252 where it differs from Latin-1 (0x80 to 0x9F); 0 for the five unassigned bytes.
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // Unassigned slots and every byte outside 0x80–0x9F become the code point of the same
        // value; for example, 0xE9 gives U+00E9.
        if (value >= 0x80 && value < 0xA0 && kWindows1252[value - 0x80] != 0)
            text += QChar(kWindows1252[value - 0x80]);
        else
            text += QChar(value);
    }
    return text;
}

std::optional<QString> fromUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Any invalid sequence rejects the whole input, so the caller can fall back.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString Decode(const QByteArray& bytes, const QByteArray& charset)
{
    // Charset names compare case-insensitively with surrounding spaces trimmed.
    const QByteArray name = charset.trimmed().toLower();
    if (name == "utf-8" || name == "utf8") {
        // Declared but not so: the bytes decide.
        if (auto text = fromUtf8(bytes))
            return *text;
        return fromWindows1252(bytes);
    }
    if (name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "us-ascii" || name == "ascii")
        return QString::fromLatin1(bytes);
    if (name == "windows-1252" || name == "cp1252")
        return fromWindows1252(bytes);
    // An unknown name, or bytes the named decoder rejects, fall through to UTF-8 and then to
    // Windows-1252.
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    if (auto text = fromUtf8(bytes))
        return *text;
    return fromWindows1252(bytes);
}

QString DecodeFile(const QByteArray& bytes)
{
    // A leading mark is stripped and decides the decoding; without one, Decode chooses.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Decode(bytes.mid(3), "utf-8");
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return Decode(bytes);
}

QString CleanName(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        const bool space = c.isSpace() || c.category() == QChar::Other_Control;
        if (space) {
            // Runs of whitespace and control characters become one space between words and none at
            // either end: "  Ann\t\nLee  " gives "Ann Lee".
            blank = !clean.isEmpty();
            continue;
        }
        if (blank)
            clean += u' ';
        blank = false;
        clean += c;
    }
    return clean;
}

} // namespace ContactText
