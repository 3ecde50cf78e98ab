#include "sequencer/pending_parts.h"

#include "core/globals.h"
#include "instrument/pressure/contact_pressure.h"
#include "sequencer/sequencer_globals.h"

// Stand-in until the full procedures are built: no power is ever commanded, the
// equilibrium test never passes, and terminating only puts the state to ready.
float gConvergence = 15;
std::array<std::array<float, 6>, 4> gReadings{};
std::array<std::array<float, 6>, 3> gVIReadings{};
std::array<float, 7> gPowerReadings{};

namespace modControl {
void PwrAdjPID(bool) { gPowerCmd = 0; }
float I_FrPower(float) { return 0; }
void AdjustICommand(float, float) {}
void UpdatePowerHistory(bool) {}
bool OverTempAbort() { return false; }
bool EquilibPcOk(float) { return false; }
bool BaseTempIsStable() { return false; }
}  // namespace modControl

namespace modUtils {
void SetThickTempAdj(bool) {}
}  // namespace modUtils
