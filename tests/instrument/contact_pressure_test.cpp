// Contact pressure and the pressure regulator on the simulated boards.
#include <cmath>

#include "tests/instrument/das_test_env.h"

using namespace modUtils;

namespace {

// Full scale of the regulator in psi, about 72.52: 500 divided by 6.8947 kPa per psi. The
// conversions treat 5 V as this pressure.
constexpr double kFullScale = 500 / 6.8947;  // psi

// Regulator commands in psi that reached analog output 1, in order.
std::vector<double> RegulatorWrites() {
    std::vector<double> psi;
    // Keeps only the log lines for analog channel 1. The fifth space-separated field holds the
    // counts, which are turned into volts and scaled so that 5 V is full scale. For example, 2.5 V
    // gives 36.26 psi.
    for (const QString& line : CbwFaults::Log().filter(QRegularExpression("^cbAOut \\d+ 1 ")))
        psi.push_back(CountsToVolts(line.section(' ', 4, 4).toInt()) * kFullScale / 5);
    return psi;
}

void ExpectWrites(const std::vector<double>& expected) {
    const std::vector<double> written = RegulatorWrites();
    // A missing or extra write fails here, and the loop below is skipped. ASSERT returns only from
    // this helper, so the calling test goes on.
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i) EXPECT_NEAR(written[i], expected[i], 0.01) << "write " << i;
}

void SetBatch(const QStringList& values) {
    // Fills consecutive SysParams slots from kSp_Batch. The tests pass six values, and gBatchIndex
    // picks one of them.
    for (int i = 0; i < values.size(); ++i) SysParams[kSp_Batch + i] = values[i];
}

}  // namespace

// Contact pressure to regulator command: (psi x sample area - head and kit force
// offsets) / cylinder area; metric pressures are carried to psi before the offsets
// (pounds-force) are taken off. Above the kit minimum the regulator is approached from
// 10 psi below and then given the rounded command.
TEST_F(DasTest, ContactPressureBecomesTheRegulatorCommand) {
    struct Case {
        const char* name;
        int model;
        bool english;
        short kit;
        double cylinderArea;
        short pressure;
        std::vector<double> writes;
    };
    // Tracing the first row: 100 psi × 1.327 = 132.7, minus 2.58 and 0.672 gives 129.448, and
    // divided by 3.142 that is 41.2. That is written as 31, then 41. At 10 psi the result is 3.19,
    // which is at the kit minimum, so it is written once without rounding. At 5 psi the result is
    // 1.08, which is lifted to the 3 psi floor. For 700 kPa: 700 / 6.8947 = 101.53 psi, which
    // gives 41.84.
    const Case cases[] = {
        {"English100Kit2", 9121, true, 2, 3.142, 100, {31, 41}},                              // 41.2 psi
        {"EnglishAtKitMinimum", 9121, true, 2, 3.142, 10, {(13.27 - 2.58 - 0.672) / 3.142}},  // once,
                                                                                              // unrounded
        {"EnglishBelowRegulatorFloor", 9121, true, 2, 3.142, 5, {3}},
        {"Metric700Kit2", 9121, false, 2, 3.142, 700, {32, 42}},  // 41.84 psi (not 42.73)
        {"MetricAtKitMinimumKit0", 9121, false, 0, 0.878, 40, {(40 / 6.8947 * 1.327 - 2.58 - 0.32) / 0.878}},
        {"SecondModelKit3", 9221, true, 3, 7.069, 300, {46, 56}},     // 55.73 psi
        {"AboveFullScale", 9121, true, 0, 0.878, 100, {kFullScale}},  // both writes at full scale: one
                                                                      // reaches the board
    };
    // Each row starts its own boards and drops them at the end. This keeps one row's writes and
    // regulator state out of the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The units, kit and cylinder area are set after the model's parameters and before the
        // boards start.
        SetUpInstrumentParams(c.model);
        gbEnglishUnits = c.english;
        gPressKit = c.kit;
        SysParams[kSp_CylinderArea] = c.cylinderArea;
        StartBoards();
        // Time is taken before the call, so the gap between the two writes can be measured below.
        const qint64 before = clock().MonotonicMs();
        SetContactPressure(c.pressure);
        ExpectWrites(c.writes);
        if (c.writes.size() > 1) {
            EXPECT_GE(clock().MonotonicMs() - before, 600);  // the regulator settles between the writes
            // The last write is already a whole number of psi, so gPressCmd must equal it after
            // rounding.
            EXPECT_FLOAT_EQ(gPressCmd, float(std::lround(c.writes.back())));
        }
        boards_.reset();
    }
}

