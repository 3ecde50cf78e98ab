#include "sequencer/convergence.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/errors.h"

namespace Convergence {

float TimeConstant(float factor) { return 200 * factor / 0.52f; }

namespace {
// exp(-age / tau) for the whole-second ages of the history, worked out once per time
// constant: the figure is taken twice a tick over up to 810 rows.
class DecayTable {
  public:
    double At(double age, float tau) {
        if (tau != tau_) {
            decay_.clear();
            tau_ = tau;
        }
        if (!(age >= 0 && age <= 100000)) return std::exp(-age / tau);
        const size_t i = static_cast<size_t>(age);
        if (i >= decay_.size()) Extend(i);
        return decay_[i];
    }

  private:
    void Extend(size_t i) {
        while (decay_.size() <= i) decay_.push_back(std::exp(-double(decay_.size()) / tau_));
    }
    float tau_ = 0;
    std::vector<double> decay_;
};
}  // namespace

float Figure(const modFileUtils::PowerHistoryTable& table, int rows, float tau) {
    static DecayTable decay;
    // Ages are whole seconds, rounded half to even as the history's times always were.
    const double tLast = std::nearbyint(double(table[rows][1]));
    float s5 = 0;
    float s3 = 0;
    float previousDT = 0;
    float previousP = 0;
    for (int i = 1; i <= rows; ++i) {
        const double age = std::nearbyint(tLast - table[i][1]);
        // The newest row counts 0, old rows nearly fully: that part has settled.
        const float w = static_cast<float>(1 - decay.At(age, tau));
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
