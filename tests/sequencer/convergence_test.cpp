// Equilibrium arithmetic: the convergence figure of a power history, its 15-slot
// history and the base-temperature stability test.
#include "sequencer/convergence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/errors.h"

using namespace Convergence;

namespace {

constexpr float kTau = 146.15f;  // first model line

// A history of rows every 2 s with power and dT given by the elapsed time.
modFileUtils::PowerHistoryTable History(int rows, const std::function<float(int)>& power,
                                        const std::function<float(int)>& dT) {
    modFileUtils::PowerHistoryTable table(811);
    for (int i = 1; i <= rows; ++i) {
        const int t = 2 * i;
        table[i] = {0, float(t), 0, power(t), 0, dT(t)};
    }
    return table;
}

}  // namespace

TEST(Convergence, TimeConstantOfTheModelLines) {
    EXPECT_NEAR(TimeConstant(0.38f), 146.15f, 0.01f);
    EXPECT_NEAR(TimeConstant(0.52f), 200.0f, 0.001f);
}

// Settled histories give small figures, histories whose recent changes have not had
// time to settle give large ones.
TEST(Convergence, FigureOfHistories) {
    struct Case {
        const char* name;
        int rows;
        std::function<float(int)> power, dT;
        bool withinFourPercent;
    };
    const Case cases[] = {
        {"Converging", 400, [](int) { return 200.0f; }, [](int) { return 50.0f; }, true},
        {"ConvergingAfterAStep", 400, [](int t) { return t < 100 ? 300.0f : 200.0f; },
         [](int t) { return t < 100 ? 70.0f : 50.0f; }, true},
        {"Noisy", 400, [](int t) { return 200.0f + ((t / 2) % 2 ? 0.3f : -0.3f); },
         [](int t) { return 50.0f + ((t / 2) % 3 - 1) * 0.02f; }, true},
        {"Oscillating", 400, [](int t) { return 200.0f + 30 * std::sin(t * 6.2832f / 120); },
         [](int t) { return 50.0f + 5 * std::sin(t * 6.2832f / 120); }, false},
        {"Drifting", 400, [](int t) { return 100.0f + t / 8.0f; }, [](int t) { return 30.0f + t / 40.0f; },
         false},
        {"JustStepped", 400, [](int t) { return t < 780 ? 200.0f : 220.0f; }, [](int) { return 50.0f; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float figure = Figure(History(c.rows, c.power, c.dT), c.rows, kTau);
        EXPECT_GE(figure, 0);
        EXPECT_EQ(figure <= 4, c.withinFourPercent) << figure;
    }
}

// One row: nothing has settled, both fractions are 1.
TEST(Convergence, OneRowIsTwoHundredTwenty) {
    const auto table = History(
        1, [](int) { return 200.0f; }, [](int) { return 50.0f; });
    EXPECT_FLOAT_EQ(Figure(table, 1, kTau), 220);
}

TEST(Convergence, NewestPowerOrDifferenceZeroIsAnError) {
    for (const auto& [p, dT] : {std::pair{0.0f, 50.0f}, std::pair{200.0f, 0.0f}}) {
        const auto table = History(
            3, [p](int) { return p; }, [dT](int) { return dT; });
        EXPECT_THROW(Figure(table, 3, kTau), OrvalisError);
    }
}

// Slot 0 is the newest; the mean is over all 15; exactly at the limit passes.
TEST(Convergence, HistoryOfFifteenFigures) {
    std::array<float, kSlots> history{};
    float mean = 0;
    for (int i = 0; i < kSlots; ++i) mean = Push(history, 220);
    EXPECT_FLOAT_EQ(mean, 220);
    for (int i = 0; i < kSlots - 1; ++i) mean = Push(history, 4);
    EXPECT_FALSE(AllWithin(history, 4));  // one 220 is left in slot 14
    EXPECT_FLOAT_EQ(history[kSlots - 1], 220);
    mean = Push(history, 4);
    EXPECT_FLOAT_EQ(mean, 4);
    EXPECT_TRUE(AllWithin(history, 4));
    Push(history, 4.01f);
    EXPECT_FALSE(AllWithin(history, 4));
    EXPECT_FLOAT_EQ(history[0], 4.01f);
}

TEST(Convergence, BaseStability) {
    struct Case {
        float newest, older;
        bool expected;
    };
    const Case cases[] = {{31, 30, false},   {29, 30, false}, {30.99f, 30, true},
                          {30.5f, 30, true}, {25, 0, true},   {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.newest << " vs " << c.older);
        EXPECT_EQ(BaseStable(c.newest, c.older), c.expected);
    }
}
