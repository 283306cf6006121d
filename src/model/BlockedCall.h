#pragma once

#include <QString>

class clsCallInfo;

// How a call from a number on the block list is told apart everywhere: its message reads
// "Blocked" (so the calls file and the LAN keep their formats and a peer sees the mark too), and
// only an incoming call that nobody took can carry it. Such a call is no missed call: the user
// asked not to hear of it.
namespace BlockedCall {

// The message of a blocked call, as the calls file and the wire carry it (never translated).
inline constexpr char kMessageText[] = "Blocked";
inline const QString kMessage = QString::fromLatin1(kMessageText);

bool IsBlocked(const clsCallInfo& record);
// The same for a row read from the calls file: its direction, whether it was connected, its message.
bool IsBlocked(bool incoming, bool wasConnected, const QString& message);
// An incoming call that ended unanswered and was not blocked.
bool MissedForUser(const clsCallInfo& record);

} // namespace BlockedCall