TEST_F(DasTest, ContactPressureComesFromTheEntryOrTheBatch) {
    struct Case {
        const char* name;
        QString entry;
        bool locked;  // "Rived-Uve"
        bool pressBatch;
        short kit;
        QString shown;  // the entry afterwards
        std::vector<double> writes;
    };
    // The first row gives 20 × 1.327 − 3.252 = 23.29, and divided by 3.142 that is 7.41. Ten below
    // it is −2.59, which is lifted to 3, and then 7 is written. "20.5 psi" is written as 20 psi.
    // In the kit 0 row, only the offsets change, because the cylinder area stays at 3.142: 26.54 −
    // 2.9 = 23.64, and divided by 3.142 that is 7.52.
    const Case cases[] = {
        {"Entry", "20", false, false, 2, "20", {3, 7}},  // 7.41 psi, approached from below the floor
        {"EntryRoundedHalfToEven", "20.5 psi", false, false, 2, "20.5 psi", {3, 7}},
        {"LockedWithNothingEntered", "", true, false, 2, "", {}},
        {"LockedWithAnEntry", "10", true, false, 2, "10", {(10 * 1.327 - 3.252) / 3.142}},
        {"BatchStep", "99", false, true, 2, "20", {3, 7}},
        {"BatchStepKit0", "99", false, true, 0, "20.0", {3, 8}},  // 7.52 psi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpInstrumentParams();
        gPressKit = c.kit;
        gbPressBatch = c.pressBatch;
        // With gBatchIndex at 1, the batch step is the second value, "20". This is what replaces
        // the entry "99" when gbPressBatch is set.
        SetBatch({"5", "20", "40", "0", "0", "0"});
        gBatchIndex = 1;
        StartBoards();
        window_.controls.SetText(MainCtl::ContactPress, c.entry);
        window_.controls.SetValue(MainCtl::PressLok, c.locked ? 1 : 0);
        // Called with 0, so the pressure comes from the entry, the lock or the batch, as each row
        // sets up.
        SetContactPressure(0);
        EXPECT_EQ(window_.controls.Text(MainCtl::ContactPress).toStdString(), c.shown.toStdString());
        ExpectWrites(c.writes);
        boards_.reset();
    }
}

TEST_F(DasTest, RegulatorCommandIsLimitedAndHandedBackRounded) {
    struct Case {
        short pressure;
        float before;  // gPressCmd before the call
        short handedBack;
        double written;
    };
    // Each row is pressure, gPressCmd before, the value handed back, and the psi written. A
    // pressure of 1 is lifted to 3. A pressure of 80 is above full scale, so full scale is written
    // and 73 is handed back. A pressure of 0 reuses the earlier command 41.2, writes it as it
    // stands and hands back 41. A negative earlier command falls to the floor of 3.
    const Case cases[] = {{1, 0, 3, 3}, {80, 0, 73, kFullScale}, {0, 41.2f, 41, 41.2}, {0, -5, 3, 3}};
    StartBoards();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressure);
        float zero = 0;
        WriteAnalogCommand(zero, 1);  // a different value first, so the write shows
        // Clears the log after the zero write, so ExpectWrites sees only the refresh's write.
        CbwFaults::Clear();
        gPressCmd = c.before;
        short pressure = c.pressure;
        RefreshCommandToPressRegulator(pressure);
        EXPECT_EQ(pressure, c.handedBack);
        ExpectWrites({c.written});
        // gPressCmdTime holds the write's time of day in whole seconds since midnight.
        EXPECT_EQ(gPressCmdTime, std::lround(clock().Now().time().msecsSinceStartOfDay() / 1000.0));
    }
}

