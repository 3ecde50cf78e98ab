#pragma once
// Test start and finish.
namespace modUtils {
void StartTestPrep();
// Names the data file and sets the buttons for a running test; False: refused.
bool StartButtSetup();
}  // namespace modUtils

namespace modControl {
void FinishCurrentTest();
void DataSaveFailMsg(short context);  // 1 batch, 2 baseline, 3 test completion
}  // namespace modControl
