// The finish of a test, a batch step or a baseline power point: what comes next, what
// is saved, and how a failed save ends the test.
#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "sequencer/targets.h"
#include "sequencer/termination.h"
#include "tests/sequencer/start_finish_env.h"

namespace {

using modControl::FinishCurrentTest;

float Result(int quantity, int step) { return gBatchResults[size_t(quantity)][size_t(step)][1]; }

// ---- Batches ---------------------------------------------------------------------------

// Each pressure step is saved with the heater safe and goes on heating at the next pressure,
// at the drive it had; the last one ends the test. The first entry is below the kit's
// minimum, so the batch starts at its second entry, and the table of a previous test is
// cleared there.
TEST_F(StartFinishTest, APressureBatchStepsThroughItsEntriesInTheHeatingState) {
    SetBatch(0, {"2", "30", "50", "70", "0", "0"});
    short first = 0;
    ASSERT_TRUE(modUtils::NextBatchStep(first, true, true));
    ASSERT_EQ(first, 1);
    gBatchIndex = first;
    gBatchResults[1][6][1] = 99;  // left from an earlier test
    gThickness = 0.01f;
    RunningTest(5, 120);
    const double drive = HeaterDrive();
    std::vector<bool> heaterOffAtSave;
    calls_.onCall = [&heaterOffAtSave](const RecordedCall& call) {
        if (call.name == "WriteDataToFile") heaterOffAtSave.push_back(!StageOn() && HeaterDrive() == 0);
    };

    for (short step = 1; step <= 3; ++step) {
        gFinalRA = 0.1f * float(step);
        FinishCurrentTest();
        EXPECT_EQ(Result(1, step + 1), gFinalRA) << "step " << step;
        EXPECT_EQ(Result(2, step + 1), gThickness);
        EXPECT_EQ(calls_.Count("WriteDataToFile"), step);
        if (step < 3) {
            EXPECT_EQ(gTestState, 2) << "no pass through -1, 0 and 1";
            EXPECT_EQ(gBatchIndex, step + 1);
            EXPECT_TRUE(StageOn());
            EXPECT_EQ(HeaterDrive(), drive) << "the power loop goes on where it was";
            EXPECT_FALSE(gbTerminatePending);
            gTestState = 5;
        }
    }
    EXPECT_EQ(heaterOffAtSave, std::vector<bool>(3, true));
    EXPECT_EQ(Result(1, 6), 0) << "cleared at the first step";
    EXPECT_TRUE(gbTerminatePending);
    EXPECT_FALSE(gbPressBatch);
    EXPECT_NEAR(HeaterDrive(), 0, 1e-6);
    const QStringList log = LogLines();
    EXPECT_EQ(log.filter("FinishCurrentTest: ").size(), 2);
    EXPECT_EQ(log.filter("SetForState23: ").size(), 2);
}

// Water inside the instrument is looked for at every finish of a run, not only the first: it
// gets in during a batch's second step, and that step's finish, its result saved first, shows
// it and ends the program.
TEST_F(StartFinishTest, EveryFinishOfABatchLooksForWaterInsideTheInstrument) {
    SysParams[kSp_MoistureSensor] = 1.0;
    Sim::TheInstrument().SetMoistureRH(40);
    SetBatch(0, {"30", "50", "0", "0", "0", "0"});
    short first = 0;
    ASSERT_TRUE(modUtils::NextBatchStep(first, true, true));
    gBatchIndex = first;
    RunningTest(5, 120);
    FinishCurrentTest();
    ASSERT_EQ(gTestState, 2) << "the batch did not go on";
    ASSERT_TRUE(prompt_.AllAnswered());

    Sim::TheInstrument().SetMoistureRH(95);
    gTestState = 5;
    prompt_.ExpectForm("frmMoistureDetected");
    EXPECT_THROW(FinishCurrentTest(), ProgramEnded);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 2) << "the second step's result is not saved";
}

