#pragma once
// Test start: the checks and prompts before a test, the data file and the buttons.
#include "sequencer/test_finish.h"

namespace modUtils {
// Runs on the ready tick after a start request: each refusal ends the test; otherwise
// the test is in its initialise state with the heater power stage on.
void StartTestPrep();
// Names the data file and sets the buttons for a running test; False: refused.
bool StartButtSetup();
}  // namespace modUtils
