/*
 * Models the stack as series thermal resistances and answers the target questions with them.
 * NetworkFor builds the resistances. TsWAt, PeggedAboveTarget and CorrectedTarget derive
 * temperatures and powers from them. SearchSetPt runs a caller-supplied TsW function over chiller
 * set points to find one that reaches a sample temperature. A zero denominator throws
 * OrvalisError.
 */
#include "sequencer/target_math.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/vb_format.h"

namespace TargetMath {

// A command of 50 at set point 20 gives 81.
short RuleN(short tempComd, short setPt) { return static_cast<short>(2 * tempComd - setPt + 1); }

float LimitTarget(float target, float tc1Max) { return std::min(target, tc1Max - 5); }

Network NetworkFor(float r12, float r20, float rs, float contact, float heater) {
    Network n{};
    n.total = r12 + contact + rs + r20;
    n.coreToSample = r12 + contact + rs / 2 + contact;
    n.heaterToSample = n.coreToSample + heater;
    n.sampleToCoolant = rs / 2 + r20 - contact;
    if (n.coreToSample == 0) throw OrvalisError(kErrDivisionByZero, "Division by zero");
    n.ratio = n.sampleToCoolant / n.coreToSample;
    return n;
}

float PowerForR(float r, float maxPower) {
    if (r == 0) throw OrvalisError(kErrDivisionByZero, "Division by zero");
    // An r of 0.1 K/W gives 30 W; an r of 1 K/W gives 3 W, raised to 10. The maxPower cap comes
    // last, so it wins when it is below 10.
    float p = 3 / r;
    if (p < 10) p = 10;
    if (p > maxPower) p = maxPower;
    return p;
}

TsW TsWAt(float setPt, const Network& net, bool atMax, float normalPower, const HeaterLimits& lim) {
    if (!atMax) return {setPt + net.sampleToCoolant * normalPower, normalPower};
    // Tc1 held 5 K below its limit; the power is the one that keeps it there, so both
    // use the same Tc1 level.
    const float tc1 = lim.tc1Max - 5;
    TsW r{};
    // Sets the flow from core to sample equal to the flow from sample to coolant: set point 20,
    // tc1 150 and ratio 1 give 85.
    r.ts = (setPt + tc1 * net.ratio) / (net.ratio + 1);
    r.w = (tc1 - r.ts) / net.coreToSample;
    // Each cap lowers the power and recomputes ts from the coolant side, so the heater limit is
    // checked against the ts the power cap left.
    if (r.w > lim.maxPower) {
        r.w = lim.maxPower;
        r.ts = setPt + net.sampleToCoolant * r.w;
    }
    const float wLim = (lim.heaterMax - r.ts) / net.heaterToSample;
    if (r.w > wLim) {
        r.w = wLim;
        r.ts = setPt + net.sampleToCoolant * r.w;
    }
    return r;
}

float PeggedAboveTarget(float tempComd, float setPt, const Network& net, float minPower) {
    // Scales the sample's rise above the coolant up to the core's: command 30, set point 20, total
    // 1.0 and sampleToCoolant 0.4 give 45.
    if (net.sampleToCoolant > 0) return setPt + (tempComd - setPt) * net.total / net.sampleToCoolant;
    return setPt + minPower * net.total;
}

std::optional<float> CorrectedTarget(float target, float tc1, float dT, const Network& net, float tc1Max) {
    if (std::fabs(target - tc1) >= 1) return std::nullopt;
    if (net.sampleToCoolant == 0) throw OrvalisError(kErrDivisionByZero, "Division by zero");
    // A dT of 2 K with total 1.0 and sampleToCoolant 0.5 moves the target by 4 K.
    const float d = net.total / net.sampleToCoolant * dT + target;
    if (std::fabs(d - target) <= 0.1f) return std::nullopt;
    return LimitTarget(d, tc1Max);
}

SearchResult SearchSetPt(const SearchInputs& in, const TsWAtSetPt& tsw, const Uncertainty& uncertainty) {
    SearchResult r;
    const float desired = in.tsDesired;
    const float tsMax = tsw(in.maxSetPt, HeaterAt::Max).ts;
    // The heater is held down to its floor, not only to the normal power: what the floor gives
    // at the lowest set point is in reach.
    const bool belowFloor = desired < Vb::CInt(tsw(in.minSetPt, HeaterAt::Floor).ts);
    // Out of reach. Pegged is 1 above the rounded tsMax, -1 below the floor's reach, and otherwise
    // 0 (within 5 K of tsMax). Only a fixed set point proposes the default, which is dropped when
    // it is already in force.
    if (tsMax - 5 <= desired || belowFloor) {
        if (desired > Vb::CInt(tsMax))
            r.pegged = 1;
        else if (belowFloor)
            r.pegged = -1;
        if (in.fixedSetPt) r.newSetPt = in.defaultSetPt;
        r.beyondMax = tsMax - 5 < desired;
        if (r.newSetPt == in.setPt) r.newSetPt = 0;
        return r;
    }
    r.reachable = true;
    const float tsHi = tsw(in.setPt, HeaterAt::Max).ts;
    const float tsLo = tsw(in.setPt, HeaterAt::Normal).ts;
    if (desired > tsHi) {
        short sp = static_cast<short>(in.setPt + 2);
        while (sp <= in.maxSetPt && !(tsw(sp, HeaterAt::Max).ts > desired + 5)) ++sp;
        if (sp > in.maxSetPt - 1) sp = in.maxSetPt;
        if (sp < in.defaultSetPt && tsw(in.defaultSetPt, HeaterAt::Max).ts > desired + 5)
            sp = in.defaultSetPt;
        r.newSetPt = sp;
    } else if (desired < tsLo) {
        const auto good = [&](short sp) {
            const TsW t = tsw(sp, HeaterAt::Normal);
            return t.ts < desired - 5 && uncertainty(t.w) < 6;
        };
        short sp = static_cast<short>(in.setPt - 2);
        while (sp >= in.minSetPt && !good(sp)) --sp;
        if (sp < in.minSetPt + 1) sp = in.minSetPt;
        if (sp > in.defaultSetPt) {
            const TsW t = tsw(in.defaultSetPt, HeaterAt::Normal);
            if (uncertainty(t.w) < 6 && t.ts < desired + 5) sp = in.defaultSetPt;
        }
        r.newSetPt = sp;
    }
    return r;
}

}  // namespace TargetMath
