#pragma once
// The termination dialog's answer is taken by the tick as it begins, never in the middle of
// one, checked alike in both programs' rigs; and the ordered end keeps what is finished or
// promised, and starts nothing (no tick, no loop of a repeating test) in its waits. Pressed at every pass of
// the waits of the tick that changes a batch's step or a baseline's point (the regulator's wait, the chiller,
// the heater switched on again), Yes changes nothing there: the dialog says at each pass that nothing will be
// saved, and the next tick ends the series, the heater off at its end, no step that was never measured saved.
// Where the dialog, read before the step finished, promised its result, the result is saved already by the
// step change and the next step is not converged: the dialog asks again and the batch goes on. A new step's
// convergence is unknown: Yes early in it saves nothing and says so; once the step has converged of its own,
// what it saves is its own result.
//
// The road class (a rig) provides: prompt_, Clock(), Choose(series) (the series and its data
// file chosen before Start), PressStart(), NextTick() (the program runs until one more tick has
// returned), StageOn(), HeaterDrive(), Saved() (the results, or baseline points, saved so far),
// SavedRa(i) and TestLogLines().
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "core/globals.h"
#include "core/utils.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls.h"
#include "platform/end_signals.h"
#include "platform/press_stamp.h"
#include "platform/program_end.h"
#include "platform/tick_mark.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"
#include "tests/support/pressed_before_a_change.h"
#include "ui/termination_dialog.h"

namespace StopAnswer {

enum class Series { Single, Continuous, Repeating, PressureBatch, TemperatureBatch, Baseline };

inline const char* Name(Series s) {
    switch (s) {
        case Series::Single:
            return "Single";
        case Series::Continuous:
            return "Continuous";
        case Series::Repeating:
            return "Repeating";
        case Series::PressureBatch:
            return "PressureBatch";
        case Series::TemperatureBatch:
            return "TemperatureBatch";
        default:
            return "Baseline";
    }
}

// How the ordered end is asked for: a request from outside (SIGTERM), or the main window's
// close box answered Yes.
enum class EndAsked { Signal, CloseBox };

inline const char* Name(EndAsked a) { return a == EndAsked::Signal ? "Signal" : "CloseBox"; }
inline void PrintTo(EndAsked a, std::ostream* os) { *os << Name(a); }
inline std::string EndAskedName(const testing::TestParamInfo<EndAsked>& info) { return Name(info.param); }

// The ordered end asked for between two ticks; the program ends.
inline void AskForTheOrderedEnd(EndAsked asked) {
    if (asked == EndAsked::CloseBox) {
        // The close box asked its question (exit mode), and the operator answers Yes.
        gbExitRequest = true;
        EXPECT_THROW(TerminationDialog::Yes(), ProgramEnded);
        return;
    }
    modUtils::EndSessionOnSignals();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);
    EndSignals::StopWatching();
}

// The ordered end with a measurement to keep: between the averaging's end and the finish (a
// single test and a batch step, each with and without a Yes recorded that promised the result),
// or during the averaging with such a Yes recorded.
struct OrderedEnd {
    Series series;
    bool yesKept;
    EndAsked asked = EndAsked::Signal;
    bool duringTheAveraging = false;
};
inline const OrderedEnd kOrderedEnds[] = {{Series::Single, false},
                                          {Series::Single, true},
                                          {Series::PressureBatch, false},
                                          {Series::PressureBatch, true},
                                          {Series::Single, true, EndAsked::Signal, true},
                                          {Series::Single, false, EndAsked::CloseBox}};
inline std::string Name(const OrderedEnd& e) {
    return std::string(Name(e.series)) + (e.yesKept ? "YesKept" : "") +
           (e.duringTheAveraging ? "DuringTheAveraging" : "") +
           (e.asked == EndAsked::CloseBox ? "CloseBox" : "");
}
inline void PrintTo(const OrderedEnd& e, std::ostream* os) { *os << Name(e); }
inline std::string OrderedEndName(const testing::TestParamInfo<OrderedEnd>& info) { return Name(info.param); }

