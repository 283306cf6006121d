/*
 * Reports the current error under a consumer step's number, for CallChangedStep.
 */
#include "iCallConsumer.h"

#include "modLog.h"

void ReportCallChangedStep(int number)
{
    modLog::ReportError(QStringLiteral("TapiMonitor:CallChanged(%1)").arg(number));
}
