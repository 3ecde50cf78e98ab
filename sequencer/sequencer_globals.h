#pragma once
// The test sequencer's globals, one block per concern. Each block's reset is the one
// place that states its start values; it is registered once and runs again before
// every test case.

// ---- Power loop and equilibrium ----
extern float gPowerCmd;  // heater power command, W; 0 in the ready state
void ResetPowerLoopGlobals();

// ---- Termination ----
extern bool gbHeaterPower;  // heater power stage on; written only by HeaterPowerOnOff
extern bool gbPCMBaking;    // the PCM pre-heat runs; TerminateTest clears it
extern bool gLampOn;        // blink phase of the status lamp (the utilities' LampOn)
void ResetTerminationGlobals();
