// The heater watch over a heater calibration step on the simulated second-model instrument:
// a board call held ten seconds inside a tick while the step drives the heater has the heater
// safe from the look at which the tick has been held the watch's limit, while the call is
// still held; as the tick returns the step ends, the operator is told once, and the next
// press heats again (tests/support/heater_watch_cases.h).
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/heater_watch_cases.h"

namespace {

using HeaterSteps::Step;

class HeaterWatchStepRoad : public CalibrationRig {
  public:
    static constexpr int kSecondsToTell = 1;
    static constexpr int kSecondsToHeatAgain = 4;

    VirtualClock& Clock() { return boards_.clock; }
    bool RunUntilDone(const std::function<bool()>& done, int seconds) {
        TickUntil(done, seconds);
        return done();
    }
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }
    void Press(Step step) {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(HeaterSteps::Button(step));
    }
    void HeatIn(Step step) {
        EnterTab();
        Tick();
        Press(step);
        TickUntil(&HeaterWatchStepRoad::Heating, 5);
        for (int tick = 0; tick < 2; ++tick) Tick();
        ASSERT_TRUE(Heating()) << "the step drives the heater";
    }
    // The scan's start, which every tick makes, stalls.
    static void HoldNextTick(std::function<void()> hold) {
        CbwFaults::DuringNext(CbwCall::AInScan, std::move(hold));
    }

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

    ScopedCbwFaults faults_;
};

using HeaterWatchStep = HeldTicks::StepTest<HeaterWatchStepRoad>;

TEST_P(HeaterWatchStep, TheHeaterIsSafeWithinTheWatchsTimeAndTheStepEndsToldOnce) {
    CheckTheHeaterIsSafeWithinTheWatchsTimeAndTheStepEndsToldOnce();
}

INSTANTIATE_TEST_SUITE_P(Steps, HeaterWatchStep, testing::Values(Step::Voltage, Step::Current),
                         [](const auto& info) { return HeaterSteps::Name(info.param); });

}  // namespace
