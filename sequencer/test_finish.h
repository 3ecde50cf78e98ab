#pragma once
// Test finish: batch steps, baseline power points, saving the result, the common end.
namespace modControl {
// A finished (5) or aborted (-5) test, batch step or baseline power point.
void FinishCurrentTest();
// Reports a failed save and ends the test: no further step, loop or result follows.
void DataSaveFailMsg(short context);  // 1 batch, 2 baseline, 3 test completion
}  // namespace modControl