inline const QString kPremature = QStringLiteral("(Premature termination ... no data saved)");
inline const QString kSaved = QStringLiteral("(Test results will be saved to file)");

// Two steps: 30 and 60 psi, or 50 and 60 °C.
inline void ChooseBatch(Series s) {
    const char* pressures[] = {"30", "60", "0", "0", "0", "0"};
    const char* temperatures[] = {"50", "60", "0", "0", "0", "0"};
    const bool pressure = s == Series::PressureBatch;
    SysParams[kSp_ChillerFixedTemp] = 0.0;
    SysParams[kSp_BatchType] = pressure ? 0.0 : 1.0;
    for (int i = 0; i < kSp_BatchCount; ++i)
        SysParams[kSp_Batch + i] = QString(pressure ? pressures[i] : temperatures[i]);
}

template <class Road>
class StopAnswerTest : public Road {
  protected:
    void SetUp() override {
        Road::SetUp();
        if (this->HasFatalFailure()) return;
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        // What the tick begins with, for the answer pressed inside it.
        modDasCalls::SetReadSetProcessor([this] {
            tickBeganIn_ = gTestState;
            if (const auto fault = std::exchange(faultAtTickStart_, nullptr)) fault();
            modUtils::ProcessReadSet(gReadSet);
            tickBeganIn_.reset();
        });
        this->Clock().AddListener([this, alive = alive_](qint64) {
            if (*alive && tickBeganIn_ == 5 && TickMark::InTick()) PassOfTheFinishingTick();
        });
    }
    void TearDown() override {
        *alive_ = false;
        Road::TearDown();
    }

    // Runs the series to the moment its first step or point has finished: the next tick changes
    // the step.
    void RunToTheFirstFinish(Series s) {
        this->Choose(s);
        this->PressStart();
        this->RunUntilDone([] { return gTestState == 5; }, 4 * 3600);
        ASSERT_EQ(gTestState, 5);
        ASSERT_EQ(this->Saved(), 0);
        ASSERT_TRUE(this->prompt_.AllAnswered());
    }

    // The operator has pressed Stop: the next tick shows the dialog.
    void PressStop() {
        this->prompt_.ExpectModeless("frmTerminateTest");
        gbStopRequest = true;
    }

    // The operator reads the dialog (its texts as the tick last set them) and presses Yes.
    static QString ReadAndPressYes() {
        const TerminationTexts texts = TerminationDialog::Texts();
        TerminationDialog::Yes();
        return texts.saveOrNot[0];
    }

    // The tick after the one that changed the step: it begins with the answer.
    void ExpectTheNextTickEndsTheSeries() {
        const int saved = this->Saved();
        this->NextTick();
        EXPECT_EQ(gTestState, -2);
        EXPECT_FALSE(this->StageOn()) << "the heater is on at the end of the tick that took the answer";
        EXPECT_LT(std::fabs(this->HeaterDrive()), 0.001);
        // (A baseline ended so is not kept at all.)
        EXPECT_LE(this->Saved(), saved) << "a step never measured was saved";
        this->RunUntilDone([] { return false; }, 60);
        EXPECT_EQ(gTestState, -2);
        EXPECT_FALSE(this->StageOn());
        EXPECT_LE(this->Saved(), saved);
        EXPECT_EQ(this->TestLogLines().filter("TerminateTestYes/No: ").size(), 1);
    }

