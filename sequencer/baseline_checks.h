#pragma once
// Baseline data and the instrument's internal-resistance checks.
#include <QString>
#include <array>
#include <optional>

// The arithmetic of the internal resistances, over plain values.
namespace BaselineMath {

// One baseline point: heater power (W), R12, R20 and R30 (K/W).
using InternalRRow = std::array<float, 4>;
// Rows 1..10: the points of the baseline file in decreasing power; row 0 unused.
using InternalRTable = std::array<InternalRRow, 11>;

constexpr float kLimitFactor = 1.8f;     // a looked-up resistance stays within normal / 1.8 .. normal × 1.8
constexpr float kRatio23Limit = 1.9f;    // Tc2-to-Tc3 over normal
constexpr float kRR30Limit = 1.8f;       // Tc3-to-coolant over normal
constexpr int kRelaxedSerial = 1140612;  // the one instrument whose Tc3-to-coolant limit is doubled
constexpr float kCheckedAbovePower = 100;  // W; at or below it every stack passes

// The point a baseline data string gives ("P,V,I,Tc1,Tc2,Tc3,..., set point"). The
// set point is the number in the line's last two characters, so a one-digit one reads
// as 0. The line is consumed up to Tc3. None when it lacks a field or gives power 0.
std::optional<InternalRRow> RowFromDataString(QString& line);

// Resistance of a kind (1 R12, 2 R20, 3 R30) at a heater power, from the table; the
// normal value when the table is not usable (first point below 100 W, a baseline test
// running) or the power is below 3 W. Interpolated between points, toward 0 at 0 W
// below the last one, and kept within normal / 1.8 .. normal × 1.8 unless noLimit.
float LookUp(const InternalRTable& table, short kind, float power, float normal, bool noLimit,
             bool baselineRunning);

// What the stack check finds, from the measured ratios to normal.
struct StackVerdict {
    bool ok = true;
    float messageKind = 0;   // 2.0 Tc2 to Tc3, 3.0 Tc3 to coolant; 0 none
    float messageValue = 0;  // ratio the operator is shown
};
StackVerdict JudgeStack(float ratio23, float rr30, float powerCmd, int serialNumber);

}  // namespace BaselineMath

namespace modUtils {
// Takes the data string of baseline test n (1..10) into the internal-resistance
// table; False (after abort type 10) when it cannot be parsed. The line is consumed.
bool ParseBaselineLine(QString& line, short n);
// At the end of a baseline power point: False when the stack is abnormal or its check
// could not be written (the baseline then ends).
bool InternalResistanceCheck();
// The operator's message for an abnormal internal resistance (kind 2.0 or 3.0).
void InternalResistanceMsg(float kind, float value);
// Internal resistance (kind 1 R12, 2 R20, 3 R30) at a heater power, K/W.
float InternalResistanceStats(short kind, float power, bool bNoLimit);
}  // namespace modUtils
