#pragma once
// The test state machine: one tick of a test, run by the read-set processing
// whenever no calibration runs, and the small helpers it uses every tick.
#include <functional>

namespace modControl {
void GateControl();
// Runs one step of a running test's tick; True when the step itself ended the test (a
// board fault at one of its writes): the tick's road then goes no further.
bool StepEndsTest(const std::function<void()>& step);
// Into stage 2 or 3; refused during the first 120 s of test time (the caller retries).
void SetForState23(bool resetTicks, short newState);
void SetStageLimits();
// The accuracy the operator chose (the macro's in a macro test): 0 standard, 1 high; anything
// else a file holds counts as standard. Indexes gEquilibLimit.
int AccuracyIndex();
float FinalStageDeadline();
void UpdateCyclePeriod();
void UpdateTempHistories(bool reset);
bool SampleTempClose(bool setPegged);
void ChillerIdleOff();
}  // namespace modControl

namespace modUtils {
short GetTestStage();
// Seconds since the test clock was reset; with reset, restarts it at 0.
int ElapsedTime(bool reset);
}  // namespace modUtils
