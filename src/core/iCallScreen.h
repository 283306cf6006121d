#pragma once

#include "clsCallInfo.h"

// What looks at a change of a call on this monitor's own lines before the consumers hear of it:
// it may mark the record, and it may hold an offered call back until its caller is known (a
// call that must not pop up a window must not show before its number says so). A held call is
// handed on later through the monitor's CallChanged.
class iCallScreen
{
public:
    virtual ~iCallScreen() = default;
    // callerKnown: this change brought the calling party's number, or the word that it is
    // withheld. False holds the change back.
    virtual bool Admit(const CallInfoPtr& record, bool callerKnown) = 0;
    // Whether the screen still waits for this call's caller (a withheld number's event, which
    // changes nothing else, is then handed to Admit all the same).
    virtual bool WaitsForCaller(const clsCallInfo& record) const = 0;
};
