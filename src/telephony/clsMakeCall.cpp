#include "clsMakeCall.h"

#include "TapiMonitor.h"
#include "clsSettings.h"
#include "frmOCX.h"
#include "modGlobals.h"
#include "modLog.h"

void clsMakeCall::MakeCall()
{
    TapiMonitor* monitor = TapiMonitor::Instance();
    const clsSettings* settings = modGlobals::Settings();
    if (!monitor || !settings || !monitor->Host())
        return;
    const LineTable& lines = monitor->Lines();
    qint32 line = -1;
    for (qint32 j = 0; j < lines.size() && line < 0; ++j) {
        if (lines[j].UseOutGoing())
            line = j;
    }
    if (line < 0) {
        modLog::LogMsgBox(QStringLiteral("There is no device defined for outgoing calls!"), vbCritical,
                          modGlobals::kMsgBoxTitle);
        return;
    }
    QString number = m_phoneNumber;
    // Longer than an extension: the external-line prefix goes in front.
    if (number.size() > settings->MaxIntDigits())
        number = settings->FirstDigit() + number;
    VERazad* out = monitor->Host()->OutControl();
    qint32 result = out->OpenLine(line, true);
    if (result == 0)
        result = out->Dial(number, 0);
    if (result != 0)
        modLog::LogMsgBox(QStringLiteral("An error occurred, unable to initiate call!"), vbCritical,
                          modGlobals::kMsgBoxTitle);
}
