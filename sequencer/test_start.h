#pragma once
// Test start and finish.
namespace modUtils {
void StartTestPrep();
}  // namespace modUtils

namespace modControl {
void FinishCurrentTest();
void DataSaveFailMsg(short context);  // 1 batch, 2 baseline, 3 test completion
}  // namespace modControl
