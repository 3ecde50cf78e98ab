// The windows of gauge zeroing, the nonlinear gauge table, the regulator calibration, the
// calibrator test utility and the thermocouple calibration: what they show, what their
// buttons do, and their pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

#include "calibration/calibration_globals.h"
#include "calibration/forms/frmPressRegCal.h"
#include "calibration/forms/frmTcCalForms.h"
#include "calibration/forms/frmTcCalTest.h"
#include "calibration/forms/gauge_forms.h"
#include "calibration/tc_calibration.h"
#include "core/globals.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/tick_mark.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/das_test_env.h"
#include "tests/instrument/tc_calibrator_rig.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "tests/support/window_input.h"
#include "ui/qt_prompt.h"

namespace {

// Builds the path of a reference picture in the fixtures' windows folder: "frmTcCalTest" gives
// FIXTURES_DIR "/windows/frmTcCalTest.png", with the folder literal joined at compile time.
QString Reference(const char* name) { return QStringLiteral(FIXTURES_DIR "/windows/") + name + ".png"; }

// The members are built in the order declared, before SetUp runs, and are destroyed in reverse
// order after TearDown, so each test of these windows gets its own data root, fake main window,
// scripted prompt and simulated boards.
class CalibrationStepWindows : public ::testing::Test {
  protected:
    // The instrument parameters are set first and the DAS is initialized after them, for every
    // test.
    void SetUp() override {
        SetUpInstrumentParams();
        modDasCalls::InitializeDAS();
    }
    // AD reads are stopped before the DAS state is reset, so the next test begins from a reset
    // DAS.
    void TearDown() override {
        modDasCalls::StopADReads();
        modDasCalls::ResetDasState();
    }