TEST_F(DasTest, RegulatorFeedbackAndCommandConversions) {
    struct Case {
        short direction;
        float value;
        short calState;
        double slope, offset;
        double expected;
    };
    // Feedback (direction 1) maps 1 V to 0 and 5 V to full scale, then applies slope and offset.
    // The command direction applies slope and offset to the psi before converting: 36.2597 psi is
    // half of full scale, which is 2.5 V. A calState of 1 skips the correction in both directions.
    const Case cases[] = {
        {1, 1.0f, 0, 1.1, 0.5, 0.5},                     // 1 V is no pressure
        {1, 5.0f, 0, 1.1, 0.5, kFullScale * 1.1 + 0.5},  // 5 V is full scale
        {1, 1.0f, 1, 1.1, 0.5, 0},                       // calibration: uncorrected
        {1, 5.0f, 1, 1.1, 0.5, kFullScale},
        {0, 36.2597f, 0, 1, 0, 2.5},  // psi to volts
        {0, 36.2597f, 0, 1.2, 2, (36.2597 * 1.2 + 2) * 5 / kFullScale},
        {0, 100, 0, 1, 0, 5},                     // at most 5 V
        {0, -10, 0, 1, 0, -10 * 5 / kFullScale},  // no lower limit
        {0, 36.2597f, 1, 1.2, 2, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.value << " " << c.calState);
        gPressRegCalState = c.calState;
        // The direction picks which pair is set: the feedback pair for 1, the command pair for 0.
        SysParams[c.direction ? kSp_PfbakSlope : kSp_PcomSlope] = c.slope;
        SysParams[c.direction ? kSp_PfbakOffset : kSp_PcomOffset] = c.offset;
        EXPECT_NEAR(GetPutPressReg(c.direction, c.value), c.expected, 1e-3);
    }
}

TEST_F(DasTest, PressureCheckCountsDeviationsAfterTheGracePeriod) {
    StartBoards();
    short pressure = 40;
    RefreshCommandToPressRegulator(pressure);
    // The regulator was commanded to 40 psi, so this reading deviates by 3 psi. That deviation is
    // shown as "3.0" in PressDev.
    gPressMeas = 43;  // 3 psi off
    clock().Advance(4000);
    EXPECT_TRUE(PressureOk(false, false));  // within 5 s of the write
    EXPECT_EQ(gPressTripCount, 0);
    EXPECT_EQ(window_.controls.Text(MainCtl::PressDev), "3.0");
    EXPECT_EQ(window_.controls.Text(MainCtl::Press), "43.0");

    clock().Advance(2000);
    // Six seconds after the write, each deviating check adds to the count, and the fourth check
    // fails.
    const bool expected[] = {true, true, true, false};
    for (bool ok : expected) EXPECT_EQ(PressureOk(false, false), ok);

    EXPECT_FALSE(PressureOk(false, true));  // reset
    EXPECT_EQ(gPressTripCount, 0);
    // A good tick takes one off the count.
    const float measured[] = {43, 43, 41, 43, 43, 43};
    const bool results[] = {true, true, true, true, true, false};
    for (size_t i = 0; i < std::size(measured); ++i) {
        gPressMeas = measured[i];
        EXPECT_EQ(PressureOk(false, false), results[i]) << i;
    }
    ResetPressTrip();
    // A reading of 0.5 psi fails on the first check, with the count just reset.
    gPressMeas = 0.5f;  // no air: fails at once
    EXPECT_FALSE(PressureOk(false, false));
}

TEST_F(DasTest, PressureGracePeriodHoldsAcrossMidnight) {
    StartBoards();
    // The write lands at 86398 s into the day, and the first check comes at 1 s into the next day.
    // The check must still see 3 s elapsed, not a negative gap.
    clock().SetNow(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 58)));
    short pressure = 40;
    RefreshCommandToPressRegulator(pressure);
    gPressMeas = 50;
    clock().Advance(3000);  // 00:00:01
    EXPECT_TRUE(PressureOk(false, false));
    EXPECT_EQ(gPressTripCount, 0);
    clock().Advance(3000);
    EXPECT_TRUE(PressureOk(false, false));
    EXPECT_EQ(gPressTripCount, 1);
}

