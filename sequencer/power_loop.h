#pragma once
// The heater power loop and its over-temperature guard.

namespace modControl {
// Ends the test when the computed heater or the core temperature is over its limit;
// True when it did.
bool OverTempAbort();
}  // namespace modControl
