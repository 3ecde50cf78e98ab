#pragma once
// The calibration that a fresh installation's parameter file carries (the stock
// "VEVUravized.dat"). The simulated instrument's sensors are built so that the
// program, reading them with these numbers, sees the true physical values.
#include <array>

namespace Sim {

struct Calibration {
    std::array<double, 16> scale{};  // ScaleData 1..15, index as in the program
    double cylinderArea = 1.75;      // square inches
    double pcomSlope = 1, pcomOffset = 0;
    double pfbakSlope = 1, pfbakOffset = 0;
    double gaugeNullTemp = 22;  // °C of the head when the gauge zero was set
};

// The stock file is for the first model line; on the second (model 92xx) the program
// puts the current-sense scale to that line's nominal 1 / (0.0075 x 50) when it reads it.
const Calibration& StockCalibration(int model = 9121);

// The regulator's full scale in psi (500 kPa).
constexpr double kRegulatorFullScalePsi = 500 / 6.8947;

}  // namespace Sim
