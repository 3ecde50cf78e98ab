#include "sequencer/termination.h"

#include "core/globals.h"
#include "instrument/pressure/contact_pressure.h"

namespace modUtils {

// Stand-in until the full procedure is built: the heater current goes to 0 and the
// test returns to the ready state.
void TerminateTest(bool /*quiet*/) {
    float off = 0;
    WriteAnalogCommand(off, 0);
    gTestState = -2;
}

}  // namespace modUtils
