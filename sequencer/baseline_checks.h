#pragma once
// Baseline data and the instrument's internal-resistance checks.
namespace modUtils {
// Internal resistance (kind 1 R12, 2 R20, 3 R30) at a heater power, K/W.
float InternalResistanceStats(short kind, float power, bool bNoLimit);
}  // namespace modUtils
