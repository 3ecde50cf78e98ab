// The safety checks' arithmetic over plain values: which heater readings are faults,
// the abort messages, the coolant band, the flow detector, the moisture reading, the
// head-temperature gate and the sample area.
#include "sequencer/safety_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/main_window.h"

using namespace SafetyMath;

namespace {

// Short alias used in the expected finding lists for the no-heating-check code, so the cases below
// stay readable.
constexpr short kNoHeat = kNoHeatingCheck;

// Builds heater inputs for the first model line: the current limit is 1.02 x 6.8 = 6.936 A, the
// voltage band is 45 to 50 V, and the state defaults to 2 (the heating state, going by the case
// names) in mode 0.
VipInputs FirstLine(float volts, float amps, short state = 2, short mode = 0) {
    VipInputs in;
    in.volts = volts;
    in.amps = amps;
    in.mode = mode;
    in.testState = state;
    in.ampsLimit = 1.02f * 6.8f;
    in.maxVolts = 50;
    in.minVolts = 45;
    return in;
}
// Starts from the first-line inputs and replaces only the fields that differ: the limit becomes
// 1.02 x 12.8 = 13.056 A, the maximum 53 V and the minimum 0 V. The state has no default here
// because second-line findings depend on it.
VipInputs SecondLine(float volts, float amps, short state, short mode = 0) {
    VipInputs in = FirstLine(volts, amps, state, mode);
    in.secondModel = true;
    in.ampsLimit = 1.02f * 12.8f;
    in.maxVolts = 53;
    in.minVolts = 0;
    return in;
}

}  // namespace

// Each case's expected list is compared whole, so both the count and the order of findings matter.
// For example, 51 V with 7 A gives {4, 3}: over-current comes before over-voltage. On the first
// line, anything below 10 V is code 1 whatever the state, and 10 V up to just under 45 V is code
// 2.
TEST(SafetyMath, HeaterReadingsGiveTheirFaultsInTheOrderTheyAreActedOn) {
    struct Case {
        const char* name;
        VipInputs in;
        std::vector<short> expected;
    };
    // 6.94 A lies just above the 6.936 A limit, while the limit itself passes. Second-line voltage
    // rules depend on state: -2 and -1 fault above 0.5 V, 1 needs at least 1 V, 2 needs at least
    // 0.1 V, and 0 and -5 ignore voltage. Mode 1 adds a further no-heating code below 1 V on top
    // of any state finding, which is why 0.5 V in state 1 gives it twice.
    const Case cases[] = {
        {"CurrentAtTheLimitPasses", FirstLine(48, 1.02f * 6.8f), {}},
        {"CurrentAboveTheLimit", FirstLine(48, 6.94f), {4}},
        {"VoltageAtTheMaximumPasses", FirstLine(50, 4), {}},
        {"VoltageAboveTheMaximum", FirstLine(50.01f, 4), {3}},
        {"FirstLineNoVoltage", FirstLine(9.99f, 0), {1}},
        {"FirstLineNoVoltageEvenWhenReady", FirstLine(0, 0, -2), {1}},
        {"FirstLineLowVoltage", FirstLine(10, 0), {2}},
        {"FirstLineMinimumPasses", FirstLine(45, 0), {}},
        {"CurrentAndVoltageTogether", FirstLine(51, 7, 2), {4, 3}},
        {"SecondLineReadyAtHalfAVoltPasses", SecondLine(0.5f, 0, -2), {}},
        {"SecondLineReadyAboveHalfAVolt", SecondLine(0.51f, 0, -2), {9}},
        {"SecondLineInitialiseAboveHalfAVolt", SecondLine(0.51f, 0, -1), {9}},
        {"SecondLinePowerUpBelowOneVolt", SecondLine(0.99f, 0, 1), {kNoHeat}},
        {"SecondLinePowerUpAtOneVoltPasses", SecondLine(1, 0, 1), {}},
        {"SecondLineStartIgnoresVoltage", SecondLine(0, 0, 0), {}},
        {"SecondLineAbortedIgnoresVoltage", SecondLine(0, 0, -5), {}},
        {"SecondLineHeatingWithoutVoltage", SecondLine(0.09f, 0, 2), {1}},
        {"SecondLineHeatingAtATenthPasses", SecondLine(0.1f, 0, 2), {}},
        {"VoltageCalibrationBelowOneVolt", SecondLine(0.4f, 0, -2, 1), {kNoHeat}},
        {"VoltageCalibrationReadyAboveHalfAVolt", SecondLine(0.9f, 0, -2, 1), {9, kNoHeat}},
        {"VoltageCalibrationInPowerUp", SecondLine(0.5f, 0, 1, 1), {kNoHeat, kNoHeat}},
        {"SecondLineOverCurrent", SecondLine(20, 13.1f, 2), {4}},
    };
    // SCOPED_TRACE attaches the case name to any failure, since the loop otherwise reports every
    // case at the same place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VipFindings(c.in), c.expected);
    }
}

