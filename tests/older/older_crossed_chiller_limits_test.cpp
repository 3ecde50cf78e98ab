// A parameter file whose chiller limits hold no set point, on the simulated model-9100 instrument with
// the older program's main window: each Start is refused before anything heats (the
// table in tests/sequencer/crossed_chiller_limits.h), and so is each heater calibration
// step.
#include "calibration/calibration_steps.h"
#include "tests/older/older_test_rig.h"
#include "tests/sequencer/crossed_chiller_limits.h"

namespace {

using CrossedChillerLimits::Kind;

class OlderCrossedChillerLimitsRefusal : public CrossedChillerLimits::Refusal<OlderTestRig> {
  protected:
    void SetUp() override {
        Refusal::SetUp();
        prompt_.AllowModeless("frmResistWaitForTemp");
    }
    void RunOneSecond() override {
        RunUntil([] { return false; }, 1);
    }
    void Choose(Kind kind) override {
        gbPCMTest = kind == Kind::Pcm;
        window_.SetValue(MainCtl::BaseLineCheckBox, kind == Kind::Baseline ? 1 : 0);
        ChooseDataFile(kind == Kind::Baseline ? "Base9" : "Sample1");
    }
    void PressStartButton() override { window_.StartStop().SonicClickStartBtn_Click(); }
};

TEST_P(OlderCrossedChillerLimitsRefusal, EveryStartIsRefusedBeforeAnythingHeats) {
    StartsAreRefusedUntilTheLimitsAreSound();
}

INSTANTIATE_TEST_SUITE_P(Limits, OlderCrossedChillerLimitsRefusal,
                         testing::ValuesIn(CrossedChillerLimits::kCases), CrossedChillerLimits::CaseName);

}  // namespace

// The heater calibration steps are refused the same way, for each of the table's limits,
// and start once the limits are put right.
class OlderCrossedChillerLimitsCalibration : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        InstallCalibration();
    }
    void TearDown() override {
        SetCalibrationServices(nullptr);
        OlderTestRig::TearDown();
    }
};

TEST_F(OlderCrossedChillerLimitsCalibration, NeitherHeaterStepStarts) {
    window_.SetTab(kTabCalibration);
    ASSERT_TRUE(gbCalib);
    RunUntil([] { return false; }, 2);
    for (const CrossedChillerLimits::Case& c : CrossedChillerLimits::kCases) {
        if (c.kind != Kind::Test) continue;
        CrossedChillerLimits::Hold(c);
        for (int button : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", button " << button);
            bool heatingAtMessage = true;
            prompt_.onPrompt = [&heatingAtMessage](const SeenPrompt&) {
                heatingAtMessage = CrossedChillerLimits::Heating();
            };
            prompt_.ExpectMsgBox(QString::fromUtf8(c.named), Vb::vbOK, Vb::vbExclamation,
                                 CrossedChillerLimits::kTitle);
            window_.Calibration().SonicClickCalBtn_Click(button);
            bool heated = false;
            RunUntil(
                [&heated] {
                    heated = heated || CrossedChillerLimits::Heating();
                    return false;
                },
                10);
            ASSERT_TRUE(prompt_.AllAnswered());
            EXPECT_FALSE(heatingAtMessage);
            EXPECT_FALSE(heated);
            EXPECT_EQ(gCalibState, 10) << "no step started";
        }
    }
    prompt_.onPrompt = nullptr;

    SysParams[kSp_ChillerMin] = 10.0;
    SysParams[kSp_ChillerMax] = 35.0;
    StartCurrentCalibration();
}
