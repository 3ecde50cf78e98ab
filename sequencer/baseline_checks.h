#pragma once
// Baseline data and the instrument's internal-resistance checks.
#include <QString>

namespace modUtils {
// Takes the data string of baseline test n (1..10) into the internal-resistance
// table; False (after abort type 10) when it cannot be parsed. The line is consumed.
bool ParseBaselineLine(QString& line, short n);
// At the end of a baseline power point: False when the stack is abnormal.
bool InternalResistanceCheck();
// The operator's message for an abnormal internal resistance (kind 2.0 or 3.0).
void InternalResistanceMsg(float kind, float value);
// Internal resistance (kind 1 R12, 2 R20, 3 R30) at a heater power, K/W.
float InternalResistanceStats(short kind, float power, bool bNoLimit);
}  // namespace modUtils
