#pragma once

#include <QString>
#include <QStringView>

// One written form for the numbers that people write in many: "+49 (30) 1234-56", "030 123456",
// "0049 30 123456" and "030/123456" all read "030123456" once the rules know that 49 is the home
// country. The phone book stores imported numbers in this form and, when a number is not in the
// book as the line reports it, looks it up once more in this form.
namespace PhoneNumbers {

struct Rules
{
    QString countryCode;         // digits; empty: an international number keeps its "+"
    QString trunkPrefix;         // what a national number begins with at home ("0"; may be empty)
    QString internationalPrefix; // what an international number begins with when dialled ("00"; may be empty)
};

// The rules of the settings (CountryCode, TrunkPrefix, InternationalPrefix); none without settings.
Rules FromSettings();

// The number in its one form: the separators that people write (blanks, "-", "/", ".", brackets)
// dropped, the international prefix read as "+", and "+<country code>" (with a "(0)" after it)
// read as the trunk prefix. Text that is not a telephone number (a SIP address, letters) comes
// back only trimmed: it matches only as it is written.
QString Canonical(QStringView text, const Rules& rules);
QString Canonical(QStringView text);

// Refuses anything but a few digits for the three settings, on the command line and in the
// settings window alike.
void InstallSettingRules();

} // namespace PhoneNumbers
