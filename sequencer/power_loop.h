#pragma once
// The heater power loop on the globals: the power command of every tick, the heater
// current that delivers it, the power history and the over-temperature guard.

namespace modControl {

// One tick of the power law; initialise re-bases the integral once per test.
void PwrAdjPID(bool initialise);
// The tick's power loop; false when its over-temperature guard has ended the test, whose
// road then goes no further in this tick.
bool PowerLoopKeptTest();
// As the final averaging begins: the command it holds is the median of the equilibrium
// search's last minute and a half of commands, not the last one with its reading's noise.
void HoldPowerForAveraging();
// The highest power the heater may take in this tick, W.
float MaxHeaterPower(bool linearControl);
// The same in the given state (as if the test were in it), W.
float CeilingOfState(short state, bool linearControl);
// The one clamp every power the loop commands passes: the floor and the ceiling of the state, W.
float WithinCeiling(float power, short state, bool linearControl);
// Power of a baseline test's first point, W.
float BaselineStartPower();
// Starting power of a batch step, W.
float BatchInitPower();
// First current command for a power, A (0 after a reported error).
float I_FrPower(float power);
// Corrects gCurrentCmd toward the commanded power from the measured one and writes it.
void AdjustICommand(float& power, float& measured);
// Adds the history row of this tick (on even test seconds) and logs large power
// changes; reset starts a new history.
void UpdatePowerHistory(bool reset);
// Heater temperature computed from the core reading and the latest power, °C.
float ComputedTj();
bool TjOverLimit();
bool Tc1OverLimit();
// Ends the test when the core or the heater is too hot; True when it did. A measurement
// whose averaging is complete (the finishing state) is kept first.
bool OverTempAbort();

}  // namespace modControl
