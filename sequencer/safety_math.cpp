/*
 * Turns heater, coolant, moisture, head-temperature, chiller and sample-area values into safety
 * verdicts and abort texts, as pure functions that keep no state of their own. Callers hold
 * whatever must persist between ticks and pass it in, such as the coolant-state history that
 * PushCoolantState shifts in place or the Tc3 history given to DetectFlow. The codes VipFindings
 * returns are the errType values AbortMessageFor turns into a text, a title and a tab.
 */
#include "sequencer/safety_math.h"

#include <algorithm>
#include <cmath>

#include "core/main_window.h"  // the tabs
#include "platform/vb_format.h"

namespace SafetyMath {

// Collects every matching finding rather than stopping at the first, so the current and
// over-voltage codes come ahead of the model-specific ones; e.g. 12 A against a 10 A limit with
// 0.05 V on the first model gives {4, 1}.
std::vector<short> VipFindings(const VipInputs& in) {
    std::vector<short> found;
    if (in.amps > in.ampsLimit) found.push_back(4);
    if (in.volts > in.maxVolts) found.push_back(3);
    if (in.secondModel) {
        // On the second model the expected voltage follows the test state: states -2 and -1 expect
        // the heater off, so anything above 0.5 V is type 9; state 1 asks for the no-heating check
        // below 1 V; states 0 and -5 check nothing; any other state is type 1 below 0.1 V.
        switch (in.testState) {
            case -2:
            case -1:
                if (in.volts > 0.5f) found.push_back(9);
                break;
            case 1:
                if (in.volts < 1.0f) found.push_back(kNoHeatingCheck);
                break;
            case 0:
            case -5:
                break;
            default:
                if (in.volts < 0.1f) found.push_back(1);
                break;
        }
        // With state 1 and mode 1 both below 1 V, kNoHeatingCheck is added twice, so the result
        // may hold duplicates.
        if (in.mode == 1 && in.volts < 1.0f) found.push_back(kNoHeatingCheck);
    } else if (in.volts < 10.0f) {
        // On the first model the fixed 10 V floor is tested before minVolts, so any reading under
        // 10 V is type 1 even when minVolts is higher; only readings from 10 V up to minVolts give
        // type 2.
        found.push_back(1);
    } else if (in.volts < in.minVolts) {
        found.push_back(2);
    }
    return found;
}

// Both edges scale with the expected coolant rise, mean power times path resistance; e.g. 50 W at
// 0.2 K/W is a 10 K rise, so at set point 20 on the first model H = 11.5 + 20 + 4 = 35.5 and L =
// 20 + 9 - 4 = 25 (20 + 5 - 4 = 21 in a baseline test).
CoolantBand CoolantBandFor(float powAve, float coolantR, float setPt, bool secondModel, bool baseLineTest) {
    const float margin = secondModel ? 6.0f : 4.0f;
    const float rise = powAve * coolantR;
    return {rise * 1.15f + setPt + margin, setPt + rise * (baseLineTest ? 0.5f : 0.9f) - margin};
}

short CoolantRawState(float tc3, const CoolantBand& band) {
    if (tc3 > band.hi) return 1;
    return tc3 >= band.lo ? 0 : -1;
}

// A zero stored value means none was taken yet; otherwise the stored power over the current
// command must stay within 0.95..1.05, e.g. 100 W against 104 W gives 0.96 and stays fresh. A zero
// powerCmd makes the ratio infinite, which fails the range and counts as stale.
bool CoolantRStale(float coolantR, float coolantRPower, float powerCmd) {
    if (coolantR == 0 || coolantRPower == 0) return true;
    const float ratio = coolantRPower / powerCmd;
    return !(ratio >= 0.95f && ratio <= 1.05f);
}

bool PushCoolantState(std::array<short, 4>& history, short raw) {
    // Shifts every entry one slot toward the old end, dropping the oldest, before the new state
    // goes into slot 0; e.g. {0,0,0,1} pushed 0 becomes {0,0,0,0} and returns true.
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = raw;
    return std::all_of(history.begin(), history.end(), [raw](short s) { return s == raw; });
}

// Any type without a case, such as 0, 5 or anything above 10, returns an empty text and title with
// the Test tab.
AbortMessage AbortMessageFor(short errType, const AbortValues& v) {
    const QString crlf = QStringLiteral("\r\n");
    const QString cal = crlf + "Check Rear-panel Plug in Calibration-port.";
    const QString pwr = crlf + "Check AC power to Conduvant. Also security of top-cover interface connector";
    const QString power = QStringLiteral("Power Problem");
    const QString vi = Vb::Format(v.volts, QStringLiteral("0.000")) + "V,  " +
                       Vb::Format(v.amps, QStringLiteral("0.000")) + "A";
    switch (errType) {
        case 1:
            return {"No DC heater voltage detected: " + vi + cal, power, kTabCalibration};
        case 2:
            return {"Insufficient DC heater voltage: less than " + Vb::StrSingle(v.minVolts) + " V" + pwr,
                    power, kTabCalibration};
        case 3:
            return {"Excessive heater voltage: greater than " + Vb::Format(v.maxVolts, QStringLiteral("#")) +
                        " V",
                    power, kTabCalibration};
        case 4:
            return {"Excessive heater current:  greater than " + Vb::StrSingle(v.maxAmps) + " A", power,
                    kTabCalibration};
        case 6:
            return {"Invalid thermocouple readings (Ch: " + Vb::Format(v.badTcChannel, QStringLiteral("#")) +
                        ")" + pwr,
                    QStringLiteral("Thermocouple Error"), kTabCalibration};
        case 7:
            return {"Cannot achieve regulated pressure of " + Vb::Format(v.pressCmd, QStringLiteral("0")) +
                        " psi" + crlf + "Measured regulator output pressure is " +
                        Vb::Format(v.pressMeas, QStringLiteral("0")) + " psi",
                    QString(), kTabTest};
        case 8:
            return {"Chiller Setup parameters are invalid!" + crlf + "Make corrections in Setup form.",
                    QStringLiteral("Invalid Chiller Setup"), kTabSetup};
        case 9:
            return {QStringLiteral("Heater voltage should be zero but isn't."), power, kTabCalibration};
        case 10:
            return {"BaseLine File is Corrupt or Obsolete:" + crlf + "Perform a new BaseLine Test",
                    QStringLiteral("Invalid BaseLine File"), kTabTest};
        default:
            return {QString(), QString(), kTabTest};
    }
}

FlowVerdict DetectFlow(const std::array<float, 5>& h, float hi) {
    // Weights the three newest tick-to-tick rises 3:2:1, newest heaviest; e.g. readings 30, 29,
    // 28.5, 28.3 give (3 + 1 + 0.2) / 6 = 0.7 K per tick.
    const float avedel = (3 * (h[0] - h[1]) + 2 * (h[1] - h[2]) + (h[2] - h[3])) / 6;
    // Continuing the example, 5 × 0.7 = 3.5 leaves a 2.5 K margin, so with H = 27 the newest 30 °C
    // exceeds 29.5 and flags no flow; a rise under 0.4 K per tick keeps the full 4 K margin, and a
    // falling Tc3 never flags.
    float dtrig = 5 * avedel;
    // A fast rise needs less margin above the band before it counts as no flow.
    dtrig = dtrig >= 2 ? std::max(0.0f, 6 - dtrig) : 4.0f;
    return {avedel, dtrig, h[0] > hi + dtrig && avedel > 0};
}

float MoistureRH(float volts) { return (volts / 5 - 0.1515f) * 157; }

MoistureReading ClassifyMoisture(float rh) {
    MoistureReading r{rh, false, false};
    // Both bounds are strict, so exactly -5 is neither water nor a fault and exactly 5 passes
    // through unchanged.
    if (r.rh > -5 && r.rh < 5) {
        // A wet sensor reads near zero.
        r.rh = 95;
        r.water = true;
    } else if (r.rh < -5) {
        r.sensorFault = true;
    }
    return r;
}

float MoistureLimit(bool ambientValid, float ambientRH) { return ambientValid ? ambientRH + 20 : 85.0f; }

// A baseline test opens when both 4-means lie within 2 K of the set point; any other test opens
// once Tc1 falls below a mode-dependent target. With Tc1 target 60 and set point 20, calibration
// or PCM uses 32, a later batch test 58, and the first test max(45, 40) = 45.
HeadGate HeadTempGate(const HeadGateInputs& in) {
    HeadGate g{};
    g.row = 1;
    if (in.baseLineTest) {
        g.target = static_cast<short>(Vb::CInt(in.setPt));
        g.targetText = Vb::Format(g.target, QStringLiteral("#")) + QString::fromUtf8("±") + "2";
        g.row = 2;
        g.open = std::fabs(in.tc3Mean4 - g.target) < 2 && std::fabs(in.tc1Mean4 - g.target) < 2;
        return g;
    }
    if (in.calibOrPcm)
        g.target = static_cast<short>(Vb::CInt(in.setPt + 12));
    else if (in.batchIndex > 0)
        g.target = static_cast<short>(Vb::CInt(in.tc1Target - 2));
    else
        g.target = static_cast<short>(
            std::max(Vb::CInt(in.tc1Target - 15), Vb::CInt((in.setPt + in.tc1Target) / 2)));
    g.targetText = Vb::Format(g.target, QStringLiteral("#"));
    g.open = in.tc1Mean4 < g.target;
    return g;
}

// Rejects a minimum under 10, a maximum under 20 or below the minimum, and a default set point
// outside the floors of the limits; e.g. limits 10.0 to 25.7 accept a default of 25 but not 26.
bool ChillerLimitsValid(float chillerMin, float chillerMax, short defaultSetPt) {
    return !(chillerMin < 10 || chillerMax < 20 || chillerMax < chillerMin ||
             defaultSetPt > std::floor(chillerMax) || defaultSetPt < std::floor(chillerMin));
}

// Models the head cooling toward 21 °C with a 500 s time constant; e.g. 61 °C recorded 500 s ago
// gives 40 × e^-1 ≈ 14.7, which is still above a tolerance of 10, so it has not decayed.
bool HeadTempDecayed(float recordedTemp, float recordedAt, float now, short tolerance) {
    if (recordedTemp < 1 && recordedAt < 1) return true;  // nothing recorded yet
    float dt = now - recordedAt;
    if (dt < 0) dt += 86400;  // recorded before midnight
    return !((recordedTemp - 21) * std::exp(-dt / 500) > tolerance);
}

// An area within 0.002 of nominal is replaced by nominal and does not warn; e.g. with nominal 1.0,
// an area of 0.999 keeps 1.0 without a warning, while 0.997 is kept as it is and warns.
SampleArea CheckSampleArea(double area, double nominal) {
    if (std::fabs(area - nominal) < 0.002) area = nominal;
    return {area, area < nominal};
}

}  // namespace SafetyMath
