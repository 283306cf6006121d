#include "TextConvert.h"

#include "MorvekError.h"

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
    const double rounded = std::nearbyint(value); // the default rounding mode: half to even
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        throw MorvekError(MorvekError::Overflow, kSource, QStringLiteral("Overflow"));
    return static_cast<qint32>(rounded);
}

bool isNumber(const QString& text)
{
    try {
        toInt32(text);
        return true;
    } catch (const MorvekError&) {
        return false;
    }
}

bool toBool(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double value = 0;
    if (!parseNumber(trimmed, value))
        throw MorvekError(MorvekError::TypeMismatch, kSource, QStringLiteral("Type mismatch"));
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

} // namespace TextConvert
