/*
 * Converts stored texts to numbers and booleans through one strict decimal parser, and turns
 * outside bytes and log text into QStrings. parseNumber decides what counts as a number. toInt32
 * and toBool build on it and throw MorvekError, and isNumber and isBool only catch that throw to
 * answer yes or no. fromExternal tries UTF-8 first and falls back byte by byte.
 */
#include "TextConvert.h"

#include "MorvekError.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TextConvert {

namespace {

const QString kSource = QStringLiteral("MorvekTapiMonitor");

bool parseNumber(const QString& text, double& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Only plain decimal forms: an optional sign, digits, an optional fraction. No exponents,
    // hex or group separators, so that a stored text means the same on every locale.
    int i = 0;
    if (trimmed[0] == u'+' || trimmed[0] == u'-')
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    bool ok = false;
    value = trimmed.toDouble(&ok);
    return ok;
}

} // namespace

qint32 toInt32(const QString& text)
{
    double value = 0;
    if (!parseNumber(text, value))
        throw MorvekError(MorvekError::TypeMismatch, kSource, QStringLiteral("Type mismatch"));
    // 2.5 becomes 2 and 3.5 becomes 4. The range is checked on the rounded value, so 2147483647.4
    // still fits.
    const double rounded = std::nearbyint(value); // the default rounding mode: half to even
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        throw MorvekError(MorvekError::Overflow, kSource, QStringLiteral("Overflow"));
    return static_cast<qint32>(rounded);
}

bool isNumber(const QString& text)
{
    try {
        // The value is dropped: only whether a throw happens matters, so an overflow also counts
        // as no number.
        toInt32(text);
        return true;
    } catch (const MorvekError&) {
        return false;
    }
}

bool toBool(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The words are checked before the number, so "TRUE" and " false " work while "yes" throws.
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double value = 0;
    if (!parseNumber(trimmed, value))
        throw MorvekError(MorvekError::TypeMismatch, kSource, QStringLiteral("Type mismatch"));
    // Any non-zero value is true, fractions included: "0.1" is true and "-0" is false.
    return value != 0.0;
}

bool isBool(const QString& text)
{
    try {
        toBool(text);
        return true;
    } catch (const MorvekError&) {
        return false;
    }
}

QString fromBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString fromExternal(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single invalid sequence anywhere sends the whole text, not just the bad bytes, to the
    // single-byte decoding below.
    if (!utf8.hasError())
        return text;
    // 0x80 to 0x9F as Windows-1252 has them; the five unassigned bytes keep their Latin-1 value.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // One byte becomes one character, so the text is sized to the byte count and filled in place.
    text.resize(bytes.size());
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Byte 0xE9 becomes U+00E9 unchanged; only bytes 0x80 to 0x9F are looked up, at index byte
        // minus 0x80.
        out[i] = QChar(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString printable(const QString& text)
{
    const auto isControl = [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; };
    // A text with no control character is returned as it is, with no new string built.
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c)) {
            shown += c;
            continue;
        }
        switch (c.unicode()) {
        case '\r':
            shown += QLatin1String("\\r");
            break;
        case '\n':
            shown += QLatin1String("\\n");
            break;
        case 0:
            shown += QLatin1String("\\0");
            break;
        default:
            // Other controls become two lower-case hex digits: escape is shown as \x1b and DEL as
            // \x7f.
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            break;
        }
    }
    return shown;
}

} // namespace TextConvert
