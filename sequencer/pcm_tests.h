#pragma once
// Phase-change material tests: the pre-heat that melts and bakes the sample before
// it is measured.
namespace modControl {
// reset (state -1) forgets the ramp; otherwise, at most once per 60 s of test time,
// the core target follows the stack around the melt temperature.
void PcmRampTc1Target(bool reset);
// One stage-2 tick of the bake: arms the bake time once the sample is above the melt
// temperature, works the heaters line as a thermostat, and at the end of the bake
// switches the chiller on and restarts the test at -1 (or ends it). False when the test
// has ended in it (the over-temperature guard, or the end of the bake): the tick's road
// stops there.
bool PCMbaking();
void ResetPcmBakeTimer();  // the bake deadline is disarmed
}  // namespace modControl