TEST_F(StartFinishTest, ATemperatureBatchStepRestartsAtInitialiseWithItsNewTemperature) {
    gMinTestTemp = 15;
    SetBatch(1, {"30", "45", "0", "0", "0", "0"});
    gBatchIndex = 0;
    RunningTest(5, 200);
    // A settled step: core, upper and lower surface, and the power they were reached with.
    gReadings[1].fill(83);
    gReadings[2].fill(75);
    gReadings[3].fill(28);
    gPowerReadings.fill(200);
    FinishCurrentTest();
    EXPECT_EQ(gTestState, -1);
    EXPECT_EQ(gBatchIndex, 1);
    EXPECT_EQ(TempComd, 45);
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 1);
    EXPECT_FALSE(gbTerminatePending);
}

TEST_F(StartFinishTest, AnAbortedBatchEndsWithoutSavingOrStepping) {
    SetBatch(0, {"30", "50", "0", "0", "0", "0"});
    gBatchText = " Batch 1";
    RunningTest(-5, 120);
    FinishCurrentTest();
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 0);
    EXPECT_EQ(gBatchIndex, 0);
    EXPECT_TRUE(gbTerminatePending);
    EXPECT_EQ(LogLines().filter("Batch aborted Batch 1").size(), 1);
}

// ---- Baseline tests --------------------------------------------------------------------

// Each point is saved with the heater safe, and the next heats on from the drive the last
// one had.
TEST_F(StartFinishTest, ABaselineTestRunsItsPowerPointsDownToTheLastAboveFifteenWatts) {
    gbBaseLineTest = true;
    RunningTest(5, 300);
    const double drive = HeaterDrive();
    std::vector<bool> heaterOffAtSave;
    calls_.onCall = [&heaterOffAtSave](const RecordedCall& call) {
        if (call.name == "WriteDataToFile") heaterOffAtSave.push_back(!StageOn() && HeaterDrive() == 0);
    };
    std::vector<float> points{gPowerCmd};
    for (int i = 0; i < 10 && !gbTerminatePending; ++i) {
        FinishCurrentTest();
        if (gbTerminatePending) break;
        EXPECT_EQ(gTestState, 3);
        EXPECT_TRUE(StageOn());
        EXPECT_EQ(HeaterDrive(), drive);
        points.push_back(gPowerCmd);
        gTestState = 5;
    }
    EXPECT_EQ(heaterOffAtSave, std::vector<bool>(6, true));
    EXPECT_EQ(points, (std::vector<float>{300, 180, 108, 65, 39, 23}));
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 6);
    EXPECT_EQ(gsBaseLineFile, "Sample1");
    EXPECT_TRUE(gbReTickSurface);
    EXPECT_EQ(LogLines().filter("Baseline Test Power set to: 180 W ").size(), 1);
}

struct PowerPoint {
    float power;
    float next;  // 0: the series ends
};

class BaselinePoint : public StartFinishTest, public ::testing::WithParamInterface<PowerPoint> {};

TEST_P(BaselinePoint, IsSixTenthsOfTheLastAtLeastTenWattsLowerAndNotBelowFifteen) {
    gbBaseLineTest = true;
    RunningTest(5, GetParam().power);
    FinishCurrentTest();
    if (GetParam().next == 0) {
        EXPECT_TRUE(gbTerminatePending);
    } else {
        EXPECT_EQ(gTestState, 3);
        EXPECT_EQ(gPowerCmd, GetParam().next);
    }
}

INSTANTIATE_TEST_SUITE_P(Finish, BaselinePoint,
                         ::testing::Values(PowerPoint{300, 180}, PowerPoint{39, 23}, PowerPoint{25, 15},
                                           PowerPoint{24, 0}, PowerPoint{23, 0}));

