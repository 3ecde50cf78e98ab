#pragma once
// The gauge zeroing's own windows over either program's rig: owned by a main window that
// start-up leaves disabled while it zeroes, they take the prompts in place of the scripted
// operator, and the operator's input reaches them through the window system.
//
// The warm-up's Cancel given while the tick that ends the countdown and begins the zeroing runs
// (clicked there, or pressed there and released after it) cancels: the window showed the
// countdown when it was given; its Start Now given there starts, as the countdown's end does.
// The rig provides BeginZeroing()
// (start-up's choice of zeroing, the warm-up shown), Run(seconds) (the program's ticks, the event
// loop after each) and readyStates_ (the ready states entered).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <ostream>
#include <string>
#include <utility>

#include "calibration/forms/gauge_forms.h"
#include "calibration/gauge_zeroing.h"
#include "instrument/daq/das_calls.h"
#include "platform/prompt.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "tests/support/press_in_a_tick.h"
#include "tests/support/window_input.h"
#include "ui/qt_prompt.h"

template <class Rig>
class GaugeZeroingWindows : public Rig {
  protected:
    // After the rig's own set-up.
    void ShowTheWindows() {
        RegisterGaugeForms();
        mainWindow_.show();
        mainWindow_.setEnabled(false);  // as start-up leaves it until the ready state
        windows_.SetParent(&mainWindow_);
        SetPromptPort(&windows_);
    }
    void TearDown() override {
        SetPromptPort(&this->prompt_);
        Rig::TearDown();
    }

    // When the regulator was last commanded, and what its output carries.
    static std::pair<int, double> RegulatorCommand() {
        return {gPressCmdTime, Sim::TheInstrument().Now().analogOut[1]};
    }
    // The main window's form of the kind, while it shows.
    template <class Form>
    Form* Showing() const {
        Form* form = mainWindow_.template findChild<Form*>();
        return form && form->isVisible() ? form : nullptr;
    }

    QWidget mainWindow_;
    QtPrompt windows_;
};

// The road: a test class over GaugeZeroingWindows.
template <class Road>
class WarmupHeldAnswerTest : public Road, public testing::WithParamInterface<HeldAs> {
  protected:
    // The warm-up shown until its countdown's last second; the button of the warm-up window given
    // in the tick that ends the countdown, once its readings have ended it, as the parameter says.
    // False when the countdown did not end.
    bool GiveAsTheCountdownEnds(QPushButton* frmGaugeNullStart::*button) {
        const HeldAs held = this->GetParam();
        this->BeginZeroing();
        frmGaugeNullStart* warmup = this->template Showing<frmGaugeNullStart>();
        if (!warmup) return false;
        for (int s = 0; s < 1000 && warmup->lblTimeLeft->text() != "Warm-up Left: :01"; ++s) this->Run(1);
        if (warmup->lblTimeLeft->text() != "Warm-up Left: :01") return false;
        WindowInput::Activate(*warmup);
        WindowInput::Deliver();
        commandAtTheLastSecond_ = this->RegulatorCommand();
        const QPointer<QWidget> given = warmup->*button;
        bool gave = false;
        modDasCalls::SetReadSetProcessor([&gave, given, held] {
            const bool counting = modTcCal::gGaugeWork.firstTick;
            modUtils::ProcessReadSet(gReadSet);
            if (counting && !modTcCal::gGaugeWork.firstTick && !std::exchange(gave, true) && given)
                GiveInATick(*given, held);
        });
        for (int s = 0; s < 3 && !gave; ++s) this->Run(1);
        if (!gave) return false;
        ReleaseAfterTheTick(held, given);
        WindowInput::Deliver();
        return true;
    }

    void CheckACancelGivenAsTheCountdownEndsCancels() {
        ASSERT_TRUE(this->GiveAsTheCountdownEnds(&frmGaugeNullStart::SonicClickCancelBtn))
            << "the countdown did not end";
        this->Run(3);
        EXPECT_EQ(this->readyStates_, 1) << "the zeroing was not cancelled";
        EXPECT_EQ(gCalibState, 10);
        // Nothing of the cancelled zeroing runs after: its first pass would have pressed the head.
        this->Run(120);
        EXPECT_EQ(this->template Showing<frmGaugeNullStart>(), nullptr);
        EXPECT_EQ(this->template Showing<frmGaugeNullWait>(), nullptr);
        EXPECT_EQ(this->RegulatorCommand(), commandAtTheLastSecond_) << "the zeroing commanded the regulator";
        EXPECT_EQ(this->readyStates_, 1);
    }

    void CheckAStartNowGivenAsTheCountdownEndsStarts() {
        ASSERT_TRUE(this->GiveAsTheCountdownEnds(&frmGaugeNullStart::SonicClickStartNowBtn))
            << "the countdown did not end";
        this->Run(3);
        EXPECT_EQ(this->readyStates_, 0) << "the zeroing was cancelled";
        EXPECT_EQ(gCalibState, 3);
        EXPECT_EQ(this->template Showing<frmGaugeNullStart>(), nullptr);
        EXPECT_NE(this->template Showing<frmGaugeNullWait>(), nullptr) << "the zeroing does not run";
        // Its first pass presses the head once phase 0's readings are taken.
        for (int s = 0; s < 60 && modTcCal::gGaugeWork.phase == 0; ++s) this->Run(1);
        EXPECT_EQ(modTcCal::gGaugeWork.phase, 1);
        EXPECT_EQ(gPressCmd, modTcCal::GaugeHighPressure());
        EXPECT_EQ(this->readyStates_, 0);
    }

  private:
    std::pair<int, double> commandAtTheLastSecond_;  // the regulator's before the answer was given
};
