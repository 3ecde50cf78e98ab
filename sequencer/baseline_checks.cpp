/*
 * Turns baseline data strings into a table of heater power against three thermal resistances,
 * reads resistances back from it, and judges the stack at the end of a baseline point.
 * BaselineMath works on plain values. modUtils ties it to the globals gInternalRTable, gConst,
 * gReadings and gPowerCmd, and to the operator's message and the saved check. Lines must arrive
 * with n = 1 first, because that call clears the table. Any failure clears the whole table, so
 * lookups fall back to the normal values until a new baseline is parsed.
 */
#include "sequencer/baseline_checks.h"

#include <cmath>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/errors.h"
#include "platform/vb_format.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"

namespace BaselineMath {

namespace {

// The text before the first comma; none when the line holds no comma.
std::optional<QString> ReadField(const QString& line) {
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0) return std::nullopt;
    return line.left(comma);
}
// Removes the text up to and including the first comma; a line without one stays.
void DropField(QString& line) { line = line.mid(line.indexOf(u',') + 1); }

}  // namespace

// The walk leaves line starting at Tc3: two drops skip P and V, then each loop pass drops one more
// field before reading Tc1, Tc2 and Tc3 in turn.
std::optional<InternalRRow> RowFromDataString(QString& line) {
    const std::optional<QString> power = ReadField(line);
    if (!power) return std::nullopt;
    const float p = static_cast<float>(Vb::Val(*power));
    DropField(line);
    DropField(line);
    std::array<float, 3> t{};
    for (float& tc : t) {
        DropField(line);
        const std::optional<QString> field = ReadField(line);
        if (!field) return std::nullopt;
        tc = static_cast<float>(Vb::Val(*field));
    }
    // Power 0 is rejected only after every field has been read, and before it is divided by.
    if (p == 0) return std::nullopt;
    const float setPt = static_cast<float>(Vb::CInt(Vb::Val(line.right(2))));
    // Worked example: P 100, Tc1 80, Tc2 60, Tc3 40 and set point 20 give {100, 0.2, 0.4, 0.2}.
    const InternalRRow row{p, (t[0] - t[1]) / p, (t[1] - setPt) / p, (t[2] - setPt) / p};
    // A NaN or infinite value from the parsed numbers rejects the whole row.
    for (float v : row)
        if (!std::isfinite(v)) return std::nullopt;
    return row;
}

float LookUp(const InternalRTable& table, short kind, float power, float normal, bool noLimit,
             bool baselineRunning) {
    if (kind < 1 || kind > 3) return normal;
    // An empty or cleared table has 0 W in row 1, so it fails the 100 W test and the normal value
    // is used.
    if (table[1][0] < 100 || baselineRunning || power < 3) return normal;
    const size_t k = size_t(kind);
    size_t i = 1;
    while (i <= 10 && !(table[i][0] < power)) ++i;
    if (i > 10) return normal;
    float v = table[i][k];
    if (i > 1) {
        const InternalRRow& above = table[i - 1];
        const InternalRRow& below = table[i];
        // Worked example: rows (200 W, 0.5) and (100 W, 0.3) at 150 W give 0.2 × 50 / 100 + 0.3 =
        // 0.4. An unfilled row of 0 W below the last point makes the line run to 0.
        v = (above[k] - below[k]) * (power - below[0]) / (above[0] - below[0]) + below[k];
    }
    if (noLimit) return v;
    if (normal == 0) return normal;  // no ratio to a normal value of 0
    // Worked example: with normal 0.3, a value of 0.6 is a ratio of 2, which exceeds 1.8, so 0.54
    // is returned.
    if (v / normal > kLimitFactor)
        v = normal * kLimitFactor;
    else if (v / normal < 1 / kLimitFactor)
        v = normal / kLimitFactor;
    return v;
}

