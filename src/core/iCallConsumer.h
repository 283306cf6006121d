#pragma once

#include "clsCallInfo.h"

#include <functional>

// What takes every change of a call from the monitor, in the order the program gave: the
// attached applications, the LAN, the call table, the calls file.
class iCallConsumer
{
public:
    virtual ~iCallConsumer() = default;
    virtual void TakeChange(const CallInfoPtr& record) = 0;
};

// One step of a consumer: a failure is reported under the step's number, as the reports have
// always named them ("TapiMonitor:CallChanged(160)"), and costs only that consumer. False when it
// failed.
bool CallChangedStep(int number, const std::function<void()>& action);
