// Orvalis_MC's result on the simulated instrument does not move with the noise on the
// readings (tests/support/result_under_noise.h).
#include "tests/support/result_under_noise.h"

#include <gtest/gtest.h>

#include "tests/sequencer/simulated_test_rig.h"

namespace {

using ResultUnderNoise::Case;

class ResultUnderNoiseMC : public SimulatedTestRig, public ::testing::WithParamInterface<Case> {};

TEST_P(ResultUnderNoiseMC, IsWithinHalfAPercentOfTheTruth) {
    UseStockModelHead(GetParam().model);
    prompt_.AllowModeless("frmResistWaitForTemp");
    ResultUnderNoise::ExpectATrueResult(
        GetParam(), [this] { PressStart(); }, [this](const std::function<bool()>& done) { TickUntil(done); });
}

// A sample of 1 K/W at 40 °C on the second model line, and one near the first line's heater
// floor (about 6 W) at 25 °C; the first also with the coolant swinging ±0.3 K.
INSTANTIATE_TEST_SUITE_P(NewerModels, ResultUnderNoiseMC,
                         ::testing::ValuesIn(ResultUnderNoise::Joined(
                             ResultUnderNoise::Joined(ResultUnderNoise::AtEachNoise(9221, 1.0, 40),
                                                      ResultUnderNoise::AtEachNoise(9121, 1.2, 25)),
                             {{9221, 1.0, 40, 1, 0.3}})),
                         ResultUnderNoise::CaseName);

}  // namespace
