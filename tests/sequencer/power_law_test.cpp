// The heater power loop's arithmetic over plain values.
#include "sequencer/power_law.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace PowerLaw;

namespace {

Loop MakeLoop(float power, float integral, float tslope, float previous, bool linear, bool logged) {
    Loop loop;
    loop.powerCmd = power;
    loop.integral = integral;
    loop.tslope = tslope;
    loop.previousPower = previous;
    loop.linearControl = linear;
    loop.linearLogged = logged;
    return loop;
}

}  // namespace

// One tick of the law in the states 2, 20 and 3: the law, its limits with the integral
// re-based so the next tick continues from the limit, the halving in state 3 and the
// first linear tick.
TEST(PowerLaw, LawTickLimitsHalvesAndStartsWithoutAJump) {
    struct Case {
        const char* name;
        Loop loop;
        short testState;
        float maxP;
        float expectedPower;
        bool expectedStart;
    };
    const Case cases[] = {
        {"LawWithIntegral", MakeLoop(100, 20, 5, 100, true, true), 2, 300, 190, false},
        {"BelowFiveWattsRaised", MakeLoop(100, 0, -10, 100, true, true), 2, 300, 5, false},
        {"AboveCeilingLimited", MakeLoop(100, 100, 9, 100, true, true), 2, 240, 240, false},
        {"State20LikeState2", MakeLoop(100, 20, 5, 100, true, true), 20, 300, 190, false},
        {"State3HalvesTheStep", MakeLoop(100, 10, 4, 100, true, true), 3, 300, 120, false},
        {"State3HalvesTheLimitedStep", MakeLoop(100, 100, 9, 100, true, true), 3, 140, 120, false},
        {"StartPowerHeldToCeiling", MakeLoop(400, 0, 12, 400, false, false), 2, 240, 240, false},
        {"StartPowerRaisedToFiveWatts", MakeLoop(0, 0, 12, 0, false, false), 2, 240, 5, false},
        // Second model line: the law is switched on to give 300 W; the first linear tick
        // keeps the previous 200 W.
        {"FirstLinearTickNeverRaises", MakeLoop(200, (300 - 30 * 12.0f) / 2, 12, 200, true, false), 2, 700,
         200, true},
        {"FirstLinearTickMayLower", MakeLoop(200, (150 - 30 * 12.0f) / 2, 12, 200, true, false), 2, 700, 150,
         true},
        // Below 10 K in stage 2 the law takes over from the present command, bumplessly.
        {"SwitchOnBelowTenKelvin", MakeLoop(180, 0, 9.99f, 180, false, false), 2, 300, 180, true},
        {"TenKelvinStaysOff", MakeLoop(180, 0, 10, 180, false, false), 2, 300, 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop = c.loop;
        const bool started = LawTick(loop, c.testState, c.testState == 3 ? 3 : 2, c.maxP, loop.tslope);
        EXPECT_FLOAT_EQ(loop.powerCmd, c.expectedPower);
        EXPECT_EQ(started, c.expectedStart);
        EXPECT_FLOAT_EQ(loop.previousPower, loop.powerCmd);
        // Wherever the command was limited or the law started, the next tick at the same
        // error continues from the command.
        if (c.expectedStart || c.expectedPower == 5 || c.expectedPower == c.maxP) {
            EXPECT_NEAR(LawPower(loop.tslope, loop.integral), loop.powerCmd, 1e-3);
        }
    }
}

TEST(PowerLaw, IntegrandIsCappedAboveOnly) {
    struct Case {
        float tslope;
        bool linear;
        float expected;
    };
    const Case cases[] = {
        {4, true, 105}, {9, true, 111.25f}, {20, true, 111.25f}, {-20, true, 75}, {20, false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tslope);
        Loop loop = MakeLoop(0, 100, c.tslope, 0, c.linear, true);
        Integrate(loop, 1.25f);
        EXPECT_FLOAT_EQ(loop.integral, c.expected);
    }
}

TEST(PowerLaw, BatchStepStartingPower) {
    struct Case {
        const char* name;
        float last, chiller, current;
        std::optional<float> previous;
        float expected;
    };
    const Case cases[] = {
        {"ScaledByDistanceFromCoolant", 100, 20, 80, 50.0f, 200},
        {"PreviousAtCoolantKeepsLastPower", 100, 20, 80, 20.0f, 100},
        {"NoPreviousStepKeepsLastPower", 100, 20, 80, std::nullopt, 100},
        {"PreviousBelowCoolantGivesFloor", 100, 20, 80, 0.0f, 10},  // 100 x 60 / -20 is negative
        {"RaisedToTenWatts", 5, 20, 80, std::nullopt, 10},
        {"NoLastPower", 0, 20, 80, 50.0f, 10},
        {"LimitedToMaximum", 100, 20, 180, 30.0f, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(BatchInitPower(c.last, c.chiller, c.current, c.previous, 300), c.expected);
    }
}

// The ceiling of a tick. First line (heater limits 145 °C, 0.25 K/W, 300 W): a
// margin below the heater limit early in a state and while the core rises, the
// coolant network, and the target's own limit; never below the 5 W floor.
TEST(PowerLaw, MaxHeaterPowerByModelLine) {
    struct Case {
        const char* name;
        CeilingInput in;
        float expected;
    };
    CeilingInput first;
    first.maxPower = 300;
    first.heaterLimit = 145;
    first.heaterMax = 145;
    first.heaterR = 0.25f;
    first.tc1 = 100;
    first.chillerSetPt = 18;
    first.tc1Target = 20;
    auto with = [](CeilingInput in, auto change) {
        change(in);
        return in;
    };
    CeilingInput second;
    second.secondModel = true;
    second.maxPower = 700;
    const Case cases[] = {
        {"FirstMinuteMargin15", with(first, [](auto& i) { i.stage = 2, i.stateTime = 30; }), 120},
        {"MarginShrinksAfterAMinute", with(first, [](auto& i) { i.stage = 2, i.stateTime = 80; }), 140},
        {"MarginNeverNegative", with(first, [](auto& i) { i.stage = 2, i.stateTime = 200; }), 180},
        {"NoTimeMarginFromStage3", with(first, [](auto& i) { i.stage = 3, i.stateTime = 10; }), 180},
        {"CoreRiseWidensMargin",
         with(first, [](auto& i) { i.stage = 3, i.coreHistory = {100, 98, 96, 0, 0, 0, 0, 0}; }), 164},
        {"FullCoreHistory",
         with(first, [](auto& i) { i.stage = 3, i.coreHistory = {100, 99, 98, 97, 96, 95, 94, 92}; }), 148},
        {"TwoHistorySlotsRise",
         with(first, [](auto& i) { i.stage = 3, i.coreHistory = {100, 98, 0, 0, 0, 0, 0, 0}; }), 172},
        {"CoreRiseBelowTheTimeMargin",
         with(first,
              [](auto& i) { i.stage = 2, i.stateTime = 30, i.coreHistory = {100, 98, 96, 0, 0, 0, 0, 0}; }),
         120},
        {"OneHistorySlotIsNoRise",
         with(first, [](auto& i) { i.stage = 3, i.coreHistory = {100, 0, 0, 0, 0, 0, 0, 0}; }), 180},
        {"ModelMaximum", with(first, [](auto& i) { i.stage = 3, i.tc1 = 18; }), 300},
        {"CoolantNetwork", with(first, [](auto& i) { i.stage = 3, i.tc1 = 18, i.netR = 0.5f; }), 254},
        {"TargetLimit", with(first, [](auto& i) { i.stage = 1, i.tc1 = 18, i.tc1Target = 83; }), 240},
        // The floor holds when a limit falls below it.
        {"TargetPastTheHeaterMaximum",
         with(first, [](auto& i) { i.stage = 3, i.tc1 = 30, i.tc1Target = 160; }), 5},
        {"CoolantNetworkBelowTheFloor", with(first, [](auto& i) { i.stage = 3, i.tc1 = 18, i.netR = 40; }),
         5},
        {"SecondLineFirstMinute", with(second, [](auto& i) { i.stateTime = 60; }), 300},
        {"SecondLineAfterAMinute", with(second, [](auto& i) { i.stateTime = 61; }), 700},
        {"SecondLineLinear", with(second, [](auto& i) { i.stateTime = 10, i.linearControl = true; }), 700},
        {"SecondLineHeatersLine", with(second, [](auto& i) { i.stateTime = 61, i.heatersOn = true; }), 400},
        {"SecondLinePcmBake", with(second, [](auto& i) { i.stateTime = 61, i.pcmBaking = true; }), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(MaxHeaterPower(c.in), c.expected);
    }
}

TEST(PowerLaw, CurrentForPowerStartsAtEightyPercent) {
    EXPECT_FLOAT_EQ(CurrentForPower(240, false, 3.84f, 48), 4.0f);
    EXPECT_FLOAT_EQ(CurrentForPower(384, true, 3.84f, 0), 8.0f);
    EXPECT_FLOAT_EQ(CurrentForPower(240, false, 3.84f, 0), 0.0f);
}

TEST(PowerLaw, CurrentCorrection) {
    struct Case {
        const char* name;
        float power, measured;
        bool second;
        float volts, amperes, currentCmd, fallback;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"BelowThreeWatts", 2.9f, 0, false, 48, 0, 0, 0, std::nullopt},
        {"WithinTwoTenThousandths", 100, 99.99f, false, 48, 2, 2, 0, std::nullopt},
        {"FirstLine", 100, 90, false, 50, 2, 2, 0, 0.9f * 10 / 50},
        {"FirstLineTooMuch", 100, 110, false, 50, 2, 2, 0, -0.9f * 10 / 50},
        {"SecondLineRoot", 400, 384, true, 38.4f, 10, 10, 0, 0.9f * (std::sqrt(100 + 16 / 3.84f) - 10)},
        {"SecondLineNoRootFallsBack", 5, 15, true, 3.84f, 1, 6, 5, -0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d =
            CurrentCorrection(c.power, c.measured, c.second, c.volts, c.amperes, c.currentCmd, c.fallback);
        ASSERT_EQ(d.has_value(), c.expected.has_value());
        if (d) {
            EXPECT_NEAR(*d, *c.expected, 1e-5);
        }
    }
}

TEST(PowerLaw, HistoryRowIsRoundedAsKept) {
    const auto row = HistoryRow(123, 4.567f, 123.46f, 0.012345f, 1.234f);
    EXPECT_FLOAT_EQ(row[1], 123);
    EXPECT_FLOAT_EQ(row[2], 4.57f);
    EXPECT_FLOAT_EQ(row[3], 123.5f);
    EXPECT_FLOAT_EQ(row[4], 0.0123f);
    EXPECT_FLOAT_EQ(row[5], 1.23f);
}

// Past 800 rows the newest 400 are kept, the newest last; the rest is cleared.
TEST(PowerLaw, HistoryFoldsPast800Rows) {
    struct Case {
        int rowsAdded;
        short expectedRows;
        float firstElapsed, lastElapsed;
    };
    const Case cases[] = {{800, 800, 1, 800}, {801, 400, 402, 801}, {802, 401, 402, 802}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsAdded);
        modFileUtils::PowerHistoryTable table(811);
        short rows = 0;
        for (int i = 1; i <= c.rowsAdded; ++i)
            AppendHistoryRow(table, rows, {0, float(i), 0, float(i), 0, 0});
        EXPECT_EQ(rows, c.expectedRows);
        EXPECT_FLOAT_EQ(table[1][1], c.firstElapsed);
        EXPECT_FLOAT_EQ(table[rows][1], c.lastElapsed);
        EXPECT_FLOAT_EQ(table[rows + 1][1], 0);
        EXPECT_EQ(table.size(), 811u);
        EXPECT_FLOAT_EQ(PowerAverage(table, rows, 0), c.lastElapsed - 2.5f);
    }
}

TEST(PowerLaw, PowerAverageUsesTheCommandWhileSixRowsOrFewer) {
    modFileUtils::PowerHistoryTable table(811);
    short rows = 0;
    for (int i = 1; i <= 6; ++i) AppendHistoryRow(table, rows, {0, 0, 0, 10.0f * i, 0, 0});
    EXPECT_FLOAT_EQ(PowerAverage(table, rows, 99), 99);
    AppendHistoryRow(table, rows, {0, 0, 0, 70, 0, 0});
    EXPECT_FLOAT_EQ(PowerAverage(table, rows, 99), 45);  // rows 2..7
}

// The power held through the final averaging is the median of the search's last minute and
// a half of commands: a search whose law swings about its level with the noise of its core
// reading holds the level, however its last tick swung, and so it does when it has come out
// of a swing less than half that time ago. Commands before that time or before a clear do
// not count; with none the command stays as it is.
TEST(PowerLaw, HeldPowerIsTheMedianOfTheSearchsLastMinuteAndAHalf) {
    const auto repeated = [](int ticks, std::initializer_list<float> cycle) {
        std::vector<float> commands;
        for (int i = 0; i < ticks; ++i) commands.push_back(cycle.begin()[size_t(i) % cycle.size()]);
        return commands;
    };
    const auto joined = [](std::vector<float> a, const std::vector<float>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    constexpr int kAll = SearchCommands::kTicks;
    struct Case {
        const char* name;
        std::vector<float> commands;  // oldest first
        float held, within;
    };
    const Case cases[] = {
        {"NoSearch", {}, 42, 0},
        {"SwingsAboutItsLevelEndingHigh", joined(repeated(30, {80}), repeated(kAll, {49.8f, 50.2f})), 50, 0},
        {"ComesOutOfASwing", joined(repeated(40, {58}), repeated(kAll - 40, {49.8f, 50.2f})), 50, 0.25f},
        {"ShorterThanTheTime", {10, 11, 15}, 11, 0},
        {"TwoTicks", {10, 12}, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchCommands search;
        for (int i = 0; i < 20; ++i) search.Add(99);  // a search before the clear
        search.Clear();
        for (float command : c.commands) search.Add(command);
        EXPECT_NEAR(search.Median(42), c.held, c.within);
    }
}

// A power record needs a change above 7 % and above 2 W; exactly either is no record.
TEST(PowerLaw, PowerRecordRule) {
    struct Case {
        float power, lastLogged;
        bool expected;
    };
    const Case cases[] = {
        {100, 93, false}, {100, 92.9f, true}, {100, 107, false}, {20, 18, false}, {20, 17.9f, true},
        {10, 7.5f, true}, {50, 47.9f, false}, {0, 50, false},    {30, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.power << " after " << c.lastLogged);
        EXPECT_EQ(PowerRecordDue(c.power, c.lastLogged), c.expected);
    }
}
