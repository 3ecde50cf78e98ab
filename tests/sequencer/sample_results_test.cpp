// Samples of low and high resistance on Orvalis_MC's simulated instrument, at standard and high
// accuracy: a sound result is saved, true within the accuracy estimate saved with it; it is measured
// at its commanded temperature when the instrument can hold the sample there, and saved marked as
// limited when it cannot. An averaging that never settles ends at its time limit, without a result.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/refused_result.h"

namespace {

struct SampleCase {
    const char* name;
    int model;
    double resistance;  // K/W of the sample
    double sampleTemp;  // °C commanded
    int accuracy;       // 0 standard, 1 high
    bool limited;       // the instrument cannot hold the sample at its command
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class SampleResults : public SimulatedTestRig, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleResults, ASoundResultIsSavedTrueAtItsCommandOrMarkedLimited) {
    const SampleCase& c = GetParam();
    if (c.model != 9121) UseStockModelHead(c.model);
    Sim::SampleSpec sample;
    sample.resistance = c.resistance;
    Sim::TheInstrument().SetSample(sample);
    SysParams[kSp_SampleTemp] = c.sampleTemp;
    SysParams[kSp_AccuracyOption] = c.accuracy;
    PressStart();
    bool started = false;
    TickUntil(
        [&started] {
            started = started || gTestState != -2;
            return started && gTestState == -2;
        },
        3 * 3600);
    ASSERT_TRUE(started && gTestState == -2) << "the test did not end";
    EXPECT_TRUE(prompt_.AllAnswered());

    ASSERT_EQ(data_.results.size(), 1) << "no result saved";
    const KeepingTestData::Section& saved = data_.results.back();
    // Without a baseline the result is the whole path between the two test surfaces.
    Sim::Instrument& sim = Sim::TheInstrument();
    const double truth = sim.plantParams().r23Head + sim.Now().sampleResistance;
    const double r = saved.ra / SysParamNum(kSp_TestSampleArea);
    EXPECT_GT(saved.accuracy, 0);
    EXPECT_NEAR(r, truth, saved.accuracy / 100 * truth) << "R not true within its accuracy estimate";
    EXPECT_EQ(saved.limited, c.limited) << "saved at " << saved.sampleTemp << " °C";
    if (!c.limited) {
        EXPECT_NEAR(saved.sampleTemp, c.sampleTemp, 2) << "not measured at its command";
    }
}

// At 50 °C the bench's fixed chiller set point of 18 °C keeps the smallest samples below their
// command, where the heater reaches its limit.
INSTANTIATE_TEST_SUITE_P(Model9121, SampleResults,
                         ::testing::Values(SampleCase{"R0_03At50", 9121, 0.03, 50, 0, true},
                                           SampleCase{"R0_04At50", 9121, 0.04, 50, 0, true},
                                           SampleCase{"R0_1At50", 9121, 0.1, 50, 0, true},
                                           SampleCase{"R0_03At50High", 9121, 0.03, 50, 1, true},
                                           SampleCase{"R0_1At50High", 9121, 0.1, 50, 1, true},
                                           SampleCase{"R3_0At30", 9121, 3.0, 30, 0, false},
                                           SampleCase{"R3_0At30High", 9121, 3.0, 30, 1, false}),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             return std::string(info.param.name);
                         });

// A sample that thins fast under heat and pressure, its resistance falling 1 % a minute from the
// final averaging on: at high accuracy the convergence never comes within its limit, and the
// averaging ends at its time limit, five times its length, without a result, the heater safe.
TEST_F(SampleResults, AnAveragingThatNeverConvergesEndsAtItsTimeLimit) {
    SysParams[kSp_AccuracyOption] = 1;
    PressStart();
    bool safeAtMessage = false;
    RefusedResult::ExpectToldWithTheHeaterSafe(prompt_, safeAtMessage);
    Sim::SampleSpec sample;
    int averagingTicks = 0;
    bool started = false;
    TickUntil([&] {
        if (gTestState == 4) {
            ++averagingTicks;
            sample.resistance *= 1 - 0.01 / 60;
            Sim::TheInstrument().SetSample(sample);
        }
        started = started || gTestState != -2;
        return started && gTestState == -2;
    });
    ASSERT_EQ(gTestState, -2) << "the averaging did not end";
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(safeAtMessage);
    EXPECT_NEAR(averagingTicks, 5 * 240, 10) << "five times the averaging's 4 minutes";
    EXPECT_TRUE(prompt_.Seen().back().text.contains("where the accuracy chosen needs 1 % or less"))
        << prompt_.Seen().back().text.toStdString();
    EXPECT_TRUE(data_.results.isEmpty()) << "a result was saved";
}

}  // namespace
