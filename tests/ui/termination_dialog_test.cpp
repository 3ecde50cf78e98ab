// The termination dialog: its texts in both modes, what Yes and No decide, the ordered
// end of the program from the exit mode, and the window itself.
#include "ui/termination_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "core/forms/sonic_button.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/clock.h"
#include "sequencer/heater_power.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/termination.h"
#include "sim/instrument.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "ui/forms/frmTerminateTest.h"
#include "ui/main_window_logic.h"

namespace {

const QString kSaved = "(Test results will be saved to file)";
const QString kPremature = "(Premature termination ... no data saved)";
const QString kBatchGoesOn = "(Batch-tests will be continuted.)";
const QString kBatchAborted = "(Ongoing batch-tests will be aborted.)";

class TerminationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        gbFullOperation = true;
        modDasCalls::InitializeDAS();
        SetMainWindowServices(&window);
        ASSERT_EQ(gEquilibLimit[0], 4.0f);
    }
    void TearDown() override {
        SetMainWindowServices(nullptr);
        TheAcquisitionTimer().SetEnabled(false);
        modDasCalls::ResetDasState();
    }

    // A test running in `state`, logged as the state machine logs it, with a stop requested
    // and the dialog showing.
    void StopRequestedIn(short state) {
        gTestState = state;
        modFileUtils::TestLog(modFileUtils::kTl_StateChange, "GateControl3: ");
        gbStopRequest = true;
        gbTermDialogShown = true;
    }
    QString LogText() const { return QString::fromLatin1(ReadBytes(gsLogPath + "TestLog.txt")); }

    TempDataRoot root;
    ScriptedPrompt prompts;
    SimulatedBoards boards;
    HeadlessControls view;
    MainWindowLogic window{view};
};

