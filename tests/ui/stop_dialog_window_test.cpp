// The termination dialog as the operator meets it (tests/support/stop_dialog_window_cases.h),
// on Orvalis_MC's simulated instrument.
#include <gtest/gtest.h>

#include <string>

#include "tests/sequencer/stop_answer_road.h"
#include "tests/support/stop_dialog_window_cases.h"

namespace {

using namespace StopAnswer;

// Each run pairs the StopAnswerRoad dialog fixture with one WindowCase, whose series and change
// fields go straight to the shared check.
class StopDialogWindow : public StopDialogWindowTest<StopAnswerRoad>,
                         public testing::WithParamInterface<WindowCase> {};

TEST_P(StopDialogWindow, YesPressedAcrossTicksDoesWhatWasShownOrAsksAgain) {
    CheckYesPressedAcrossTicksDoesWhatWasShownOrAsksAgain(GetParam().series, GetParam().change);
}

// Each entry of kWindowCases gives one test, named by WindowCaseName so a failing moment can be
// told apart.
INSTANTIATE_TEST_SUITE_P(Moments, StopDialogWindow, testing::ValuesIn(kWindowCases), WindowCaseName);

using StopDialog = StopDialogWindowTest<StopAnswerRoad>;

TEST_F(StopDialog, WhileARepeatingTestWaitsSaysWhatIsKeptAndYesEndsTheSeries) {
    CheckStopWhileARepeatingTestWaits();
}

// The flag is the operator's answer: false answers No, and the loop due under the question starts
// only after it.
TEST_F(StopDialog, ALoopDueUnderTheQuestionStartsOnceItIsAnsweredNo) {
    CheckALoopDueUnderTheStopQuestionWaitsForTheAnswer(false);
}

TEST_F(StopDialog, ALoopDueUnderTheQuestionNeverStartsOnceItIsAnsweredYes) {
    CheckALoopDueUnderTheStopQuestionWaitsForTheAnswer(true);
}

// Here false leaves the dialog unanswered as the test finishes; the next test passes true to press
// Yes then.
TEST_F(StopDialog, LeftOpenAsTheTestFinishesClosesWithItsTest) {
    CheckTheDialogLeftOpenClosesWithItsTest(false);
}

TEST_F(StopDialog, AYesAsTheTestFinishesEndsNothingMore) { CheckTheDialogLeftOpenClosesWithItsTest(true); }

// Each run here takes a DuringATickCase, for a Yes given while a tick runs.
class StopDialogYesDuringATick : public StopDialogWindowTest<StopAnswerRoad>,
                                 public testing::WithParamInterface<DuringATickCase> {};

TEST_P(StopDialogYesDuringATick, GivenAsTheTickChangesTheOfferAsksAgain) {
    CheckYesGivenAsTheTickChangesTheOfferAsksAgain(GetParam().series, GetParam().change);
}

// Each entry of kDuringATickCases gives one test, named by DuringATickCaseName.
INSTANTIATE_TEST_SUITE_P(Moments, StopDialogYesDuringATick, testing::ValuesIn(kDuringATickCases),
                         DuringATickCaseName);

}  // namespace
