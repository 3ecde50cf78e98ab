// A test on the simulated instrument, tick by tick on the virtual clock: the road
// through the states with their records, the stage limits, and how a stop ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/folders.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/text_file.h"
#include "sequencer/heater_power.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

class TestRoad : public SimulatedTestRig {
  protected:
    QStringList StateRecords() const { return TestLogLines().filter("Teststate changed from"); }
};

TEST_F(TestRoad, ARequestedTestRunsThroughEveryStateToItsFinishAndBackToReady) {
    PressStart();
    int stage2Ticks = 0;
    std::vector<short> road{gTestState};
    double stage3Start = -1;
    for (int tick = 0; tick < 3 * 3600; ++tick) {
        Tick();
        if (gTestState == 2) ++stage2Ticks;
        if (gTestState == 3 && stage3Start < 0) stage3Start = gElapsedSec;
        if (gTestState != road.back()) road.push_back(gTestState);
        if (gTestState == -2 && road.size() > 2) break;
    }
    // The coolant starts below its band: heating waits for the chiller (20) until the
    // first 120 s are over, then goes on.
    const std::vector<short> expected{-2, -1, 0, 1, 2, 20, 2, 3, 4, 5, -2};
    EXPECT_EQ(road, expected);

    // Each change has its record, with the label of the step that made it.
    const QStringList records = StateRecords();
    const QStringList labels{
        "StartTestPrep: ", "GateControl1: ",  "GateControl2: ", "GateControl3: ", "GateControl4: ",
        "SetForState23: ", "SetForState23: ", "GateControl6: ", "GateControl7: ", "TerminateTest: "};
    ASSERT_EQ(records.size(), labels.size()) << records.join("\n").toStdString();
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_TRUE(records[i].contains(labels[i])) << records[i].toStdString();

    // Heating lasts its limit in measured ticks (380 s at about 1 s a tick), and the
    // search starts no earlier than 120 s of test time.
    EXPECT_NEAR(stage2Ticks * gCyclePeriod, 380, 3);
    EXPECT_GE(stage3Start, 120);
}

// Without a baseline the program measures the whole path between the two test surfaces:
// the head's own part and the sample.
TEST_F(TestRoad, AFinishedTestReportsTheResistanceBetweenTheTestSurfaces) {
    PressStart();
    for (int tick = 0; tick < 3 * 3600 && gTestState != 5; ++tick) Tick();
    ASSERT_EQ(gTestState, 5);
    Sim::Instrument& sim = Sim::TheInstrument();
    const double path = sim.plantParams().r23Head + sim.Now().sampleResistance;
    ASSERT_NEAR(path, 0.225, 1e-9);  // the head's 0.025 K/W and the sample's 0.2 K/W
    EXPECT_NEAR(gFinalR, path, 0.005 * path);
    EXPECT_NEAR(gFinalRA, gFinalR * SysParamNum(kSp_TestSampleArea), 1e-4);
    // The accuracy estimate printed with the result covers its true error.
    const float accuracy = modUtils::KUncertainty(gFinalR, gPowerReadings[6]);
    EXPECT_GT(accuracy, 100 * std::fabs(gFinalR - path) / path) << "R " << gFinalR << " K/W";
}

TEST_F(TestRoad, AStopEndsTheTestAndTheNextReadyTickSwitchesTheHeaterOff) {
    PressStart();
    for (int tick = 0; tick < 200 && gTestState != 2; ++tick) Tick();
    ASSERT_EQ(gTestState, 2);
    for (int tick = 0; tick < 30; ++tick) Tick();
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    ASSERT_GT(Sim::TheInstrument().Now().analogOut[0], 0.1);

    prompt_.ExpectModeless("frmTerminateTest");
    gbStopRequest = true;
    Tick();
    // The operator's Yes without a converged result: abort.
    gbStopRequest = false;
    gTestState = -5;
    Tick();  // the abort ends the test
    EXPECT_EQ(gTestState, -2);
    Tick();  // the ready tick switches the stage off
    const auto now = Sim::TheInstrument().Now();
    EXPECT_FALSE(now.stageOn);
    EXPECT_LT(std::fabs(now.analogOut[0]), 0.001);
    EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(3));
    EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(4));
    EXPECT_TRUE(prompt_.AllAnswered());
}

}  // namespace

