#pragma once
// The older program's preparation of the hardware before a test or a test step.
namespace modControl {
// Clears the bake deadline, switches the chiller on for a normal test and off for a PCM
// test, and the heater power stage on; both are always asked. When both did what was
// asked, arms the PCM pre-heat and sets the heaters line for it. True on success; the
// chiller and power procedures report their own failures.
bool okTestInit();
}  // namespace modControl
