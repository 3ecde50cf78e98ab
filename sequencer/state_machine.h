#pragma once
// The test state machine's helpers that other parts of the sequencer call.

namespace modUtils {
// Stage index of the test state: |gTestState|, divided by 10 (rounded) above 10.
short GetTestStage();
}  // namespace modUtils

namespace modControl {
// Per-tick core and base temperature histories; reset clears them.
void UpdateTempHistories(bool reset);
// True when the sample temperature is close to its command; setPegged also sets the
// main window's pegged flag.
bool SampleTempClose(bool setPegged);
}  // namespace modControl
