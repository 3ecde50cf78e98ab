// The termination dialog's answer, taken by the tick as it begins (tests/support/
// stop_answer_cases.h), on the older program's simulated model-9100 instrument.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "data/baseline_file.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/refused_series.h"
#include "tests/support/stop_answer_cases.h"
#include "tests/support/stop_dialog_window_cases.h"

namespace {

using namespace StopAnswer;

// The road the shared stop-answer checks travel on: each fixture below passes it as the template
// argument of StopAnswerTest, StopDialogWindowTest or RefusedSeriesTest. On top of the older rig
// it adds report support, stepping by ticks, choosing a series, the ready-look check, and reading
// back the data file the test writes.
class OlderStopAnswerRoad : public OlderTestRig {
  public:
    void SetUp() override {
        // The rig is set up first, so its folders exist before the fonts and the logo are written
        // into them.
        OlderTestRig::SetUp();
        // A step that finishes writes its report.
        InstallFonts(root_.appDir());
        // The logo is copied byte for byte from the test resources into the common data folder,
        // next to the fonts, for the report that a finished step writes.
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }

    // Gives checks the instrument's own virtual clock, so they move the same time the simulated
    // module's events follow.
    VirtualClock& Clock() { return instrument_.clock; }
    // Waits for the next tick by remembering the programMs of the last tick mark returned, or -1
    // if none has been returned yet. It then runs, within a limit of 5, until a mark with a
    // different programMs is returned. For example, if the last mark was at 1200, a later mark at
    // 1200 does not end the wait, but one at 1450 does.
    void NextTick() {
        const qint64 last = TickMark::LastReturned() ? TickMark::LastReturned()->programMs : -1;
        RunUntil([last] { return TickMark::LastReturned() && TickMark::LastReturned()->programMs != last; },
                 5);
    }
    // Single needs no choice. Continuous and Repeating pick entries 1 and 2 of the test-type list.
    // Baseline ticks the baseline box and picks data file Base1. Every other series is treated as
    // a batch.
    void Choose(Series s) {
        if (s == Series::Single) return;
        if (s == Series::Continuous) return window_.SetListIndex(MainCtl::ComboTestType, 1);
        if (s == Series::Repeating) return window_.SetListIndex(MainCtl::ComboTestType, 2);
        if (s == Series::Baseline) {
            window_.SetValue(MainCtl::BaseLineCheckBox, 1);
            ChooseDataFile("Base1");
            return;
        }
        // The batch is chosen before the box is ticked. The assertion then checks the global flag
        // for that kind: gbPressBatch for PressureBatch, gbTempBatch for any other batch.
        ChooseBatch(s);
        window_.SetValue(MainCtl::BatchCheck, 1);  // the operator ticks the batch box
        // A failed ASSERT in this void helper returns only from Choose; the calling test carries
        // on unless it checks for a fatal failure.
        ASSERT_TRUE(s == Series::PressureBatch ? gbPressBatch : gbTempBatch);
    }
    // The main window in its ready look: Start again, Stop greyed.
    void ExpectReadyLook() {
        EXPECT_TRUE(window_.Enabled(MainCtl::SonicClickStartBtn));
        EXPECT_FALSE(window_.Enabled(MainCtl::SonicClickStopTestBtn));
    }
    // The data file the test writes into: a baseline's under way until its last point is saved.
    static QString Written() {
        // While a baseline test has not yet created gsDataFilePath, its points are read from the
        // under-way name that BaselineUnderWay gives. Otherwise gsDataFilePath itself is read, so
        // Saved and SavedRa follow whichever file holds the data at that moment.
        return gbBaseLineTest && !QFileInfo::exists(gsDataFilePath)
                   ? modFileUtils::BaselineUnderWay(gsDataFilePath)
                   : gsDataFilePath;
    }
    // Its sections.
    static int Saved() {
        // Each saved result is one section of the file, so the section count is the number of
        // results. It is 0 while no file exists.
        return QFileInfo(Written()).isFile() ? int(Profile::SectionNames(Written()).size()) : 0;
    }
    static double SavedRa(int i) {
        // i counts from zero but section names count from one, so SavedRa(0) reads RA from "Test
        // #1". Vb::Val turns that string into the double returned.
        return Vb::Val(Profile::GetString(Written(), "Test #" + QString::number(i + 1), "RA"));
    }
};

// Runs the check that a Yes at each pass is taken at the next tick, once for each series listed
// below.
class OlderStopAnswerAtAStepChange : public StopAnswerTest<OlderStopAnswerRoad>,
                                     public testing::WithParamInterface<Series> {};

TEST_P(OlderStopAnswerAtAStepChange, YesAtEveryPassIsTakenByTheNextTickAsTheDialogSaid) {
    CheckYesAtEveryPassIsTakenByTheNextTickAsTheDialogSaid(GetParam());
}

// Only the two batch series and a baseline change step, so only they are given this check.
INSTANTIATE_TEST_SUITE_P(Series, OlderStopAnswerAtAStepChange,
                         testing::Values(Series::PressureBatch, Series::TemperatureBatch, Series::Baseline),
                         [](const auto& info) { return std::string(Name(info.param)); });

class OlderStopAnswerPromised : public StopAnswerTest<OlderStopAnswerRoad>,
                                public testing::WithParamInterface<Series> {};

TEST_P(OlderStopAnswerPromised, AYesWhosePromisedResultIsSavedAlreadyAsksAgain) {
    CheckAYesWhosePromisedResultIsSavedAlreadyAsksAgain(GetParam());
}

TEST_P(OlderStopAnswerPromised, AYesSentByCodeAsksAgain) { CheckAYesSentByCodeAsksAgain(GetParam()); }

// Only the batch series have a promised result that can already be saved.
INSTANTIATE_TEST_SUITE_P(Batches, OlderStopAnswerPromised,
                         testing::Values(Series::PressureBatch, Series::TemperatureBatch),
                         [](const auto& info) { return std::string(Name(info.param)); });

class OlderStopAnswerInTheNextStep : public StopAnswerTest<OlderStopAnswerRoad>,
                                     public testing::WithParamInterface<int> {};

TEST_P(OlderStopAnswerInTheNextStep, SavesOnlyAConvergedResult) {
    CheckYesInTheNextStepSavesOnlyAConvergedResult(GetParam());
}

// The Yes comes 1, 3 or 200 ticks into the next step.
INSTANTIATE_TEST_SUITE_P(TicksIn, OlderStopAnswerInTheNextStep, testing::Values(1, 3, 200));

using OlderStopAnswerNewTest = StopAnswerTest<OlderStopAnswerRoad>;

TEST_F(OlderStopAnswerNewTest, StartsWithItsConvergenceUnknown) {
    CheckANewTestStartsWithItsConvergenceUnknown();
}

TEST_F(OlderStopAnswerNewTest, AYesForATestAFaultHasEndedDoesNothing) {
    CheckAYesForATestAFaultHasEndedDoesNothing();
}

class OlderStopAnswerOrderedEnd : public StopAnswerTest<OlderStopAnswerRoad>,
                                  public testing::WithParamInterface<OrderedEnd> {};

TEST_P(OlderStopAnswerOrderedEnd, KeepsTheFinishedMeasurement) {
    CheckTheOrderedEndKeepsTheFinishedMeasurement(GetParam());
}

// Each case comes from kOrderedEnds, and OrderedEndName gives it its name in the test list.
INSTANTIATE_TEST_SUITE_P(WithAMeasurementToKeep, OlderStopAnswerOrderedEnd, testing::ValuesIn(kOrderedEnds),
                         OrderedEndName);

class OlderStopAnswerEndAsTheNextLoopFallsDue : public StopAnswerTest<OlderStopAnswerRoad>,
                                                public testing::WithParamInterface<EndAsked> {};

TEST_P(OlderStopAnswerEndAsTheNextLoopFallsDue, StartsNothing) {
    CheckAnEndAsTheNextLoopFallsDueStartsNothing(GetParam());
}

// The end is asked for either by a signal or by the close box.
INSTANTIATE_TEST_SUITE_P(Asked, OlderStopAnswerEndAsTheNextLoopFallsDue,
                         testing::Values(EndAsked::Signal, EndAsked::CloseBox), EndAskedName);

class OlderStopAnswerAfterAContinuousSave : public StopAnswerTest<OlderStopAnswerRoad>,
                                            public testing::WithParamInterface<int> {};

TEST_P(OlderStopAnswerAfterAContinuousSave, SavesNothingTwice) {
    CheckYesAfterAContinuousSaveSavesNothingTwice(GetParam());
}

// The Yes comes 0, 1, 6 or 15 ticks after a continuous save.
INSTANTIATE_TEST_SUITE_P(TicksAfter, OlderStopAnswerAfterAContinuousSave, testing::Values(0, 1, 6, 15));

class OlderStopDialogWindow : public StopDialogWindowTest<OlderStopAnswerRoad>,
                              public testing::WithParamInterface<WindowCase> {};

TEST_P(OlderStopDialogWindow, YesPressedAcrossTicksDoesWhatWasShownOrAsksAgain) {
    CheckYesPressedAcrossTicksDoesWhatWasShownOrAsksAgain(GetParam().series, GetParam().change);
}

// Each case in kWindowCases pairs a series with the change that happens while the dialog is open.
INSTANTIATE_TEST_SUITE_P(Moments, OlderStopDialogWindow, testing::ValuesIn(kWindowCases), WindowCaseName);

using OlderStopDialog = StopDialogWindowTest<OlderStopAnswerRoad>;

TEST_F(OlderStopDialog, WhileARepeatingTestWaitsSaysWhatIsKeptAndYesEndsTheSeries) {
    CheckStopWhileARepeatingTestWaits();
}

TEST_F(OlderStopDialog, ALoopDueUnderTheQuestionStartsOnceItIsAnsweredNo) {
    CheckALoopDueUnderTheStopQuestionWaitsForTheAnswer(false);
}

TEST_F(OlderStopDialog, ALoopDueUnderTheQuestionNeverStartsOnceItIsAnsweredYes) {
    CheckALoopDueUnderTheStopQuestionWaitsForTheAnswer(true);
}

TEST_F(OlderStopDialog, LeftOpenAsTheTestFinishesClosesWithItsTest) {
    CheckTheDialogLeftOpenClosesWithItsTest(false);
}

TEST_F(OlderStopDialog, AYesAsTheTestFinishesEndsNothingMore) {
    CheckTheDialogLeftOpenClosesWithItsTest(true);
}

class OlderStopDialogYesDuringATick : public StopDialogWindowTest<OlderStopAnswerRoad>,
                                      public testing::WithParamInterface<DuringATickCase> {};

TEST_P(OlderStopDialogYesDuringATick, GivenAsTheTickChangesTheOfferAsksAgain) {
    CheckYesGivenAsTheTickChangesTheOfferAsksAgain(GetParam().series, GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(Moments, OlderStopDialogYesDuringATick, testing::ValuesIn(kDuringATickCases),
                         DuringATickCaseName);

// A series whose later result is refused, on the same road (tests/support/refused_series.h).
class OlderRefusedLaterResult : public RefusedSeries::RefusedSeriesTest<OlderStopAnswerRoad>,
                                public testing::WithParamInterface<Series> {};

TEST_P(OlderRefusedLaterResult, KeepsTheResultBeforeToldAndShown) {
    CheckARefusedLaterResultKeepsTheOneBefore(GetParam());
}

// Single and Baseline are not given this check.
INSTANTIATE_TEST_SUITE_P(Series, OlderRefusedLaterResult,
                         testing::Values(Series::Continuous, Series::Repeating, Series::PressureBatch,
                                         Series::TemperatureBatch),
                         [](const auto& info) { return std::string(Name(info.param)); });

}  // namespace
