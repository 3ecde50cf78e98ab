// Each simulated model of the older program is its stock instrument: the highest set point
// the program offers the model runs to its result below the model's hi-limit.
#include <gtest/gtest.h>

#include "tests/older/older_test_rig.h"
#include "tests/support/highest_set_point.h"

namespace {

class OlderStockModels : public OlderTestRig, public ::testing::WithParamInterface<int> {
  protected:
    OlderStockModels() { model_ = GetParam(); }
};

TEST_P(OlderStockModels, TheHighestSetPointRunsToAResultBelowTheHiLimit) {
    ASSERT_EQ(Sim::TheInstrument().config().instrument.model, GetParam());
    ASSERT_EQ(SysParamNum(kSp_TesterModel), GetParam());
    prompt_.AllowModeless("frmResistWaitForTemp");
    ExpectTheHighestSetPointRunsToAResult([this] { PressStart(); },
                                          [this](const std::function<bool()>& done) { RunUntil(done); });
    EXPECT_TRUE(prompt_.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(OlderModels, OlderStockModels, ::testing::Values(9100, 9101, 9201),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
