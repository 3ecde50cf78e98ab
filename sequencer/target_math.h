#pragma once
// The arithmetic of the temperature targets: the thermal network of the stack from
// the heater core to the coolant, the sample temperature and heater power it gives for
// a chiller set point, and the search for a set point that reaches a sample temperature.
#include <functional>
#include <optional>

namespace TargetMath {

// Initial Tc1 target for a sample temperature and set point, before the limit.
short RuleN(short tempComd, short setPt);
// The one limit every Tc1 target passes: 5 K below the model's Tc1 limit.
float LimitTarget(float target, float tc1Max);

// Resistances of the stack, K/W (the ratio has no unit).
struct Network {
    float total;            // Tc1 to coolant
    float coreToSample;     // Tc1 to the middle of the sample
    float heaterToSample;   // heater to the middle of the sample
    float sampleToCoolant;  // middle of the sample to coolant
    float ratio;            // sampleToCoolant / coreToSample
};
// r12 Tc1 to Tc2, r20 Tc2 to coolant without a sample, rs the sample, contact each
// face's contact resistance, heater the heater to Tc1.
Network NetworkFor(float r12, float r20, float rs, float contact, float heater);

// The power that puts 3 K across the sample, kept within 10 W .. maxPower.
// Throws OrvalisError (division by zero) for r = 0.
float PowerForR(float r, float maxPower);

struct TsW {
    float ts;  // middle-of-sample temperature, °C
    float w;   // heater power, W
};
// Model constants the network arithmetic is bounded by.
struct HeaterLimits {
    float tc1Max;     // Tc1 limit, °C; the heater is driven to 5 K below it
    float maxPower;   // W
    float heaterMax;  // heater temperature limit, °C
};
// Sample temperature and power at a set point: with the heater at its limit (atMax) or at
// the normal power.
TsW TsWAt(float setPt, const Network& net, bool atMax, float normalPower, const HeaterLimits& lim);

// The Tc1 target of a sample pegged above its command: the core temperature that puts the sample
// at its command, neither below it (a floor that can reach the command measures there) nor above
// it (where it cannot, the power held at its floor keeps the sample at the lowest temperature it
// can be, whatever the estimate makes of the floor's). The floor's (minPower) core temperature
// where the network gives the command none. Before the limit.
float PeggedAboveTarget(float tempComd, float setPt, const Network& net, float minPower);

// The Tc1 target that moves the middle of the sample by dT, limited; none while Tc1 is
// still 1 K or more from the present target or when the change would be 0.1 K or less.
std::optional<float> CorrectedTarget(float target, float tc1, float dT, const Network& net, float tc1Max);

// What the set-point search works from.
struct SearchInputs {
    short tsDesired;
    short setPt;     // in force
    short maxSetPt;  // ChillerMax
    short minSetPt;  // MinChillerSetPt
    short defaultSetPt;
    bool fixedSetPt;  // ChillerFixedTemp = 1
};
struct SearchResult {
    bool reachable = false;
    short newSetPt = 0;      // 0 = no change
    short pegged = 0;        // 1 below, -1 above, 0 reachable or only near the upper bound
    bool beyondMax = false;  // out of reach above (else below), for the log
};
// The heater at its limit, at the normal power of PowerForR, or at its floor.
enum class HeaterAt { Max, Normal, Floor };
using TsWAtSetPt = std::function<TsW(short setPt, HeaterAt heater)>;
using Uncertainty = std::function<float(float power)>;  // percent
// Reach below is judged with the heater at its floor at the lowest set point: a command the floor
// can reach is in reach.
SearchResult SearchSetPt(const SearchInputs& in, const TsWAtSetPt& tsw, const Uncertainty& uncertainty);

}  // namespace TargetMath
