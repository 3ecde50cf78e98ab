#include "sequencer/safety_checks.h"

#include "instrument/daq/das_calls.h"
#include "sequencer/termination.h"

namespace modUtils {

bool TcOutOfRange(float reading, bool lowOnly) { return reading < 3.0f || (!lowOnly && reading > 230.0f); }

void HiLimitCheck() {
    // Stand-in until the full procedure is built: a tripped hi-limit ends the test
    // without the operator's messages; flow and enclosure are not checked.
    if (modDasCalls::DasReady() && modDasCalls::DinLineState(0)) TerminateTest(false);
}

}  // namespace modUtils
