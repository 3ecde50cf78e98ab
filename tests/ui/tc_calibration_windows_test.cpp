// The thermocouple calibration's windows on the simulated instrument, the calibration
// running tick by tick: the operator's clicks, keys and the close box given through the
// window system between two ticks act within the next tick, in every window that waits
// for the operator. An aborted channel keeps its factors and nothing of it runs after;
// Finish saves them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include "calibration/cal_record.h"
#include "tests/calibration/tc_calibration_rig.h"
#include "tests/support/tc_cal_windows.h"
#include "tests/support/window_input.h"
#include "ui/qt_prompt.h"

namespace {

bool AskedFor40() {
    return DeviationWindow() &&
           DeviationWindow()->MessBox->toPlainText().startsWith("Set Calibrator to 40.0");
}
bool AtThirdPoint() { return DeviationWindow() && modTcCal::gTcCalPoint == 3; }

// A key pressed in the window that holds the widget, the window made active first.
void KeyIn(QWidget& widget, int key) {
    WindowInput::Activate(widget);
    WindowInput::Key(widget, key);
}

enum class Then {
    Ended,         // the channel ends unfinished within a tick
    Finished,      // the channel is saved within a tick
    CountingDown,  // the manual settling counts from now
    Taken,         // the manual calibrator's Continue: the next point is asked for
};

struct WindowCase {
    const char* name;
    bool manual;
    bool (*when)();               // the window waits for this answer
    void (*give)(QWidget& form);  // the operator's input to it
    Then then;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

QWidget* WaitingWindow() {
    if (frmTcCalWait* settling = SettlingWindow()) return settling;
    return DeviationWindow();
}
frmTcCalWait& Settling(QWidget& w) { return static_cast<frmTcCalWait&>(w); }
frmTcCalSetup& Deviation(QWidget& w) { return static_cast<frmTcCalSetup&>(w); }

// The calibration's own windows take the prompts in place of the scripted operator.
class TcCalibrationOnWindows : public TcCalibrationRig {
  protected:
    void SetUp() override {
        TcCalibrationRig::SetUp();
        RegisterTcCalForms();
        SetPromptPort(&port_);
    }
    void TearDown() override {
        TcCalibrationRig::TearDown();
        SetPromptPort(&prompt_);
        WindowInput::Deliver();
    }

