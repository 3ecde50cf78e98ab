// The gauge's thermal-expansion adjustment.
#include "sequencer/thickness_adjustment.h"

#include <cmath>

#include "tests/sequencer/sequencer_test_env.h"

using namespace modUtils;

namespace {
constexpr float kPerKelvin = 0.000078f;
}

// The model over a constant temperature difference: the first update, the approach to
// the target, contraction below the zeroing temperature and the extra above 145 K.
TEST(ThickAdjUpdate, FollowsTheTemperatureWithALag) {
    struct Case {
        const char* what;
        float dT, lag;
        int updates;
        double expected, tolerance;
        short stepAfter;
    };
    const double first = 1 - std::exp(-1.0 / 9);
    const Case cases[] = {
        {"50 K, first update", 50, 9, 1, 50 * 0.000078 * first, 1e-8, 2},
        {"50 K, first update is about 0.00041 in", 50, 9, 1, 0.00041, 5e-6, 2},
        {"50 K, one lag", 50, 9, 9, 50 * 0.000078 * (1 - std::exp(-1.0)), 1e-7, 10},
        {"50 K, window full", 50, 9, 37, 50 * 0.000078 * (1 - std::exp(-37.0 / 9)), 1e-7, 37},
        {"50 K, settled", 50, 9, 200, 0.0039, 1e-7, 37},
        {"second model line", 50, 12, 1, 50 * 0.000078 * (1 - std::exp(-1.0 / 12)), 1e-8, 2},
        {"second model line, window full", 50, 12, 49, 50 * 0.000078 * (1 - std::exp(-49.0 / 12)), 1e-7, 49},
        {"colder than zeroing", -20, 9, 1, -20 * 0.000078 * first, 1e-8, 2},
        {"exactly 145 K", 145, 9, 200, 145 * 0.000078, 1e-6, 37},
        {"150 K", 150, 9, 1, (150 * 0.000078 + 5 * 0.000033) * first, 1e-8, 2},
        {"150 K settled", 150, 9, 200, 150 * 0.000078 + 5 * 0.000033, 1e-6, 37},
        {"no difference", 0, 9, 5, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<float, 201> history{};
        short step = 1;
        float sum = 0;
        float adjustment = 0;
        for (int i = 0; i < c.updates; ++i)
            adjustment = ThickAdjUpdate(history, step, sum, c.dT, kPerKelvin, c.lag);
        EXPECT_NEAR(adjustment, c.expected, c.tolerance);
        EXPECT_EQ(step, c.stepAfter);
    }
}

// A step in temperature adds an increment that settles on its own lag, on top of the
// settled earlier ones.
TEST(ThickAdjUpdate, TemperatureStepAddsALaggedIncrement) {
    std::array<float, 201> history{};
    short step = 1;
    float sum = 0;
    for (int i = 0; i < 100; ++i) ThickAdjUpdate(history, step, sum, 50, kPerKelvin, 9);
    const float adjustment = ThickAdjUpdate(history, step, sum, 60, kPerKelvin, 9);
    EXPECT_NEAR(adjustment, 50 * 0.000078 + 10 * 0.000078 * (1 - std::exp(-1.0 / 9)), 1e-7);
    EXPECT_NEAR(sum, 60 * 0.000078, 1e-8);
}

class ThickTempAdjTest : public SequencerTest {
  protected:
    void SetUp() override {
        SequencerTest::SetUp();
        gConst[18] = kPerKelvin;
        gConst[19] = 9;
        gReadings[2][4] = 72;  // 50 K above the zeroing at 22 °C
    }
    void Pass(int seconds) { clock_.Advance(seconds * 1000LL); }
    VirtualClock clock_;
    ScopedClock useClock_{&clock_};
};

// One update a minute; calls within the minute after an update change nothing.
TEST_F(ThickTempAdjTest, UpdatesOnceAMinute) {
    SetThickTempAdj(true);
    EXPECT_EQ(gThickTempAdj, 0.0f);
    SetThickTempAdj(false);
    EXPECT_EQ(gThickTempAdj, 0.0f) << "not yet due";
    Pass(1);
    SetThickTempAdj(false);
    const float first = gThickTempAdj;
    EXPECT_NEAR(first, 0.00041, 5e-6);
    for (int s = 0; s < 58; ++s) {
        Pass(1);
        SetThickTempAdj(false);
    }
    EXPECT_EQ(gThickTempAdj, first) << "same minute";
    Pass(2);
    SetThickTempAdj(false);
    EXPECT_GT(gThickTempAdj, first);
    EXPECT_EQ(gUtilState.ThickAdjStep, 3);
}

// The heater power command counts 0.02 K per watt.
TEST_F(ThickTempAdjTest, PowerCommandAddsToTheTemperature) {
    gReadings[2][4] = 22;
    gPowerCmd = 2500;  // 50 K
    SetThickTempAdj(true);
    Pass(2);
    SetThickTempAdj(false);
    EXPECT_NEAR(gThickTempAdj, 0.00041, 5e-6);
}

// After a long pause the overdue updates are made one a call until the due time lies
// ahead again.
TEST_F(ThickTempAdjTest, OverdueUpdatesCatchUpOneACall) {
    SetThickTempAdj(true);
    Pass(5 * 60 + 30);
    for (int call = 1; call <= 8; ++call) SetThickTempAdj(false);
    EXPECT_EQ(gUtilState.ThickAdjStep, 7) << "six updates: at 1 s and each minute up to 5 min 1 s";
}

// A reset starts afresh from any state.
TEST_F(ThickTempAdjTest, ResetStartsAfresh) {
    SetThickTempAdj(true);
    Pass(200);
    for (int call = 0; call < 4; ++call) SetThickTempAdj(false);
    ASSERT_GT(gThickTempAdj, 0.0f);
    SetThickTempAdj(true);
    EXPECT_EQ(gThickTempAdj, 0.0f);
    EXPECT_EQ(gUtilState.ThickAdjStep, 1);
    EXPECT_EQ(gUtilState.ThickAdjSum, 0.0f);
    EXPECT_EQ(gThickAdjHistory[1], 0.0f);
}

// A lag of 0 (no model constants) is reported and leaves the model as it was.
TEST_F(ThickTempAdjTest, ErrorIsReportedAndChangesNothing) {
    SetThickTempAdj(true);
    gConst[19] = 0;
    Pass(2);
    prompt_.ExpectMsgBox("modutils.SetThickTempAdj");
    SetThickTempAdj(false);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gThickTempAdj, 0.0f);
    EXPECT_EQ(gUtilState.ThickAdjStep, 1);
}

// The update keeps its pace over days of running: after 50 h with one call a second, a
// step of 100 K still moves the adjustment at the next minute, across every midnight.
TEST_F(ThickTempAdjTest, KeepsUpdatingAfterDaysOfRunning) {
    SetThickTempAdj(true);
    for (int second = 0; second < 50 * 3600; ++second) {
        Pass(1);
        SetThickTempAdj(false);
    }
    const float settled = gThickTempAdj;
    EXPECT_NEAR(settled, 50 * kPerKelvin, 1e-6);
    gReadings[2][4] += 100;
    for (int second = 0; second < 60; ++second) {
        Pass(1);
        SetThickTempAdj(false);
    }
    // 150 K above the zeroing now: 5 K above 145 K add their extra.
    EXPECT_NEAR(gThickTempAdj - settled, (100 * kPerKelvin + 5 * 0.000033) * (1 - std::exp(-1.0 / 9)), 1e-6);
}
