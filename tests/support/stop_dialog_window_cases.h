#pragma once
// The termination dialog as the operator meets it, checked alike in both programs' window
// tests: the program's own window, shown as the tick shows it, left inactive (the operator
// clicked another window) while the test converges or a batch's step changes, then Yes pressed
// and released at a hand's pace through the window system, with ticks in between. Yes does
// what the dialog said just before the press, or the dialog asks again; the press, which
// activates the dialog, changes nothing it says. Where no test runs (a repeating test's wait),
// the dialog says what is kept and what stops, and Yes ends the series, the main window ready.
//
// The road class provides, besides what tests/support/stop_answer_cases.h asks of it,
// ExpectReadyLook() (the main window as after a test, nothing looping).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>

#include "core/forms/sonic_button.h"
#include "core/main_window.h"
#include "platform/prompt.h"
#include "tests/support/forwarding_prompt.h"
#include "tests/support/stop_answer_cases.h"
#include "tests/support/window_input.h"
#include "ui/forms/frmTerminateTest.h"

namespace StopAnswer {

// When the dialog's texts may change, relative to Yes going down and coming up.
enum class TextsChange {
    BeforeThePress,      // the test converges with the dialog inactive; then press, a tick, release
    WhileYesIsDown,      // pressed before the test converges; released once it has
    StepChangeWhileDown  // a batch's step finishes with the dialog inactive; the step change while down
};

inline const char* Name(TextsChange change) {
    switch (change) {
        case TextsChange::BeforeThePress:
            return "BeforeThePress";
        case TextsChange::WhileYesIsDown:
            return "WhileYesIsDown";
        default:
            return "StepChangeWhileDown";
    }
}

// The moments the dialog is answered at, for a single test and a pressure batch.
struct WindowCase {
    Series series;
    TextsChange change;
};
inline const WindowCase kWindowCases[] = {{Series::Single, TextsChange::BeforeThePress},
                                          {Series::Single, TextsChange::WhileYesIsDown},
                                          {Series::PressureBatch, TextsChange::BeforeThePress},
                                          {Series::PressureBatch, TextsChange::StepChangeWhileDown}};
inline std::string WindowCaseName(const testing::TestParamInfo<WindowCase>& info) {
    return std::string(Name(info.param.series)) + Name(info.param.change);
}

// What the tick during which Yes is given changes: the test (or a batch's step) converges, or a
// batch's step changes.
enum class TickChange { Converges, StepChanges };
struct DuringATickCase {
    Series series;
    TickChange change;
};
inline const DuringATickCase kDuringATickCases[] = {{Series::Single, TickChange::Converges},
                                                    {Series::PressureBatch, TickChange::Converges},
                                                    {Series::PressureBatch, TickChange::StepChanges}};
inline std::string DuringATickCaseName(const testing::TestParamInfo<DuringATickCase>& info) {
    return std::string(Name(info.param.series)) +
           (info.param.change == TickChange::Converges ? "Converges" : "StepChanges");
}

// The prompt port of the test, but for the termination dialog: the program's own window.
class RealStopDialog : public ForwardingPrompt {
  public:
    using ForwardingPrompt::ForwardingPrompt;
    ~RealStopDialog() override { delete dialog.data(); }
    void ShowModeless(const QString& formName, const QVariantMap& args) override {
        if (formName != QStringLiteral("frmTerminateTest"))
            return ForwardingPrompt::ShowModeless(formName, args);
        ++shows;
        dialog = qobject_cast<frmTerminateTest*>((*FindForm(formName))(nullptr, args).value<QWidget*>());
    }

    QPointer<frmTerminateTest> dialog;  // the last shown
    int shows = 0;
};

template <class Road>
class StopDialogWindowTest : public StopAnswerTest<Road> {
  protected:
    void SetUp() override {
        StopAnswerTest<Road>::SetUp();
        if (this->HasFatalFailure()) return;
        RegisterTerminateTestForm();
        real_ = std::make_unique<RealStopDialog>(this->prompt_);
        other_.resize(200, 100);
        other_.show();
    }
    void TearDown() override {
        // A test's watch of the offer must not outlive it: a later test's tick would call it.
        modUtils::SetStopOfferShown(nullptr);
        real_.reset();
        StopAnswerTest<Road>::TearDown();
    }

    // The operator clicks another window: the dialog is no longer the active one.
    void LeaveTheDialog() {
        WindowInput::Activate(other_);
        WindowInput::Deliver();
    }
    QString Says() const { return real_->dialog ? real_->dialog->lblSaveOrNot[0]->text() : QString(); }
    // Yes goes down (the press activates the dialog), or comes up.
    void YesDown() {
        WindowInput::Activate(*real_->dialog);
        WindowInput::Press(*real_->dialog->SonicClickYesBtn);
        WindowInput::Deliver();
        ASSERT_TRUE(real_->dialog->SonicClickYesBtn->isDown());
    }
    void YesUp() {
        WindowInput::Release(*real_->dialog->SonicClickYesBtn);
        WindowInput::Deliver();
    }