// Type 1 shows volts and amps to three decimals (0.0123 becomes 0.012A). Type 7 shows the
// pressures in whole psi (49.6 becomes 50, 0.4 becomes 0). Limits print without trailing zeros,
// e.g. 6.8 A and 50 V.
TEST(SafetyMath, EachAbortTypeHasItsTextTitleAndTab) {
    AbortValues v;
    v.volts = 4.5f;
    v.amps = 0.0123f;
    v.maxAmps = 6.8f;
    v.maxVolts = 50;
    v.minVolts = 45;
    v.badTcChannel = 2;
    v.pressCmd = 49.6f;
    v.pressMeas = 0.4f;
    // Suffixes the expected texts append: types 1 and 2 end with different advice, and type 6
    // shares the power text.
    const QString cal = "\r\nCheck Rear-panel Plug in Calibration-port.";
    const QString pwr = "\r\nCheck AC power to Conduvant. Also security of top-cover interface connector";
    struct Case {
        short type;
        QString text;
        QString title;
        int tab;
    };
    // Type 7 expects an empty title and a different tab from the power faults, so the tab and
    // title must be checked per type rather than per group.
    const Case cases[] = {
        {1, "No DC heater voltage detected: 4.500V,  0.012A" + cal, "Power Problem", kTabCalibration},
        {2, "Insufficient DC heater voltage: less than 45 V" + pwr, "Power Problem", kTabCalibration},
        {3, "Excessive heater voltage: greater than 50 V", "Power Problem", kTabCalibration},
        {4, "Excessive heater current:  greater than 6.8 A", "Power Problem", kTabCalibration},
        {6, "Invalid thermocouple readings (Ch: 2)" + pwr, "Thermocouple Error", kTabCalibration},
        {7, "Cannot achieve regulated pressure of 50 psi\r\nMeasured regulator output pressure is 0 psi", "",
         kTabTest},
        {8, "Chiller Setup parameters are invalid!\r\nMake corrections in Setup form.",
         "Invalid Chiller Setup", kTabSetup},
        {9, "Heater voltage should be zero but isn't.", "Power Problem", kTabCalibration},
        {10, "BaseLine File is Corrupt or Obsolete:\r\nPerform a new BaseLine Test", "Invalid BaseLine File",
         kTabTest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const AbortMessage m = AbortMessageFor(c.type, v);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.tab, c.tab);
    }
}

