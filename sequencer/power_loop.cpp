#include "sequencer/power_loop.h"

#include "sequencer/termination.h"

namespace modControl {

bool OverTempAbort() {
    // Stand-in until the full procedure is built: the test is ended (heater current 0)
    // without the operator's message.
    modUtils::TerminateTest(false);
    return true;
}

}  // namespace modControl