// A baseline's files take their names only once its last point is saved (until then they are
// written under their partial name): cut short at any point, they are never named and nothing
// remembers the baseline; its last point saved, they are named, and only then is it remembered.
TEST_F(StartFinishTest, ABaselineTakesItsNameOnlyAtItsLastPoint) {
    gbBaseLineTest = true;
    const QString name = QStringLiteral("Sample1");
    gsBaseLineFile = QStringLiteral("Older");
    window_.SetText(MainCtl::DataFileCombo, name);
    RunningTest(-5, 300);
    FinishCurrentTest();
    modUtils::TerminateTest(false);
    EXPECT_EQ(calls_.Count("CompleteBaselineFiles"), 0);
    EXPECT_EQ(window_.Text(MainCtl::DataFileCombo), QString());

    window_.SetText(MainCtl::DataFileCombo, name);
    RunningTest(5, 300);
    FinishCurrentTest();
    ASSERT_EQ(gTestState, 3) << "on to its next point";
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 1);
    EXPECT_EQ(calls_.Count("CompleteBaselineFiles"), 0);
    EXPECT_EQ(gsBaseLineFile, "Older");

    RunningTest(5, 24);
    FinishCurrentTest();
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 1);
    EXPECT_EQ(calls_.Count("CompleteBaselineFiles"), 1);
    EXPECT_EQ(gsBaseLineFile, name) << "the whole baseline is the one remembered";
}

// ---- Saving and the end ----------------------------------------------------------------

TEST_F(StartFinishTest, AFinishBeforeAnyPowerSavesNothingAndStillEndsTheTest) {
    RunningTest(5, 0);
    FinishCurrentTest();
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 0);
    EXPECT_TRUE(gbTerminatePending);
    EXPECT_NEAR(HeaterDrive(), 0, 1e-6);
}

TEST_F(StartFinishTest, AFinishedSurfaceTestStoresAndShowsItsEvaluation) {
    gbSurfaceTest = true;
    RunningTest(5, 100);
    prompt_.ExpectForm("frmSurfaceQualResults");
    FinishCurrentTest();
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(prompt_.Seen().size(), 1u);
    EXPECT_EQ(prompt_.Seen()[0].args.value("ForDataEval"), QVariant(true));
    EXPECT_EQ(calls_.Count("okReadWriteSurfaceEval"), 1);
    EXPECT_EQ(window_.Text(MainCtl::DataFileCombo), QString());
    EXPECT_TRUE(gbSurfaceTest);
}

TEST_F(StartFinishTest, AnAbortedSurfaceTestUnticksItsBox) {
    gbSurfaceTest = true;
    window_.SetValue(MainCtl::SurfaceTestCheckBox, 1);
    RunningTest(-5, 100);
    FinishCurrentTest();
    EXPECT_FALSE(gbSurfaceTest);
    EXPECT_EQ(window_.Value(MainCtl::SurfaceTestCheckBox), 0);
    EXPECT_EQ(calls_.Count("SurfaceTestHit"), 1);
}

// A repeating test saves its run and leaves the test running: the state machine
// schedules the next run.
TEST_F(StartFinishTest, ARepeatingTestIsSavedWithoutEndingTheTest) {
    gLoopCount = 1;
    RunningTest(5, 100);
    FinishCurrentTest();
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 1);
    EXPECT_FALSE(gbTerminatePending);
    EXPECT_EQ(gLoopCount, 1);
    EXPECT_NEAR(HeaterDrive(), 0, 1e-6);
    EXPECT_EQ(calls_.Count("FormFileEnable"), 0);
}

// ---- A failed save ---------------------------------------------------------------------

struct FailedSave {
    const char* name;
    void (*arrange)();
    float power;
    const char* text;
};

class FinishFailedSave : public StartFinishTest, public ::testing::WithParamInterface<FailedSave> {};

