#pragma once
// Equilibrium arithmetic over plain values: how much of the present power and of the
// core-to-base difference still stems from changes that have not settled with the
// stack's time constant, and the base-temperature stability test.
#include <array>

#include "core/logs.h"  // PowerHistoryTable

namespace Convergence {

constexpr int kSlots = 15;
constexpr float kNotConverged = 15;

// The stack's time constant, s, from the model's time-constant factor.
float TimeConstant(float factor);

// Convergence figure in percent of history rows 1..rows (columns 1 elapsed s,
// 3 power, 5 Tc1 - Tc3): 110 x the sum of the unsettled fractions of power and dT.
// Throws OrvalisError when the newest power or dT is 0 or the figure overflows.
float Figure(const modFileUtils::PowerHistoryTable& table, int rows, float tau);

// Shifts the figure into slot 0 (the oldest drops out); returns the mean of the history.
float Push(std::array<float, kSlots>& history, float figure);
// Every slot at or below the limit.
bool AllWithin(const std::array<float, kSlots>& history, float limit);

// The base is stable when its newest minute mean lies less than 1 K from the one
// four minutes older, or when that one is not there yet (0).
bool BaseStable(float newest, float fourMinutesOlder);

}  // namespace Convergence
