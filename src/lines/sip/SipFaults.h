#pragma once

#include <QString>

// The "sip" provider's fault codes: the code of line event 9 when the softphone is lost, and the
// result of an operation that it could not do. Text gives each in words (operation 8).
namespace SipFaults {

inline constexpr qint32 kNotRunning = 1001;
inline constexpr qint32 kNoControl = 1002;
inline constexpr qint32 kExited = 1003;
inline constexpr qint32 kNoSuchCall = 1004;
inline constexpr qint32 kLineBusy = 1005;
inline constexpr qint32 kNoBroker = 1006;

QString Text(qint32 code);

} // namespace SipFaults