namespace {

// A repeating test finishes into the ready state without a record, waits 900 s there
// and then requests its next run itself.
TEST_F(TestRoad, ARepeatingTestStartsItsNextRunFifteenMinutesAfterItsFinish) {
    gLoopCount = 1;
    PressStart();
    int tick = 0;
    bool finished = false;
    for (; tick < 3 * 3600 && !finished; ++tick) {
        Tick();
        finished = gTestState == -2 && gNextLoopTime > 0;
    }
    ASSERT_TRUE(finished);
    EXPECT_TRUE(gbStartPending);
    const int due = gNextLoopTime;
    EXPECT_NEAR(due, boards_.clock.SecondsOfDay() + 900, 3);
    EXPECT_EQ(StateRecords().filter("TerminateTest: ").size(), 0)
        << "the loop leaves without ending the test";

    // Ready until the loop is due, then the next run starts on its own (and warns again
    // that no baseline is chosen).
    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
    int readyTicks = 0;
    while (gTestState == -2 && readyTicks < 1200) {
        Tick();
        ++readyTicks;
    }
    EXPECT_NEAR(readyTicks, 900, 5);
    EXPECT_EQ(gLoopCount, 2);
    EXPECT_NE(gTestState, -2);
}

// A continuous test saves each converged result and goes back to the search; from the
// second result on, the search may end on time alone. The narrow convergence ends only
// a single test's search: a search after a saved result, converged from its start,
// lasts its time limit.
TEST_F(TestRoad, AContinuousTestSavesEachResultAndSearchesAgain) {
    gContCount = 1;
    PressStart();
    std::vector<int> searchSeconds;
    int searchStart = 0;
    for (int tick = 0; tick < 3 * 3600 && data_.log().Count("WriteDataToFile") < 2; ++tick) {
        const short before = gTestState;
        Tick();
        if (before != 3 && gTestState == 3) searchStart = gElapsedSec;
        if (before == 3 && gTestState == 4) searchSeconds.push_back(gElapsedSec - searchStart);
    }
    EXPECT_EQ(data_.log().Count("WriteDataToFile"), 2);
    ASSERT_EQ(searchSeconds.size(), 2u);
    EXPECT_GE(searchSeconds[1], 600 - gStage4Time);
    EXPECT_EQ(gContCount, 3);
    EXPECT_EQ(gStage3Limit, 600 - gStage4Time);
    EXPECT_EQ(gTestState, 3);
    EXPECT_EQ(StateRecords().filter("GateControl7: ").size(), 2);
}

}  // namespace

namespace {

// A baseline of the same head without a sample, then the sample measured against it:
// the head's own part between the surfaces is taken off, and what is left is the
// sample's own resistance. The baseline reaches the second test only through what its
// finish saved.
TEST_F(TestRoad, ASampleMeasuredAgainstABaselineReportsItsOwnResistance) {
    Sim::Instrument& sim = Sim::TheInstrument();
    RunBaselineTest("Base1");
    ASSERT_EQ(data_.baseline.size(), 6) << "one saved section a power point";
    EXPECT_NEAR(data_.baseline[0].ra / SysParamNum(kSp_TestSampleArea), sim.plantParams().r23Head,
                0.005 * sim.plantParams().r23Head);

    // The sample, with that baseline chosen.
    RunSampleAgainstBaseline("Base1");
    ASSERT_EQ(gTestState, 5);
    EXPECT_GT(gBaselineTable[1][1], 250) << "the baseline's first point, from its data file";
    EXPECT_NEAR(gFinalR, 0.200, 0.005 * 0.200);
    const float accuracy = modUtils::KUncertainty(gFinalR, gPowerReadings[6]);
    EXPECT_GT(accuracy, 100 * std::fabs(gFinalR - 0.200) / 0.200) << "R " << gFinalR << " K/W";
}

}  // namespace