    // The dialog says throughout the finishing tick what the tick said as it showed it: for a
    // batch, the step saved and the batch continued, which the step change does by itself, so
    // the next tick asks again; for a baseline, no data saved, and the next tick ends it.
    void CheckYesAtEveryPassIsTakenByTheNextTickAsTheDialogSaid(Series s) {
        RunToTheFirstFinish(s);
        if (this->HasFatalFailure()) return;
        PressStop();
        QString saidAtShow;
        this->prompt_.onPrompt = [&saidAtShow](const SeenPrompt& p) {
            if (p.text == "frmTerminateTest") saidAtShow = TerminationDialog::Texts().saveOrNot[0];
        };
        pressAtEveryPass_ = true;
        this->NextTick();  // the finishing tick: it changes the step
        pressAtEveryPass_ = false;
        this->prompt_.onPrompt = nullptr;
        ASSERT_GT(passes_, 0) << "the finishing tick let no event in";
        EXPECT_EQ(saidAtShow, s == Series::Baseline ? kPremature : kSaved);
        for (const QString& said : said_) EXPECT_EQ(said, saidAtShow);
        EXPECT_TRUE(this->prompt_.AllAnswered());
        EXPECT_EQ(this->Saved(), 1) << "the finished step is saved";
        EXPECT_NE(gTestState, -2) << "the series goes on until the next tick takes the answer";
        if (s == Series::Baseline) return ExpectTheNextTickEndsTheSeries();
        this->prompt_.ExpectModeless("frmTerminateTest");
        this->NextTick();
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not asked again";
        EXPECT_NE(gTestState, -2);
        EXPECT_EQ(ReadAndPressYes(), kPremature);
        ExpectTheNextTickEndsTheSeries();
    }

    void CheckAYesWhosePromisedResultIsSavedAlreadyAsksAgain(Series s) {
        RunToTheFirstFinish(s);
        if (this->HasFatalFailure()) return;
        PressStop();
        ASSERT_EQ(TerminationDialog::Texts().saveOrNot[0], kSaved);
        // Yes pressed before the finishing tick, released after it, the dialog still showing what
        // it said before the tick.
        PressedBeforeAChange([this] { this->NextTick(); }, [] { TerminationDialog::Yes(); });
        ExpectAskedAgainAsTheBatchGoesOn();
    }

    // Yes sent to the dialog by code, past the window system, is no answer the stamp can vouch for:
    // the dialog asks again and the batch goes on.
    void CheckAYesSentByCodeAsksAgain(Series s) {
        RunToTheFirstFinish(s);
        if (this->HasFatalFailure()) return;
        PressStop();
        this->NextTick();
        ASSERT_TRUE(this->prompt_.AllAnswered()) << "the dialog did not show";
        PressStamp::SentPastTheWindowSystem();
        TerminationDialog::Yes();
        ExpectAskedAgainAsTheBatchGoesOn();
    }

    // The next tick asks again, the batch going on with its finished step saved; Yes read on the
    // dialog then ends it.
    void ExpectAskedAgainAsTheBatchGoesOn() {
        this->prompt_.ExpectModeless("frmTerminateTest");
        this->NextTick();
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not asked again";
        EXPECT_NE(gTestState, -2) << "the batch ended";
        EXPECT_EQ(this->Saved(), 1);
        EXPECT_EQ(ReadAndPressYes(), kPremature);
        ExpectTheNextTickEndsTheSeries();
    }

    void CheckYesInTheNextStepSavesOnlyAConvergedResult(int ticksIn) {
        RunToTheFirstFinish(Series::PressureBatch);
        if (this->HasFatalFailure()) return;
        this->NextTick();  // the step change
        ASSERT_EQ(this->Saved(), 1);
        for (int tick = 1; tick < ticksIn; ++tick) this->NextTick();
        PressStop();
        this->NextTick();
        ASSERT_TRUE(this->prompt_.AllAnswered());
        const bool converged = gConvergence <= gEquilibLimit[0];
        const QString said = ReadAndPressYes();
        EXPECT_EQ(said == kPremature, !converged) << said.toStdString();
        if (said == kPremature) return ExpectTheNextTickEndsTheSeries();
        this->RunUntilDone([] { return gTestState == -2; }, 60);
        ASSERT_EQ(this->Saved(), 2);
        EXPECT_NEAR(this->SavedRa(1), this->SavedRa(0), 0.01 * this->SavedRa(0))
            << "the second step's own result";
    }

