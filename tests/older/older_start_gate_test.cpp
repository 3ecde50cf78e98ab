// The older program: what the gate refuses, through the program's own main window on the
// simulated instrument (tests/support/start_gate_cases.h).
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "calibration/calibration_steps.h"
#include "core/calibration_services.h"
#include "instrument/daq/dt/dt_module.h"
#include "tests/older/older_main_window_road.h"
#include "tests/support/start_gate_cases.h"

namespace {

using namespace StartGate;

// The main window shown and active, the calibration installed, the head of the second model line
// (model 9201: it heats in the voltage step too).
class OlderGateRoad : public OlderMainWindowRoad {
  public:
    static constexpr int kSecondsToTell = 2;
    static constexpr int kSecondsToHeatAgain = 10;

    VirtualClock& Clock() { return instrument_.clock; }
    // The stage must be on and the heater drive above 0.1: a drive of exactly 0.1 counts as not
    // heating.
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }
    // Every tick writes the port with the status lamp, before the state machine and the power
    // loop run: the next one stalls.
    static void HoldNextTick(std::function<void()> hold) {
        // The hold runs inside that port write, so whatever it does or checks happens before the
        // tick's state machine and power loop act.
        Dt::TheFaults().duringDigitalOut = {std::move(hold), -1};
    }

  protected:
    void SetUp() override {
        OlderMainWindowRoad::SetUp();
        // A fatal failure in the base set-up ends here, so the calibration and the model line are
        // installed only on a main window the base has shown.
        if (HasFatalFailure()) return;
        InstallCalibration();
        UseSecondModelLine();
    }
    void TearDown() override {
        // A fresh Faults value drops the hold and any other fault, so no stall carries into the
        // next test's ticks.
        Dt::TheFaults() = Dt::Faults();
        // The calibration services are cleared before the base tear-down, undoing the install in
        // SetUp in reverse order.
        SetCalibrationServices(nullptr);
        OlderMainWindowRoad::TearDown();
    }
};

using OlderRegulator = RegulatorTest<OlderGateRoad>;
TEST_P(OlderRegulator, StartIsRefusedWhileTheWizardOwnsTheInstrument) {
    CheckStartIsRefusedWhileTheWizardOwnsTheInstrument();
}
// One test for each entry of kStartsWhile, named by StartWhileName.
INSTANTIATE_TEST_SUITE_P(Start, OlderRegulator, testing::ValuesIn(kStartsWhile), StartWhileName);

using OlderRegulatorDuringATest = RegulatorTest<OlderGateRoad>;
TEST_F(OlderRegulatorDuringATest, AltF5IsRefused) { CheckAltF5IsRefusedDuringATest(); }

using OlderRegulatorOnTheSetupTab = RegulatorTest<OlderGateRoad>;
TEST_F(OlderRegulatorOnTheSetupTab, AltF5IsRefused) { CheckAltF5OnTheSetupTabIsRefused(); }
// One press, one message, through the X server as well (tests/ui/scripts/refused_presses_under_xvfb.sh).
TEST_F(OlderRegulatorOnTheSetupTab, AltF5IsRefusedOnceThroughX) {
    // The same refusal, with the key press delivered through the X server instead of straight to
    // the window.
    CheckAltF5OnTheSetupTabIsRefused(Through::XServer);
}

using OlderRegulatorOwnsThePressure = RegulatorTest<OlderGateRoad>;
TEST_F(OlderRegulatorOwnsThePressure, TheMainWindowsPressureControlsMoveNothing) {
    CheckThePressureControlsMoveNothingUnderTheWizard();
}

using OlderARefusedPress = RegulatorTest<OlderGateRoad, RefusedPress>;
TEST_P(OlderARefusedPress, ChangesNothing) { CheckARefusedPressChangesNothing(); }
// One test for each refused press in kRefusedPresses.
INSTANTIATE_TEST_SUITE_P(UpDown, OlderARefusedPress, testing::ValuesIn(kRefusedPresses), RefusedPressName);

using OlderOwnerWindow = OwnerTest<OlderGateRoad>;
TEST_P(OlderOwnerWindow, RefusesEveryOutputControlOfTheMainWindow) { CheckEveryOutputControlIsRefused(); }
// Each owner window in kOwnerWindows is checked against every output control of the main window.
INSTANTIATE_TEST_SUITE_P(Owners, OlderOwnerWindow, testing::ValuesIn(kOwnerWindows), OwnerWindowName);

using OlderRegulatorCloseBox = RegulatorTest<OlderGateRoad>;
TEST_F(OlderRegulatorCloseBox, EndsTheWizardAsAbortDoes) { CheckTheCloseBoxEndsTheWizardAsAbortDoes(); }

using OlderRegulatorCloseBoxInTheSecondPass = RegulatorTest<OlderGateRoad>;
TEST_F(OlderRegulatorCloseBoxInTheSecondPass, TheReportSaysWhichPointsWereChecked) {
    CheckTheCloseBoxInTheSecondPassReportsWhatWasChecked();
}

using OlderOrderedEnd = OrderedEndTest<OlderGateRoad>;
TEST_P(OlderOrderedEnd, AClickInTheEndsWaitsActsOnNothing) { CheckAClickInTheEndsWaitsActsOnNothing(); }
// One test for each click in kEndClicks, given while the end waits.
INSTANTIATE_TEST_SUITE_P(Click, OlderOrderedEnd, testing::ValuesIn(kEndClicks), EndClickName);

using OlderHeldThroughTheWatch = HeldThroughTheWatchTest<OlderGateRoad>;
TEST_P(OlderHeldThroughTheWatch, SwitchesNothingOnUntilTheOperatorActsAfterTheMessage) {
    CheckItSwitchesNothingOnUntilTheOperatorActsAfterTheMessage();
}
// One test for each input in kHeldInputs held through the watch.
INSTANTIATE_TEST_SUITE_P(Input, OlderHeldThroughTheWatch, testing::ValuesIn(kHeldInputs), HeldInputName);

using OlderKeyInTheStepsLastTick = KeyInTheStepsLastTickTest<OlderGateRoad>;
TEST_F(OlderKeyInTheStepsLastTick, AltF12IsRefusedAsGivenBeforeTheEndShowed) {
    CheckTheKeyIsRefusedAsGivenBeforeTheEndShowed();
}

using OlderTabInTheStartsTick = TabInTheStartsTickTest<OlderGateRoad>;
TEST_F(OlderTabInTheStartsTick, TheCalibrationTabIsRefused) { CheckTheCalibrationTabIsRefused(); }
TEST_F(OlderTabInTheStartsTick, TheCalibrationTabIsRefusedToTheWheel) {
    // The same refusal, with the tab chosen by the mouse wheel rather than by a click.
    CheckTheCalibrationTabIsRefused(true);
}

}  // namespace
