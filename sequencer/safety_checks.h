#pragma once
// The instrument's protective checks.

namespace modUtils {
// True when a thermocouple reading (°C) is below 3, or, unless lowOnly, above 230;
// exactly 3 and 230 are valid.
bool TcOutOfRange(float reading, bool lowOnly);
// The hardware hi-limit trip, coolant flow and enclosure, once a tick.
void HiLimitCheck();
}  // namespace modUtils
