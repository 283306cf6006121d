#pragma once

#include <QString>

#include <optional>

// What may reach a line as a number to dial. A number comes from the call table (on the office
// server perhaps from a LAN peer), from applications on the bus and from the user: only digits,
// "+" in front, "*" and "#" pass, and the separators people type are dropped. Anything else, a
// SIP address, a header line, a control character, is refused with the reason, so that no text
// can steer the softphone to another host or into the request it sends.
namespace DialableNumber {

// Longest number passed on, separators dropped: an international number with a prefix, an
// extension and a PBX code fits.
constexpr int kMaxDigits = 32;
// Longest text looked at at all.
constexpr int kMaxText = 256;

// The number to dial, or nothing, with *why (when given) saying what was wrong.
std::optional<QString> Normalise(const QString& text, QString* why = nullptr);

} // namespace DialableNumber
