/*
 * Result formulas over plain values, each a function with no shared state. They cover heat loss,
 * sample RA, mid-sample temperature, accuracy estimate, stored heat, drift, apparent conductivity,
 * thickness uncertainty and display text. HeatLoss, SampleRA and Uncertainty throw on a zero
 * divisor, while StoredHeat and ApparentK return 0 for inputs they cannot use.
 */
#include "sequencer/result_math.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/vb_format.h"

namespace ResultMath {

float AreaInUse(float squareInches, bool english) {
    // 1 square inch divided by 0.155 gives about 6.45 cm².
    return english ? squareInches : squareInches / kSquareInchPerCm2;
}

float HeatLoss(float tc1Mean10, float tc2Mean10, float room, float rAmbient) {
    if (rAmbient == 0) throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
    const float mean = (tc1Mean10 + tc2Mean10) / 2;
    // Tc1 60 and Tc2 40 over a 25 °C room through 5 K/W lose 5 W.
    return (mean - room) / rAmbient;
}

float SampleRA(float dT, float area, float power, float heatLoss, float interfaceRA) {
    const float net = power - heatLoss;
    if (net == 0) throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
    // dT 10, area 1, power 25 and loss 5 give 0.5; less an interface RA of 0.1, that leaves 0.4.
    const float total = dT * area / net;
    return total - interfaceRA;
}

float MidSampleTemp(float tc2, float r, float upperContactR, float power, float heatLoss) {
    return tc2 - (r / 2 + upperContactR) * (power - heatLoss);
}

double Uncertainty(float r, float power, float sampleTemp, float heatLoss, float stagePower,
                   float nominalArea, float area) {
    // Checked before the divisors, so a tiny power returns 0 without throwing.
    if (r < 0.0001f || power < 0.1f) return 0;
    const float netStage = stagePower - heatLoss;
    if (netStage == 0 || area == 0)
        throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
    const float terms = std::fabs(50 - sampleTemp) / 30 + 40 / (r * power) + 35 * heatLoss / netStage;
    return static_cast<double>(terms * nominalArea) / area;
}

float StoredHeat(float capacity, float dT1, float dT2, float seconds, float netPower) {
    if (!(seconds > 0)) return 0;
    // Capacity 100 J/K with dT 0.5 and -1 over 10 s gives 10 W, which is 20 % of a net 50 W.
    const float watts = capacity * std::max(std::fabs(dT1), std::fabs(dT2)) / seconds;
    // A column with no power through it to weigh against cannot be judged settled.
    return netPower > 0 ? 100 * watts / netPower : (watts > 0 ? 100.0f : 0.0f);
}

float Drift(float first, float last) {
    if (last == first) return 0;
    return 100 * std::fabs(last - first) / std::fabs(last);
}

float ApparentK(float thickness, float ra, bool english) {
    if (!(ra >= 0.001f && thickness > 0)) return 0;
    const float k = thickness / ra;
    // 0.1 in over RA 0.5 gives 0.2, about 7.87 W/mK after dividing by 0.0254 m per inch.
    return english ? k / 0.0254f : k * 100;
}

float ThicknessUncertainty(float thickTempAdj, bool english) {
    float u = std::fabs(thickTempAdj * 0.1f) + 0.0005f;
    // With no expansion correction, 0.0005 is raised to the 0.001 floor.
    if (u < 0.001f) u = 0.001f;
    return english ? u : u * 2.54f;
}

QString FormatByMagnitude(float x) {
    if (x <= 0) return QStringLiteral("-");
    // Exactly 10 takes two decimals, and exactly 1 takes three.
    if (x > 10) return Vb::Format(x, QStringLiteral("0.0"));
    if (x > 1) return Vb::Format(x, QStringLiteral("0.00"));
    return Vb::Format(x, QStringLiteral("0.000"));
}

}  // namespace ResultMath
