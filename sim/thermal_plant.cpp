/*
 * Integrates a three-node lumped heat model of the head. System builds the conductance matrix A
 * and source vector b for the held inputs. Step advances the stored temperatures by backward Euler
 * in equal sub-steps of at most 0.1 s, solving each 3 x 3 system by Cramer's rule. SteadyState
 * solves A T = b directly, and CoolantWatts reads the flow into the coolant from the present
 * lower-surface temperature.
 */
#include "sim/thermal_plant.h"

#include <algorithm>
#include <cmath>

namespace Sim {

namespace {

// Solves m x = v for a 3 x 3 system by Cramer's rule (the matrices here are
// diagonally dominant, never singular).
ThermalPlant::Temps Solve(const double m[3][3], const double v[3]) {
    auto det = [](const double k[3][3]) {
        return k[0][0] * (k[1][1] * k[2][2] - k[1][2] * k[2][1]) -
               k[0][1] * (k[1][0] * k[2][2] - k[1][2] * k[2][0]) +
               k[0][2] * (k[1][0] * k[2][1] - k[1][1] * k[2][0]);
    };
    // Each unknown is the determinant of m with its column replaced by v, divided by this one.
    const double d = det(m);
    ThermalPlant::Temps x{};
    for (int col = 0; col < 3; ++col) {
        double k[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) k[r][c] = c == col ? v[r] : m[r][c];
        x[col] = det(k) / d;
    }
    return x;
}

constexpr double kMaxStepS = 0.1;

}  // namespace

void ThermalPlant::System(const PlantInputs& in, double a[3][3], double b[3]) const {
    const double g12 = 1 / p_.r12;
    // A negative sample resistance is clamped to zero, so the path never conducts better than the
    // bare head.
    const double g23 = 1 / (p_.r23Head + std::max(0.0, in.sampleR));
    // Standing coolant multiplies r30: with the defaults, 0.05 x 40 = 2 K/W.
    const double g30 = 1 / (p_.r30 * (in.coolantFlowing ? 1 : p_.noFlowFactor));
    const double ga = 1 / p_.rAmbient;
    // Room loss from the mean (T1+T2)/2 puts ga/2 into both the T1 and T2 columns of row 0, so A
    // is not symmetric.
    const double rows[3][3] = {
        {g12 + ga / 2, -g12 + ga / 2, 0},
        {-g12, g12 + g23, -g23},
        {0, -g23, g23 + g30},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = rows[r][c];
    b[0] = in.heaterWatts + ga * in.roomTemp;
    b[1] = 0;
    b[2] = in.auxWatts + g30 * in.coolantTemp;
}

void ThermalPlant::Step(double seconds, const PlantInputs& in) {
    // The negated test also turns away NaN.
    if (!(seconds > 0)) return;
    double a[3][3], b[3];
    System(in, a, b);
    const double cap[3] = {p_.c1, p_.c2, p_.c3};
    // Example: 0.25 s gives ceil(2.5) = 3 sub-steps of about 0.0833 s.
    const int steps = static_cast<int>(std::ceil(seconds / kMaxStepS));
    const double dt = seconds / steps;
    // Backward Euler: (C/dt + A) T' = C/dt T + b.
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = a[r][c] + (r == c ? cap[r] / dt : 0);
    for (int i = 0; i < steps; ++i) {
        double v[3];
        for (int r = 0; r < 3; ++r) v[r] = cap[r] / dt * t_[r] + b[r];
        t_ = Solve(m, v);
    }
}

ThermalPlant::Temps ThermalPlant::SteadyState(const PlantInputs& in) const {
    double a[3][3], b[3];
    System(in, a, b);
    return Solve(a, b);
}

double ThermalPlant::CoolantWatts(const PlantInputs& in) const {
    return (t_[2] - in.coolantTemp) / (p_.r30 * (in.coolantFlowing ? 1 : p_.noFlowFactor));
}

}  // namespace Sim
