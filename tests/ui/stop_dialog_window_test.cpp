// The termination dialog as the operator meets it (tests/support/stop_dialog_window_cases.h),
// on Orvalis_MC's simulated instrument.
#include <gtest/gtest.h>

#include <string>

#include "tests/sequencer/stop_answer_road.h"
#include "tests/support/stop_dialog_window_cases.h"

namespace {

using namespace StopAnswer;

struct WindowCase {
    Series series;
    TextsChange change;
};

class StopDialogWindow : public StopDialogWindowTest<StopAnswerRoad>,
                         public testing::WithParamInterface<WindowCase> {};

TEST_P(StopDialogWindow, YesPressedAcrossTicksDoesWhatWasShownOrAsksAgain) {
    CheckYesPressedAcrossTicksDoesWhatWasShownOrAsksAgain(GetParam().series, GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(Moments, StopDialogWindow,
                         testing::Values(WindowCase{Series::Single, TextsChange::BeforeThePress},
                                         WindowCase{Series::Single, TextsChange::WhileYesIsDown},
                                         WindowCase{Series::PressureBatch, TextsChange::BeforeThePress},
                                         WindowCase{Series::PressureBatch, TextsChange::StepChangeWhileDown}),
                         [](const auto& info) {
                             return std::string(Name(info.param.series)) + Name(info.param.change);
                         });

using StopDialog = StopDialogWindowTest<StopAnswerRoad>;

TEST_F(StopDialog, WhileARepeatingTestWaitsSaysWhatIsKeptAndYesEndsTheSeries) {
    CheckStopWhileARepeatingTestWaits();
}

TEST_F(StopDialog, LeftOpenAsTheTestFinishesNoLongerSaysNoDataSaved) {
    CheckTheDialogLeftOpenAsTheTestFinishes();
}

}  // namespace