namespace {

// However a test ends, the ready tick that follows leaves the heater off: the hold line
// released before the heaters line, and the drive at 0 V.
struct Ending {
    const char* name;
    // Makes the test end from its heating stage; the operator's prompts it brings.
    std::function<void(TestRoad&)> arrange;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class TestEnding : public TestRoad, public ::testing::WithParamInterface<Ending> {
  public:
    // Every change of the stage's hold line and of the heaters line, in order.
    std::vector<std::pair<int, bool>> lineChanges;
    void WatchLines() {
        levels_ = {Sim::TheInstrument().AuxLineLevel(Sim::kStageB),
                   Sim::TheInstrument().AuxLineLevel(Sim::kHeatersLine)};
        boards_.clock.AddListener([this](qint64) {
            const std::array<int, 2> lines{Sim::kStageB, Sim::kHeatersLine};
            for (size_t i = 0; i < lines.size(); ++i) {
                const bool level = Sim::TheInstrument().AuxLineLevel(lines[i]);
                if (level != levels_[i]) lineChanges.push_back({lines[i], level});
                levels_[i] = level;
            }
        });
    }
    ScriptedPrompt& Prompts() { return prompt_; }
    void TickOnce() { Tick(); }
    KeepingTestData& Data() { return data_; }

  private:
    std::array<bool, 2> levels_{};
};

TEST_P(TestEnding, LeavesTheHeaterOffAfterTheNextReadyTick) {
    PressStart();
    TickUntil([] { return gTestState == 2; }, 300);
    ASSERT_EQ(gTestState, 2);
    ASSERT_TRUE(StageOn());

    GetParam().arrange(*this);
    TickUntil([] { return gTestState == -2; });
    ASSERT_EQ(gTestState, -2);
    WatchLines();
    Tick();  // the ready tick

    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(StageOn());
    EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(Sim::kStageA));
    EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(Sim::kStageB));
    EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(Sim::kHeatersLine));
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    // Relay order where the ready tick switched both: the stage's hold is released
    // first, then the heaters line. (An abort or a failed save has made the heater
    // safe already, before its message.)
    const auto holdOff =
        std::find(lineChanges.begin(), lineChanges.end(), std::pair{int(Sim::kStageB), false});
    const auto heatersOff =
        std::find(lineChanges.begin(), lineChanges.end(), std::pair{int(Sim::kHeatersLine), false});
    if (holdOff != lineChanges.end() && heatersOff != lineChanges.end()) {
        EXPECT_LT(holdOff, heatersOff);
    }
}

const Ending kEndings[] = {
    {"StoppedByTheOperator",
     [](TestRoad& t) {
         auto& e = static_cast<TestEnding&>(t);
         e.Prompts().ExpectModeless("frmTerminateTest");
         gbStopRequest = true;
         e.TickOnce();
         gbStopRequest = false;
         gTestState = -5;  // the operator's Yes before a converged result
     }},
    {"Finished", [](TestRoad&) {}},
    {"AbortedByASafetyCheck",
     [](TestRoad& t) {
         auto& e = static_cast<TestEnding&>(t);
         e.Prompts().ExpectMsgBox("Excessive heater voltage");
         // The supply is put right while the operator reads the message.
         e.Prompts().onPrompt = [](const SeenPrompt&) { Sim::TheInstrument().SetSupplyVolts(48); };
         Sim::TheInstrument().SetSupplyVolts(55);
     }},
    {"ResultCouldNotBeSaved",
     [](TestRoad& t) {
         auto& e = static_cast<TestEnding&>(t);
         e.Data().writeDataResult = false;
         e.Prompts().ExpectMsgBox("Data-to-file Save was Unsuccessful at Test Completion.");
     }},
};
INSTANTIATE_TEST_SUITE_P(Road, TestEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A batch runs its entries one after the other in one test, each to its own result:
// pressure steps go on heating at the next pressure, temperature steps start afresh.
// The sample's resistance does not change with either, so every step reports it.
struct Batch {
    const char* name;
    int type;  // 0 pressure, 1 temperature
    std::array<const char*, 6> entries;
    int steps;
};

void PrintTo(const Batch& b, std::ostream* os) { *os << b.name; }

class BatchRun : public TestRoad, public ::testing::WithParamInterface<Batch> {};

TEST_P(BatchRun, EachStepRecordsItsResult) {
    const Batch& b = GetParam();
    SysParams[kSp_BatchType] = double(b.type);
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(b.entries[size_t(i)]);
    (b.type == 0 ? gbPressBatch : gbTempBatch) = true;
    prompt_.AllowModeless("frmResistWaitForTemp");  // a warmer step may wait for the head
    PressStart();
    TickUntil([] { return gTestState == 1; });
    TickUntil([] { return gTestState == -2; }, 6 * 3600);

    ASSERT_EQ(data_.results.size(), b.steps);
    const float ra = 0.225f * static_cast<float>(SysParamNum(kSp_TestSampleArea));
    for (int step = 1; step <= b.steps; ++step) {
        SCOPED_TRACE(step);
        EXPECT_NEAR(data_.results[step - 1].ra, ra, 0.005 * ra);
        EXPECT_EQ(gBatchResults[1][size_t(step)][1], data_.results[step - 1].ra);
    }
    EXPECT_EQ(TestLogLines().filter("FinishCurrentTest: ").size(), b.steps - 1);
    Tick();  // the ready tick
    EXPECT_FALSE(StageOn());
}

INSTANTIATE_TEST_SUITE_P(Road, BatchRun,
                         ::testing::Values(Batch{"Pressure", 0, {"30", "60", "90", "0", "0", "0"}, 3},
                                           Batch{"Temperature", 1, {"50", "60", "0", "0", "0", "0"}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