TEST_F(DasTest, PressureCheckBeforeTheBoardIsReadyAndInSettleMode) {
    // The false leaves acquisition not ready, which is the state the first check below depends on.
    StartBoards(Sim::Config(), false);
    clock().Advance(6000);
    gPressCmd = 40;
    gPressMeas = 10;
    EXPECT_TRUE(PressureOk(false, false));  // acquisition not ready: never fails
    EXPECT_EQ(gPressTripCount, 0);

    struct Case {
        float command, measured;
        short countBefore, countAfter;
        bool ok;
    };
    // Settle mode, with the count preset. A command of 40 against a reading of 41 lowers a count
    // of 2 to 1, and lowers 7 to 1. A reading of 43 fails at once without counting. The 20/35 row
    // passes and leaves the count alone.
    const Case cases[] = {
        {20, 35, 2, 2, true}, {40, 41, 2, 1, true}, {40, 43, 2, 2, false}, {40, 41, 7, 1, true}};
    for (const Case& c : cases) {
        gPressCmd = c.command;
        gPressMeas = c.measured;
        gPressTripCount = c.countBefore;
        EXPECT_EQ(PressureOk(true, false), c.ok) << c.command << " " << c.measured;
        EXPECT_EQ(gPressTripCount, c.countAfter);
    }
}

TEST_F(DasTest, KitLimitsByKitAndUnits) {
    struct Case {
        bool english;
        short kit;
        double cylinderArea, sampleArea;
        short minimum, increment, maximum;
    };
    // In English units, the minimum and increment depend only on the kit, and kit 7 gets kit 3's
    // limits. The maximum also depends on the cylinder and sample areas.
    const Case cases[] = {
        {true, 0, 0.878, 1.327, 6, 2, 46},
        {true, 1, 1.75, 1.327, 5, 5, 95},
        {true, 2, 3.142, 1.327, 10, 10, 170},
        {true, 3, 7.069, 1.327, 20, 10, 380},
        {true, 7, 7.069, 1.327, 20, 10, 380},
        {false, 0, 0.878, 1.327, 40, 10, 330},
        {false, 1, 1.75, 1.327, 50, 25, 650},
        {false, 2, 3.142, 1.327, 100, 50, 1150},
        {false, 3, 7.069, 1.327, 200, 50, 2650},
        {true, 2, 3.142, 0, 10, 10, 77},  // without a sample area the maximum stays as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.english << " kit " << c.kit);
        gbEnglishUnits = c.english;
        gPressKit = c.kit;
        SysParams[kSp_CylinderArea] = c.cylinderArea;
        SysParams[kSp_TestSampleArea] = c.sampleArea;
        // A maximum of 77 is passed in, so the zero-area row can show that it comes back
        // unchanged.
        short maximum = 77, minimum = 0, increment = 0;
        PressKitLimits(maximum, minimum, increment);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(increment, c.increment);
        EXPECT_EQ(maximum, c.maximum);
    }
}

TEST_F(DasTest, PressureControlsTakeTheKitLimitsWithoutWritingTheRegulator) {
    StartBoards();
    // With the default parameters, the numbers are kit 2's limits: 10 to 170 in steps of 10. The
    // entry starts at the minimum.
    short maximum = 0, minimum = 0;
    SetupPressControls(maximum, minimum);
    EXPECT_EQ(maximum, 170);
    EXPECT_EQ(minimum, 10);
    EXPECT_EQ(window_.controls.UpDownProperty(MainCtl::UpDnPress, UpDn::Min), 10);
    EXPECT_EQ(window_.controls.UpDownProperty(MainCtl::UpDnPress, UpDn::Max), 170);
    EXPECT_EQ(window_.controls.UpDownProperty(MainCtl::UpDnPress, UpDn::Increment), 10);
    EXPECT_EQ(window_.controls.Value(MainCtl::UpDnPress), 10);
    EXPECT_EQ(window_.controls.Text(MainCtl::ContactPress), "10");

    SetPressureToKitLimit(true);
    EXPECT_EQ(window_.controls.Text(MainCtl::ContactPress), "170");
    EXPECT_EQ(window_.controls.Value(MainCtl::UpDnPress), 170);
    SetPressureToKitLimit(false);
    EXPECT_EQ(window_.controls.Text(MainCtl::ContactPress), "10");
    // Neither the setup nor the kit-limit buttons wrote to the regulator.
    EXPECT_TRUE(RegulatorWrites().empty());
}

