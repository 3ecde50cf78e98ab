// A parameter file whose chiller limits hold no set point, on the simulated model-9121 instrument:
// each Start is refused before anything heats (the table in crossed_chiller_limits.h).
#include "tests/sequencer/crossed_chiller_limits.h"

#include "tests/sequencer/simulated_test_rig.h"

namespace {

using CrossedChillerLimits::Kind;

class CrossedChillerLimitsRefusal : public CrossedChillerLimits::Refusal<SimulatedTestRig> {
  protected:
    void SetUp() override {
        Refusal::SetUp();
        prompt_.AllowModeless("frmResistWaitForTemp");
    }
    void RunOneSecond() override { Tick(); }
    void Choose(Kind kind) override {
        gbBaseLineTest = kind == Kind::Baseline;
        gbPCMTest = kind == Kind::Pcm;
        window_.SetText(MainCtl::DataFileCombo, kind == Kind::Baseline ? "Base9" : "Sample1");
    }
    void PressStartButton() override { gbStartRequest = true; }
};

TEST_P(CrossedChillerLimitsRefusal, EveryStartIsRefusedBeforeAnythingHeats) {
    StartsAreRefusedUntilTheLimitsAreSound();
}

INSTANTIATE_TEST_SUITE_P(Limits, CrossedChillerLimitsRefusal, testing::ValuesIn(CrossedChillerLimits::kCases),
                         CrossedChillerLimits::CaseName);

}  // namespace
