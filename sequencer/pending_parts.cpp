#include "sequencer/pending_parts.h"

#include "core/globals.h"
#include "instrument/pressure/contact_pressure.h"
#include "sequencer/sequencer_globals.h"

// Stand-in until the full procedures are built: no power is ever commanded, the
// equilibrium test never passes, and terminating only puts the state to ready.
float gConvergence = 15;

namespace modControl {
void PwrAdjPID(bool) { gPowerCmd = 0; }
float I_FrPower(float) { return 0; }
void AdjustICommand(float, float) {}
void UpdatePowerHistory(bool) {}
bool EquilibPcOk(float) { return false; }
bool BaseTempIsStable() { return false; }
}  // namespace modControl

namespace modUtils {}  // namespace modUtils
