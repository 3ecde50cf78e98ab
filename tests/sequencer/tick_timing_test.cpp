// The state machine's time rules: the stage of a state, the measured tick period,
// the stage limits and the final-stage deadline.
#include "sequencer/tick_timing.h"

#include <gtest/gtest.h>

using namespace TickTiming;

TEST(TickTiming, StageOfAState) {
    const struct {
        short state, stage;
    } cases[] = {{-2, 2}, {-1, 1}, {0, 0},   {1, 1},  {2, 2},  {3, 3},  {4, 4}, {5, 5},
                 {20, 2}, {-5, 5}, {10, 10}, {15, 2}, {25, 2}, {35, 4}, {50, 5}};
    for (const auto& c : cases) EXPECT_EQ(TestStage(c.state), c.stage) << c.state;
}

TEST(TickTiming, CyclePeriodIsTheMeanOfTwentyIntervalsAtMostTwoSeconds) {
    CyclePeriod p;
    EXPECT_FLOAT_EQ(p.Tick(1000.0), 1.25f);  // first call: every slot 1.25 s
    // One interval of 1.0 s replaces one slot of 1.25 s.
    EXPECT_NEAR(p.Tick(1001.0), (19 * 1.25 + 1.0) / 20, 1e-6);
    // Intervals of 3 s or more, 0 or negative (a pause, midnight) are not entered.
    const float before = p.Period();
    EXPECT_FLOAT_EQ(p.Tick(1004.0), before);
    EXPECT_FLOAT_EQ(p.Tick(1004.0), before);
    EXPECT_FLOAT_EQ(p.Tick(3.0), before);
    // Twenty ticks 1.0 s apart: exactly 1.0.
    double t = 3.0;
    for (int i = 0; i < 20; ++i) p.Tick(t += 1.0);
    EXPECT_FLOAT_EQ(p.Period(), 1.0f);
    // Slow ticks of 2.9 s are capped at 2.0.
    for (int i = 0; i < 20; ++i) p.Tick(t += 2.9);
    EXPECT_FLOAT_EQ(p.Period(), 2.0f);
}

TEST(TickTiming, StageLimitsByModelLineKindAndAccuracy) {
    const struct {
        bool second, macro;
        double accuracy;
        int s2, s3, s4;
    } cases[] = {
        {false, false, 0, 380, 120, 120},  {true, false, 0, 480, 120, 120}, {false, true, 0, 380, 60, 120},
        {false, false, 1, 570, 240, 240},  {true, false, 1, 720, 240, 240}, {false, true, 1, 570, 120, 240},
        {false, false, -1, 380, 120, 120},
    };
    for (const auto& c : cases) {
        const StageLimits l = StageLimitsFor(c.second, c.macro, c.accuracy);
        EXPECT_EQ(l.stage2, c.s2);
        EXPECT_EQ(l.stage3, c.s3);
        EXPECT_EQ(l.stage4, c.s4);
    }
}

TEST(TickTiming, FinalStageDeadlineWrapsAtMidnight) {
    EXPECT_FLOAT_EQ(FinalStageDeadline(36000, 120, false), 36120);
    EXPECT_FLOAT_EQ(FinalStageDeadline(36000, 120, true), 36240);
    EXPECT_FLOAT_EQ(FinalStageDeadline(86350, 120, false), 70);
    EXPECT_FLOAT_EQ(FinalStageDeadline(86280, 120, false), 86400);  // not past midnight yet
}
