// Orvalis's data-acquisition layer over the Data Translation module is not built yet.
// Until it is, the program runs without instrument input and output, and these are
// the procedures the shared code calls: each answers as for a module that is not
// there (no board, the reading that stops a test), never as a success, and none
// drives an output, so nothing can switch the heater on.
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls.h"

namespace modDasCalls {

// No module found: the layer never becomes ready.
void InitializeDAS() {}
bool DasReady() { return false; }

// The older models' cycle is driven by the module's buffer-done event; their one-second
// timer stays off, so a tick has nothing to read.
void ReadCycle() {}
void StartADReads() {}
void StopADReads() { TheAcquisitionTimer().SetEnabled(false); }
void FreeADBuffer() { TheAcquisitionTimer().SetEnabled(false); }

// The readings that stop a test: hi-limit tripped (line 0), not clear of the limit
// (line 1), coolant not flowing (line 2).
bool DinLineState(int line) { return line != 1; }

void WriteAnalogLine(int, float) {}
void SetDoutLine(int, bool) {}

// No enclosure: the door reads as not latched, and there is no lock to drive.
bool EnclosureLatched() { return false; }
bool SetEnclosureLock(bool) { return true; }

}  // namespace modDasCalls
