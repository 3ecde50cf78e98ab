// The final averaging's windows on Orvalis_MC's simulated instrument, the sample's resistance made
// to move while it runs: a window that moved is followed by whole windows of the averaging's
// length, five at most after the first, and a Stop's Yes saves nothing once a window has moved; a
// series whose later result is refused keeps the one before (tests/support/refused_series.h).
#include <gtest/gtest.h>

#include <functional>

#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/sequencer/stop_answer_road.h"
#include "tests/support/refused_result.h"
#include "tests/support/refused_series.h"
#include "ui/termination_dialog.h"

namespace {

// The standard accuracy's window: the final stage's 2 minutes.
constexpr int kWindowTicks = 120;

class AveragingWindows : public SimulatedTestRig {
  protected:
    // The test run, `drift` given the ticks of the final averaging so far and
    // returning the factor the sample's resistance takes in this tick, until `done` holds or
    // the test has ended; whether it ended.
    bool RunWithDrift(const std::function<double(int)>& drift, const std::function<bool()>& done = nullptr) {
        bool started = false;
        TickUntil([&] {
            ++ticks_;
            if (gTestState == 4) {
                ++averagingTicks_;
                sample_.resistance *= drift(averagingTicks_);
                Sim::TheInstrument().SetSample(sample_);
            }
            if (Moved() > movedAtTick_.size()) movedAtTick_.push_back(ticks_);
            if (savedAtTick_ < 0 && !data_.results.isEmpty()) savedAtTick_ = ticks_;
            started = started || gTestState != -2;
            if (endedAtTick_ < 0 && started && gTestState == -2) endedAtTick_ = ticks_;
            return (done && done()) || endedAtTick_ >= 0;
        });
        return endedAtTick_ >= 0;
    }
    // Windows that ended still moving, as the test log has them.
    int Moved() const {
        if (gTestState < 3 && gTestState != -2) return int(movedAtTick_.size());
        return int(TestLogLines().filter("Result still settling").size());
    }

    Sim::SampleSpec sample_;
    int ticks_ = 0;
    int averagingTicks_ = 0;
    QVector<int> movedAtTick_;  // the tick each move was logged in
    int savedAtTick_ = -1;      // ... the result was saved in
    int endedAtTick_ = -1;      // ... the test ended in
};

// R moves through the first window only: the next window runs its whole length from the result the
// first ended on, and then the result, true within its accuracy, is saved.
TEST_F(AveragingWindows, AWindowAfterOneThatMovedRunsItsWholeLength) {
    PressStart();
    ASSERT_TRUE(RunWithDrift([](int tick) { return tick > 20 && tick <= 80 ? 1.0005 : 1.0; }));
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(movedAtTick_.size(), 1) << "the first window did not move";
    ASSERT_EQ(data_.results.size(), 1) << "no result saved";
    EXPECT_GE(savedAtTick_ - movedAtTick_[0], kWindowTicks) << "saved before a whole window had run";
    const KeepingTestData::Section& saved = data_.results.back();
    Sim::Instrument& sim = Sim::TheInstrument();
    const double truth = sim.plantParams().r23Head + sim.Now().sampleResistance;
    EXPECT_NEAR(saved.ra / SysParamNum(kSp_TestSampleArea), truth, saved.accuracy / 100 * truth);
}

// R moves steadily through every window, the convergence within its limit: the first window and five
// whole ones after it are run, each of its length, and the test ends without a result, told so.
TEST_F(AveragingWindows, AStackStillMovingIsRefusedAfterFiveWholeWindowsAfterTheFirst) {
    PressStart();
    bool safeAtMessage = false;
    RefusedResult::ExpectToldWithTheHeaterSafe(prompt_, safeAtMessage);
    ASSERT_TRUE(RunWithDrift([](int) { return 1.0003; }));
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(safeAtMessage);
    EXPECT_TRUE(data_.results.isEmpty()) << "a result was saved";
    ASSERT_EQ(movedAtTick_.size(), 5) << "windows that moved before the refusal";
    for (int i = 1; i < movedAtTick_.size(); ++i)
        EXPECT_EQ(movedAtTick_[i] - movedAtTick_[i - 1], kWindowTicks) << "window " << i + 1;
    EXPECT_EQ(endedAtTick_ - movedAtTick_.back(), kWindowTicks) << "the last window";
    const QString text = prompt_.Seen().back().text;
    EXPECT_TRUE(text.contains("In the last 2 minutes R moved")) << text.toStdString();
    EXPECT_TRUE(text.contains("after 12 minutes of final averaging")) << text.toStdString();
}

// Stop once a window has moved, the window now running holding still so far with the convergence
// within its limit: the dialog promises no result, and Yes keeps none.
TEST_F(AveragingWindows, YesAfterAWindowThatMovedKeepsNoResult) {
    PressStart();
    prompt_.AllowModeless("frmTerminateTest");
    const bool ended = RunWithDrift([](int tick) { return tick > 20 && tick <= 80 ? 1.0005 : 1.0; },
                                    [this] {
                                        return !movedAtTick_.isEmpty() && gTestState == 4 &&
                                               ticks_ - movedAtTick_[0] > kWindowTicks / 2 &&
                                               gConvergence <= gEquilibLimit[0] &&
                                               modControl::HeldStillThroughAveraging(gFinalR);
                                    });
    ASSERT_FALSE(ended) << "the test ended before a later window held still";
    gbStopRequest = true;
    ASSERT_TRUE(RunUntilDone([] { return gbTermDialogShown; }, 10));
    const TerminationTexts shown = TerminationDialog::Texts();
    EXPECT_EQ(shown.saveOrNot[0].toStdString(), "(Premature termination ... no data saved)");
    TerminationDialog::Yes();
    ASSERT_TRUE(RunUntilDone([] { return gTestState == -2; }, 10));
    EXPECT_TRUE(data_.results.isEmpty()) << "a result after a window that moved was saved";
}

class RefusedLaterResult : public RefusedSeries::RefusedSeriesTest<StopAnswer::StopAnswerRoad>,
                           public testing::WithParamInterface<StopAnswer::Series> {};

TEST_P(RefusedLaterResult, KeepsTheResultBeforeToldAndShown) {
    CheckARefusedLaterResultKeepsTheOneBefore(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Series, RefusedLaterResult,
                         testing::Values(StopAnswer::Series::Continuous, StopAnswer::Series::Repeating),
                         [](const auto& info) { return std::string(StopAnswer::Name(info.param)); });

}  // namespace
