#pragma once
// The thermocouple calibration's windows as the operator finds them on the screen, and what
// both programs' window tests check of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "calibration/forms/frmTcCalForms.h"
#include "platform/clock.h"
#include "platform/tick_mark.h"
#include "tests/support/press_in_a_tick.h"
#include "tests/support/tc_channel_cases.h"
#include "tests/support/window_input.h"

// "Starting Tc Calibration", modal to the other windows, when it shows.
inline frmTcCalWait* SettlingWindow() {
    auto* form = qobject_cast<frmTcCalWait*>(QApplication::activeModalWidget());
    return form && form->isVisible() ? form : nullptr;
}
// The deviation list, when it shows.
inline frmTcCalSetup* DeviationWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<frmTcCalSetup*>(w); form && form->isVisible()) return form;
    return nullptr;
}
// The deviation list asks for Finish.
inline bool FinishShown() {
    return DeviationWindow() && DeviationWindow()->SonicClickContinueBtn->text() == "Finish";
}

namespace TcChannel {

// Counts the deviation lists that show while it lives.
class DeviationListsShown : public QObject {
  public:
    DeviationListsShown() { qApp->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<frmTcCalSetup*>(watched)) ++count;
        return false;
    }
};

// A click on the serial deviation list's button, given in the tick that reads the last point
// and asks for Finish (clicked there, or pressed there and released after it), or after that
// tick, on the Finish it shows.
struct HeldClick {
    const char* name;
    bool inTheTick;
    HeldAs held;
    bool finished;  // what the click means
};
inline void PrintTo(const HeldClick& c, std::ostream* os) { *os << c.name; }
inline std::string HeldClickName(const testing::TestParamInfo<HeldClick>& info) { return info.param.name; }

inline const HeldClick kHeldClicks[] = {
    {"AbortCalGivenAsTheTickAsksForFinish", true, HeldAs::Click, false},
    {"AbortCalPressedAsTheTickAsksForFinishReleasedAfter", true, HeldAs::PressedInTheTickReleasedAfter,
     false},
    {"AbortCalPressedAsTheTickAsksForFinishTakenFirstReleasedAfter", true,
     HeldAs::PressedInTheTickTakenFirstReleasedAfter, false},
    {"AbortCalPressedAsTheTickAsksForFinishReleasedAfterUnderX", true,
     HeldAs::PressedInTheTickReleasedAfterUnderX, false},
    {"FinishGivenAfterThatTick", false, HeldAs::Click, true},
};

// The road class provides, beside what tc_channel_cases.h asks, Clock() (the program's virtual
// clock), and shows the calibration's windows.
template <class Road>
class HeldClickTest : public Road, public testing::WithParamInterface<HeldClick> {
  protected:
    // The button acts on what it showed when it was clicked, whatever the tick changed meanwhile.
    void CheckTheButtonMeansWhatItShowed() {
        const HeldClick& c = this->GetParam();
        if (WindowSystemMissing(c.held)) GTEST_SKIP() << "needs the X window system and xdotool";
        const auto underX = UnderTheWindowSystem(c.held);
        this->BeginChannel(false, 1);
        if (this->HasFatalFailure()) return;
        const Factors before = FactorsOf(1);
        // Up to the tick that reads the last point.
        ASSERT_TRUE(this->RunUntilDone(
            [] {
                return modTcCal::TcCalDeviation().controls().open &&
                       modTcCal::gTcCalPoint == modTcCal::gTcCalPoints - 2;
            },
            3600));
        WindowInput::Deliver();  // the window drawn as the operator sees it
        ASSERT_TRUE(DeviationWindow());
        const QPointer<QPushButton> button = DeviationWindow()->SonicClickContinueBtn;
        ASSERT_EQ(button->text(), "Abort Cal");
        if (c.inTheTick) {
            const std::shared_ptr<bool> given = ClickDuringTheNextTick(this->Clock(), button.data(), c.held);
            ASSERT_TRUE(this->RunUntilDone([given] { return *given; }, 5)) << "no tick ran";
            // The window shows what the operator pressed until the button comes up.
            ReleaseAfterTheTick(c.held, button, [&button] {
                EXPECT_TRUE(button && button->text() == "Abort Cal")
                    << "the button changed under the pointer";
            });
        } else {
            ASSERT_TRUE(this->RunUntilDone(
                [] { return modTcCal::TcCalDeviation().controls().buttonCaption == "Finish"; }, 5));
            WindowInput::Deliver();
            ASSERT_TRUE(FinishShown());
            WindowInput::Click(*button);
        }
        WindowInput::Deliver();  // the event loop after the tick
        EXPECT_FALSE(WindowInput::InputWaiting());
        EXPECT_TRUE(this->RunUntilDone([] { return gCalibState == 10; }, 3)) << "the channel runs on";
        WindowInput::Deliver();
        EXPECT_FALSE(DeviationWindow());
        ExpectSaved(c.finished, before);
    }
};

// Abort Calibration clicked on the serial settling window while the tick that ends its
// countdown runs, or pressed there and released after it: the window showed the wait, and the
// click ends the channel, though the tick has closed the wait and opened the deviation list
// meanwhile: the list of the aborted channel never shows.
template <class Road>
class SettlingHeldAbortTest : public Road, public testing::WithParamInterface<HeldAs> {
  protected:
    void CheckAnAbortGivenAsTheWaitEndsAborts() {
        const HeldAs held = this->GetParam();
        if (WindowSystemMissing(held)) GTEST_SKIP() << "needs the X window system and xdotool";
        const auto underX = UnderTheWindowSystem(held);
        this->BeginChannel(false, 1);
        if (this->HasFatalFailure()) return;
        const Factors before = FactorsOf(1);
        ASSERT_TRUE(this->RunUntilDone([] { return modTcCal::TcCalSettling().controls().open; }, 60));
        WindowInput::Deliver();
        ASSERT_TRUE(SettlingWindow());
        // The click given in the tick that ends the wait, as it ends it: the window still shows.
        const DeviationListsShown lists;
        const auto given = std::make_shared<bool>(false);
        const QPointer<QWidget> abort = SettlingWindow()->SonicClickAbortBtn;
        modTcCal::TcCalSettlingWait& wait = modTcCal::TcCalSettling();
        wait.onChanged = [given, abort, held, shown = wait.onChanged] {
            if (!*given && abort && TickMark::InTick() && !modTcCal::TcCalSettling().controls().open) {
                *given = true;
                GiveInATick(*abort, held);
            }
            if (shown) shown();
        };
        ASSERT_TRUE(this->RunUntilDone([given] { return *given; }, 400)) << "the wait did not end";
        ASSERT_FALSE(modTcCal::TcCalSettling().controls().open) << "the tick did not end the wait";
        ReleaseAfterTheTick(held, abort);
        WindowInput::Deliver();  // the event loop after the tick
        EXPECT_TRUE(this->RunUntilDone([] { return gCalibState == 10; }, 3)) << "the channel runs on";
        WindowInput::Deliver();
        EXPECT_FALSE(DeviationWindow());
        EXPECT_FALSE(SettlingWindow());
        EXPECT_EQ(lists.count, 0) << "the deviation list of the aborted channel showed";
        ExpectSaved(false, before);
    }
};

}  // namespace TcChannel
