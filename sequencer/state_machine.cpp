#include "sequencer/state_machine.h"

#include <cstdlib>

#include "core/globals.h"
#include "platform/vb_format.h"

namespace modUtils {

short GetTestStage() {
    const int s = std::abs(gTestState);
    return static_cast<short>(s > 10 ? Vb::CInt(s / 10.0) : s);
}

}  // namespace modUtils

namespace modControl {

// Stand-in until the full procedure is built: the histories keep what they hold.
void UpdateTempHistories(bool /*reset*/) {}

// Stand-in until the full procedure is built: the sample temperature counts as close
// (it only decides whether the convergence figure is shown).
bool SampleTempClose(bool /*setPegged*/) { return true; }

}  // namespace modControl
