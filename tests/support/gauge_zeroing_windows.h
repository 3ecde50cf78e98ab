#pragma once
// The gauge zeroing's own windows over either program's rig: owned by a main window that
// start-up leaves disabled while it zeroes, they take the prompts in place of the scripted
// operator, and the operator's input reaches them through the window system.
//
// The warm-up's Cancel given while the tick that ends the countdown and begins the zeroing runs
// (clicked there, or pressed there and released after it) cancels: the window showed the
// countdown when it was given. The rig provides BeginZeroing()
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
class WarmupHeldCancelTest : public Road, public testing::WithParamInterface<HeldAs> {
  protected:
    void CheckACancelGivenAsTheCountdownEndsCancels() {
        const HeldAs held = this->GetParam();
        this->BeginZeroing();
        frmGaugeNullStart* warmup = this->template Showing<frmGaugeNullStart>();
        ASSERT_NE(warmup, nullptr);
        for (int s = 0; s < 1000 && warmup->lblTimeLeft->text() != "Warm-up Left: :01"; ++s) this->Run(1);
        ASSERT_EQ(warmup->lblTimeLeft->text(), "Warm-up Left: :01") << "the countdown's last second";
        WindowInput::Activate(*warmup);
        WindowInput::Deliver();
        const auto lastCommand = this->RegulatorCommand();
        // Given in the tick that ends the countdown, once its readings have ended it.
        const QPointer<QWidget> cancel = warmup->SonicClickCancelBtn;
        bool given = false;
        modDasCalls::SetReadSetProcessor([&given, cancel, held] {
            const bool counting = modTcCal::gGaugeWork.firstTick;
            modUtils::ProcessReadSet(gReadSet);
            if (counting && !modTcCal::gGaugeWork.firstTick && !std::exchange(given, true) && cancel)
                GiveInATick(*cancel, held);
        });
        for (int s = 0; s < 3 && !given; ++s) this->Run(1);
        ASSERT_TRUE(given) << "the countdown did not end";
        ReleaseAfterTheTick(held, cancel);
        WindowInput::Deliver();
        this->Run(3);
        EXPECT_EQ(this->readyStates_, 1) << "the zeroing was not cancelled";
        EXPECT_EQ(gCalibState, 10);
        // Nothing of the cancelled zeroing runs after: its first pass would have pressed the head.
        this->Run(120);
        EXPECT_EQ(this->template Showing<frmGaugeNullStart>(), nullptr);
        EXPECT_EQ(this->template Showing<frmGaugeNullWait>(), nullptr);
        EXPECT_EQ(this->RegulatorCommand(), lastCommand) << "the zeroing commanded the regulator";
        EXPECT_EQ(this->readyStates_, 1);
    }
};
