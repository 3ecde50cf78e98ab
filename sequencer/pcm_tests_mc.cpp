// Orvalis_MC's steps of the end of a PCM bake; the older program has its own
// (older/state_machine_older.cpp).
#include "sequencer/pcm_tests.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/termination.h"

namespace modControl {

// The main window does not start a PCM test under manual chiller control: it ends here.
void EndBakeUnderManualChiller() { modUtils::TerminateTest(false); }

void RestartTestTimeAfterBake() { modUtils::ElapsedTime(true); }

}  // namespace modControl