// The test ends with the heater off before the message waits, and nothing follows:
// no next step, power point or run.
TEST_P(FinishFailedSave, EndsTheTestWithTheHeaterOff) {
    const FailedSave& f = GetParam();
    f.arrange();
    data_.writeDataResult = false;
    RunningTest(5, f.power);
    const short batchIndex = gBatchIndex;
    bool stageOnAtMessage = true;
    prompt_.onPrompt = [&](const SeenPrompt&) { stageOnAtMessage = StageOn(); };
    prompt_.ExpectMsgBox(f.text, Vb::vbOK, Vb::vbOKOnly, "File Saving Error");

    FinishCurrentTest();

    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(stageOnAtMessage);
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(StageOn());
    EXPECT_NEAR(HeaterDrive(), 0, 1e-6);
    EXPECT_EQ(gBatchIndex, batchIndex);
    EXPECT_EQ(gPowerCmd, f.power);
    EXPECT_EQ(gLoopCount, 0);
    EXPECT_EQ(gContCount, 0);
    EXPECT_EQ(LogLines().filter(QString("File Saving Error: ") + f.text).size(), 1);
}

const FailedSave kFailedSaves[] = {
    {"BatchStep",
     [] {
         StartFinishTest::SetBatch(0, {"30", "50", "0", "0", "0", "0"});
     },
     120, "Data-to-file Save was Unsuccessful in Batch Test Sequence."},
    {"BaselinePoint", [] { gbBaseLineTest = true; }, 300,
     "Data-to-file Save was Unsuccessful in Baseline Test."},
    {"SingleTest", [] {}, 120, "Data-to-file Save was Unsuccessful at Test Completion."},
    {"RepeatingTest", [] { gLoopCount = 1; }, 120, "Data-to-file Save was Unsuccessful at Test Completion."},
};
INSTANTIATE_TEST_SUITE_P(Finish, FinishFailedSave, ::testing::ValuesIn(kFailedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A whole continuous test on the simulated instrument, tick by tick: started by the
// operator's request, its first result saved, and the test ended with the heater off
// when the second cannot be saved, instead of searching again.
TEST_F(StartFinishTest, AContinuousTestWhoseResultCannotBeSavedEndsWithTheHeaterOff) {
    SysParams[kSp_ThicknessData] = 0.0;
    window_.SetText(MainCtl::TextBoxThickness, "0.01");
    calls_.onCall = [this](const RecordedCall& call) {
        // Only the first save succeeds.
        if (call.name == "WriteDataToFile") data_.writeDataResult = calls_.Count("WriteDataToFile") < 2;
    };
    bool stageOnAtMessage = true;
    prompt_.onPrompt = [&](const SeenPrompt&) { stageOnAtMessage = StageOn(); };
    prompt_.ExpectMsgBox("Data-to-file Save was Unsuccessful at Test Completion.", Vb::vbOK, Vb::vbOKOnly,
                         "File Saving Error");
    gContCount = 1;
    gbStartRequest = true;
    modDasCalls::StartADReads();
    std::vector<short> road{gTestState};
    for (int tick = 0; tick < 3 * 3600 && !prompt_.AllAnswered(); ++tick) {
        const qint64 start = boards_.clock.MonotonicMs();
        modDasCalls::ReadCycle();
        RunPostedCalls();
        const qint64 spent = boards_.clock.MonotonicMs() - start;
        if (spent < 1000) boards_.clock.Advance(1000 - spent);
        if (gTestState != road.back()) road.push_back(gTestState);
    }
    modDasCalls::StopADReads();
    modDasCalls::SetReadSetProcessor(nullptr);

    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 2);
    EXPECT_FALSE(stageOnAtMessage);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(gContCount, 0);
    EXPECT_FALSE(StageOn());
    EXPECT_NEAR(HeaterDrive(), 0, 1e-6);
    const std::vector<short> expected{-2, -1, 0, 1, 2, 20,
                                      2,  3,  4, 3, 4, -2};  // 20: coolant below its band at first
    EXPECT_EQ(road, expected);
}

}  // namespace
