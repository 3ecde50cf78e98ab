#pragma once
// The gauge qualification sequence of the older program: one test point per contact
// pressure, Tc1 target and chiller set point of a fixed grid, one report row a point.
// It runs only while gbGaugeQual is set, which nothing in the program sets.

namespace modControl {

// One step of the sequence: in state -1 the next point is set up (chiller set point,
// Tc1 target, contact pressure and its 60 s settling) and the test goes to state 3; in
// state 5 the finished point's row is written and the next point starts, or the
// sequence ends in the ready state. Any other state ends the program.
void GaugeQualTest();
// Back to the first point of the grid.
void ResetGaugeQual();

}  // namespace modControl
