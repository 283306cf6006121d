#include "clsLineInfo.h"

#include "TextConvert.h"
#include "mvkghlp.h"

void clsLineInfo::SetLineName(const QString& value)
{
    m_lineName = value;
    const QString stored = reg_GetSettingString(kUseOutgoingKey, m_lineName, QStringLiteral("0"));
    // Numbers, True and False; any other text is not a choice for outgoing calls.
    m_useOutGoing = TextConvert::isBool(stored) && TextConvert::toBool(stored);
}

void clsLineInfo::SetHasCallerId(bool value)
{
    m_hasCallerId = value;
    const QString stored = reg_GetSettingString(kMonitorLinesKey, m_lineName, TextConvert::fromBool(value));
    // Only numbers count here; "True" is no number and reads as not monitored.
    m_monitor = TextConvert::isNumber(stored) && TextConvert::toInt32(stored) != 0;
}

void clsLineInfo::SetMonitor(bool value)
{
    if (m_monitor == value)
        return;
    m_monitor = value;
    reg_SaveSettingString(kMonitorLinesKey, m_lineName, TextConvert::fromBool(value));
}

void clsLineInfo::SetUseOutGoing(bool value)
{
    if (m_useOutGoing == value)
        return;
    m_useOutGoing = value;
    reg_SaveSettingString(kUseOutgoingKey, m_lineName, TextConvert::fromBool(value));
}
