// Orvalis_MC: what the gate refuses, through the program's own main window on the simulated
// instrument (tests/support/start_gate_cases.h).
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "calibration/calibration_steps.h"
#include "core/model_constants.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "sim/stock_calibration.h"
#include "tests/support/start_gate_cases.h"
#include "tests/ui/main_window_rig.h"

namespace {

using namespace StartGate;

// The main window shown and active, the calibration installed, the head of the second model line
// (it heats in the voltage step too).
class GateRoad : public MainWindowRig {
  public:
    static constexpr int kSecondsToTell = 1;
    static constexpr int kSecondsToHeatAgain = 4;

    frmMain& Main() { return *main_; }
    VirtualClock& Clock() { return boards_.clock; }
    // Both conditions must hold: with the stage on and a heater drive of 0.05 this is false, and
    // with a drive of 0.2 it is true.
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }
    // The scan's start, which every tick makes, stalls.
    static void HoldNextTick(std::function<void()> hold) {
        // The hold runs during the next AInScan call. Every tick starts a scan, so the hold stalls
        // the next tick and keeps it open while the hold acts.
        CbwFaults::DuringNext(CbwCall::AInScan, std::move(hold));
    }

  protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        // If the base rig already failed fatally, the calibration and model switch below are
        // skipped and the test stops at its first assertion.
        if (HasFatalFailure()) return;
        InstallCalibration();
        SysParams[kSp_SerialNumber] = 4711.0;
        gbAmbientValid = false;
        // The head changed under the running program, its outputs kept, as the older rig does.
        Sim::TheInstrument().SetModel(9201);
        SysParams[kSp_TesterModel] = 9201.0;
        ModGlobals::SetModelConstants();
        const Sim::Calibration& k = Sim::StockCalibration(9201);
        // Copies the stock 9201 scale factors into gscale, narrowing each to float, for every
        // index of gscale. k.scale must hold at least gscale.size() entries.
        for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
        // One tick runs before the window is shown, so the window first appears with data from the
        // new model already acquired.
        Tick();
        main_->show();
        WindowInput::Activate(*main_);
        // The queued activation is delivered before any check sends input.
        WindowInput::Deliver();
    }
    void TearDown() override {
        // Faults are cleared before the services are restored, so a hold left by HoldNextTick
        // cannot fire during teardown.
        CbwFaults::Clear();
        // Puts back the rig's own calibration_ in place of whatever services a check installed.
        SetCalibrationServices(&calibration_);
        MainWindowRig::TearDown();
    }

    // Holds the fault registrations for the length of one test.
    ScopedCbwFaults faults_;
};

using Regulator = RegulatorTest<GateRoad>;
TEST_P(Regulator, StartIsRefusedWhileTheWizardOwnsTheInstrument) {
    CheckStartIsRefusedWhileTheWizardOwnsTheInstrument();
}
// Each entry of kStartsWhile becomes one test case, named by StartWhileName.
INSTANTIATE_TEST_SUITE_P(Start, Regulator, testing::ValuesIn(kStartsWhile), StartWhileName);

using RegulatorDuringATest = RegulatorTest<GateRoad>;
TEST_F(RegulatorDuringATest, AltF5IsRefused) { CheckAltF5IsRefusedDuringATest(); }

using RegulatorOnTheSetupTab = RegulatorTest<GateRoad>;
TEST_F(RegulatorOnTheSetupTab, AltF5IsRefused) { CheckAltF5OnTheSetupTabIsRefused(); }
// One press, one message, through the X server as well (tests/ui/scripts/refused_presses_under_xvfb.sh).
TEST_F(RegulatorOnTheSetupTab, AltF5IsRefusedOnceThroughX) {
    // Same check, with the key press sent through the X server rather than delivered in-process.
    CheckAltF5OnTheSetupTabIsRefused(Through::XServer);
}

using RegulatorOwnsThePressure = RegulatorTest<GateRoad>;
TEST_F(RegulatorOwnsThePressure, TheMainWindowsPressureControlsMoveNothing) {
    CheckThePressureControlsMoveNothingUnderTheWizard();
}

using ARefusedPress = RegulatorTest<GateRoad, RefusedPress>;
TEST_P(ARefusedPress, ChangesNothing) { CheckARefusedPressChangesNothing(); }
// One case per entry of kRefusedPresses.
INSTANTIATE_TEST_SUITE_P(UpDown, ARefusedPress, testing::ValuesIn(kRefusedPresses), RefusedPressName);

using OwnerWindow = OwnerTest<GateRoad>;
TEST_P(OwnerWindow, RefusesEveryOutputControlOfTheMainWindow) { CheckEveryOutputControlIsRefused(); }
// One case per window in kOwnerWindows; each case checks every output control of the main window.
INSTANTIATE_TEST_SUITE_P(Owners, OwnerWindow, testing::ValuesIn(kOwnerWindows), OwnerWindowName);

using RegulatorCloseBox = RegulatorTest<GateRoad>;
TEST_F(RegulatorCloseBox, EndsTheWizardAsAbortDoes) { CheckTheCloseBoxEndsTheWizardAsAbortDoes(); }

using RegulatorCloseBoxInTheSecondPass = RegulatorTest<GateRoad>;
TEST_F(RegulatorCloseBoxInTheSecondPass, TheReportSaysWhichPointsWereChecked) {
    CheckTheCloseBoxInTheSecondPassReportsWhatWasChecked();
}

using OrderedEnd = OrderedEndTest<GateRoad>;
TEST_P(OrderedEnd, AClickInTheEndsWaitsActsOnNothing) { CheckAClickInTheEndsWaitsActsOnNothing(); }
// One case per click in kEndClicks.
INSTANTIATE_TEST_SUITE_P(Click, OrderedEnd, testing::ValuesIn(kEndClicks), EndClickName);

using HeldThroughTheWatch = HeldThroughTheWatchTest<GateRoad>;
TEST_P(HeldThroughTheWatch, SwitchesNothingOnUntilTheOperatorActsAfterTheMessage) {
    CheckItSwitchesNothingOnUntilTheOperatorActsAfterTheMessage();
}
// One case per input in kHeldInputs.
INSTANTIATE_TEST_SUITE_P(Input, HeldThroughTheWatch, testing::ValuesIn(kHeldInputs), HeldInputName);

using KeyInTheStepsLastTick = KeyInTheStepsLastTickTest<GateRoad>;
TEST_F(KeyInTheStepsLastTick, AltF12IsRefusedAsGivenBeforeTheEndShowed) {
    CheckTheKeyIsRefusedAsGivenBeforeTheEndShowed();
}

using TabInTheStartsTick = TabInTheStartsTickTest<GateRoad>;
TEST_F(TabInTheStartsTick, TheCalibrationTabIsRefused) { CheckTheCalibrationTabIsRefused(); }
// True makes the same check with the tab request arriving through the mouse wheel.
TEST_F(TabInTheStartsTick, TheCalibrationTabIsRefusedToTheWheel) { CheckTheCalibrationTabIsRefused(true); }

}  // namespace