TEST_F(DasTest, BatchStepsAboveTheirMinimum) {
    struct Case {
        const char* name;
        double batchType;
        QStringList values;
        bool pressBatch, tempBatch, baseline;
        short count;
        std::vector<short> steps;  // indices found one after the other from the start
    };
    // "5" lies below the pressure minimum, and "20" lies below the gMinTestTemp of 25. Both are
    // skipped. With no batch, every index is visited, but none is counted.
    const Case cases[] = {
        {"Pressure", 0, {"5", "20", "40", "0", "0", "0"}, true, false, false, 2, {1, 2}},
        {"Temperature", 1, {"20", "30", "50", "", "", ""}, false, true, false, 2, {1, 2}},
        {"NoBatch", 0, {"20", "30", "50", "0", "0", "0"}, false, false, false, 0, {0, 1, 2}},
        {"Baseline", 0, {"20", "30", "50", "0", "0", "0"}, true, false, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysParams[kSp_BatchType] = c.batchType;
        SetBatch(c.values);
        gbPressBatch = c.pressBatch;
        gbTempBatch = c.tempBatch;
        gbBaseLineTest = c.baseline;
        gMinTestTemp = 25;
        // The count is taken with gBatchIndex past the last value, and it still counts every
        // qualifying step.
        gBatchIndex = 4;
        EXPECT_EQ(CountBatchSteps(), c.count);
        gBatchIndex = 0;
        short index = -1;
        bool fromStart = true;
        for (short expected : c.steps) {
            ASSERT_TRUE(NextBatchStep(index, fromStart, false));
            EXPECT_EQ(index, expected);
            // Moving gBatchIndex to the found step is what lets the next call find the step after
            // it.
            gBatchIndex = index;
            fromStart = false;
        }
        // Past the last step, the call fails and resets the index to 0. A baseline test leaves the
        // index at −1.
        EXPECT_FALSE(NextBatchStep(index, fromStart, false));
        EXPECT_EQ(index, c.baseline ? -1 : 0);  // a baseline test leaves it alone
        EXPECT_EQ(NextBatchStep(index, true, true), (c.pressBatch || c.tempBatch) && !c.baseline);
    }
}

TEST_F(DasTest, DefaultPressureOfBaselineAndSurfaceTests) {
    struct Case {
        const char* name;
        bool english, baseline, surface;
        int upDownMax;
        QString shown;
    };
    // In English units, a baseline test takes the up-down maximum, capped at 200 and rounded to
    // tens. In metric, an up-down maximum above 1500 gives 1320. A surface test takes 30 psi or
    // 200 kPa. Any other test keeps the entry "55".
    const Case cases[] = {
        {"BaselineAbove200", true, true, false, 250, "200"},
        {"Baseline170", true, true, false, 170, "170"},
        {"BaselineRoundedToTens", true, true, false, 46, "50"},
        {"BaselineMetricAbove1500", false, true, false, 1650, "1320"},
        {"BaselineMetric", false, true, false, 1150, "1150"},
        {"SurfaceEnglish", true, false, true, 170, "30"},
        {"SurfaceMetric", false, false, true, 1150, "200"},
        {"OtherTest", true, false, false, 170, "55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpInstrumentParams();
        gbEnglishUnits = c.english;
        gbBaseLineTest = c.baseline;
        gbSurfaceTest = c.surface;
        gbPressBatch = c.baseline;  // a baseline test leaves any pressure batch
        StartBoards();
        window_.controls.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Max, c.upDownMax);
        window_.controls.SetText(MainCtl::ContactPress, "55");
        SetDefaultPressure();
        EXPECT_EQ(window_.controls.Text(MainCtl::ContactPress).toStdString(), c.shown.toStdString());
        EXPECT_FALSE(gbPressBatch);
        // Only the baseline and surface tests write the regulator.
        EXPECT_EQ(RegulatorWrites().empty(), !c.baseline && !c.surface);
        boards_.reset();
    }
}