// The checks run in this order: power at or below the limit passes first, then the Tc2-to-Tc3
// ratio, then Tc3 to coolant. A NaN ratio fails each comparison, so a NaN rr30 passes.
StackVerdict JudgeStack(float ratio23, float rr30, float powerCmd, int serialNumber) {
    if (!(powerCmd > kCheckedAbovePower)) return {};
    if (ratio23 > kRatio23Limit) return {false, 2.0f, ratio23};
    if (!(rr30 > kRR30Limit)) return {};
    if (serialNumber != kRelaxedSerial) return {false, 3.0f, rr30};
    // This instrument's stack reads twice the normal value; it is shown halved.
    if (rr30 > 2 * kRR30Limit) return {false, 3.0f, rr30 / 2};
    return {};
}

}  // namespace BaselineMath

namespace modUtils {

namespace {
// Any other kind gives 0, but LookUp returns before using it.
float NormalInternalR(short kind) {
    switch (kind) {
        case 1:
            return gConst[21];
        case 2:
            return gConst[23];
        case 3:
            return gConst[24];
        default:
            return 0;
    }
}
void ClearInternalRTable() {
    for (auto& row : gInternalRTable) row.fill(0);
}
}  // namespace

// Any n from 0 to 10 is stored, including row 0.
bool ParseBaselineLine(QString& line, short n) {
    if (n == 1) ClearInternalRTable();
    const std::optional<BaselineMath::InternalRRow> row = BaselineMath::RowFromDataString(line);
    if (row && n >= 0 && n <= 10) {
        gInternalRTable[size_t(n)] = *row;
        return true;
    }
    // A bad line empties every row, not only row n.
    ClearInternalRTable();
    AbortErrors(10);
    return false;
}

float InternalResistanceStats(short kind, float power, bool bNoLimit) {
    return BaselineMath::LookUp(gInternalRTable, kind, power, NormalInternalR(kind), bNoLimit,
                                gbBaseLineTest);
}

bool InternalResistanceCheck() {
    const size_t row = size_t(gTestState);  // the finished state: the 30-reading means
    const float setPt = gChillerSetPt;
    // The error is thrown before either division, so no resistance is computed from a zero power.
    if (gPowerCmd == 0) throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
    const float r20 = (gReadings[2].at(row) - setPt) / gPowerCmd;
    const float r30 = (gReadings[3].at(row) - setPt) / gPowerCmd;
    const float rr20 = r20 / gConst[23];
    const float rr30 = r30 / gConst[24];
    // The excess of the Tc2-to-Tc3 resistance over the difference of the two normals, as a ratio.
    const float ratio23 = (r30 - r20) / (gConst[24] - gConst[23]);
    const BaselineMath::StackVerdict verdict =
        BaselineMath::JudgeStack(ratio23, rr30, gPowerCmd, gSerialNumber);
    if (!verdict.ok) InternalResistanceMsg(verdict.messageKind, verdict.messageValue);
    // The check is saved even when the stack fails, and both the verdict and the save must
    // succeed.
    const bool saved = testDataSvc().SaveBLCheck(r20, r30, rr20, rr30, ratio23, BaselineMath::kRR30Limit);
    return verdict.ok && saved;
}

// Any kind other than 2.0 or 3.0 shows nothing. The value is shown as a percentage: 2.1 becomes
// "210".
void InternalResistanceMsg(float kind, float value) {
    QString text;
    if (kind == 3.0f)
        text = QStringLiteral("The Tc3-to-coolant thermal resistance is +");
    else if (kind == 2.0f)
        text = QStringLiteral("The Tc2-to-Tc3 thermal resistance is +");
    else
        return;
    text += Vb::Format(value * 100, "#") + "% of normal.\r\n" +
            "See the Troubleshooting section of the Operators Manual. \r\n" +
            "If this problem persists, contact Brenmark.";
    ShowGeneralMessage(text, QStringLiteral("Abnormal Internal Resistances"));
}

}  // namespace modUtils
