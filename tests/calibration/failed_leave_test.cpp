// Leaving the Calibration tab with a parameter file that cannot be written (a folder in its
// place), on the simulated second-model instrument, with no step running or while the
// current step heats: the operator is told with the heater off, the tab stays and the
// calibration goes on as it was. The next press of either step heats on, with nothing said
// but its prompt, watched as any step is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <tuple>

#include "core/system_file.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using namespace HeaterSteps;

using Case = LeaveCase;

class FailedLeave : public CalibrationRig, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        UseSecondModelLine();
    }
    void TearDown() override {
        QDir().rmdir(modFileUtils::SysFilePath());
        CalibrationRig::TearDown();
    }
    // The operator presses the step's CAL button and cleans the faces; it heats.
    void PressUntilHeating(Step step) {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(Button(step));
        EXPECT_LE(TickUntil(&FailedLeave::Heating, 4), 3);
    }
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }

    struct AtMessage {
        bool stageOn;
        double drive;
    };
};

TEST_P(FailedLeave, TheCalibrationGoesOnAndTheNextStepHeatsWatched) {
    const auto& [running, next] = GetParam();
    EnterTab();
    Tick();
    if (running == Running::CurrentStep) PressUntilHeating(Step::Current);
    ASSERT_TRUE(prompt_.AllAnswered());

    QFile::remove(modFileUtils::SysFilePath());
    ASSERT_TRUE(QDir().mkpath(modFileUtils::SysFilePath()));
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message) atMessages.push_back({StageOn(), HeaterDrive()});
    };
    prompt_.ExpectMsgBox("Could not save");
    w_.SetTab(kTabTest);
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    EXPECT_EQ(w_.Tab(), kTabCalibration);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(StageOn());
    EXPECT_TRUE(Acquiring()) << "the calibration's ticks run on";
    ASSERT_TRUE(QDir().rmdir(modFileUtils::SysFilePath()));
    Tick();
    EXPECT_TRUE(view_.Enabled(CalButton(Button(next))));

    const size_t seen = prompt_.Seen().size();
    PressUntilHeating(next);
    for (int tick = 0; tick < 4; ++tick) {
        Tick();
        EXPECT_TRUE(Heating()) << "tick " << tick;
    }
    EXPECT_NE(gCalibState, 10);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().size(), seen + 1) << prompt_.Seen().back().text.toStdString();

    if (next != Step::Current) return;
    ExpectHiLimitToldWithTheHeaterSafe(
        prompt_, atMessages,
        [this](const std::function<bool()>& done, int ticks) { TickUntil(done, ticks); });
}

INSTANTIATE_TEST_SUITE_P(Leaves, FailedLeave, LeaveCases(), LeaveCaseName);

}  // namespace