    void CheckYesPressedAcrossTicksDoesWhatWasShownOrAsksAgain(Series s, TextsChange change) {
        const bool batch = s != Series::Single;
        this->Choose(s);
        this->PressStart();
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == 3; }, 4 * 3600));
        gbStopRequest = true;  // Stop
        this->NextTick();
        ASSERT_TRUE(real_->dialog) << "the tick did not show the dialog";
        ASSERT_EQ(Says(), kPremature);
        LeaveTheDialog();
        const auto converged = [] { return gTestState == 4 && gConvergence <= gEquilibLimit[0]; };
        // Step 1 has finished: the next tick changes the step.
        const auto stepDone = [] { return gTestState == 5; };
        QString said;
        switch (change) {
            case TextsChange::BeforeThePress:
                ASSERT_TRUE(this->RunUntilDone(converged, 4 * 3600));
                said = Says();
                YesDown();
                if (this->HasFatalFailure()) return;
                EXPECT_EQ(Says(), said) << "the press changed what the dialog says";
                this->NextTick();
                break;
            case TextsChange::WhileYesIsDown:
                said = Says();
                YesDown();
                if (this->HasFatalFailure()) return;
                ASSERT_TRUE(this->RunUntilDone(converged, 4 * 3600));
                break;
            case TextsChange::StepChangeWhileDown:
                ASSERT_TRUE(this->RunUntilDone(stepDone, 4 * 3600));
                said = Says();
                YesDown();
                if (this->HasFatalFailure()) return;
                this->NextTick();  // the step change
                break;
        }
        const int saved = this->Saved();
        const int shows = real_->shows;
        YesUp();
        this->NextTick();  // takes the answer
        if (real_->shows > shows) {
            // Asked again: nothing ended, nothing saved for the answer.
            EXPECT_NE(gTestState, -2);
            EXPECT_EQ(this->Saved(), saved);
            return;
        }
        this->RunUntilDone([] { return gTestState == -2 || gTestState == 3 || gTestState == 2; }, 120);
        if (said == kPremature) {
            EXPECT_EQ(gTestState, -2) << "Yes said the test ends";
            EXPECT_EQ(this->Saved(), saved) << "Yes said no data saved";
        } else {
            ASSERT_EQ(said, kSaved);
            EXPECT_EQ(this->Saved(), saved + 1) << "Yes said the result is saved";
            if (batch)
                EXPECT_NE(gTestState, -2) << "Yes said the batch goes on";
            else
                EXPECT_EQ(gTestState, -2);
        }
    }

    // A repeating test waits for its next loop: Stop says its saved loops are kept and no loop
    // follows, and Yes ends the series, the main window in its ready look.
    void CheckStopWhileARepeatingTestWaits() {
        this->Choose(Series::Repeating);
        this->PressStart();
        ASSERT_TRUE(this->RunUntilDone([] { return modUtils::SeriesWaits(); }, 4 * 3600));
        const int saved = this->Saved();
        ASSERT_GE(saved, 1);
        gbStopRequest = true;
        this->NextTick();
        ASSERT_TRUE(real_->dialog);
        EXPECT_EQ(Says(), "(The results of the finished loops stay saved)");
        EXPECT_EQ(real_->dialog->lblSaveOrNot[1]->text(), "(No further loop will be started.)");
        WindowInput::Click(*real_->dialog->SonicClickYesBtn);
        WindowInput::Deliver();
        this->NextTick();
        EXPECT_FALSE(modUtils::SeriesWaits());
        EXPECT_EQ(gLoopCount, 0);
        this->RunUntilDone([] { return false; }, 1200);
        EXPECT_EQ(gTestState, -2) << "a loop started after Yes";
        EXPECT_EQ(this->Saved(), saved);
        this->ExpectReadyLook();
    }

    // A repeating test's next loop falls due while the Stop question about the series waits: no
    // loop starts, nothing heats, until the operator answers. No lets the loop start; Yes ends the
    // series.
    void CheckALoopDueUnderTheStopQuestionWaitsForTheAnswer(bool yes) {
        this->Choose(Series::Repeating);
        this->PressStart();
        ASSERT_TRUE(this->RunUntilDone([] { return modUtils::SeriesWaits(); }, 4 * 3600));
        const int saved = this->Saved();
        const short loops = gLoopCount;
        gbStopRequest = true;
        this->NextTick();
        ASSERT_TRUE(real_->dialog);
        ASSERT_EQ(real_->dialog->lblSaveOrNot[1]->text(), "(No further loop will be started.)");
        ASSERT_TRUE(this->RunUntilDone([] { return modUtils::TimeLeft(gNextLoopTime) < -120; }, 1200))
            << "the loop never fell due";
        EXPECT_EQ(gTestState, -2) << "the loop started under the question";
        EXPECT_EQ(gLoopCount, loops);
        EXPECT_FALSE(this->StageOn());
        EXPECT_TRUE(real_->dialog && real_->dialog->isVisible()) << "the question went unanswered";

        // No lets the loop start: its start asks as every start does.
        if (!yes) this->prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        WindowInput::Activate(*real_->dialog);
        WindowInput::Click(yes ? *real_->dialog->SonicClickYesBtn : *real_->dialog->SonicClickNoBtn);
        WindowInput::Deliver();
        if (yes) {
            this->RunUntilDone([] { return false; }, 1200);
            EXPECT_EQ(gTestState, -2) << "a loop started after Yes";
            EXPECT_EQ(this->Saved(), saved);
            this->ExpectReadyLook();
            return;
        }
        EXPECT_TRUE(this->RunUntilDone([] { return gTestState != -2; }, 5)) << "No held the loop back";
        EXPECT_EQ(gLoopCount, loops + 1);
        EXPECT_TRUE(this->RunUntilDone([this] { return this->StageOn(); }, 600)) << "the loop never heated";
    }

    // Yes given while the tick that changes what it does runs (the window system holding the click
    // until the tick has returned) means what the dialog said when it was given, so the dialog asks
    // again: the tick converges a test or a batch's step ("no data saved" becomes "saved"), or
    // changes a batch's step ("saved" becomes "no data saved").
    void CheckYesGivenAsTheTickChangesTheOfferAsksAgain(Series s, TickChange change) {
        const bool stepChange = change == TickChange::StepChanges;
        this->Choose(s);
        this->PressStart();
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == 3; }, 4 * 3600));
        gbStopRequest = true;
        this->NextTick();
        ASSERT_TRUE(real_->dialog) << "the tick did not show the dialog";
        // The first step has finished: the next tick changes the step.
        if (stepChange) {
            ASSERT_TRUE(this->RunUntilDone([] { return gTestState == 5; }, 4 * 3600));
        }
        const QString said = Says();
        ASSERT_EQ(said, stepChange ? kSaved : kPremature);

        bool given = false;
        ClickYesAtTheNextChange(given);
        const int saved = this->Saved();
        ASSERT_TRUE(this->RunUntilDone([&given] { return given; }, 4 * 3600));
        WindowInput::Deliver();  // the event loop, once the tick has returned
        const int shows = real_->shows;
        this->NextTick();  // takes the answer
        EXPECT_GT(real_->shows, shows)
            << "Yes given on \"" << said.toStdString() << "\" did what the tick changed it into";
        EXPECT_NE(gTestState, -2) << "Yes ended the test";
        // The step change saves the finished step itself; nothing is saved for the answer.
        EXPECT_EQ(this->Saved(), saved + (stepChange ? 1 : 0));
        EXPECT_EQ(Says(), stepChange ? kPremature : kSaved) << "asked again with what Yes does now";
    }

    // The dialog belongs to its request: left open while the test finishes, it closes with the
    // test; neither the dialog nor a Yes given on it as the test ended (the tick holding the click)
    // reaches the next test.
    // yesAsItEnds: Yes is clicked in the tick that finishes the test (else nothing is given).
    void CheckTheDialogLeftOpenClosesWithItsTest(bool yesAsItEnds) {
        this->PressStart();
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == 3; }, 4 * 3600));
        gbStopRequest = true;
        this->NextTick();
        ASSERT_TRUE(real_->dialog);
        ASSERT_EQ(Says(), kPremature);
        bool given = false;
        modUtils::SetStopOfferShown([this, &given, yesAsItEnds] {
            if (modUtils::CurrentStopOffer().what == modUtils::StopOffer::kNothing &&
                !std::exchange(given, true) && yesAsItEnds)
                ClickYes();
            frmTerminateTest::OfferChanged();
        });
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == -2; }, 4 * 3600));
        ASSERT_TRUE(given) << "the finishing tick did not end what the dialog was about";
        WindowInput::Deliver();
        ASSERT_EQ(this->Saved(), 1);
        this->NextTick();
        EXPECT_TRUE(!real_->dialog || !real_->dialog->isVisible()) << "the dialog outlived its test";
        EXPECT_FALSE(gbStopRequest);

        const int shows = real_->shows;
        this->PressStart();
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == 3; }, 4 * 3600));
        for (int tick = 0; tick < 5; ++tick) this->NextTick();
        EXPECT_EQ(real_->shows, shows) << "the next test inherited a stop request";
        EXPECT_NE(gTestState, -2) << "an answer about the last test ended the next one";
        EXPECT_EQ(this->Saved(), 1);
        gbStopRequest = true;
        this->NextTick();
        EXPECT_EQ(real_->shows, shows + 1);
        EXPECT_EQ(Says(), kPremature);
    }

    // Yes clicked through the window system: from inside a tick the click waits for its return.
    void ClickYes() {
        if (!real_->dialog || !real_->dialog->isVisible()) {
            ADD_FAILURE() << "no dialog to click Yes on";
            return;
        }
        WindowInput::Activate(*real_->dialog);
        WindowInput::Click(*real_->dialog->SonicClickYesBtn);
    }
    // Yes is clicked as the tick next changes what it does, inside that tick.
    void ClickYesAtTheNextChange(bool& given) {
        modUtils::SetStopOfferShown([this, &given] {
            if (!std::exchange(given, true)) ClickYes();
            frmTerminateTest::OfferChanged();
        });
    }

    QWidget other_;  // the main window, for the dialog's activation
    std::unique_ptr<RealStopDialog> real_;
};

}  // namespace StopAnswer