    // A test started after one that converged has its own convergence, unknown yet: Stop in
    // its first ticks promises nothing, and Yes saves nothing.
    void CheckANewTestStartsWithItsConvergenceUnknown() {
        this->PressStart();
        this->RunUntilDone([] { return gTestState == 5; }, 4 * 3600);
        this->RunUntilDone([] { return gTestState == -2; }, 60);
        ASSERT_EQ(this->Saved(), 1);
        ASSERT_LE(gConvergence, gEquilibLimit[0]) << "the first test converged";
        this->PressStart();
        this->RunUntilDone([] { return gTestState != -2; }, 10);
        ASSERT_NE(gTestState, -2);
        // The dialog says what Yes does as it shows, at the start of the tick, before the state
        // machine has moved the new test on.
        QString saidAtShow;
        this->prompt_.onPrompt = [&saidAtShow](const SeenPrompt& p) {
            if (p.text == "frmTerminateTest") saidAtShow = TerminationDialog::Texts().saveOrNot[0];
        };
        PressStop();
        this->NextTick();
        ASSERT_TRUE(this->prompt_.AllAnswered());
        EXPECT_EQ(saidAtShow, kPremature);
        TerminationDialog::Yes();
        ExpectTheNextTickEndsTheSeries();
    }

    // The ordered end asked for between the averaging's end (state 5 reached as a tick returned)
    // and the finish (the next tick), with or without a Yes kept for that tick that promised the
    // result, or during the averaging with such a Yes kept: the finished or promised measurement
    // is saved before the program ends, as the last of its series.
    void CheckTheOrderedEndKeepsTheFinishedMeasurement(const OrderedEnd& e) {
        if (e.duringTheAveraging) {
            this->Choose(e.series);
            this->PressStart();
            this->RunUntilDone([] { return gTestState == 4 && modUtils::StopSavesResult(); }, 4 * 3600);
            ASSERT_EQ(gTestState, 4) << "the averaging never came";
        } else {
            RunToTheFirstFinish(e.series);
        }
        if (this->HasFatalFailure()) return;
        if (e.yesKept) {
            const TerminationTexts shown = TerminationDialog::Texts();
            ASSERT_EQ(shown.saveOrNot[0], kSaved);
            TerminationDialog::Yes();
        }
        AskForTheOrderedEnd(e.asked);
        EXPECT_EQ(this->Saved(), 1) << "the finished measurement is lost";
        EXPECT_EQ(gTestState, -2);
        EXPECT_FALSE(this->StageOn());
        EXPECT_LT(std::fabs(this->HeaterDrive()), 0.001);
    }

    // The ordered end asked for as a repeating test's next loop falls due, the acquisition
    // timer firing in the end's waits as the event loop lets it in (the relay steps, the
    // chiller's replies): no tick runs from the request on, no loop starts, nothing is asked,
    // and nothing drives the heater.
    void CheckAnEndAsTheNextLoopFallsDueStartsNothing(EndAsked asked) {
        this->Choose(Series::Repeating);
        this->PressStart();
        this->RunUntilDone([] { return modUtils::SeriesWaits(); }, 4 * 3600);
        ASSERT_TRUE(modUtils::SeriesWaits()) << "the first loop never finished";
        ASSERT_EQ(this->Saved(), 1);
        const qsizetype endsBefore = this->TestLogLines().filter(" to -2").size();
        // The next tick starts the next loop.
        this->RunUntilDone([] { return modUtils::TimeLeft(gNextLoopTime) <= 0; }, 1000);
        ASSERT_TRUE(modUtils::SeriesWaits());
        ASSERT_FALSE(this->StageOn());
        ASSERT_TRUE(this->prompt_.AllAnswered());
        const std::optional<Moment> lastTick = TickMark::LastReturned();
        bool started = false;
        bool heated = false;
        qint64 nextTimerMs = this->Clock().MonotonicMs() + 1000;
        this->Clock().AddListener([&, alive = alive_](qint64) {
            if (!*alive) return;
            started = started || gTestState != -2;
            heated = heated || this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001;
            if (this->Clock().MonotonicMs() < nextTimerMs) return;
            nextTimerMs += 1000;
            if (TheAcquisitionTimer().Enabled()) TheAcquisitionTimer().Tick();
        });
        const int startsBefore = this->TestLogLines().filter("StartTestPrep: ").size();
        AskForTheOrderedEnd(asked);
        *alive_ = false;
        EXPECT_FALSE(started) << "a loop started in the end";
        EXPECT_FALSE(heated) << "the heater was driven in the end";
        EXPECT_EQ(TickMark::LastReturned() ? TickMark::LastReturned()->programMs : -1,
                  lastTick ? lastTick->programMs : -1)
            << "a tick ran in the end";
        EXPECT_EQ(this->TestLogLines().filter("StartTestPrep: ").size(), startsBefore);
        EXPECT_EQ(this->Saved(), 1);
        EXPECT_TRUE(this->prompt_.AllAnswered());
        EXPECT_FALSE(this->StageOn());
        // The wait is at -2 already: the end records no change of the test's state.
        const QStringList ended = this->TestLogLines().filter(" to -2");
        EXPECT_EQ(ended.size(), endsBefore) << ended.join('\n').toStdString();
    }

