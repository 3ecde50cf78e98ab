// The older program's steps of the finish of a test: a PCM test's batch step bakes again,
// every repeating loop ends as a test does, and there is no surface evaluation.
#include "core/file_lists.h"
#include "core/main_window.h"
#include "instrument/chiller/chiller_control.h"
#include "older/test_init_older.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/test_finish.h"

namespace modControl {

bool PrepareBatchStepHardware() { return !gbPCMTest || okTestInit(); }

bool LoopKeepsTestRunning() { return false; }

// The data-file box keeps its text.
void ForgetAbortedBaselineName() {}

void BookSavedResult() {
    if (gbBaseLineTest) modFileUtils::RefreshBaselineComboList(true);
}

}  // namespace modControl