    QtPrompt port_;
};

class TcCalibrationWindows : public TcCalibrationOnWindows, public testing::WithParamInterface<WindowCase> {};

TEST_P(TcCalibrationWindows, TheOperatorsInputActsWithinATick) {
    const WindowCase& c = GetParam();
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
    if (c.manual)
        ConnectManual(1);
    else
        Connect(modTcComm::kTcCalMartel8001);
    const auto before = TcFactors();
    PressCal(1);
    // Up to the moment, the operator follows the instructions.
    ASSERT_LT(TickUntil([&c, this] {
                  if (c.when()) return true;
                  FollowTheInstructions();
                  return false;
              }),
              3600);
    WindowInput::Deliver();  // the window laid out and drawn as the operator sees it
    QPointer<QWidget> form = WaitingWindow();
    ASSERT_TRUE(form);
    const short point = modTcCal::gTcCalPoint;
    if (c.then == Then::Taken) manualSetting_ = 40;  // set by hand before Continue
    c.give(*form);
    WindowInput::Deliver();  // the event loop between two ticks
    EXPECT_FALSE(WindowInput::InputWaiting());
    switch (c.then) {
        case Then::CountingDown:
            EXPECT_TRUE(Settling(*form).Countdown->isVisible());
            EXPECT_FALSE(Settling(*form).SonicClickContinueBtn->isEnabled());
            return;
        case Then::Taken:
            EXPECT_FALSE(Deviation(*form).SonicClickContinueBtn->isEnabled());
            TickUntil([] { return false; }, 2);
            EXPECT_TRUE(form && Deviation(*form).MessBox->toPlainText().startsWith("Set Calibrator to 50.0"));
            return;
        case Then::Ended:
        case Then::Finished:
            break;
    }
    Tick();
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(form && form->isVisible());
    EXPECT_FALSE(WaitingWindow());
    const bool finished = c.then == Then::Finished;
    EXPECT_EQ(gCalDone[3], finished);
    EXPECT_EQ(QFile::exists(modTcCal::GetCalFileName()), finished);
    if (finished) {
        EXPECT_NEAR(gscale[kGs_OffsetT1], before[3] - 0.8, 0.05);
        return;
    }
    EXPECT_EQ(TcFactors(), before);
    TickUntil([] { return false; }, 5);
    EXPECT_EQ(modTcCal::gTcCalPoint, point) << "nothing of the aborted channel runs after";
    EXPECT_EQ(TcFactors(), before);
}

bool Settles() { return SettlingWindow() != nullptr; }
void ClickContinue(QWidget& w) {
    WindowInput::Click(
        *(SettlingWindow() ? Settling(w).SonicClickContinueBtn : Deviation(w).SonicClickContinueBtn));
}
void ClickAbort(QWidget& w) {
    WindowInput::Click(*(SettlingWindow() ? Settling(w).SonicClickAbortBtn : Deviation(w).SonicClick1Abort));
}
void PressReturn(QWidget& w) { KeyIn(w, Qt::Key_Return); }
void CloseBox(QWidget& w) { WindowInput::CloseBox(w); }

INSTANTIATE_TEST_SUITE_P(
    Windows, TcCalibrationWindows,
    testing::Values(
        // "Starting Tc Calibration", manual calibrator (frmTcCalWaitMan).
        WindowCase{"ManualSettlingContinue", true, &Settles, &ClickContinue, Then::CountingDown},
        WindowCase{"ManualSettlingReturnKey", true, &Settles, &PressReturn, Then::CountingDown},
        WindowCase{"ManualSettlingAbort", true, &Settles, &ClickAbort, Then::Ended},
        WindowCase{"ManualSettlingCloseBox", true, &Settles, &CloseBox, Then::Ended},
        // "Starting Tc Calibration", serial calibrator (frmTcCalWait): Abort Calibration.
        WindowCase{"SerialSettlingAbortCalibration", false, &Settles, &ClickAbort, Then::Ended},
        WindowCase{"SerialSettlingReturnKey", false, &Settles, &PressReturn, Then::Ended},
        WindowCase{"SerialSettlingCloseBox", false, &Settles, &CloseBox, Then::Ended},
        // The serial deviation list (frmTcCalSetup): Abort Cal during the points, Finish.
        WindowCase{"SerialPointsAbortCal", false, &AtThirdPoint, &ClickContinue, Then::Ended},
        WindowCase{"SerialPointsCloseBox", false, &AtThirdPoint, &CloseBox, Then::Ended},
        WindowCase{"SerialFinish", false, &FinishShown, &ClickContinue, Then::Finished},
        WindowCase{"SerialFinishReturnKey", false, &FinishShown, &PressReturn, Then::Finished},
        WindowCase{"SerialFinishCloseBox", false, &FinishShown, &CloseBox, Then::Ended},
        // The manual deviation list (frmTcCalSetupMan): the calibrator set by hand, Finish.
        WindowCase{"ManualSetContinue", true, &AskedFor40, &ClickContinue, Then::Taken},
        WindowCase{"ManualSetAbort", true, &AskedFor40, &ClickAbort, Then::Ended},
        WindowCase{"ManualSetCloseBox", true, &AskedFor40, &CloseBox, Then::Ended},
        WindowCase{"ManualFinish", true, &FinishShown, &ClickContinue, Then::Finished},
        WindowCase{"ManualFinishCloseBox", true, &FinishShown, &CloseBox, Then::Ended}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A click given while a tick runs means what the window showed when it was given.
using TcCalibrationHeldClick = TcChannel::HeldClickTest<TcCalibrationOnWindows>;
TEST_P(TcCalibrationHeldClick, TheSerialButtonMeansWhatItShowed) { CheckTheButtonMeansWhatItShowed(); }
INSTANTIATE_TEST_SUITE_P(Windows, TcCalibrationHeldClick, testing::ValuesIn(TcChannel::kHeldClicks),
                         TcChannel::HeldClickName);

using TcCalibrationSettlingHeldAbort = TcChannel::SettlingHeldAbortTest<TcCalibrationOnWindows>;
TEST_P(TcCalibrationSettlingHeldAbort, AnAbortGivenAsTheWaitEndsAborts) {
    CheckAnAbortGivenAsTheWaitEndsAborts();
}
INSTANTIATE_TEST_SUITE_P(Held, TcCalibrationSettlingHeldAbort,
                         testing::Values(HeldAs::Click, HeldAs::PressedInTheTickReleasedAfter,
                                         HeldAs::PressedInTheTickTakenFirstReleasedAfter,
                                         HeldAs::PressedInTheTickReleasedAfterUnderX),
                         [](const auto& info) { return std::string(Name(info.param)); });

// The manual calibrator's Continue clicked, greyed, while the tick that asks for the next
// point runs: it answers nothing, and the next point waits for the operator.
TEST_F(TcCalibrationOnWindows, AContinueGivenBeforeItsPromptShowsAnswersNothing) {
    SetErrors([](Sim::SensorErrors& e) { e.tcOffset[0] = 0.8; });
    ConnectManual(1);
    PressCal(1);
    ASSERT_LT(TickUntil([this] {
                  if (AskedFor40()) return true;
                  FollowTheInstructions();
                  return false;
              }),
              3600);
    WindowInput::Deliver();
    ASSERT_TRUE(AskedFor40());
    const QPointer<QPushButton> button = DeviationWindow()->SonicClickContinueBtn;
    manualSetting_ = 40;
    WindowInput::Click(*button);
    WindowInput::Deliver();
    ASSERT_FALSE(button->isEnabled()) << "Continue taken";
    // The tick that takes it, then the one that reads 40 °C and asks for 50 °C, the operator
    // clicking the greyed button meanwhile.
    Tick();
    WindowInput::Deliver();
    ASSERT_EQ(modTcCal::gTcCalPoint, 4);
    const std::shared_ptr<bool> given = ClickDuringTheNextTick(boards_.clock, button.data());
    Tick();
    ASSERT_TRUE(*given);
    ASSERT_EQ(modTcCal::gTcCalPoint, 5) << "not the tick that asks for the next point";
    WindowInput::Deliver();
    for (int tick = 0; tick < 5; ++tick) {
        Tick();
        WindowInput::Deliver();
    }
    ASSERT_TRUE(DeviationWindow());
    EXPECT_TRUE(DeviationWindow()->MessBox->toPlainText().startsWith("Set Calibrator to 50.0"))
        << DeviationWindow()->MessBox->toPlainText().toStdString();
    EXPECT_EQ(DeviationWindow()->StatusPanels[0]->text().toStdString(), "Point 5 of 10");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(modTcCal::gTcCalPoint, 5);
    EXPECT_EQ(modTcCal::gTcCalLines[1][6].mid(16).trimmed(), "") << "point 5 read without the operator";
}

}  // namespace
