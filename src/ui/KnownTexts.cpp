#include "KnownTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace KnownTexts {

QString Translated(const char* context, std::initializer_list<const char*> known, const QString& text)
{
    static const QRegularExpression place(QStringLiteral("%\\d"));
    for (const char* each : known) {
        const QString english = QString::fromUtf8(each);
        // The text between the places as it stands, any text in each place.
        QString pattern;
        qsizetype from = 0;
        for (const QRegularExpressionMatch& match : place.globalMatch(english)) {
            pattern +=
                QRegularExpression::escape(english.mid(from, match.capturedStart() - from)) + QStringLiteral("(.*)");
            from = match.capturedEnd();
        }
        pattern += QRegularExpression::escape(english.mid(from));
        const QRegularExpression reads(QRegularExpression::anchoredPattern(pattern),
                                       QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = reads.match(text);
        if (!match.hasMatch())
            continue;
        const QString translation = QCoreApplication::translate(context, each);
        if (translation == english)
            return text;
        // In one pass: a part that holds "%2" itself stays as it is.
        QString shown;
        for (qsizetype i = 0; i < translation.size(); ++i) {
            const int part = i + 1 < translation.size() ? translation.at(i + 1).digitValue() : -1;
            if (translation.at(i) == u'%' && part >= 1 && part <= match.lastCapturedIndex()) {
                shown += match.captured(part);
                ++i;
            } else {
                shown += translation.at(i);
            }
        }
        return shown;
    }
    return text;
}

} // namespace KnownTexts
