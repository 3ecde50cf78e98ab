// Each simulated model of Orvalis_MC is its stock instrument: the highest set point the
// program offers the model runs to its result below the model's hi-limit.
#include <gtest/gtest.h>

#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/highest_set_point.h"

namespace {

class StockModels : public SimulatedTestRig, public ::testing::WithParamInterface<int> {};

TEST_P(StockModels, TheHighestSetPointRunsToAResultBelowTheHiLimit) {
    UseStockModelHead(GetParam());
    prompt_.AllowModeless("frmResistWaitForTemp");
    ExpectTheHighestSetPointRunsToAResult([this] { PressStart(); },
                                          [this](const std::function<bool()>& done) { TickUntil(done); });
    EXPECT_TRUE(prompt_.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(NewerModels, StockModels, ::testing::Values(9121, 9221),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
