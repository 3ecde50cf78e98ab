#pragma once
// The gauge's thermal-expansion adjustment: the heated stack grows slowly with its
// temperature above the gauge's zeroing temperature. Modelled as one increment a
// minute, each settling with a first-order lag; the sum is gThickTempAdj (inch).
#include <array>

namespace modUtils {

// reset True: starts the model afresh (the adjustment as ThickTempAdjAfterReset says).
// False: one update when it is due (one a minute; an overdue one on each call until the
// due time lies ahead again).
void SetThickTempAdj(bool reset);
// The adjustment a reset leaves until the first update: each program defines it
// (sequencer/thickness_adjustment_mc.cpp, older/targets_older.cpp).
float ThickTempAdjAfterReset();

// ---- The arithmetic, over values ----
// One update of the model with the stack dT kelvin above the zeroing temperature:
// history[0] holds the settled part, history[1..step] the increments, oldest first;
// sum is the expansion target reached so far. perKelvin is the expansion (inch/K),
// lagMinutes the time constant. Returns the new adjustment, inch.
float ThickAdjUpdate(std::array<float, 201>& history, short& step, float& sum, float dT, float perKelvin,
                     float lagMinutes);

}  // namespace modUtils
