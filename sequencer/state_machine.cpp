#include "sequencer/state_machine.h"

#include <cstdlib>

#include "core/globals.h"
#include "platform/vb_format.h"

namespace modControl {

void GateControl() {
    // Stand-in until the full procedure is built: the test stays in its state; no output
    // is touched, so a heater that is off stays off.
}

}  // namespace modControl

namespace modUtils {

short GetTestStage() {
    const int state = std::abs(static_cast<int>(gTestState));
    return static_cast<short>(state > 10 ? Vb::CInt(state / 10.0) : state);
}

}  // namespace modUtils
