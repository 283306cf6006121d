/*
 * Turns the many ways a telephone number is written into one string, and guards the settings that
 * steer it. FromSettings reads the country code, trunk prefix and international prefix and empties
 * any that is not plain ASCII digits. Canonical applies such Rules to one text; its one-argument
 * form reads the settings again on each call. InstallSettingRules gives the same three settings a
 * digits-only check through clsSettings.
 */
#include "PhoneNumbers.h"

#include "clsSettings.h"
#include "modGlobals.h"

namespace PhoneNumbers {

namespace {

// Characters dropped between digits. Any other character that is not a digit, "*", "#" or a
// leading plus makes Canonical return the text unchanged.
bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'-':
    case u'/':
    case u'.':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case 0x00A0: // no-break space, as spreadsheets and phones write it
    case 0x2007:
    case 0x202F:
    case 0x2010: // the dashes of word processors
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
        return true;
    default:
        return false;
    }
}

// Checks ASCII digits only. An empty text passes, so an unset setting stays empty and means no
// rule.
bool onlyDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

Rules FromSettings()
{
    const clsSettings* settings = modGlobals::Settings();
    if (!settings)
        return {};
    Rules rules{settings->CountryCode().trimmed(), settings->TrunkPrefix().trimmed(),
                settings->InternationalPrefix().trimmed()};
    // A value put into the store by hand that is no digits is no rule.
    if (!onlyDigits(rules.countryCode))
        rules.countryCode.clear();
    if (!onlyDigits(rules.trunkPrefix))
        rules.trunkPrefix.clear();
    if (!onlyDigits(rules.internationalPrefix))
        rules.internationalPrefix.clear();
    return rules;
}

QString Canonical(QStringView text, const Rules& rules)
{
    const QStringView trimmed = text.trimmed();
    QString digits;
    digits.reserve(trimmed.size());
    bool international = false;
    for (const QChar c : trimmed) {
        if (c.isDigit()) {
            // Other scripts' digits read as their value.
            digits += QChar(u'0' + c.digitValue());
        } else if (c == u'*' || c == u'#') {
            digits += c;
        } else if ((c == u'+' || c == QChar(0xFF0B)) && digits.isEmpty() && !international) {
            international = true;
        } else if (!isSeparator(c)) {
            return trimmed.toString();
        }
    }
    if (digits.isEmpty())
        return trimmed.toString();
    const QString& exit = rules.internationalPrefix;
    // The digits must run past the prefix: with "00", "0049301234" becomes international
    // "49301234", while "00" alone stays "00".
    if (!international && !exit.isEmpty() && digits.size() > exit.size() && digits.startsWith(exit)) {
        international = true;
        digits.remove(0, exit.size());
    }
    // A national number keeps its digits and any "*" and "#": "030/1234-56" gives "030123456".
    if (!international)
        return digits;
    const QString& home = rules.countryCode;
    // Traced with 49, "0" and "00": "+49 (0)30 1234-56" collects "49030123456". The country code
    // leaves "030123456", the "(0)" is dropped to give "30123456", and the trunk prefix makes it
    // "030123456".
    if (!home.isEmpty() && digits.size() > home.size() && digits.startsWith(home)) {
        QStringView national = QStringView(digits).mid(home.size());
        // "+49 (0)30 …": at home no national number begins with the trunk prefix, so one written
        // after the country code is the "(0)" of that habit.
        const QString& trunk = rules.trunkPrefix;
        if (!trunk.isEmpty() && national.size() > trunk.size() && national.startsWith(trunk))
            national = national.mid(trunk.size());
        return trunk + national.toString();
    }
    // Another country keeps the plus: with "00" as the exit, "0044 20 1234" gives "+44201234".
    return QLatin1Char('+') + digits;
}

QString Canonical(QStringView text)
{
    return Canonical(text, FromSettings());
}

void InstallSettingRules()
{
    // Builds one check per setting. It returns a message when the trimmed value has anything but
    // ASCII digits or more than most of them. It returns an empty string when the value passes, so
    // an empty value passes.
    const auto digits = [](int most) {
        return [most](const QString& value) -> QString {
            const QString trimmed = value.trimmed();
            if (!onlyDigits(trimmed) || trimmed.size() > most)
                return QStringLiteral("it takes up to %1 digits and nothing else").arg(most);
            return {};
        };
    };
    clsSettings::SetTextRule(QStringLiteral("CountryCode"), digits(3));
    clsSettings::SetTextRule(QStringLiteral("TrunkPrefix"), digits(2));
    clsSettings::SetTextRule(QStringLiteral("InternationalPrefix"), digits(4));
}

} // namespace PhoneNumbers
