// The termination dialog's answer, taken by the tick as it begins (tests/support/
// stop_answer_cases.h), on Orvalis_MC's simulated instrument.
#include <gtest/gtest.h>

#include <functional>

#include "tests/sequencer/stop_answer_road.h"
#include "tests/support/stop_answer_cases.h"

namespace {

using namespace StopAnswer;

// Each test hands its Series to a shared check from stop_answer_cases.h, which runs on
// StopAnswerRoad: its Choose sets gContCount or gLoopCount to 1 for Continuous or Repeating, and
// for Baseline sets gbBaseLineTest and the data file "Base1". For the two batches it calls
// ChooseBatch and sets gbPressBatch or gbTempBatch.
class StopAnswerAtAStepChange : public StopAnswerTest<StopAnswerRoad>,
                                public testing::WithParamInterface<Series> {};

TEST_P(StopAnswerAtAStepChange, YesAtEveryPassIsTakenByTheNextTickAsTheDialogSaid) {
    CheckYesAtEveryPassIsTakenByTheNextTickAsTheDialogSaid(GetParam());
}

// Only the two batches and Baseline run here. The name generator turns each Series into the
// instance's suffix through Name, and GoogleTest needs those suffixes to be unique.
INSTANTIATE_TEST_SUITE_P(Series, StopAnswerAtAStepChange,
                         testing::Values(Series::PressureBatch, Series::TemperatureBatch, Series::Baseline),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Both tests of this fixture share the one instantiation below, so each runs once per batch
// series.
class StopAnswerPromised : public StopAnswerTest<StopAnswerRoad>,
                           public testing::WithParamInterface<Series> {};

TEST_P(StopAnswerPromised, AYesWhosePromisedResultIsSavedAlreadyAsksAgain) {
    CheckAYesWhosePromisedResultIsSavedAlreadyAsksAgain(GetParam());
}

TEST_P(StopAnswerPromised, AYesSentByCodeAsksAgain) { CheckAYesSentByCodeAsksAgain(GetParam()); }

// Only the batch series are given, since Choose's batch branch is the one that calls ChooseBatch.
INSTANTIATE_TEST_SUITE_P(Batches, StopAnswerPromised,
                         testing::Values(Series::PressureBatch, Series::TemperatureBatch),
                         [](const auto& info) { return std::string(Name(info.param)); });

// The int parameter is the tick count the check is handed.
class StopAnswerInTheNextStep : public StopAnswerTest<StopAnswerRoad>,
                                public testing::WithParamInterface<int> {};

TEST_P(StopAnswerInTheNextStep, SavesOnlyAConvergedResult) {
    CheckYesInTheNextStepSavesOnlyAConvergedResult(GetParam());
}

// With no name generator, GoogleTest names these instances by their index: 0, 1 and 2 for 1, 3 and
// 200 ticks.
INSTANTIATE_TEST_SUITE_P(TicksIn, StopAnswerInTheNextStep, testing::Values(1, 3, 200));

using StopAnswerNewTest = StopAnswerTest<StopAnswerRoad>;

// Unparameterised, so TEST_F runs on the plain road through the StopAnswerNewTest alias.
TEST_F(StopAnswerNewTest, StartsWithItsConvergenceUnknown) { CheckANewTestStartsWithItsConvergenceUnknown(); }

TEST_F(StopAnswerNewTest, AYesForATestAFaultHasEndedDoesNothing) {
    CheckAYesForATestAFaultHasEndedDoesNothing();
}

class StopAnswerOrderedEnd : public StopAnswerTest<StopAnswerRoad>,
                             public testing::WithParamInterface<OrderedEnd> {};

TEST_P(StopAnswerOrderedEnd, KeepsTheFinishedMeasurement) {
    CheckTheOrderedEndKeepsTheFinishedMeasurement(GetParam());
}

// One instance for each entry of kOrderedEnds, named by OrderedEndName.
INSTANTIATE_TEST_SUITE_P(WithAMeasurementToKeep, StopAnswerOrderedEnd, testing::ValuesIn(kOrderedEnds),
                         OrderedEndName);

class StopAnswerEndAsTheNextLoopFallsDue : public StopAnswerTest<StopAnswerRoad>,
                                           public testing::WithParamInterface<EndAsked> {};

// Besides the shared check, no test-log line may hold " to -2". The streamed text joins any such
// lines and is printed only when the expectation fails.
TEST_P(StopAnswerEndAsTheNextLoopFallsDue, StartsNothing) {
    CheckAnEndAsTheNextLoopFallsDueStartsNothing(GetParam());
    // The wait is at -2 with no record of it: the end changes no state of the test.
    EXPECT_TRUE(TestLogLines().filter(" to -2").isEmpty())
        << TestLogLines().filter(" to -2").join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Asked, StopAnswerEndAsTheNextLoopFallsDue,
                         testing::Values(EndAsked::Signal, EndAsked::CloseBox), EndAskedName);

class StopAnswerAfterAContinuousSave : public StopAnswerTest<StopAnswerRoad>,
                                       public testing::WithParamInterface<int> {};

// The int parameter is the tick count the check is handed; 0 is among the values.
TEST_P(StopAnswerAfterAContinuousSave, SavesNothingTwice) {
    CheckYesAfterAContinuousSaveSavesNothingTwice(GetParam());
}

INSTANTIATE_TEST_SUITE_P(TicksAfter, StopAnswerAfterAContinuousSave, testing::Values(0, 1, 6, 15));

}  // namespace
