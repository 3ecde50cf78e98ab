#pragma once
// The older program's own chiller switching: at test start, before a test step, and the
// operator's prompt under manual control, each judged by the coolant flow.
namespace modChiller {
// Switches the chiller on for a test (forced under serial control, a prompt under manual
// control outside calibration mode), unless a PCM test is chosen; calibration mode drops
// the PCM choice. Re-arms the idle switch-off.
void ChillerOnAtTestStart(short ignored);
}  // namespace modChiller

namespace modUtils {
// True when the chiller is, or was brought, in that state: under serial control a forced
// switch unless the coolant flow already says so, under manual control the prompt.
bool SetChillerOnOff(bool state);
// Asks the operator to switch the chiller unless the coolant flow already matches; True
// when it matches afterwards.
bool PromptChillerOnOff(bool state);
}  // namespace modUtils
