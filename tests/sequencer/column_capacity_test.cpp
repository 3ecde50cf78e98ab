// The heated column's heat capacity the final averaging weighs the heat it still stores or gives up
// with: on Orvalis_MC's models, shown by the step's own warm-up, the heater block and the upper
// surface of the simulated head (their capacities together) to a margin, never less, and under the
// bound the model's constants set.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/globals.h"
#include "sequencer/convergence.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

struct WarmUp {
    int model;
    double resistance;  // K/W of the sample
    int sampleTemp;     // °C commanded
};

void PrintTo(const WarmUp& c, std::ostream* os) {
    *os << "model " << c.model << ", " << c.resistance << " K/W at " << c.sampleTemp << " °C";
}

class ColumnCapacity : public SimulatedTestRig, public ::testing::WithParamInterface<WarmUp> {};

TEST_P(ColumnCapacity, IsTheOneTheWarmUpShowsWithItsMargin) {
    const WarmUp& c = GetParam();
    UseStockModelHead(c.model);
    Sim::SampleSpec sample;
    sample.resistance = c.resistance;
    Sim::TheInstrument().SetSample(sample);
    SysParams[kSp_SampleTemp] = double(c.sampleTemp);
    PressStart();
    prompt_.AllowModeless("frmResistWaitForTemp");
    TickUntil([] { return gTestState == 4; });
    ASSERT_EQ(gTestState, 4) << "no final averaging";

    const Sim::PlantParams plant = Sim::TheInstrument().plantParams();
    const double truth = plant.c1 + plant.c2;
    const double bound = Convergence::TimeConstant(gConst[6]) / (gConst[21] + gConst[23]);
    const double taken = modControl::ColumnCapacity();
    EXPECT_GE(taken, truth) << "less than the column's own capacity";
    EXPECT_LE(taken, 1.6 * truth) << "the warm-up's capacity not taken";
    EXPECT_LE(taken, bound);
}

INSTANTIATE_TEST_SUITE_P(NewerModels, ColumnCapacity,
                         ::testing::Values(WarmUp{9221, 0.2, 50}, WarmUp{9221, 1.0, 40},
                                           WarmUp{9221, 3.0, 40}, WarmUp{9121, 0.2, 80},
                                           WarmUp{9121, 1.0, 40}),
                         [](const testing::TestParamInfo<WarmUp>& info) {
                             const WarmUp& c = info.param;
                             return "Model" + std::to_string(c.model) + "_R" +
                                    std::to_string(int(c.resistance * 10 + 0.5)) + "_" +
                                    std::to_string(c.sampleTemp) + "C";
                         });

}  // namespace
