// The older program's steps of the state machine and of the end of a PCM bake.
#include "core/globals.h"
#include "core/test_log.h"
#include "older/chiller_older.h"
#include "sequencer/pcm_tests.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/termination.h"

namespace modControl {

const int kChillerIdleSec = 900;
const int kCoreHistoryLength = 5;

// The start preparation moves the test on from the ready state, in the same tick.
short StateForDueLoop() { return -2; }

void ReTickTestBoxes() {}

void SwitchChillerOnForTest() { modChiller::ChillerOnAtTestStart(0); }

// The search starts from the target heating ended with.
void NewTargetAfterHeating() {}

// The loop has ended as a finished test does; the read-set processing puts the state to
// -2 in this tick, and the ready state starts the next loop when it is due.
void AwaitNextLoop() {}

void EndBakeUnderManualChiller() {
    gTestState = -1;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("PCMbaking2: "));
    if (!modUtils::PromptChillerOnOff(true)) modUtils::TerminateTest(false);
}

}  // namespace modControl
