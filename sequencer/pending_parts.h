#pragma once
// Procedures of the power loop, the equilibrium test, the read-set processing and
// the termination that the state machine calls, declared here until their own
// headers land; every body is a stand-in.
#include <array>

extern float gConvergence;  // convergence of the equilibrium test, %

namespace modControl {
void PwrAdjPID(bool init);
float I_FrPower(float power);
void AdjustICommand(float powerCmd, float powerMeasured);
void UpdatePowerHistory(bool reset);

bool EquilibPcOk(float threshold);
bool BaseTempIsStable();
}  // namespace modControl

namespace modUtils {}  // namespace modUtils
