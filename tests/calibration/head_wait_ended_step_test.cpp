// A heater step ended by a fault at its check of the head, on the simulated second-model
// instrument: the head too warm at the press and chiller limits the Setup form must correct
// (the step ends, the program turns to Setup), with a parameter file that cannot be written,
// so the calibration tab stays. The next press of the step starts it anew, with its prompt,
// before anything drives the heater.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/system_file.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using HeaterSteps::Button;
using HeaterSteps::Step;

class StepEndedAtTheHeadWait : public CalibrationRig, public testing::WithParamInterface<Step> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        UseSecondModelLine();
        // Whether the heater was switched on or driven before the step's prompt came.
        boards_.clock.AddListener([this](qint64) {
            if (watching_ && !prompted_ && (StageOn() || HeaterDrive() > 0.001)) heatedUnprompted_ = true;
        });
    }
    void TearDown() override {
        watching_ = false;
        QDir().rmdir(modFileUtils::SysFilePath());
        CalibrationRig::TearDown();
    }
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }

    bool watching_ = false;
    bool prompted_ = false;
    bool heatedUnprompted_ = false;
};

TEST_P(StepEndedAtTheHeadWait, TheNextPressStartsTheStepAnew) {
    const Step step = GetParam();
    EnterTab();
    Tick();
    // Not crossed, so the press is taken; the head's check finds them out of range.
    SysParams[kSp_ChillerMin] = 5.0;
    QFile::remove(modFileUtils::SysFilePath());
    ASSERT_TRUE(QDir().mkpath(modFileUtils::SysFilePath()));
    prompt_.AllowModeless("frmResistWaitForTemp");
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    prompt_.ExpectMsgBox("Chiller Setup parameters are invalid!", Vb::vbOK, Vb::vbOKOnly,
                         QStringLiteral("Invalid Chiller Setup"));
    prompt_.ExpectMsgBox("Could not save");
    Tab().SonicClickCalBtn_Click(Button(step));
    gChillerSetPt = 0;  // the head is warm against the gate's target
    Tick();
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(w_.Tab(), kTabCalibration) << "the tab stays while the parameter file is not saved";
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(StageOn());

    // The head cool, the file writable and the limits corrected: the next press asks to
    // clean the faces before the heater is switched on.
    ASSERT_TRUE(QDir().rmdir(modFileUtils::SysFilePath()));
    SysParams[kSp_ChillerMin] = 10.0;
    gChillerSetPt = 18;
    Tick();
    watching_ = true;
    prompt_.onPrompt = [this](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Form && p.text == "frmCalCleanTestFaces") prompted_ = true;
    };
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(Button(step));
    TickUntil(&StepEndedAtTheHeadWait::Heating, 4);
    EXPECT_TRUE(prompt_.AllAnswered()) << "the step's start was skipped";
    EXPECT_FALSE(heatedUnprompted_) << "the heater was on before the prompt";
    EXPECT_TRUE(Heating());
}

INSTANTIATE_TEST_SUITE_P(Steps, StepEndedAtTheHeadWait, testing::Values(Step::Voltage, Step::Current),
                         [](const testing::TestParamInfo<Step>& info) {
                             return HeaterSteps::Name(info.param);
                         });

}  // namespace
