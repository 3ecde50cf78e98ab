#include "sequencer/convergence.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/errors.h"
#include "platform/vb_format.h"

namespace Convergence {

float TimeConstant(float factor) { return 200 * factor / 0.52f; }

namespace {
// exp(-age / tau) for the whole-second ages of the history, worked out once per time
// constant: the figure is taken twice a tick over up to 810 rows.
double DecayAt(double age, float tau) {
    static float cachedTau = 0;
    static std::vector<double> decay;
    if (tau != cachedTau) {
        decay.clear();
        cachedTau = tau;
    }
    if (age < 0 || age > 100000) return std::exp(-age / tau);
    const size_t i = static_cast<size_t>(age);
    while (decay.size() <= i) decay.push_back(std::exp(-double(decay.size()) / tau));
    return decay[i];
}
}  // namespace

float Figure(const modFileUtils::PowerHistoryTable& table, int rows, float tau) {
    const double tLast = Vb::RoundHalfEven(table[rows][1]);
    float s5 = 0;
    float s3 = 0;
    float previousDT = 0;
    float previousP = 0;
    for (int i = 1; i <= rows; ++i) {
        const double age = Vb::RoundHalfEven(tLast - table[i][1]);
        // The newest row counts 0, old rows nearly fully: that part has settled.
        const float w = static_cast<float>(1 - DecayAt(age, tau));
        s5 += (table[i][5] - previousDT) * w;
        s3 += (table[i][3] - previousP) * w;
        previousDT = table[i][5];
        previousP = table[i][3];
    }
    const float dT = table[rows][5];
    const float p = table[rows][3];
    if (dT == 0 || p == 0) throw OrvalisError(kErrDivisionByZero, "Division by zero");
    const float a5 = 1 - s5 / dT;
    const float a3 = 1 - s3 / p;
    const float c = (std::fabs(a5) + std::fabs(a3)) * 110;
    if (!std::isfinite(c)) throw OrvalisError(kErrOverflow, "Overflow");
    return c;
}

float Push(std::array<float, kSlots>& history, float figure) {
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = figure;
    return std::accumulate(history.begin(), history.end(), 0.0f) / kSlots;
}

bool AllWithin(const std::array<float, kSlots>& history, float limit) {
    return std::all_of(history.begin(), history.end(), [limit](float c) { return c <= limit; });
}

bool BaseStable(float newest, float fourMinutesOlder) {
    return std::fabs(newest - fourMinutesOlder) < 1.0f || fourMinutesOlder == 0;
}

}  // namespace Convergence
