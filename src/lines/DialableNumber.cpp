/*
 * Reduces typed or received text to a dialable string. It scans the trimmed text one character at
 * a time, keeps ASCII digits, '*', '#' and a leading '+', drops the usual separators, and refuses
 * anything else with a reason. " +49 (30) 123-45 " becomes "+493012345".
 */
#include "DialableNumber.h"

#include "TextConvert.h"

namespace DialableNumber {

std::optional<QString> Normalise(const QString& text, QString* why)
{
    const auto refuse = [why](const QString& reason) -> std::optional<QString> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The length is checked on the raw text, before trimming.
    if (text.size() > kMaxText)
        return refuse(QStringLiteral("the number is %1 characters long").arg(text.size()));
    QString digits;
    for (const QChar c : text.trimmed()) {
        // isDigit also accepts digits of other scripts; the test below 128 keeps only ASCII
        // digits.
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == u'*' || c == u'#')
            digits += c;
        else if (c == u'+' && digits.isEmpty())
            digits += c;
        else if (c == u' ' || c == u'-' || c == u'/' || c == u'.' || c == u'(' || c == u')')
            continue; // what people type between the digits
        else
            return refuse(
                QStringLiteral("\"%1\" is no part of a telephone number").arg(TextConvert::printable(QString(c))));
    }
    // Text made only of separators, or a lone "+", counts as no number.
    if (digits.isEmpty() || digits == u'+')
        return refuse(QStringLiteral("there is no number"));
    if (digits.size() > kMaxDigits)
        return refuse(QStringLiteral("the number has more than %1 digits").arg(kMaxDigits));
    return digits;
}

} // namespace DialableNumber
