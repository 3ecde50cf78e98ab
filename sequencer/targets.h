#pragma once
// Temperature targets and the chiller set-point search.

namespace modControl {
// Chooses the commanded sample temperature (baseline 0 °C, surface 35 °C with the
// chiller at 18 °C; else the batch step's or the sample temperature).
void SetTempComd();
void SetInitTc1TargetTemp();
// Moves the Tc1 target by what the middle of the sample still lacks.
void NewTc1TargetTemp();
// Searches the set point and target that bring the sample to its command.
void AchieveSampleTemp();
// Whether TsDesired is in reach at R; newSetPt the set point to change to (0 none).
bool TsAchievable(float R, short TsDesired, short& newSetPt);
// Sample temperature and heater power at a set point, with the heater at its limit (bMax)
// or at the normal power; R = 0 uses the present result.
void GetTsW(float SetPt, float R, float& Ts, float& W, bool bMax, bool bDefaultNet);
// Normal heater power for a sample resistance (0 = the present result), W.
float PowerForR(float R);
// Sets the network terms for the sample resistance Rs (bDefault: the model's normal
// internal resistances).
void CalcNetworkR(float Rs, bool bDefault);
}  // namespace modControl
