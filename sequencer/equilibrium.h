#pragma once
// Equilibrium on the globals: the convergence figure of the power history and the
// base-temperature stability that must hold before equilibrium is searched.

namespace modControl {

// Adds one figure to the convergence history; True when all 15 lie at or below the
// limit (%).
bool EquilibPcOk(float limit);
// True when the base temperature is stable; otherwise says so on the status bar and
// keeps the convergence history filling.
bool BaseTempIsStable();

}  // namespace modControl