    ReferenceLook look_;
    TempDataRoot root_;
    FakeMainWindow window_;
    ScriptedPrompt prompt_;
    SimulatedBoards boards_;
};

// Each pass builds a fresh form, so the two buttons are tried on separate windows; the picture is
// compared only on the first pass.
TEST_F(CalibrationStepWindows, GaugeZeroingOfferStartsOrSkips) {
    for (bool start : {true, false}) {
        frmGaugeNullOption form;
        form.show();
        EXPECT_EQ(form.windowTitle(), "Thickness Gauge Zeroing Option");
        if (start) {
            EXPECT_TRUE(MatchesReference(form, Reference("frmGaugeNullOption")));
        }
        (start ? form.SonicClickStartZeroingBtn : form.SonicClickSkipZeroingBtn)->click();
        EXPECT_EQ(form.started, start);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(CalibrationStepWindows, GaugeZeroingWarmupAndProgress) {
    frmGaugeNullStart start;
    start.show();
    EXPECT_EQ(start.lblTimeLeft->text(), "Warm-up Left: 15:00");
    EXPECT_TRUE(MatchesReference(start, Reference("frmGaugeNullStart")));
    start.close();

    // Counts calls to the ready-state hook, so the test can check that Cancel enters the ready
    // state exactly once.
    int readyStates = 0;
    modTcCal::SetReadyStateEntry([&readyStates] { ++readyStates; });
    frmGaugeNullWait wait;
    wait.show();
    EXPECT_TRUE(MatchesReference(wait, Reference("frmGaugeNullWait")));
    EXPECT_EQ(wait.Timer1->interval(), 1000);
    // Puts the calibration in progress at state 3 so the test can see Cancel clear gbCalib and
    // move the state to 10.
    gbCalib = true;
    gCalibState = 3;
    wait.SonicClickCancelBtn->click();
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(readyStates, 1);
    EXPECT_FALSE(gbCalib);
    EXPECT_EQ(gCalibState, 10);

    // The end of a zeroing closes the open window through the prompt port.
    QWidget owner;
    // The port is given a parent, so the modeless window it opens becomes a child of owner and can
    // be found with findChild.
    QtPrompt port;
    port.SetParent(&owner);
    RegisterGaugeForms();
    port.ShowModeless("frmGaugeNullWait", {});
    auto* shown = owner.findChild<frmGaugeNullWait*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    port.CloseForm("frmGaugeNullWait");
    EXPECT_FALSE(shown->isVisible());
    // Clears the hook so it no longer holds a lambda that captures this test's local counter.
    modTcCal::SetReadyStateEntry(nullptr);
}

TEST_F(CalibrationStepWindows, NonlinearTableTakesPointsAndTheWarningClosesItself) {
    // The reading is set before the form opens, and the form shows it with four decimals and no
    // leading zero: 0.0512 appears as ".0512".
    gGaugeLinear = 0.0512f;
    frmNonLinLVDTCal form;
    form.show();
    WindowInput::Deliver();  // its activation, once it is up
    EXPECT_EQ(form.windowTitle(), "Gauge Nonlinear Calibration");
    EXPECT_EQ(form.txtGaugeReading->text(), ".0512");
    form.txtEnteredThickness->setText("0.0500");
    form.cmdBtnNext->click();
    EXPECT_EQ(form.NumPts->text(), "1");
    EXPECT_TRUE(form.txtEnteredThickness->text().isEmpty());
    EXPECT_TRUE(MatchesReference(form, Reference("frmNonLinLVDTCal")));
    // A single point is below the minimum of four, so End must raise this message before the
    // window hides.
    prompt_.ExpectMsgBox("Insufficient number of sample thicknesses (minimum=4)");
    form.btnEnd->click();
    EXPECT_FALSE(form.isVisible());

    // The warning starts a 6000 ms timer when it is shown; the test checks that the timer is
    // armed.
    frmSystemLDTCalWarning warning;
    warning.show();
    EXPECT_EQ(warning.Timer1->interval(), 6000);
    EXPECT_TRUE(warning.Timer1->isActive());
    EXPECT_TRUE(MatchesReference(warning, Reference("frmSystemLDTCalWarning")));
}

// The operator types a thickness while the ticks go on, and clicks Next during a tick that
// changes the reading: the entry stays as typed, and Next pairs it with the reading the window
// showed at the click (the next one, 12 thousandths off, would be refused as out of range).
TEST_F(CalibrationStepWindows, NonlinearTableNextTakesTheReadingShownWhenItWasGiven) {
    gGaugeLinear = 0.0512f;
    frmNonLinLVDTCal form;
    form.show();
    WindowInput::Deliver();
    // Inside a TickMark scope, optionally clicks a widget while the tick is open, then sets a new
    // gauge reading and has the window show it, as one tick of the reading loop.
    const auto tick = [&form](float reading, QWidget* clicked) {
        const TickMark inTheTick;
        if (clicked) WindowInput::Click(*clicked);  // held while the tick runs
        gGaugeLinear = reading;
        form.logic().ShowReading();
    };
    form.txtEnteredThickness->setText("0.0500");
    // A tick with no click moves the reading to .0530; the typed "0.0500" must survive it.
    tick(0.0530f, nullptr);
    WindowInput::Deliver();
    EXPECT_EQ(form.txtEnteredThickness->text(), "0.0500") << "a tick wiped the entry";
    EXPECT_EQ(form.txtGaugeReading->text(), ".0530");

    // Next is clicked during the tick that moves the reading to .0620. The point must pair 0.0500
    // with the .0530 shown at the click, not with .0620, which is 0.012 off and would be refused.
    tick(0.0620f, form.cmdBtnNext);
    WindowInput::Deliver();
    EXPECT_EQ(form.NumPts->text(), "1");
    EXPECT_TRUE(form.txtEnteredThickness->text().isEmpty());
    EXPECT_EQ(form.txtGaugeReading->text(), ".0620");
    // Three more points bring the count to four, the minimum, so End raises no message and the
    // scripted prompt has nothing left unanswered.
    for (const float thickness : {0.1f, 0.2f, 0.3f}) {
        tick(thickness, nullptr);
        WindowInput::Deliver();
        form.txtEnteredThickness->setText(QString::number(thickness));
        form.cmdBtnNext->click();
    }
    form.btnEnd->click();
    EXPECT_TRUE(prompt_.AllAnswered());
    // Row 1 keeps the reading 0.0530 shown at the click; row 2 holds 0.0500 minus 0.0530, which is
    // -0.0030.
    EXPECT_FLOAT_EQ(gLdtTable[1][0], 0.0530f);
    EXPECT_NEAR(gLdtTable[2][0], -0.0030f, 1e-6f);
}

// Opening the window sets gPressRegCalState to 2 and shows the first command point, 10; after an
// entry and Next, the point is 20.
TEST_F(CalibrationStepWindows, RegulatorCalibrationShowsItsPointAndAborts) {
    QWidget owner;
    frmPressRegCal::Run(&owner, {});
    auto* form = owner.findChild<frmPressRegCal*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Press Regulator Calibration");
    EXPECT_EQ(gPressRegCalState, 2);
    EXPECT_EQ(form->CommandPressure->text(), "10");
    EXPECT_EQ(form->BeforeAfterLabel->text(), "Before-Cal Data Collection");
    form->txtEnteredPressure->setText("10.2");
    form->cmdBtnNext->click();
    EXPECT_EQ(form->CommandPressure->text(), "20");
    // A second Run with the same owner must reuse the open window: one child, and point 20 still
    // shown.
    frmPressRegCal::Run(&owner, {});  // asked again: the same window, its point kept
    EXPECT_EQ(owner.findChildren<frmPressRegCal*>().size(), 1);
    EXPECT_EQ(form->CommandPressure->text(), "20");
    EXPECT_TRUE(MatchesReference(*form, Reference("frmPressRegCal")));
    // Abort returns gPressRegCalState to 0 and hides the window.
    form->btnAbort->click();
    EXPECT_EQ(gPressRegCalState, 0);
    EXPECT_FALSE(form->isVisible());
}

// Send stays disabled until a calibrator has been found; the CalibratorTestWindow test enables it
// with Find.
TEST_F(CalibrationStepWindows, CalibratorTestUtilityOpensEmptyWithSendDisabled) {
    frmTcCalTest form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "TC Calibrator Test Utility");
    EXPECT_TRUE(form.TextStatus->toPlainText().isEmpty());
    EXPECT_EQ(form.TempComd->text(), "10");
    EXPECT_FALSE(form.SonicClickSendTempBtn->isEnabled());
    EXPECT_TRUE(MatchesReference(form, Reference("frmTcCalTest")));
    form.SonicClickExitBtn->click();
    EXPECT_FALSE(form.isVisible());
}

// Each case gives the kit button chosen, the scripted answer to the confirmation (0 means no
// question is expected) and the type that must result: the same type, a declined change and a
// confirmed change.
TEST_F(CalibrationStepWindows, CalibratorTypeKeepsTheTypeUnlessTheChangeIsConfirmed) {
    struct Case {
        int chosen;
        int answer;
        short type;
    };
    for (const Case& c : {Case{2, 0, 2}, Case{3, Vb::vbNo, 2}, Case{3, Vb::vbYes, 3}}) {
        SCOPED_TRACE(c.chosen);
        gTcCalType = 2;
        frmTcCalType form;
        form.show();
        EXPECT_TRUE(form.KitBtn[2]->isChecked());
        // gbUserAbort is set while the window is open, and OK must clear it in every case.
        EXPECT_TRUE(gbUserAbort);
        if (c.chosen == 2) {
            EXPECT_TRUE(MatchesReference(form, Reference("frmTcCalType")));
        }
        // The question is expected only when the choice differs from the current type, so it is
        // scripted only for the nonzero answers.
        if (c.answer) prompt_.ExpectMsgBox("Do you really want to change the Tc Calibrator Type?", c.answer);
        form.KitBtn[size_t(c.chosen)]->setChecked(true);
        form.SonicClickOKBtn->click();
        EXPECT_EQ(gTcCalType, c.type);
        EXPECT_FALSE(gbUserAbort);
    }
}

// The settling windows as the calibration opens them through the prompt port.
TEST_F(CalibrationStepWindows, SettlingWaitsOfBothCalibratorKinds) {
    // A real QtPrompt is installed so the settling windows actually appear; the scripted prompt is
    // put back at the end.
    QtPrompt port;
    SetPromptPort(&port);
    RegisterTcCalForms();
    modTcCal::TcCalSettlingWait& logic = modTcCal::TcCalSettling();
    // The serial kind on channel 1 is shown as a modal window without blocking, so the test can
    // pick it up as the active modal widget.
    logic.Open(false, 1);
    auto* serial = qobject_cast<frmTcCalWait*>(QApplication::activeModalWidget());
    ASSERT_NE(serial, nullptr) << "shown modal to the other windows, without waiting";
    EXPECT_EQ(serial->windowTitle(), "Starting Tc Calibration");
    EXPECT_EQ(serial->Countdown->text(), "Warm-up Left:   3:00");
    EXPECT_TRUE(MatchesReference(*serial, Reference("frmTcCalWait")));
    logic.Close();
    EXPECT_FALSE(serial->isVisible());

    // The manual kind on channel 2 shows a connection instruction that names port #2.
    logic.Open(true, 2);
    auto* manual = qobject_cast<frmTcCalWait*>(QApplication::activeModalWidget());
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->LabInstr[1]->text(), "1)  Connect PieCal Tc port to Conduvant Tc port #2");
    EXPECT_TRUE(MatchesReference(*manual, Reference("frmTcCalWaitMan")));
    // Continue disables itself, hides the second instruction line and shows the countdown in its
    // place.
    WindowInput::Click(*manual->SonicClickContinueBtn);
    WindowInput::Deliver();
    EXPECT_FALSE(manual->SonicClickContinueBtn->isEnabled());
    EXPECT_TRUE(manual->LabInstr[0]->isVisible());
    EXPECT_FALSE(manual->LabInstr[1]->isVisible());
    EXPECT_TRUE(manual->Countdown->isVisible());
    // Under a minute the countdown leaves the minutes blank: 30 seconds gives "   :30".
    EXPECT_EQ(modTcCal::TcCalSettlingWait::CountdownText(30), "Warm-up Left:   :30");
    logic.Close();
    SetPromptPort(&prompt_);
}

TEST_F(CalibrationStepWindows, DeviationListShowsTheTable) {
    // The setup windows may be opened modeless through the scripted prompt without failing the
    // test.
    prompt_.AllowModeless("frmTcCalSetup").AllowModeless("frmTcCalSetupMan");
    gTcCalStep = 1;
    gTcCalChannel = 2;
    modTcCal::UpdateDisplayLines();
    QStringList& table = modTcCal::gTcCalLines[2];
    for (int k = 1; k <= 10; ++k)
        table[k + 1] = table[k + 1].left(16) + modTcCal::DeviationText(0.31f - 0.05f * k);
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        modTcCal::TcCalDeviationForm& logic = modTcCal::TcCalDeviation();
        // The first two lines are passed as the header, and ten lines are added after it, so the
        // list must hold 12 items.
        logic.Open(manual, 2, table.mid(0, 2));
        frmTcCalSetup form;
        form.show();
        for (int k = 1; k <= 10; ++k) logic.AddLine(table[k + 1]);
        EXPECT_EQ(form.windowTitle(), "Thermcouple Calibrator");
        EXPECT_EQ(form.Title->text(), "Thermocouple #2 Calibration Deviations");
        EXPECT_EQ(form.ListResults->count(), 12);
        EXPECT_EQ(form.SonicClickContinueBtn->text(), manual ? "Continue" : "Abort Cal");
        EXPECT_EQ(form.MessBox->isVisible(), manual);
        // The status bar: three sunken panels of half, a quarter and a quarter of the width.
        const QList<QLabel*> panels = form.StatusBar1->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(panels.size(), 3);
        for (QLabel* panel : panels) {
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(panel->frameShape(), QFrame::StyledPanel) << "an unframed panel is an empty band";
            EXPECT_GE(panel->height(), panel->fontMetrics().height());
        }
        // The two side panels are each a quarter of the width, within 2 px, and the first panel is
        // twice their width, within 6 px.
        EXPECT_NEAR(panels[1]->width(), panels[2]->width(), 2);
        EXPECT_NEAR(panels[0]->width(), 2 * panels[1]->width(), 6);
        EXPECT_TRUE(MatchesReference(form, Reference(manual ? "frmTcCalSetupMan" : "frmTcCalSetup")));
        logic.Close();
    }
}

