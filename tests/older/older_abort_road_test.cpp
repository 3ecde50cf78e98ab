// An abort ends its tick's road in the older program too, on the simulated model 9100
// (tests/support/abort_in_a_tick.h): the over-temperature guard in the last tick of a PCM
// bake or of heating, and a core stepping over its limit, told once.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cmath>
#include <functional>

#include "core/globals.h"
#include "core/utils.h"
#include "older/das_calls_older.h"
#include "platform/profile.h"
#include "platform/tick_mark.h"
#include "platform/vb_format.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/abort_in_a_tick.h"
#include "tests/support/core_about_its_limit.h"
#include "tests/support/over_temperature_faults.h"

namespace {

class OlderAbortRoad : public OlderTestRig {
  public:
    void SetUp() override {
        OlderTestRig::SetUp();
        // A test that finishes writes its report.
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }
    void TearDown() override {
        OverTemperature::Heal();
        OlderTestRig::TearDown();
    }

    void StartWithoutBaseline() {
        prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        gbStartRequest = true;
    }
    // A PCM test (melt temperature 60 °C, five minutes of bake) up to the last tick of its
    // bake: the next tick ends it.
    void ReachTheLastTickOfTheBake() {
        gbPCMTest = true;
        gPCMMeltTemp = 60;
        gPCMMeltMinutes = 5;
        prompt_.AllowModeless("frmResistWaitForTemp");
        StartWithoutBaseline();
        RunUntil([] { return gPCMBakeDeadline != 0 && modUtils::TimeLeft(gPCMBakeDeadline) < 0; }, 3600);
        ASSERT_TRUE(gbPCMBaking);
        ASSERT_EQ(gTestState, 2);
        ASSERT_FALSE(chiller_.Now().on) << "the bake runs with the chiller off";
    }
    // A test up to its heating's last tick: the next one reaches the time limit.
    void ReachTheEndOfHeating() {
        StartWithoutBaseline();
        RunUntil([] { return gTestState == 2 && TimeInState(2) > gStage2Limit; });
        ASSERT_EQ(gTestState, 2);
    }
    // A test heating past its first 150 s.
    void ReachHeating() {
        StartWithoutBaseline();
        RunUntil([] { return gTestState == 2 && gElapsedSec > 150; });
        ASSERT_EQ(gTestState, 2);
    }

    // A test started, up to its first tick in state.
    void ReachState(short state) {
        StartWithoutBaseline();
        RunUntil([state] { return gTestState == state; }, 600);
        ASSERT_EQ(gTestState, state);
    }
    // A test up to the last tick of its final averaging: converged, and the next tick is past
    // its deadline.
    void ReachTheEndOfFinalAveraging() {
        StartWithoutBaseline();
        RunUntil(&FinalAveragingEndsNextTick);
        ASSERT_EQ(gTestState, 4);
    }
    // A pressure batch of two steps whose first step's averaging has ended: the next tick is
    // the one it finishes in.
    void ReachTheFirstFinishingTickOfAPressureBatch() {
        SysParams[kSp_BatchType] = 0.0;
        SysParams[kSp_Batch] = QStringLiteral("30");
        SysParams[kSp_Batch + 1] = QStringLiteral("50");
        window_.SetValue(MainCtl::BatchCheck, 1);
        StartWithoutBaseline();
        RunUntil([] { return gTestState == 5; });
        ASSERT_TRUE(gbPressBatch);
        ASSERT_EQ(gTestState, 5);
    }
    // A baseline test whose first point has ended: the next tick is the one it finishes in.
    void ReachTheFirstFinishingTickOfABaselineTest() {
        StartABaselineTest();
        RunUntil([] { return gTestState == 5; });
        ASSERT_EQ(gTestState, 5);
    }
    // A test whose final averaging has ended: the next tick is the one it finishes in.
    void ReachTheFinishingTick() {
        StartWithoutBaseline();
        RunUntil([] { return gTestState == 5; });
        ASSERT_EQ(gTestState, 5);
    }
    // A baseline test up to its last tick: the next one is in its tenth minute.
    void ReachTheEndOfABaselineTest() {
        StartABaselineTest();
        RunUntil([] {
            return gTestState == 3 && Vb::Val(Vb::Format((gElapsedSec + gCyclePeriod) / 60.0, "0.0")) > 9;
        });
        ASSERT_EQ(gTestState, 3);
    }

    void StartABaselineTest() {
        window_.SetValue(MainCtl::BaseLineCheckBox, 1);
        ChooseDataFile("Baseline1");
        PressStart();
    }
    void StartARepeatingTest() {
        gLoopCount = 1;
        gNextLoopTime = 0;
        StartWithoutBaseline();
    }