// H = P x R x 1.15 + set point + m, L = set point + P x R x (0.5 baseline, 0.9) - m, with
// m 4 K on the first model line and 6 K on the second.
TEST(SafetyMath, CoolantBandAroundTheSetPoint) {
    // With P = 100 and R = 0.05, P x R = 5. The first line gives H = 5.75 + 18 + 4 = 27.75 and L =
    // 18 + 4.5 - 4 = 18.5. The second line uses a 6 K margin, giving 29.75 and 16.5. A baseline
    // run on the first line gives L = 18 + 2.5 - 4 = 16.5.
    struct Case {
        const char* name;
        bool secondModel;
        bool baseLine;
        float hi;
        float lo;
    };
    const Case cases[] = {
        {"FirstLine", false, false, 27.75f, 18.5f},
        {"SecondLine", true, false, 29.75f, 16.5f},
        {"FirstLineBaseline", false, true, 27.75f, 16.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CoolantBand band = CoolantBandFor(100, 0.05f, 18, c.secondModel, c.baseLine);
        EXPECT_NEAR(band.hi, c.hi, 1e-5);
        EXPECT_NEAR(band.lo, c.lo, 1e-5);
        // H and L themselves lie in the band.
        EXPECT_EQ(CoolantRawState(band.hi, band), 0);
        // One float step past either bound flips the state, so both bounds count as inside the
        // band.
        EXPECT_EQ(CoolantRawState(std::nextafter(band.hi, 100.0f), band), 1);
        EXPECT_EQ(CoolantRawState(band.lo, band), 0);
        EXPECT_EQ(CoolantRawState(std::nextafter(band.lo, 0.0f), band), -1);
    }
}

// A zero resistance or a zero reference power always forces a fresh reading. Otherwise 96 against
// 100 stays, while 94 and 106 do not, so the 5% window holds on both sides. A present power of 0
// is also stale.
TEST(SafetyMath, CoolantResistanceIsTakenAfreshWhenThePowerMovesMoreThanFivePercent) {
    struct Case {
        float r, rPower, power;
        bool stale;
    };
    const Case cases[] = {
        {0, 100, 100, true},    {0.05f, 0, 100, true},   {0.05f, 100, 100, false}, {0.05f, 100, 96, false},
        {0.05f, 100, 94, true}, {0.05f, 100, 106, true}, {0.05f, 100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.rPower << " " << c.power);
        EXPECT_EQ(CoolantRStale(c.r, c.rPower, c.power), c.stale);
    }
}

// The history starts all zero, so an initial raw 0 is confirmed at once. A run of 1s is confirmed
// only on its fourth push. A single 0 in the middle restarts the count, so three more 1s are not
// enough.
TEST(SafetyMath, CoolantStateIsConfirmedOnTheFourthEqualReading) {
    std::array<short, 4> history{};
    const struct {
        short raw;
        bool confirmed;
    } steps[] = {{0, true},  {1, false}, {1, false}, {1, false}, {1, true}, {1, true},
                 {0, false}, {1, false}, {1, false}, {1, false}, {1, true}};
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(PushCoolantState(history, s.raw), s.confirmed);
    }
    EXPECT_EQ(history, (std::array<short, 4>{1, 1, 1, 1}));
}

