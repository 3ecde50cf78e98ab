#pragma once
// The older program's own calibration procedures.
namespace modTcCal {
// Whether the coolant flows well enough for a heater calibration step: the flow sensor
// when one is fitted, else the lower stage's Tc3 against the chiller set point, with
// less room the more it has risen since the previous call. strict: the check just before
// the heater power stage is switched on, which allows only 2 degrees above the set point.
bool CoolantFlowOk(bool strict);
}  // namespace modTcCal
