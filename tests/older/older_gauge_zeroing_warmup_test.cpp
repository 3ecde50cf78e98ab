// The older program's gauge zeroing warm-up with its real windows, its ticks raised by the
// module's buffers: Start Now, Cancel and the close box given through the window system act
// at the next tick, and a cancelled zeroing never commands the regulator.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>
#include <functional>
#include <utility>

#include "calibration/calibration_steps.h"
#include "calibration/forms/gauge_forms.h"
#include "calibration/gauge_zeroing.h"
#include "core/calibration_services.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/window_input.h"
#include "ui/qt_prompt.h"

namespace {

class OlderGaugeZeroingWarmup : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        if (HasFatalFailure()) return;
        InstallCalibration();
        modTcCal::SetReadyStateEntry([this] {
            ++readyStates_;
            calibrationSvc().UnloadGaugeNullWait();
            gbCalib = false;
            modDasCalls::StartADReads();
        });
        SysParams[kSp_LDTpts] = 4.0;
        RunUntil([] { return false; }, 3600);  // the head at rest at the bath's temperature
        RegisterGaugeForms();
        mainWindow_.show();
        mainWindow_.setEnabled(false);  // as start-up leaves it until the ready state
        windows_.SetParent(&mainWindow_);
        SetPromptPort(&windows_);
    }
    void TearDown() override {
        SetPromptPort(&prompt_);
        modTcCal::SetReadyStateEntry(nullptr);
        OlderTestRig::TearDown();
    }
    // When the regulator was last commanded, and what its output carries.
    static std::pair<int, double> RegulatorCommand() {
        return {gPressCmdTime, Sim::TheInstrument().Now().analogOut[1]};
    }
    template <class Form>
    Form* Showing() const {
        Form* form = mainWindow_.findChild<Form*>();
        return form && form->isVisible() ? form : nullptr;
    }
    // The program's ticks for a while, then its event loop between them.
    void Run(int seconds) {
        RunUntil([] { return false; }, seconds);
        RunPostedCalls();
        WindowInput::Deliver();
    }

    QWidget mainWindow_;
    QtPrompt windows_;
    int readyStates_ = 0;
};

TEST_F(OlderGaugeZeroingWarmup, TheOperatorsAnswerActsAtTheNextTick) {
    struct Answer {
        const char* what;
        std::function<void(frmGaugeNullStart&)> give;
        bool starts;
    } const answers[] = {
        {"Start Now clicked", [](frmGaugeNullStart& f) { WindowInput::Click(*f.SonicClickStartNowBtn); },
         true},
        {"Cancel clicked", [](frmGaugeNullStart& f) { WindowInput::Click(*f.SonicClickCancelBtn); }, false},
        {"the close box", [](frmGaugeNullStart& f) { WindowInput::CloseBox(f); }, false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        readyStates_ = 0;
        gbCalib = true;
        gCalibState = 3;
        modTcCal::GaugeCalib(true);
        modDasCalls::StartADReads();
        Run(3);
        frmGaugeNullStart* warmup = Showing<frmGaugeNullStart>();
        ASSERT_NE(warmup, nullptr);
        // The zeroing's first check passes: the head is at one temperature.
        ASSERT_LE(std::fabs(gReadings[1][5] - gReadings[2][5]), 0.5f);
        ASSERT_LE(std::fabs(gReadings[2][5] - gReadings[3][5]), 0.5f);
        WindowInput::Activate(*warmup);
        a.give(*warmup);
        WindowInput::Deliver();
        const auto lastCommand = RegulatorCommand();
        Run(2);
        if (a.starts) {
            frmGaugeNullWait* progress = Showing<frmGaugeNullWait>();
            ASSERT_NE(progress, nullptr) << "the zeroing runs";
            EXPECT_EQ(readyStates_, 0);
            WindowInput::Click(*progress->SonicClickCancelBtn);
            WindowInput::Deliver();
            EXPECT_EQ(readyStates_, 1);
        } else {
            EXPECT_EQ(readyStates_, 1) << "the ready state follows at once";
            Run(1000);  // the warm-up's 15 minutes and more
            EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
            EXPECT_EQ(RegulatorCommand(), lastCommand) << "no pressure commanded";
            EXPECT_EQ(modTcCal::gGaugeWork.readings, 0);
            EXPECT_EQ(readyStates_, 1);
        }
        EXPECT_EQ(Showing<frmGaugeNullStart>(), nullptr);
    }
}

}  // namespace
