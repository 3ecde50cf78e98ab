#include "sequencer/sequencer_globals.h"

#include "platform/global_state.h"

// Each block's reset is the one place that states its start values; they are given at load.

// ---- Power loop and equilibrium ----
float gPowerCmd;

void ResetPowerLoopGlobals() { gPowerCmd = 0; }

[[maybe_unused]] const bool kPowerLoopStartValues = RegisterGlobals(&ResetPowerLoopGlobals);

// ---- Termination ----
bool gbHeaterPower;
bool gbPCMBaking;
bool gLampOn;

void ResetTerminationGlobals() { gbHeaterPower = gbPCMBaking = gLampOn = false; }

[[maybe_unused]] const bool kTerminationStartValues = RegisterGlobals(&ResetTerminationGlobals);
