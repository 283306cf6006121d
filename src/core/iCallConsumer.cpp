#include "iCallConsumer.h"

#include "modLog.h"

bool CallChangedStep(int number, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        modLog::ReportError(QStringLiteral("TapiMonitor:CallChanged(%1)").arg(number));
        return false;
    }
}
