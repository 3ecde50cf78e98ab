#include "sequencer/pcm_tests.h"

#include "sequencer/sequencer_globals.h"

namespace modControl {
// Stand-in until the full procedure is built: the target is not ramped.
void PcmRampTc1Target(bool) {}
// Stand-in until the full procedure is built: the bake ends at once.
bool PCMbaking() {
    gbPCMBaking = false;
    return true;
}
// Stand-in until the full procedure is built: there is no deadline yet.
void ResetPcmBakeTimer() {}
}  // namespace modControl