// Dtrig = 5 x Avedel, then 6 - Dtrig (not below 0) from 2 on, else 4.
TEST(SafetyMath, FlowDetectorMarginShrinksWithTheRiseOfTc3) {
    struct Case {
        const char* name;
        float risePerTick;
        float avedel;
        float dtrig;
    };
    // The rise per tick is 0.5 K, so Dtrig is 2.5 and the margin is 6 - 2.5 = 3.5. At 0.4 K, Dtrig
    // is exactly 2 and 6 - 2 still gives 4. At 2 K, 6 - 10 clamps to 0. A fall of 0.5 K gives a
    // negative Dtrig, so the margin stays at 4.
    const Case cases[] = {
        {"Still", 0, 0, 4},
        {"SlowRise", 0.3f, 0.3f, 4},
        {"RiseOfPointFour", 0.4f, 0.4f, 4},
        {"RiseOfAHalf", 0.5f, 0.5f, 3.5f},
        {"RiseOfOnePointTwo", 1.2f, 1.2f, 0},
        {"FastRise", 2, 2, 0},
        {"Falling", -0.5f, -0.5f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float h0 = 30;
        // h[0] is the newest reading and each older one is lower by the rise. The fifth entry is
        // 0, yet avedel still equals the per-tick rise, so that entry plays no part in the
        // average.
        const std::array<float, 5> h{h0, h0 - c.risePerTick, h0 - 2 * c.risePerTick, h0 - 3 * c.risePerTick,
                                     0};
        const FlowVerdict v = DetectFlow(h, 20);
        EXPECT_NEAR(v.avedel, c.avedel, 1e-5);
        EXPECT_NEAR(v.dtrig, c.dtrig, 1e-5);
    }
}

// With hi = 27 and a 3.5 K margin, the threshold is 30.5. The comparison is strict, so 30.5 itself
// is not no-flow. Readings 13 K above the band still give no verdict unless they rise tick to
// tick.
TEST(SafetyMath, NoFlowNeedsTc3AboveTheBandByTheMarginWhileRising) {
    struct Case {
        const char* name;
        std::array<float, 5> h;
        bool noFlow;
    };
    const float hi = 27;
    const Case cases[] = {
        // A rise of 0.5 per tick: margin 3.5 K.
        {"AboveMargin", {30.6f, 30.1f, 29.6f, 29.1f, 0}, true},
        {"AtMargin", {30.5f, 30, 29.5f, 29, 0}, false},
        // Still above the band: no rise, no verdict.
        {"HighButSteady", {40, 40, 40, 40, 0}, false},
        {"HighAndFalling", {40, 41, 42, 43, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectFlow(c.h, hi).noFlow, c.noFlow);
    }
}

TEST(SafetyMath, MoistureReadingFromTheSensor) {
    // 0.1515 x 5 V is 0 % RH; 157 % a volt-fifth.
    EXPECT_NEAR(MoistureRH(0.7575f), 0, 1e-4);
    // Inverts the formula for a known 50 % RH voltage and checks the round trip.
    EXPECT_NEAR(MoistureRH(5 * (50.0f / 157 + 0.1515f)), 50, 1e-3);
    EXPECT_NEAR(MoistureRH(0), -23.7855f, 1e-3);
    struct Case {
        float rh;
        float shown;
        bool water;
        bool fault;
    };
    // Below -5 the reading is a sensor fault but is still shown. Strictly between -5 and 5 it is
    // taken as water and shown as 95. Both -5 and 5 themselves are ordinary readings.
    const Case cases[] = {
        {-5, -5, false, false}, {-5.01f, -5.01f, false, true}, {-4.99f, 95, true, false},
        {0, 95, true, false},   {4.99f, 95, true, false},      {5, 5, false, false},
        {60, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rh);
        const MoistureReading r = ClassifyMoisture(c.rh);
        EXPECT_FLOAT_EQ(r.rh, c.shown);
        EXPECT_EQ(r.water, c.water);
        EXPECT_EQ(r.sensorFault, c.fault);
    }
    // With the flag clear and an ambient of 40, the limit is 85. With it set, the limit is 60.
    EXPECT_FLOAT_EQ(MoistureLimit(true, 40), 60);
    EXPECT_FLOAT_EQ(MoistureLimit(false, 40), 85);
    // Water reads 95 %: moisture unless a valid ambient reading of 75 % or more allows it.
    EXPECT_FALSE(95 > MoistureLimit(true, 75));
    EXPECT_TRUE(95 > MoistureLimit(true, 74));
}

TEST(SafetyMath, HeadTemperatureGateTargets) {
    struct Case {
        const char* name;
        HeadGateInputs in;
        bool open;
        short target;
        QString text;
        short row;
    };
    // Every gate case uses a set point of 18. The factories below switch on the baseline,
    // calibration/PCM or later-batch paths one at a time.
    auto in = [](float tc1Target, float tc1, float tc3) {
        HeadGateInputs i;
        i.tc1Target = tc1Target;
        i.setPt = 18;
        i.tc1Mean4 = tc1;
        i.tc3Mean4 = tc3;
        return i;
    };
    auto baseline = [&](float tc1, float tc3) {
        HeadGateInputs i = in(83, tc1, tc3);
        i.baseLineTest = true;
        return i;
    };
    auto calib = [&](float tc1) {
        HeadGateInputs i = in(83, tc1, 20);
        i.calibOrPcm = true;
        return i;
    };
    auto batch = [&](float tc1) {
        HeadGateInputs i = in(83, tc1, 20);
        i.batchIndex = 2;
        return i;
    };
    // For a target of 27, the mean is (18 + 27) / 2 = 22.5, which rounds half to even to 22. This
    // beats 27 - 15 = 12, and 30 is not below 22, so the gate stays shut. The gate is open only
    // while tc1 is strictly below the target. In baseline runs the target is the set point on row
    // 2, and both tc1 and tc3 must be less than 2 K from it.
    const Case cases[] = {
        // max(83 - 15, (18 + 83) / 2 = 50.5 -> 50 half to even) = 68.
        {"BelowTarget", in(83, 67.9f, 20), true, 68, "68", 1},
        {"AtTarget", in(83, 68, 20), false, 68, "68", 1},
        // max(25 - 15, 21.5 -> 22) = 22.
        {"LowTargetUsesTheMean", in(25, 21.9f, 20), true, 22, "22", 1},
        {"HalfToEven", in(27, 30, 20), false, 22, "22", 1},
        {"BaselineWithinTwo", baseline(19.9f, 16.1f), true, 18, QString::fromUtf8("18±2"), 2},
        {"BaselineCoreTwoAway", baseline(20, 18), false, 18, QString::fromUtf8("18±2"), 2},
        {"BaselineStageTwoAway", baseline(18, 16), false, 18, QString::fromUtf8("18±2"), 2},
        {"CalibrationOrPcm", calib(29.9f), true, 30, "30", 1},
        {"LaterBatchStep", batch(80), true, 81, "81", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeadGate g = HeadTempGate(c.in);
        EXPECT_EQ(g.open, c.open);
        EXPECT_EQ(g.target, c.target);
        EXPECT_EQ(g.targetText, c.text);
        EXPECT_EQ(g.row, c.row);
    }
}

// A minimum of 9.9 fails, as does a maximum of 19.9 with a minimum of 10. A maximum of 35.9 takes
// a default of 35 but not 36. A minimum of 10.5 takes a default of 10 but not 9.
TEST(SafetyMath, ChillerLimitsAndHeadDecay) {
    struct Limits {
        float min, max;
        short def;
        bool valid;
    };
    const Limits limits[] = {
        {10, 35, 18, true},    {9.9f, 35, 18, false},  {10, 19.9f, 18, false}, {25, 20, 22, false},
        {10, 35.9f, 35, true}, {10, 35.9f, 36, false}, {10.5f, 35, 9, false},  {10.5f, 35, 10, true},
    };
    for (const Limits& l : limits) {
        SCOPED_TRACE(testing::Message() << l.min << " " << l.max << " " << l.def);
        EXPECT_EQ(ChillerLimitsValid(l.min, l.max, l.def), l.valid);
    }
    struct Decay {
        const char* name;
        float temp, at, now;
        short tolerance;
        bool ok;
    };
    // "AcrossMidnight" elapses 86400 - 86200 + 300 = 500 s, the same 18.4 K as "StillWarm", so it
    // fails at 18. A recorded temperature of 0 always passes. With zero elapsed time, 31 - 21 = 10
    // equals the tolerance of 10 and passes, so the check is not strict.
    const Decay decays[] = {
        {"NothingRecorded", 0, 0, 1000, 2, true},
        // (71 - 21) x exp(-500 / 500) = 18.4
        {"StillWarm", 71, 1000, 1500, 18, false},
        {"Decayed", 71, 1000, 1500, 19, true},
        {"AcrossMidnight", 71, 86200, 300, 18, false},
        {"AtTolerancePasses", 31, 1000, 1000, 10, true},
    };
    for (const Decay& d : decays) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(HeadTempDecayed(d.temp, d.at, d.now, d.tolerance), d.ok);
    }
}

TEST(SafetyMath, SampleAreaNearTheNominalOneIsSetToIt) {
    struct Case {
        double area;
        double kept;
        bool warn;
    };
    // Against a nominal 1.327, both 1.3265 and 1.3289 are snapped to it silently. 1.325 and 1.3
    // are kept with a warning. 1.5 is kept with no warning at all.
    const Case cases[] = {
        {1.3265, 1.327, false}, {1.3289, 1.327, false}, {1.3, 1.3, true},
        {1.325, 1.325, true},   {1.5, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        const SampleArea a = CheckSampleArea(c.area, 1.327);
        EXPECT_DOUBLE_EQ(a.area, c.kept);
        EXPECT_EQ(a.warn, c.warn);
    }
}
