// An abort ends its tick's road, on the simulated instrument (tests/support/abort_in_a_tick.h):
// the over-temperature guard in the last tick of a PCM bake or of heating, board faults at
// the writes of initialising and of the chiller's wait, and a core stepping over its limit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "platform/vb_format.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/abort_in_a_tick.h"
#include "tests/support/core_about_its_limit.h"
#include "tests/support/over_temperature_faults.h"
#include "ui/main_window_logic.h"

namespace {

constexpr int kOneWrite = 4;  // an analog write and the board layer's three tries again

class AbortRoad : public SimulatedTestRig {
  public:
    void TearDown() override {
        OverTemperature::Heal();
        SimulatedTestRig::TearDown();
    }

    // A PCM test (melt temperature 60 °C, five minutes of bake) up to the last tick of its
    // bake: the next tick ends it.
    void ReachTheLastTickOfTheBake() {
        StartAPcmTest();
        TickUntil([] { return gPCMBakeDeadline != 0 && modUtils::TimeLeft(gPCMBakeDeadline) < 0; }, 3600);
        ASSERT_TRUE(gbPCMBaking);
        ASSERT_EQ(gTestState, 2);
        ASSERT_FALSE(chiller_.Now().on) << "the bake runs with the chiller off";
    }
    // A test up to its heating's last tick: the next one reaches the time limit.
    void ReachTheEndOfHeating() {
        PressStart();
        TickUntil([] { return gTestState == 2 && TimeInState(2) > gStage2Limit; });
        ASSERT_EQ(gTestState, 2);
    }
    // A test started, up to its first tick in state.
    void ReachState(short state) {
        PressStart();
        TickUntilState(state);
    }
    void TickUntilState(short state) {
        TickUntil([state] { return gTestState == state; }, 600);
        ASSERT_EQ(gTestState, state);
    }
    // A test up to the last tick of its equilibrium search, should the search last its time.
    void ReachTheEndOfTheEquilibriumSearch() {
        PressStart();
        TickUntil([] { return gTestState == 3 && TimeInState(3) > gStage3Limit; });
        ASSERT_EQ(gTestState, 3);
    }
    // A test waiting for its chiller up to the tick before the coolant, back in its band,
    // ends the wait.
    void ReachTheEndOfTheChillerWait() {
        ReachHeating();
        ShiftCoolantBy(-20);
        TickUntilState(20);
        ShiftCoolantBy(0);
        const auto& seen = gUtilState.CoolantStateHistory;
        TickUntil([&seen] { return gTestState != 20 || (seen[0] == 0 && seen[1] == 0 && seen[2] == 0); },
                  600);
        ASSERT_EQ(gTestState, 20);
    }
    // A test up to the last tick of its final averaging: converged, and the next tick is past
    // its deadline.
    void ReachTheEndOfFinalAveraging() {
        PressStart();
        TickUntil(&FinalAveragingEndsNextTick);
        ASSERT_EQ(gTestState, 4);
    }
    // A pressure batch of two steps whose first step's averaging has ended: the next tick is
    // the one it finishes in.
    void ReachTheFirstFinishingTickOfAPressureBatch() {
        SysParams[kSp_BatchType] = 0.0;
        SysParams[kSp_Batch] = QStringLiteral("30");
        SysParams[kSp_Batch + 1] = QStringLiteral("50");
        gbPressBatch = true;
        PressStart();
        TickUntil([] { return gTestState == 5; });
        ASSERT_EQ(gTestState, 5);
    }
    // A baseline test whose first point has ended: the next tick is the one it finishes in.
    void ReachTheFirstFinishingTickOfABaselineTest() {
        StartABaselineTest();
        TickUntil([] { return gTestState == 5; });
        ASSERT_EQ(gTestState, 5);
    }
    // A test whose final averaging has ended: the next tick is the one it finishes in.
    void ReachTheFinishingTick() {
        PressStart();
        TickUntil([] { return gTestState == 5; });
        ASSERT_EQ(gTestState, 5);
    }
    // A baseline test up to its last tick: the next one is in its tenth minute.
    void ReachTheEndOfABaselineTest() {
        StartABaselineTest();
        TickUntil([] { return gTestState == 3 && Vb::Val(Vb::Format((gElapsedSec + 1) / 60.0, "0.0")) > 9; });
        ASSERT_EQ(gTestState, 3);
    }
    void StartABaselineTest() {
        gbBaseLineTest = true;
        window_.SetText(MainCtl::DataFileCombo, "Baseline1");
        PressStart();
    }
    void StartARepeatingTest() {
        gLoopCount = 1;
        gNextLoopTime = 0;
        PressStart();
    }
    // A test heating past its first 150 s, the chiller's first wait over.
    void ReachHeating() {
        PressStart();
        TickUntil([] { return gTestState == 2 && gElapsedSec > 150; });
        ASSERT_EQ(gTestState, 2);
    }

