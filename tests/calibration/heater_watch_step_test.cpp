// The heater watch over a heater calibration step on the simulated second-model instrument:
// a board call held ten seconds inside a tick while the step drives the heater has the heater
// safe from the look at which the tick has been held the watch's limit, while the call is
// still held; as the tick returns the step ends, the operator is told once, and the next
// press heats again.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/held_ticks.h"

namespace {

using namespace HeldTicks;
using HeaterSteps::Step;

class HeaterWatchStep : public CalibrationRig, public testing::WithParamInterface<Step> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        UseSecondModelLine();  // it heats in the voltage step too
    }
    void TearDown() override {
        CalibrationRig::TearDown();
        CbwFaults::Clear();
    }
    void Press(Step step) {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(HeaterSteps::Button(step));
    }
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }

    ScopedCbwFaults faults_;
};

TEST_P(HeaterWatchStep, TheHeaterIsSafeWithinTheWatchsTimeAndTheStepEndsToldOnce) {
    const Step step = GetParam();
    EnterTab();
    Tick();
    Press(step);
    TickUntil(&HeaterWatchStep::Heating, 5);
    for (int tick = 0; tick < 2; ++tick) Tick();
    ASSERT_TRUE(Heating()) << "the step drives the heater";
    ASSERT_TRUE(prompt_.AllAnswered());

    // The scan's start, which every tick makes, stalls.
    std::vector<Look> looks;
    CbwFaults::DuringNext(CbwCall::AInScan, [this, &looks] { looks = HoldFor(boards_.clock, 10); });
    ExpectTheMessage(prompt_);
    std::optional<Look> atMessage;
    short calibStateAtMessage = 0;
    prompt_.onPrompt = [this, &atMessage, &calibStateAtMessage](const SeenPrompt&) {
        atMessage = LookNow(boards_.clock);
        calibStateAtMessage = gCalibState;
    };
    Tick();
    ASSERT_FALSE(looks.empty()) << "the call was not made";
    ExpectSafeFromTheWatchsLimit(looks);
    ASSERT_TRUE(atMessage) << "not told";
    EXPECT_EQ(atMessage->tickHeldMs, -1) << "told inside the tick";
    EXPECT_TRUE(Safe(*atMessage));
    EXPECT_EQ(calibStateAtMessage, 10) << "the step still runs";
    ExpectToldOnce(prompt_, 10, "The calibration step has been ended.");

    // Nothing heats afterwards, and the next press heats as after the step's own end.
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_FALSE(StageOn());
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(gCalibState, 10);
    prompt_.onPrompt = nullptr;
    Press(step);
    EXPECT_LE(TickUntil(&HeaterWatchStep::Heating, 5), 4);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(WatchMessages(prompt_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, HeaterWatchStep, testing::Values(Step::Voltage, Step::Current),
                         [](const auto& info) { return HeaterSteps::Name(info.param); });

}  // namespace