// The utility with a calibrator on a COM port, as its window is used.
class CalibratorTestWindow : public TcCalibratorRig {
  protected:
    // The operator clicks an arrow of the up-down, as the mouse does it.
    static void ClickArrow(QSpinBox* upDown, bool up) {
        // Presses at the horizontal middle, a quarter of the way down for the up arrow and three
        // quarters down for the down arrow, the two halves of the spin box.
        const QPoint at(upDown->width() / 2, up ? upDown->height() / 4 : upDown->height() * 3 / 4);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press event carries the left button among the held buttons and the release
            // carries none, as a real click does.
            QMouseEvent event(type, at, upDown->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(upDown, &event);
        }
    }

    ReferenceLook look_;
};

// The arrows step the entry box itself: one temperature is shown, and it is the one sent.
// A typed temperature is where the arrows go on from; each opening starts at 10.
TEST_F(CalibratorTestWindow, TheArrowsStepTheEntryAndTheTemperatureShownIsSent) {
    // The rig's simulated calibrator, set up by Found for these arguments, records the temperature
    // it is sent.
    Sim::SimCalibrator& sim = Found(4, modTcComm::kTcCalMartel8010);
    frmTcCalTest form;
    form.show();
    // If Find fails, Send stays disabled and the status text is printed to explain why.
    form.SonicClickFindTCCalibratorBtn->click();
    ASSERT_TRUE(form.SonicClickSendTempBtn->isEnabled()) << form.TextStatus->toPlainText().toStdString();

    // Each arrow click moves the entry by 5: two up-clicks from 10 give 20.
    ClickArrow(form.UpDnTemp, true);
    ClickArrow(form.UpDnTemp, true);
    EXPECT_EQ(form.TempComd->text(), "20");
    EXPECT_LE(form.UpDnTemp->width(), 24) << "the up-down shows no number of its own";
    EXPECT_TRUE(MatchesReference(form, Reference("frmTcCalTest-stepped")));
    form.SonicClickSendTempBtn->click();
    EXPECT_EQ(sim.Temperature(), 20);
    EXPECT_EQ(form.TextStatus->toPlainText(),
              QString::fromUtf8("TC Calibrator command sent successfully: 20°C"));

    // A typed 42 is where the arrows continue from: one down-click gives 37, and 37 is the value
    // sent.
    form.TempComd->clear();
    form.TempComd->insert("42");
    ClickArrow(form.UpDnTemp, false);
    EXPECT_EQ(form.TempComd->text(), "37");
    form.SonicClickSendTempBtn->click();
    EXPECT_EQ(sim.Temperature(), 37);

    // The window unloads at Exit: the next opening starts at 10 again.
    form.SonicClickExitBtn->click();
    // A fresh window starts at 10 again, and one up-click gives 15.
    frmTcCalTest again;
    again.show();
    EXPECT_EQ(again.TempComd->text(), "10");
    ClickArrow(again.UpDnTemp, true);
    EXPECT_EQ(again.TempComd->text(), "15");
}

}  // namespace
