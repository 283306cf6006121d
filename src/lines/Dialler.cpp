#include "Dialler.h"

#include "DialableNumber.h"
#include "VERazad.h"
#include "clsSettings.h"
#include "modGlobals.h"
#include "modLog.h"

void Dialler::MakeCall(const QString& phoneNumber) const
{
    const clsSettings* settings = modGlobals::Settings();
    VERazad* out = m_lines.OutControl();
    if (!out || !settings)
        return;
    const LineTable& lines = m_lines.OutgoingLines();
    qint32 line = -1;
    for (qint32 j = 0; j < lines.size() && line < 0; ++j) {
        if (lines[j].UseOutGoing())
            line = j;
    }
    if (line < 0) {
        // The sentence of old, and where the line that dials is chosen.
        modLog::LogMsgBox(QStringLiteral("There is no device defined for outgoing calls! Choose one in the call "
                                         "table's menu Options > Define Tapi Devices: tick \"Outgoing\" for the "
                                         "line that dials."),
                          vbCritical, modGlobals::kMsgBoxTitle);
        return;
    }
    QString why;
    const std::optional<QString> dialable = DialableNumber::Normalise(phoneNumber, &why);
    if (!dialable) {
        modLog::LogMsgBox(QStringLiteral("This number cannot be dialled: ") + why, vbCritical,
                          modGlobals::kMsgBoxTitle);
        return;
    }
    QString number = *dialable;
    // Longer than an extension: the external-line prefix goes in front (not of an international
    // number in its + form, which the line dials as it is).
    if (number.size() > settings->MaxIntDigits() && !number.startsWith(u'+'))
        number = settings->FirstDigit() + number;
    qint32 result = out->OpenLine(line, true);
    if (result == 0)
        result = out->Dial(number, 0);
    if (result != 0)
        modLog::LogMsgBox(QStringLiteral("An error occurred, unable to initiate call!"), vbCritical,
                          modGlobals::kMsgBoxTitle);
}
