#pragma once
// The test state machine: one call per tick moves gTestState on.

namespace modControl {
// One tick of the test in the state gTestState.
void GateControl();
}  // namespace modControl

namespace modUtils {
// Stage index of the test state: |gTestState|, divided by 10 (rounded) above 10, so
// 20 gives 2 and -5 gives 5. Selects the averaging row of the readings.
short GetTestStage();
}  // namespace modUtils
