#pragma once
// Ending a test and the heater power stage.

namespace modUtils {
// Ends the running test: heater current 0, ready state; quiet writes no record.
void TerminateTest(bool quiet);
}  // namespace modUtils
