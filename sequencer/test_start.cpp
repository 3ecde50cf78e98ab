#include "sequencer/test_start.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "instrument/pressure/contact_pressure.h"
#include "sequencer/heater_power.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"
#include "sequencer/termination.h"

namespace modUtils {
// Stand-in until the full procedure is built: the start request is taken, the test
// goes to its initialise state with the heater power stage on, without the checks.
void StartTestPrep() {
    gbStartRequest = false;
    modControl::SetTempComd();
    gTestState = -1;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("StartTestPrep: "));
    HeaterPowerOnOff(true);
}
// Stand-in until the full procedure is built: the data file is not named.
bool StartButtSetup() {
    gbTerminatePending = false;
    gbStopRequest = false;
    return true;
}
}  // namespace modUtils

namespace modControl {
// Stand-in until the full procedure is built: nothing is saved; the common end only:
// the heater current to 0, and the test ends unless it repeats (the state machine then
// schedules its next run).
void FinishCurrentTest() {
    gCurrentCmd = 0;
    modUtils::WriteAnalogCommand(gCurrentCmd, 0);
    if (gLoopCount != 0) return;
    gbTerminatePending = true;
}
// Stand-in until the full procedure is built: the test ends.
void DataSaveFailMsg(short) { modUtils::TerminateTest(false); }
}  // namespace modControl
