/*
 * Holds the heater power loop's arithmetic on plain values, so the loop's procedures can load
 * their globals, apply it and store the results. A Loop carries the proportional-integral state
 * from tick to tick: Init re-bases the integral so the law reproduces the present command,
 * Integrate adds each tick's error, and Clamp and LawTick keep the command within kMinPower and
 * the tick's ceiling. SearchCommands keeps the equilibrium search's recent commands in a ring for
 * their median. The history helpers append rounded rows to a 1-based table, fold it when it grows
 * long, and average its newest rows.
 */
#include "sequencer/power_law.h"

#include <algorithm>
#include <cmath>

#include "platform/vb_format.h"
#include "sequencer/substituted_steps.h"

namespace PowerLaw {

namespace {
// Above 800 rows the table folds to its newest 400; PowerAverage uses the newest 6.
constexpr short kFoldAbove = 800;
constexpr short kFoldTo = 400;
constexpr int kAverageRows = 6;
}  // namespace

void Init(Loop& loop, float tslopeNow) {
    loop.tslope = tslopeNow;
    // Solves LawPower = powerCmd for the integral: with a command of 100 W and an error of 2 K,
    // the integral is (100 − 60) / 2 = 20.
    loop.integral = (loop.powerCmd - kGainP * loop.tslope) / kGainI;
}

void Integrate(Loop& loop, float cyclePeriod) {
    // Only positive errors are capped, so a negative error unwinds the integral at full size.
    if (loop.linearControl) loop.integral += std::min(loop.tslope, kIntegrandCap) * cyclePeriod;
}

void Clamp(Loop& loop, float maxP, float tslopeNow) {
    if (loop.powerCmd < kMinPower) {
        loop.powerCmd = kMinPower;
        Init(loop, tslopeNow);
    } else if (loop.powerCmd > maxP) {
        loop.powerCmd = maxP;
        Init(loop, tslopeNow);
    }
}

bool LawTick(Loop& loop, short testState, short stage, float maxP, float tslopeNow) {
    // The law takes over only in stage 2, once the error has fallen below 10 K.
    if (loop.tslope < kLinearBelow && stage == 2 && !loop.linearControl) {
        loop.linearControl = true;
        Init(loop, tslopeNow);
    }
    if (loop.linearControl) {
        loop.powerCmd = LawPower(loop.tslope, loop.integral);
        Clamp(loop, maxP, tslopeNow);
    }
    // Equilibrium search: each change goes half way.
    if (testState == 3) loop.powerCmd = (loop.powerCmd + loop.previousPower) / 2;
    bool started = false;
    if (!loop.linearControl) {
        Clamp(loop, maxP, tslopeNow);
    } else if (!loop.linearLogged) {
        loop.linearLogged = true;
        // The first linear tick never raises the command above the last tick's, and it re-bases
        // the integral on the result.
        loop.powerCmd = std::min(loop.powerCmd, loop.previousPower);
        Init(loop, tslopeNow);
        started = true;
    }
    loop.previousPower = loop.powerCmd;
    return started;
}

float BatchInitPower(float lastPower, float chillerSetPt, float current, std::optional<float> previous,
                     float maxPower) {
    float p = lastPower;
    // For example, 100 W with coolant 20, current 60 and previous 40 gives 100 · 40 / 20 = 200 W.
    // A previous value equal to the coolant temperature is skipped, so there is no division by
    // zero.
    if (previous && *previous != chillerSetPt)
        p = lastPower * (current - chillerSetPt) / (*previous - chillerSetPt);
    if (!(p >= 10)) p = 10;  // also a result that is no number
    return std::min(p, maxPower);
}

float MaxHeaterPower(const CeilingInput& in) {
    if (in.secondModel) {
        // In the second model the first 60 s, before the law runs, and all of a bake are held to
        // kStartPower.
        float maxP = in.stateTime <= 60 && !in.linearControl ? kStartPower : in.maxPower;
        if (in.pcmBaking) maxP = kStartPower;
        if (maxP > 400 && in.heatersOn) maxP = 400;
        return maxP;
    }
    float margin = CoreTempAllowance(in.stage, in.stateTime);
    int firstEmpty = 8;
    for (int i = 0; i < 8; ++i) {
        if (in.coreHistory[i] == 0) {
            firstEmpty = i;
            break;
        }
    }
    // Slots fill up to the first 0. With slot 0 at 50 and slot 3 at 44, the margin is at least 6
    // K.
    if (firstEmpty > 1) margin = std::max(margin, in.coreHistory[0] - in.coreHistory[firstEmpty - 1]);
    float maxP = std::min((in.heaterLimit - margin - in.tc1) / in.heaterR, in.maxPower);
    if (in.netR > 0)
        maxP = std::min(maxP, (in.heaterLimit - in.chillerSetPt) / in.netR);
    else
        maxP = std::min(maxP, in.maxPower);
    // The target stays 2 K under the heater's maximum temperature.
    maxP = std::min(maxP, (in.heaterMax - 2 - in.tc1Target) / in.heaterR);
    // Never below the floor: a target past the heater's maximum would otherwise make it
    // negative, and the command and the integral with it.
    return std::max(maxP, kMinPower);
}

void SearchCommands::Add(float command) {
    ring_[size_t(count_ % kTicks)] = command;
    ++count_;
}

float SearchCommands::Median(float none) const {
    const int n = std::min(count_, kTicks);
    if (n == 0) return none;
    std::array<float, kTicks> sorted = ring_;
    const auto begin = sorted.begin();
    // With n = 4 and values 1, 3, 5, 7, upper is 5 and the largest of the lower half is 3, so the
    // median is 4.
    const auto upper = begin + n / 2;
    std::nth_element(begin, upper, begin + n);
    if (n % 2 == 1) return *upper;
    return (*std::max_element(begin, upper) + *upper) / 2;
}

float CurrentForPower(float power, bool secondModel, float heaterResistance, float heaterVolts) {
    float amperes = 0;
    if (secondModel) {
        if (heaterResistance > 0 && power >= 0) amperes = std::sqrt(power / heaterResistance);
    } else if (heaterVolts > 0) {
        amperes = power / heaterVolts;
    }
    return amperes * 0.8f;
}

std::optional<float> CurrentCorrection(float power, float measured, bool secondModel, float volts,
                                       float amperes, float currentCmd, float fallbackCurrent) {
    const float dP = power - measured;
    if (power < 3) return std::nullopt;
    if (std::fabs(dP) / power < 0.0002f) return std::nullopt;
    float d = 0;
    if (secondModel) {
        const float r = volts / amperes;
        // Current for the power when the resistance taken from the readings stays the same. A
        // point with no root falls back to the step toward the current the command needs.
        const float x = amperes * amperes + dP / r;
        d = x > 0 ? std::sqrt(x) - amperes : fallbackCurrent - currentCmd;
    } else {
        d = dP / volts;
    }
    // Only 90 % of the step is taken.
    return 0.9f * d;
}

std::array<float, 6> HistoryRow(int elapsedSec, float tslope, float powerCmd, float thickness, float dT) {
    // Slot 0 stays 0, as the table's rows start at 1.
    return {0,
            Vb::RoundAsShown(static_cast<float>(elapsedSec), 0),
            Vb::RoundAsShown(tslope, 2),
            Vb::RoundAsShown(powerCmd, 1),
            Vb::RoundAsShown(thickness, 4),
            Vb::RoundAsShown(dT, 2)};
}

void AppendHistoryRow(modFileUtils::PowerHistoryTable& table, short& rows, const std::array<float, 6>& row) {
    ++rows;
    if (table.size() <= static_cast<size_t>(rows)) table.resize(rows + 1);
    table[rows] = row;
    if (rows > kFoldAbove) {
        // At 801 rows, rows 402..801 move to rows 1..400 and the rest are cleared.
        std::copy(table.begin() + (rows - kFoldTo + 1), table.begin() + rows + 1, table.begin() + 1);
        std::fill(table.begin() + kFoldTo + 1, table.end(), std::array<float, 6>{});
        rows = kFoldTo;
    }
}

bool PowerRecordDue(float powerCmd, float lastLogged) {
    if (!(powerCmd > 0)) return false;
    // In double, so that exactly 7 % is no change worth a record.
    const double d = std::fabs(static_cast<double>(powerCmd) - lastLogged);
    // For example, 100 W against a logged 93 W gives exactly 0.07, so no record is due.
    return d / powerCmd > 0.07 && d > 2;
}

float PowerAverage(const modFileUtils::PowerHistoryTable& table, short rows, float powerCmd) {
    if (rows <= kAverageRows) return powerCmd;
    float sum = 0;
    // Column 3 holds the command. With 10 rows, rows 5..10 are averaged.
    for (int r = rows - kAverageRows + 1; r <= rows; ++r) sum += table[r][3];
    return sum / kAverageRows;
}

}  // namespace PowerLaw
