#pragma once
// Test finish: batch steps, baseline power points, saving the result, the common end.
namespace modControl {
// A finished (5) or aborted (-5) test, batch step or baseline power point.
void FinishCurrentTest();
// A fault ends the test in its finishing tick (the core over its limit, a board fault), the
// averaging complete: the measurement is saved (the heater safe first) with the averaging's
// readings, as the last of its series, no further step, point or loop following; a baseline,
// never left half written, ends as aborted. The caller tells the fault and ends the test.
// Nothing outside the finishing state, nor again inside a finish under way.
void KeepFinishedMeasurement();
// Reports a failed save and ends the test: no further step, loop or result follows.
void DataSaveFailMsg(short context);  // 1 batch, 2 baseline, 3 test completion
}  // namespace modControl
