// The older program's Calibration tab left with a parameter file that cannot be written (a
// folder in its place), on the simulated model-9201 instrument, with no step running or
// while the current step heats: the operator is told with the heater off, the tab stays and
// the calibration goes on as it was. The next press of either step heats on, with nothing
// said but its prompt, watched as any step is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <tuple>

#include "tests/older/older_heater_step_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using namespace HeaterSteps;

using Case = LeaveCase;

class OlderFailedLeave : public OlderHeaterStepRig<>, public testing::WithParamInterface<Case> {
  protected:
    void TearDown() override {
        QDir().rmdir(modFileUtils::SysFilePath());
        OlderHeaterStepRig::TearDown();
    }
    // The operator presses the step's CAL button and cleans the faces; it heats.
    void PressUntilHeating(Step step) {
        Press(step);
        EXPECT_TRUE(RunUntil(&OlderFailedLeave::Heating, 10));
    }
    void RunFor(int seconds) {
        RunUntil([] { return false; }, seconds);
    }

    struct AtMessage {
        bool stageOn;
        double drive;
    };
};

TEST_P(OlderFailedLeave, TheCalibrationGoesOnAndTheNextStepHeatsWatched) {
    const auto& [running, next] = GetParam();
    window_.SetTab(kTabCalibration);
    ASSERT_TRUE(gbCalib);
    RunFor(2);
    if (running == Running::CurrentStep) PressUntilHeating(Step::Current);
    ASSERT_TRUE(prompt_.AllAnswered());

    QFile::remove(modFileUtils::SysFilePath());
    ASSERT_TRUE(QDir().mkpath(modFileUtils::SysFilePath()));
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message)
            atMessages.push_back(
                {Sim::TheInstrument().Now().stageOn, Sim::TheInstrument().Now().analogOut[0]});
    };
    prompt_.ExpectMsgBox("Could not save");
    window_.SetTab(kTabTest);
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    EXPECT_EQ(window_.Tab(), kTabCalibration);
    EXPECT_EQ(gCalibState, 10);
    ASSERT_TRUE(QDir().rmdir(modFileUtils::SysFilePath()));
    RunFor(2);
    EXPECT_TRUE(view_.Enabled(CalButton(Button(next))));

    ExpectThePressHeatsUntoldAndGoesOn(next, 10);
    EXPECT_EQ(end_.calls, 0);

    if (next != Step::Current) return;
    ExpectHiLimitToldWithTheHeaterSafe(
        prompt_, atMessages,
        [this](const std::function<bool()>& done, int seconds) { RunUntil(done, seconds); });
}

INSTANTIATE_TEST_SUITE_P(Leaves, OlderFailedLeave, LeaveCases(), LeaveCaseName);

}  // namespace
