#pragma once

#include "clsCallInfo.h"

// What takes every change of a call from the monitor, in the order the program gave: the
// attached applications, the LAN, the call table, the calls file.
class iCallConsumer
{
public:
    virtual ~iCallConsumer() = default;
    virtual void TakeChange(const CallInfoPtr& record) = 0;
};

// Reports the error being handled (call it in a catch block) under the step's number, as the
// reports have always named them ("TapiMonitor:CallChanged(160)").
void ReportCallChangedStep(int number);

// One step of a consumer: a failure is reported under the step's number and costs only that
// consumer. False when it failed.
template <typename Action> bool CallChangedStep(int number, Action&& action)
{
    try {
        action();
        return true;
    } catch (...) {
        ReportCallChangedStep(number);
        return false;
    }
}
