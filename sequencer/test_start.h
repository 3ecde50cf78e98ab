#pragma once
// Test start: the checks and prompts before a test, the data file and the buttons.
#include "sequencer/test_finish.h"

namespace modUtils {
// Runs on the ready tick after a start request: each refusal ends the test; otherwise
// the test is in its initialise state with the heater power stage on.
void StartTestPrep();
// Names the data file and sets the buttons for a running test; False: refused.
bool StartButtSetup();
// A baseline test is under way, from its start until it has ended: its instructions have
// the operator close the cleaned test surfaces on each other, with no sample between.
bool BaselineTestRunning();
// A surface test is under way, from its start until it has ended: its instructions have
// the operator close the cleaned test surfaces on a drop of silicone oil, with no sample
// between.
bool SurfaceTestRunning();

// Steps of the start that each program defines its own way (sequencer/test_start_mc.cpp,
// older/test_start_older.cpp).
// The chiller as the start begins; False refuses the start.
bool PrepareChillerForStart();
// Start, Stop and the tools of the main window as a test runs.
void SetButtonsForRunningTest();
// Browse Data once the commanded temperature lets the test go on.
void GreyBrowseDataForRunningTest();
// The hardware at the end of the start: the chiller and the PCM pre-heat, the heaters line
// and the heater power stage. True when the test goes on; False when it has ended.
bool PrepareHardwareForTest();
}  // namespace modUtils