    // A buffer is processed within the next two seconds (between ticks the acquisition may wait
    // for its paced restart).
    bool Ticking() {
        const std::optional<Moment> before = TickMark::LastReturned();
        RunUntil([before] { return TickMark::LastReturned()->programMs != before->programMs; }, 2);
        return TickMark::LastReturned()->programMs != before->programMs;
    }
    // The sections of the data file the test writes into.
    static int SavedResults() {
        return QFileInfo(gsDataFilePath).isFile() ? int(Profile::SectionNames(gsDataFilePath).size()) : 0;
    }
    static QString LastDataString() {
        const QStringList sections = Profile::SectionNames(gsDataFilePath);
        return sections.isEmpty() ? QString()
                                  : Profile::GetString(gsDataFilePath, sections.last(), "Data String");
    }
};

using OlderAbortInATick = AbortInATickTest<OlderAbortRoad>;

TEST_P(OlderAbortInATick, EndsTheTestForGood) { CheckTheAbortEndsTheTestForGood(); }

const AbortCase<OlderAbortRoad> kCases[] = {
    // The core reads far above its limits from the bake's last tick on.
    {.name = "CoreHotInTheLastTickOfTheBake",
     .reach = [](OlderAbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .bake = true},
    // Only the computed heater temperature passes its limit, in that tick alone.
    {.name = "TjAloneInTheLastTickOfTheBake",
     .reach = [](OlderAbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::HeaterCurrentReadsHigh(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!",
     .heal = &OverTemperature::Heal,
     .bake = true},
    // The over-temperature guard in the tick in which heating reaches its time limit.
    {.name = "CoreHotWhenHeatingReachesItsTimeLimit",
     .reach = [](OlderAbortRoad& r) { r.ReachTheEndOfHeating(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    // The computed heater temperature first, then, as its mean follows, the core itself:
    // one event.
    {.name = "CoreSteppingOverItsLimit",
     .reach = [](OlderAbortRoad& r) { r.ReachHeating(); },
     .fault = [] { OverTemperature::CoreStepsOverItsLimit(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!"},
    // The over-temperature guard in the first tick of a test's states, and in the tick in
    // which a state's own rules would end it: the core far above its limits from then on.
    {.name = "CoreHotWhenTheTestInitialises",
     .reach = [](OlderAbortRoad& r) { r.ReachState(-1); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenTheTestStarts",
     .reach = [](OlderAbortRoad& r) { r.ReachState(0); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenTheFinalAveragingEnds",
     .reach = [](OlderAbortRoad& r) { r.ReachTheEndOfFinalAveraging(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    // The averaging is complete: the measurement is kept.
    {.name = "CoreHotInTheFinishingTick",
     .reach = [](OlderAbortRoad& r) { r.ReachTheFinishingTick(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .kept = true},
    // A board fault in its finishing tick keeps the measurement too: here the module's digital
    // port refusing every write from then on, the safe state's included.
    {.name = "PortRefusedInTheFinishingTick",
     .reach = [](OlderAbortRoad& r) { r.ReachTheFinishingTick(); },
     .fault =
         [] {
             Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, -1};
         },
     .message = "Error in SetDoutLine:",
     .heal = [] { Dt::TheFaults() = Dt::Faults(); },
     .kept = true,
     .stageHeld = true},
    // The batch ends with the step whose averaging is complete, kept: no further step follows.
    {.name = "CoreHotInABatchStepsFinishingTick",
     .reach = [](OlderAbortRoad& r) { r.ReachTheFirstFinishingTickOfAPressureBatch(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .kept = true,
     .afterwards =
         [](OlderAbortRoad& r) {
             EXPECT_TRUE(r.TestLogLines().filter("FinishCurrentTest: ").isEmpty()) << "a next step began";
         }},
    // A baseline is never left half written: its first point, finished, is not kept.
    {.name = "CoreHotInABaselinesFirstFinishingTick",
     .reach = [](OlderAbortRoad& r) { r.ReachTheFirstFinishingTickOfABaselineTest(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    {.name = "CoreHotWhenABaselineTestEnds",
     .reach = [](OlderAbortRoad& r) { r.ReachTheEndOfABaselineTest(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
};

INSTANTIATE_TEST_SUITE_P(Faults, OlderAbortInATick, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AbortCase<OlderAbortRoad>>& info) {
                             return info.param.name;
                         });

// A core about its limit in the ready state is told once an event
// (tests/support/core_about_its_limit.h).
using OlderCoreAboutItsLimit = OverTemperature::CoreAboutItsLimitTest<OlderAbortRoad>;

TEST_F(OlderCoreAboutItsLimit, InTheReadyStateIsToldOncePerEvent) { CheckEachEventIsToldOnce(); }

TEST_F(OlderCoreAboutItsLimit, AfterATjAbortIsTheSameEvent) { CheckATjAbortAndTheCoreAfterItAreOneEvent(); }

TEST_F(OlderCoreAboutItsLimit, IsWatchedInABaselinesFirstMinutes) {
    CheckABaselinesFirstMinutesWatchTheCore();
}

// A core over its limit while a repeating test waits for its next loop ends the series
// (tests/support/core_about_its_limit.h).
using OlderFaultBetweenLoops = OverTemperature::FaultBetweenLoopsTest<OlderAbortRoad>;

TEST_F(OlderFaultBetweenLoops, CoreOverItsLimitEndsTheSeries) { CheckTheSeriesEnds(); }

// So does a core over its limit in the tick a loop finishes in; the measurement is kept.
TEST_F(OlderFaultBetweenLoops, CoreOverItsLimitInALoopsFinishingTickKeepsTheMeasurementAndEndsTheSeries) {
    CheckAKeptMeasurementEndsTheSeries();
}

// A core over its limit while the test waits for the head ends the test, told once
// (tests/support/core_about_its_limit.h).
using OlderCoreOverItsLimitInTheHeadWait = OverTemperature::CoreOverItsLimitInTheHeadWaitTest<OlderAbortRoad>;

TEST_P(OlderCoreOverItsLimitInTheHeadWait, EndsTheTestTold) { CheckTheTestEndsTold(); }

INSTANTIATE_TEST_SUITE_P(Offsets, OlderCoreOverItsLimitInTheHeadWait,
                         testing::ValuesIn(OverTemperature::kHeadWaitCases),
                         &OverTemperature::HeadWaitCaseName);

}  // namespace
