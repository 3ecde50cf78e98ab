#include "sequencer/termination.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"

namespace modUtils {

void TerminateTest(bool /*quiet*/) {
    // Stand-in until the full procedure is built: heater current 0, the ready state and
    // the stopped look; the heaters line and lamp are left, nothing is logged.
    if (modDasCalls::DasReady()) {
        float zero = 0;
        WriteAnalogCommand(zero, 0);
    }
    gTestState = -2;
    frmMainSvc().StopButtSetup();
    gbTerminatePending = false;
}

void StatusLamp(bool /*off*/) {
    // Stand-in until the full procedure is built: the lamp is left as it is.
}

}  // namespace modUtils
