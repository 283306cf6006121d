/*
 * Classifies call records: a blocked call is incoming, never connected and carries exactly
 * kMessage; a missed call counts for the user only when it is not blocked.
 */
#include "BlockedCall.h"

#include "clsCallInfo.h"

namespace BlockedCall {

bool IsBlocked(bool incoming, bool wasConnected, const QString& message)
{
    return incoming && !wasConnected && message == kMessage;
}

bool IsBlocked(const clsCallInfo& record)
{
    return IsBlocked(record.Incoming(), record.WasConnected(), record.LastMsg());
}

bool MissedForUser(const clsCallInfo& record)
{
    return record.Missed() && !IsBlocked(record);
}

} // namespace BlockedCall