TEST_F(TerminationTest, TextsOfBothModes) {
    struct Case {
        const char* name;
        bool exit;
        float convergence;
        bool baseline, pressBatch, tempBatch;
        TerminationTexts expected;
    };
    const TerminationTexts exitTexts{"Application-Exit Request",
                                     "Do you want to exit Orvalis?",
                                     {"(On-going tests will be aborted without data-save)", ""}};
    const QString caption = "Test-Termination Request";
    const QString query = "Do you want to end this test?";
    const Case cases[] = {
        {"exit mode", true, 1.0f, false, true, false, exitTexts},
        {"saved, pressure batch", false, 1.0f, false, true, false, {caption, query, {kSaved, kBatchGoesOn}}},
        {"saved at exactly 4 %, temperature batch",
         false,
         4.0f,
         false,
         false,
         true,
         {caption, query, {kSaved, kBatchGoesOn}}},
        {"saved, no batch", false, 2.0f, false, false, false, {caption, query, {kSaved, ""}}},
        {"premature at 4.01 %, batch",
         false,
         4.01f,
         false,
         true,
         false,
         {caption, query, {kPremature, kBatchAborted}}},
        {"premature baseline test", false, 1.0f, true, false, false, {caption, query, {kPremature, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTestState = 3;
        gbExitRequest = c.exit;
        gConvergence = c.convergence;
        gbBaseLineTest = c.baseline;
        gbPressBatch = c.pressBatch;
        gbTempBatch = c.tempBatch;
        modUtils::WorkOutStopOffer();  // the tick's part
        const TerminationTexts t = TerminationDialog::Texts();
        EXPECT_EQ(t.caption, c.expected.caption);
        EXPECT_EQ(t.query, c.expected.query);
        EXPECT_EQ(t.saveOrNot[0], c.expected.saveOrNot[0]);
        EXPECT_EQ(t.saveOrNot[1], c.expected.saveOrNot[1]);
    }
}

// Yes finishes a converged test (the next tick saves it) or aborts it, and ends a repeating or
// continuous test for good: as the dialog said, and only once the next tick takes the answer.
TEST_F(TerminationTest, YesSavesOrAbortsAsTheDialogSaid) {
    struct Case {
        const char* name;
        float convergence;
        bool baseline;
        short loopCount, contCount;
        short expectedState;
    };
    const Case cases[] = {
        {"converged at exactly 4 %", 4.0f, false, 0, 0, 5},
        {"not converged at 4.01 %", 4.01f, false, 0, 0, -5},
        {"a converged baseline test", 1.0f, true, 0, 0, -5},
        {"a repeating test, saved", 2.0f, false, 1, 0, 5},
        {"a continuous test, not converged", 15.0f, false, 0, 1, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StopRequestedIn(3);
        gbStartPending = true;
        gConvergence = c.convergence;
        gbBaseLineTest = c.baseline;
        gLoopCount = c.loopCount;
        gContCount = c.contCount;
        modUtils::WorkOutStopOffer();
        const TerminationTexts shown = TerminationDialog::Texts();
        EXPECT_EQ(shown.saveOrNot[0], c.expectedState == 5 ? kSaved : kPremature);
        TerminationDialog::Yes();
        EXPECT_FALSE(gbTermDialogShown) << "a later Stop shows the dialog again";
        EXPECT_EQ(gTestState, 3) << "taken by the next tick";

        modUtils::ApplyStopAnswer();
        EXPECT_EQ(gTestState, c.expectedState);
        EXPECT_FALSE(gbStopRequest);
        EXPECT_EQ(gLoopCount, 0);
        EXPECT_EQ(gContCount, 0);
        EXPECT_FALSE(gbStartPending);
        EXPECT_TRUE(LogText().contains(
            QString("TerminateTestYes/No: Teststate changed from  3 to %1").arg(c.expectedState, 2)));
    }
}

// What the dialog showed no longer holds when the tick takes the answer, in either direction
// (the result it promised is gone, a batch's next step not converged yet; or it said no data
// saved and the test has converged since): nothing ends, nothing is saved, and the dialog asks
// again with what Yes does now.
TEST_F(TerminationTest, AYesToWhatNoLongerHoldsAsksAgain) {
    const struct {
        const char* name;
        float shown, now;
        QString nowSays[2];
    } cases[] = {{"the promised result is gone", 2.0f, 15.0f, {kPremature, kBatchAborted}},
                 {"converged since no data saved was said", 15.0f, 2.0f, {kSaved, kBatchGoesOn}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopRequestedIn(3);
        gbPressBatch = true;
        gLoopCount = 1;
        gConvergence = c.shown;
        modUtils::WorkOutStopOffer();
        TerminationDialog::Yes();
        gConvergence = c.now;
        modUtils::ApplyStopAnswer();
        EXPECT_EQ(gTestState, 3);
        EXPECT_EQ(gLoopCount, 1);
        EXPECT_TRUE(gbStopRequest) << "asked again";
        EXPECT_FALSE(gbTermDialogShown);
        const TerminationTexts now = TerminationDialog::Texts();
        EXPECT_EQ(now.saveOrNot[0], c.nowSays[0]);
        EXPECT_EQ(now.saveOrNot[1], c.nowSays[1]);
    }
}

// A repeating test waiting for its next loop has nothing new to save: the dialog says its loops
// stay saved and no loop follows, and Yes ends the series without a second record of the last
// loop's result.
TEST_F(TerminationTest, YesWhileARepeatingTestWaitsSavesNothingAgain) {
    StopRequestedIn(-2);
    gLoopCount = 1;
    gNextLoopTime = 1000;
    gbStartPending = true;
    gConvergence = 1.0f;
    modUtils::WorkOutStopOffer();
    const TerminationTexts shown = TerminationDialog::Texts();
    EXPECT_EQ(shown.saveOrNot[0], "(The results of the finished loops stay saved)");
    EXPECT_EQ(shown.saveOrNot[1], "(No further loop will be started.)");
    TerminationDialog::Yes();
    modUtils::ApplyStopAnswer();
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(gLoopCount, 0);
    EXPECT_EQ(gNextLoopTime, 0);
    EXPECT_FALSE(gbStartPending);
    EXPECT_FALSE(gbStopRequest);
}

// No lets the test go on, and the next Stop shows the dialog again; the tick takes it.
TEST_F(TerminationTest, NoInTestModeLetsALaterStopAskAgain) {
    gVIReadings[1].fill(48);  // the heater supply is there: the tick's safety check finds nothing
    prompts.ExpectModeless("frmTerminateTest").ExpectModeless("frmTerminateTest");
    // A repeating test waiting for its next loop: its tick has little else to do.
    gTestState = -2;
    gLoopCount = 1;
    gNextLoopTime = int32_t(AppClock().SecondsOfDay()) + 900;
    gbStopRequest = true;
    modControl::GateControl();
    TerminationDialog::No();
    modControl::GateControl();
    EXPECT_FALSE(gbStopRequest);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(gLoopCount, 1) << "the loop goes on";
    gbStopRequest = true;
    modControl::GateControl();
    EXPECT_TRUE(prompts.AllAnswered());
}

// No in exit mode clears the exit request: closing the window asks again.
TEST_F(TerminationTest, NoInExitModeLetsTheCloseBoxAskAgain) {
    prompts.ExpectModeless("frmTerminateTest").ExpectModeless("frmTerminateTest");
    window.Frame().Form_QueryUnload();
    ASSERT_TRUE(gbExitRequest);
    TerminationDialog::No();
    EXPECT_FALSE(gbExitRequest);
    EXPECT_FALSE(gbStopRequest);
    window.Frame().Form_QueryUnload();
    EXPECT_TRUE(prompts.AllAnswered());
}

// One dialog serves the exit question and the Stop's: a Stop given while the exit question is up
// is kept, and answered No, the exit question gives way to the Stop's question at the next tick.
TEST_F(TerminationTest, AStopGivenUnderTheExitQuestionIsAskedOnceItIsAnsweredNo) {
    gVIReadings[1].fill(48);  // the heater supply is there: the tick's safety check finds nothing
    prompts.ExpectModeless("frmTerminateTest").ExpectModeless("frmTerminateTest");
    gTestState = -2;  // a repeating test waits for its next loop
    gLoopCount = 1;
    gNextLoopTime = int32_t(AppClock().SecondsOfDay()) + 900;
    window.Frame().Form_QueryUnload();
    gbStopRequest = true;  // the Stop clicked under it
    modControl::GateControl();
    ASSERT_EQ(prompts.Seen().size(), 1u) << "the Stop's question opened over the exit question";
    TerminationDialog::No();
    EXPECT_TRUE(gbStopRequest) << "the exit question's No dropped the Stop";
    modControl::GateControl();
    EXPECT_TRUE(prompts.AllAnswered()) << "the Stop was never asked";
    EXPECT_TRUE(gbTermDialogShown);
    EXPECT_EQ(gLoopCount, 1) << "the Stop acted before it was answered";
}

// Yes in exit mode ends a running test and the program in order: heater stage and
// heaters line off, the heater drive at 0 V.
TEST_F(TerminationTest, YesInExitModeEndsTheProgramInOrder) {
    EndRecorder ends;
    SysParams[kSp_ChillerControl] = 0.0;
    ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
    modUtils::SetHeatersLine(true, true);
    float amps = 2.0f;
    modUtils::WriteAnalogCommand(amps, 0);
    ASSERT_GT(Sim::TheInstrument().Now().analogOut[0], 0.5);
    gTestState = 3;
    gbExitRequest = true;
    prompts.ExpectForm("frmChillerOnOff");  // manual chiller: the operator switches it off

    EXPECT_THROW(TerminationDialog::Yes(), ProgramEnded);

    EXPECT_EQ(ends.calls, 1);
    EXPECT_TRUE(prompts.AllAnswered());
    EXPECT_EQ(gTestState, -2) << "the running test was ended first";
    for (int line : {Sim::kStageA, Sim::kStageB, Sim::kHeatersLine})
        EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(line)) << "line " << line;
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.01);
    EXPECT_TRUE(LogText().contains("Orvalis Session Terminated by User"));
}

// ---- The window ------------------------------------------------------------------------

frmTerminateTest* ShowDialog() {
    const FormRunner* run = FindForm("frmTerminateTest");
    if (!run) return nullptr;
    return qobject_cast<frmTerminateTest*>((*run)(nullptr, {{"Mode", "Test"}}).value<QWidget*>());
}

TEST_F(TerminationTest, TheWindowIsModelessOnTopWithoutCloseBox) {
    frmTerminateTest form;
    EXPECT_EQ(form.windowTitle(), "Termination Request");
    EXPECT_FALSE(form.isModal());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.LabelQuery->text(), "Do you want to end this test?");
    EXPECT_EQ(form.lblSaveOrNot[0]->text(), kSaved);
    EXPECT_EQ(form.lblSaveOrNot[1]->text(), kSaved);
    EXPECT_EQ(form.SonicClickYesBtn->text(), "Yes");
    EXPECT_EQ(form.SonicClickNoBtn->text(), "No");
}

TEST_F(TerminationTest, PicturesOfBothModes) {
    ReferenceLook look;
    RegisterTerminateTestForm();
    struct Case {
        const char* picture;
        bool exit;
        QString caption;
    };
    const Case cases[] = {{"frmTerminateTest_test.png", false, "Test-Termination Request"},
                          {"frmTerminateTest_exit.png", true, "Application-Exit Request"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        gTestState = 3;
        gConvergence = 2.0f;
        gbPressBatch = true;
        gbExitRequest = c.exit;
        gbStopRequest = !c.exit;
        modUtils::WorkOutStopOffer();  // the tick's part, as it shows the dialog
        QPointer<frmTerminateTest> form = ShowDialog();
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->focusWidget(), form->SonicClickNoBtn) << "No has the focus";
        EXPECT_TRUE(MatchesReference(*form, QStringLiteral(FIXTURES_DIR "/windows/") + c.picture));
        EXPECT_EQ(ShowDialog(), form) << "one dialog at a time";
        form->SonicClickNoBtn->click();
        modUtils::ApplyStopAnswer();
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(gbStopRequest);
        EXPECT_FALSE(gbExitRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << "the dialog unloads";
    }
}

// Yes greys both buttons, so a second press cannot act twice; the
// window's own close is refused, so only Yes and No take it away.
TEST_F(TerminationTest, TheWindowsYesActsOnceAndOnlyItsButtonsCloseIt) {
    RegisterTerminateTestForm();
    StopRequestedIn(3);
    gConvergence = 2.0f;
    modUtils::WorkOutStopOffer();
    QPointer<frmTerminateTest> form = ShowDialog();
    ASSERT_TRUE(form);
    form->close();
    EXPECT_TRUE(form->isVisible()) << "no close box";

    form->SonicClickYesBtn->click();
    EXPECT_FALSE(form->SonicClickYesBtn->isEnabled());
    EXPECT_FALSE(form->SonicClickNoBtn->isEnabled());
    EXPECT_FALSE(gbTermDialogShown);
    EXPECT_FALSE(form->isVisible());
    modUtils::ApplyStopAnswer();
    EXPECT_EQ(gTestState, 5);
    gTestState = 3;
    form->SonicClickYesBtn->click();
    modUtils::ApplyStopAnswer();
    EXPECT_EQ(gTestState, 3) << "a second press does nothing";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

}  // namespace
