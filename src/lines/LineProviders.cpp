/*
 * Chooses and builds the line provider from the name in the settings store, and reads, checks and
 * writes that name. Names are compared trimmed and in lower case, so " Sip " selects the SIP
 * provider; only "sim" and "sip" are accepted for storing.
 */
#include "LineProviders.h"

#include "MorvekError.h"
#include "SimLineProvider.h"
#include "SipLineProvider.h"
#include "modLog.h"
#include "mvkghlp.h"

namespace LineProviders {

std::unique_ptr<iLineProvider> Create(QObject* owner)
{
    // Starts at the default so that a failed read of the store still yields the simulated lines;
    // the failure is reported, not passed on.
    QString name = kDefault;
    try {
        name = reg_GetSettingString(kKeyPath, kValueName, kDefault).trimmed().toLower();
    } catch (...) {
        modLog::ReportError(QStringLiteral("OCX:Load"));
    }
    if (name == QLatin1String("sip"))
        return std::make_unique<SipLineProvider>(owner);
    if (name != kDefault) {
        modLog::WriteLogQuietly(QStringLiteral("Unknown line provider \"%1\"; the simulated lines are used").arg(name));
    }
    return std::make_unique<SimLineProvider>(owner);
}

QString StoredName()
{
    return reg_GetSettingString(kKeyPath, kValueName, kDefault).trimmed().toLower();
}

QString CheckName(const QString& name)
{
    const QString value = name.trimmed().toLower();
    if (value != QLatin1String("sim") && value != QLatin1String("sip"))
        return QStringLiteral("the line provider \"%1\" is neither sim nor sip").arg(name);
    return {};
}

void SetStoredName(const QString& name)
{
    if (const QString why = CheckName(name); !why.isEmpty())
        throw MorvekError(MorvekError::InvalidArgument, QStringLiteral("MorvekTapiMonitor"), why);
    const QString value = name.trimmed().toLower();
    // Comparing with the stored value first means that saving "SIP" over a stored "sip" writes
    // nothing.
    if (value != StoredName())
        reg_SaveSettingString(kKeyPath, kValueName, value);
}

} // namespace LineProviders