    // The coolant off its bath's temperature by kelvin (0: back to it).
    void ShiftCoolantBy(double kelvin) {
        Sim::TheInstrument().SetCoolantTemp(chiller_.Now().bathTemp + kelvin);
    }

    static bool Ticking() { return TheAcquisitionTimer().Enabled(); }
    int SavedResults() const { return int(data_.results.size() + data_.baseline.size()); }
    QString LastDataString() const {
        return data_.results.isEmpty() ? QString() : data_.results.back().dataLine;
    }
    using SimulatedTestRig::TestLogLines;

  private:
    ScopedCbwFaults faults_;
};

using AbortInATick = AbortInATickTest<AbortRoad>;

TEST_P(AbortInATick, EndsTheTestForGood) { CheckTheAbortEndsTheTestForGood(); }

const AbortCase<AbortRoad> kCases[] = {
    // The core reads far above its limits from the bake's last tick on.
    {.name = "CoreHotInTheLastTickOfTheBake",
     .reach = [](AbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .bake = true},
    // Only the computed heater temperature passes its limit, in that tick alone.
    {.name = "TjAloneInTheLastTickOfTheBake",
     .reach = [](AbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::HeaterCurrentReadsHigh(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!",
     .heal = &OverTemperature::Heal,
     .bake = true},
    // The drive refuses its 0 at the end of the bake.
    {.name = "DriveRefusedAtTheEndOfTheBake",
     .reach = [](AbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, kOneWrite, -1, 0, 0); },
     .message = "Error in WriteAnalogLine:",
     .bake = true},
    // The over-temperature guard in the tick in which heating reaches its time limit.
    {.name = "CoreHotWhenHeatingReachesItsTimeLimit",
     .reach = [](AbortRoad& r) { r.ReachTheEndOfHeating(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    // The initialising tick's first drive write is refused.
    {.name = "DriveRefusedWhenTheTestInitialises",
     .reach = [](AbortRoad& r) { r.ReachState(-1); },
     .fault = [] { CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, kOneWrite, -1, 0, 0); },
     .message = "Error in WriteAnalogLine:"},
    // The heaters line refuses to come on for a cold coolant, as heating starts to wait.
    {.name = "HeatersLineRefusedWhenHeatingWaitsForTheChiller",
     .reach = [](AbortRoad& r) { r.ReachState(1); },
     .fault = [] { CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, 1, -1, 0, Sim::kHeatersLine); },
     .message = "Error from cbDBitOut, SetDoutLine"},
    // The heaters line refuses to go off as the coolant comes back into its band.
    {.name = "HeatersLineRefusedWhenTheChillerIsReady",
     .reach =
         [](AbortRoad& r) {
             r.ReachHeating();
             r.ShiftCoolantBy(-20);
             r.TickUntilState(20);
             r.ShiftCoolantBy(0);
         },
     .fault = [] { CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, 1, -1, 0, Sim::kHeatersLine); },
     .message = "Error from cbDBitOut, SetDoutLine"},
    // A core stepping over its limit in heating: the computed heater temperature first,
    // then, as its four-reading mean follows, the core itself; one event.
    {.name = "CoreSteppingOverItsLimit",
     .reach = [](AbortRoad& r) { r.ReachHeating(); },
     .fault = [] { OverTemperature::CoreStepsOverItsLimit(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!"},
    // The over-temperature guard in the first tick of a test's states, and in the tick in
    // which a state's own rules would end it: the core far above its limits from then on.
    {.name = "CoreHotWhenTheTestInitialises",
     .reach = [](AbortRoad& r) { r.ReachState(-1); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenTheTestStarts",
     .reach = [](AbortRoad& r) { r.ReachState(0); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenTheChillerWaitEnds",
     .reach = [](AbortRoad& r) { r.ReachTheEndOfTheChillerWait(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenTheEquilibriumSearchEnds",
     .reach = [](AbortRoad& r) { r.ReachTheEndOfTheEquilibriumSearch(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenTheFinalAveragingEnds",
     .reach = [](AbortRoad& r) { r.ReachTheEndOfFinalAveraging(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    // The averaging is complete: the measurement is kept.
    {.name = "CoreHotInTheFinishingTick",
     .reach = [](AbortRoad& r) { r.ReachTheFinishingTick(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .kept = true},
    // Whatever else ends the test in its finishing tick keeps the measurement too: every write
    // of the heater's lines refused from then on, the safe state's included, which cannot switch
    // the stage off; the drive refusing the safe state's 0 and the write after it; the
    // acquisition failing.
    {.name = "HeaterLinesRefusedInTheFinishingTick",
     .reach = [](AbortRoad& r) { r.ReachTheFinishingTick(); },
     .fault = [] { CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1); },
     .message = "Error from cbDBitOut, SetDoutLine",
     .heal = [] { CbwFaults::Heal(CbwCall::DBitOut); },
     .kept = true,
     .stageHeld = true},
    {.name = "DriveRefusedInTheFinishingTick",
     .reach = [](AbortRoad& r) { r.ReachTheFinishingTick(); },
     .fault = [] { CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, 1 + kOneWrite, -1, 0, 0); },
     .message = "Error in WriteAnalogLine:",
     .kept = true},
    {.name = "AcquisitionFailsInTheFinishingTick",
     .reach = [](AbortRoad& r) { r.ReachTheFinishingTick(); },
     .fault = [] { CbwFaults::FailNext(CbwCall::GetStatus, DEVNOTRESPONDING); },
     .message = "Error in BackgroundOpClear, cbGetStatus",
     .kept = true},
    // The batch ends with the step whose averaging is complete, kept: no further step follows.
    {.name = "CoreHotInABatchStepsFinishingTick",
     .reach = [](AbortRoad& r) { r.ReachTheFirstFinishingTickOfAPressureBatch(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .kept = true,
     .afterwards =
         [](AbortRoad& r) {
             EXPECT_TRUE(r.TestLogLines().filter("FinishCurrentTest: ").isEmpty()) << "a next step began";
         }},
    // A baseline is never left half written: its first point, finished, is not kept.
    {.name = "CoreHotInABaselinesFirstFinishingTick",
     .reach = [](AbortRoad& r) { r.ReachTheFirstFinishingTickOfABaselineTest(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenABaselineTestEnds",
     .reach = [](AbortRoad& r) { r.ReachTheEndOfABaselineTest(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
};

INSTANTIATE_TEST_SUITE_P(Faults, AbortInATick, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AbortCase<AbortRoad>>& info) {
                             return info.param.name;
                         });

// A core about its limit in the ready state is told once an event
// (tests/support/core_about_its_limit.h).
using CoreAboutItsLimit = OverTemperature::CoreAboutItsLimitTest<AbortRoad>;

TEST_F(CoreAboutItsLimit, InTheReadyStateIsToldOncePerEvent) { CheckEachEventIsToldOnce(); }

TEST_F(CoreAboutItsLimit, AfterATjAbortIsTheSameEvent) { CheckATjAbortAndTheCoreAfterItAreOneEvent(); }

TEST_F(CoreAboutItsLimit, IsWatchedInABaselinesFirstMinutes) { CheckABaselinesFirstMinutesWatchTheCore(); }

// A new test tells the core's event again, though the core has not cooled past the margin
// since it was told: here a test started and stopped at once, the core then back over.
TEST_F(CoreAboutItsLimit, ANewTestTellsItAgain) {
    prompt_.AllowModeless("frmResistWaitForTemp");
    OverTemperature::CoreHoversAboutItsLimit();
    prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");
    TickUntil([] { return false; }, 30);
    ASSERT_TRUE(prompt_.AllAnswered());
    OverTemperature::CoreReadsOffItsLimit(-1.5);
    TickUntil([] { return false; }, 10);
    PressStart();
    ASSERT_LT(TickUntil([] { return gTestState != -2; }, 10), 10);
    gbTerminatePending = true;  // as the wait window's Abort stops it
    ASSERT_LT(TickUntil([] { return gTestState == -2; }, 10), 10);
    ASSERT_TRUE(prompt_.AllAnswered());
    OverTemperature::CoreHoversAboutItsLimit();
    prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");
    TickUntil([] { return false; }, 30);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(Told(), 2);
}

// A core over its limit, or a board fault, told while a repeating test waits for its next loop
// ends the series (tests/support/core_about_its_limit.h).
using FaultBetweenLoops = OverTemperature::FaultBetweenLoopsTest<AbortRoad>;

TEST_F(FaultBetweenLoops, CoreOverItsLimitEndsTheSeries) { CheckTheSeriesEnds(); }

// A status query of the board that fails.
TEST_F(FaultBetweenLoops, BoardFaultEndsTheSeries) {
    CheckTheSeriesEnds([] { CbwFaults::FailNext(CbwCall::GetStatus, DEVNOTRESPONDING); },
                       "Error in BackgroundOpClear, cbGetStatus");
}

// The road with the main window's own logic over in-memory controls, for what the window shows.
class WindowedAbortRoad : public AbortRoad {
  public:
    void SetUp() override {
        AbortRoad::SetUp();
        if (HasFatalFailure()) return;
        SetMainWindowServices(&w_);
        w_.State().mbFirstActivation = false;
        ChooseTestOnMainWindow(w_);
    }
    void TearDown() override {
        SetMainWindowServices(&window_);
        AbortRoad::TearDown();
    }
    // The operator chooses a repeating test and presses Start.
    void StartARepeatingTest() {
        w_.Test().RefreshTestTypeCombo();
        w_.SetListIndex(MainCtl::ComboTestType, 2);
        prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        w_.StartStop().SonicClickStartBtn_Click();
    }

  private:
    HeadlessControls view_;
    MainWindowLogic w_{view_};
};

// A core over its limit in the tick a repeating test's loop finishes in keeps the measurement and
// ends the series (tests/support/core_about_its_limit.h).
using FaultInALoopsFinishingTick = OverTemperature::FaultBetweenLoopsTest<WindowedAbortRoad>;

TEST_F(FaultInALoopsFinishingTick, KeepsTheMeasurementAndEndsTheSeries) {
    CheckAKeptMeasurementEndsTheSeries();
}

// A core over its limit while the test waits for the head ends the test, told once
// (tests/support/core_about_its_limit.h).
using CoreOverItsLimitInTheHeadWait = OverTemperature::CoreOverItsLimitInTheHeadWaitTest<AbortRoad>;

TEST_P(CoreOverItsLimitInTheHeadWait, EndsTheTestTold) { CheckTheTestEndsTold(); }

INSTANTIATE_TEST_SUITE_P(Offsets, CoreOverItsLimitInTheHeadWait,
                         testing::ValuesIn(OverTemperature::kHeadWaitCases),
                         &OverTemperature::HeadWaitCaseName);

}  // namespace