    // A continuous test saves a result and heats on: its next result's convergence is unknown
    // until it has converged of its own, so Yes soon after the save saves nothing twice. Stop is
    // pressed `ticksAfter` ticks after the save, or (0) during the averaging, the dialog promising
    // the result and left open across its save.
    void CheckYesAfterAContinuousSaveSavesNothingTwice(int ticksAfter) {
        this->Choose(Series::Continuous);
        this->PressStart();
        if (ticksAfter == 0) {
            ASSERT_TRUE(
                this->RunUntilDone([] { return gTestState == 4 && modUtils::StopSavesResult(); }, 4 * 3600));
            PressStop();
            this->NextTick();
            ASSERT_TRUE(this->prompt_.AllAnswered());
            ASSERT_EQ(TerminationDialog::Texts().saveOrNot[0], kSaved);
        }
        this->RunUntilDone([] { return gContCount == 2; }, 4 * 3600);
        ASSERT_EQ(gContCount, 2);
        ASSERT_EQ(this->Saved(), 1);
        for (int tick = 1; tick < ticksAfter; ++tick) this->NextTick();
        if (ticksAfter > 0) {
            PressStop();
            this->NextTick();
            ASSERT_TRUE(this->prompt_.AllAnswered());
        }
        EXPECT_EQ(ReadAndPressYes(), kPremature) << "the dialog promises the result just saved";
        ExpectTheNextTickEndsTheSeries();
    }

    // A Yes that promised a batch step's result, then a fault found as the next tick begins ends
    // the batch (its finished measurement kept by the fault's road) before the tick takes the
    // answer: the answer ends with the test it was about; nothing is saved twice and no next step
    // heats.
    void CheckAYesForATestAFaultHasEndedDoesNothing() {
        RunToTheFirstFinish(Series::PressureBatch);
        if (this->HasFatalFailure()) return;
        const TerminationTexts shown = TerminationDialog::Texts();
        ASSERT_EQ(shown.saveOrNot[0], kSaved);
        TerminationDialog::Yes();
        faultAtTickStart_ = [] { modUtils::FaultEndsRunningTest()(); };
        this->NextTick();
        EXPECT_EQ(gTestState, -2);
        EXPECT_EQ(this->Saved(), 1) << "the finished measurement is kept once";
        this->RunUntilDone([] { return false; }, 120);
        EXPECT_EQ(gTestState, -2) << "the batch went on";
        EXPECT_FALSE(this->StageOn()) << "the next step heats";
        EXPECT_EQ(this->Saved(), 1);
    }

  private:
    // At every pass of the finishing tick's waits (each lets events in) the operator reads the
    // dialog and presses Yes: nothing of it acts before the next tick begins.
    void PassOfTheFinishingTick() {
        ++passes_;
        if (!pressAtEveryPass_) return;
        const short state = gTestState;
        const bool stageOn = this->StageOn();
        said_ << ReadAndPressYes();
        EXPECT_EQ(gTestState, state) << "pass " << passes_;
        EXPECT_EQ(this->StageOn(), stageOn) << "pass " << passes_;
    }

    bool pressAtEveryPass_ = false;
    int passes_ = 0;
    QStringList said_;  // what the dialog said at each pass
    std::optional<short> tickBeganIn_;
    std::function<void()> faultAtTickStart_;  // found as the next tick begins
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace StopAnswer
