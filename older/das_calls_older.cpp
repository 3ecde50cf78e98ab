// Orvalis's data-acquisition layer over the Data Translation module is not built yet:
// until it is, the program starts without instrument input and output.
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls.h"

namespace modDasCalls {
void InitializeDAS() {}
// The older models' cycle is driven by the module's buffer-done event; their one-second
// timer stays off, so a tick has nothing to read.
void ReadCycle() {}
void FreeADBuffer() { TheAcquisitionTimer().SetEnabled(false); }
// No module, no flow switch to read: report the line high (coolant not flowing), the
// reading that stops a test rather than lets it run.
bool DinLineState(int) { return true; }
}  // namespace modDasCalls
