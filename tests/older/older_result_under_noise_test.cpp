// The older program's result on the simulated instrument does not move with the noise on
// the readings (tests/support/result_under_noise.h).
#include <gtest/gtest.h>

#include "tests/older/older_test_rig.h"
#include "tests/support/result_under_noise.h"

namespace {

using ResultUnderNoise::Case;

class OlderResultUnderNoise : public OlderTestRig, public ::testing::WithParamInterface<Case> {
  protected:
    OlderResultUnderNoise() { model_ = GetParam().model; }
};

TEST_P(OlderResultUnderNoise, IsWithinHalfAPercentOfTheTruth) {
    prompt_.AllowModeless("frmResistWaitForTemp");
    ResultUnderNoise::ExpectATrueResult(
        GetParam(), [this] { PressStart(); }, [this](const std::function<bool()>& done) { RunUntil(done); });
}

// The stock model 9100 with 2 K/W at 60 °C and with 1.2 K/W at 25 °C, near its heater's
// floor (about 6 W); the second model line's 9201 with 1 K/W at 40 °C; the 9101 at the
// simulator's default noise.
INSTANTIATE_TEST_SUITE_P(OlderModels, OlderResultUnderNoise,
                         ::testing::ValuesIn(ResultUnderNoise::Joined(
                             ResultUnderNoise::Joined(ResultUnderNoise::AtEachNoise(9100, 2.0, 60),
                                                      ResultUnderNoise::AtEachNoise(9100, 1.2, 25)),
                             ResultUnderNoise::Joined(ResultUnderNoise::AtEachNoise(9201, 1.0, 40),
                                                      {{9101, 0.5, 40, 1}}))),
                         ResultUnderNoise::CaseName);

}  // namespace
