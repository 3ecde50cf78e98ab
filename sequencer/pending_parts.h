#pragma once
// Procedures of the power loop, the equilibrium test, the read-set processing and
// the termination that the state machine calls, declared here until their own
// headers land; every body is a stand-in.
#include <array>

extern float gConvergence;                               // convergence of the equilibrium test, %
extern std::array<std::array<float, 6>, 4> gReadings;    // [Tc column 1..3][row 0..5]
extern std::array<std::array<float, 6>, 3> gVIReadings;  // [1 V, 2 A][row 0..5]
extern std::array<float, 7> gPowerReadings;              // [2] latest W

namespace modControl {
void PwrAdjPID(bool init);
float I_FrPower(float power);
void AdjustICommand(float powerCmd, float powerMeasured);
void UpdatePowerHistory(bool reset);
bool OverTempAbort();
bool EquilibPcOk(float threshold);
bool BaseTempIsStable();
}  // namespace modControl

namespace modUtils {
void SetThickTempAdj(bool reset);
}  // namespace modUtils
