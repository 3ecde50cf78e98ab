#pragma once
// Phase-change material tests.
namespace modControl {
void PcmRampTc1Target(bool reset);
bool PCMbaking();
void ResetPcmBakeTimer();  // the bake deadline is disarmed
}  // namespace modControl
