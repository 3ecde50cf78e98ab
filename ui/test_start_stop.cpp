/*
 * Handles Start, Stop, Chiller On, Release and the contact-pressure box of the main window through
 * the MainWindowLogic it is built with. The Start click sets the counters for the chosen test
 * mode, refuses PCM tests without serial chiller control and macro tests on samples that are not
 * full-area, and then calls StartButtonHit. StartButtonHit raises gbStartRequest and starts
 * acquisition for the next tick to act on. StopButtonEnable and StartButtonEnable keep the two
 * buttons opposite, and StopButtSetup puts the controls back after a test or calibration.
 */
#include "ui/test_start_stop.h"

#include <cmath>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "data/macro_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/start_gate.h"
#include "ui/main_window_logic.h"
#include "ui/main_window_steps.h"

void TestStartStop::SonicClickStartBtn_Click() {
    // A refusal at the start gate returns before any counter changes.
    if (!modUtils::MayStart(modUtils::Starting::Test, modUtils::AskedBy::Operator)) return;
    // Single clears both counters; continuous sets gContCount to 1; repeating sets gLoopCount to 1
    // and clears gNextLoopTime.
    switch (w_.ListIndex(MainCtl::ComboTestType)) {
        case 0:  // single
            gContCount = 0;
            gLoopCount = 0;
            break;
        case 1:  // continuous
            gContCount = 1;
            gLoopCount = 0;
            break;
        case 2:  // repeating
            gLoopCount = 1;
            gContCount = 0;
            gNextLoopTime = 0;
            break;
        default:  // nothing chosen: the counters stay
            break;
    }
    if (gbPCMTest && SysParamNum(kSp_ChillerControl) == 0) {
        MsgBox(QStringLiteral("PCM Testing requires use of Serial Chiller Control."), Vb::vbOKOnly,
               QStringLiteral("Chiller Control Mode Error"));
        return;
    }
    // A single-test start, or one without macros selected, skips the sample-area and macro-file
    // checks.
    if (MainWindowSteps::StartsAsSingleTest(w_) || !gbMacroSelect) {
        StartButtonHit();
        return;
    }
    // The nominal area as the model states it (1.327, not its single-precision neighbour).
    if (SysParamNum(kSp_TestSampleArea) != Vb::StrSingle(gConst[7]).toDouble()) {
        MsgBox(QStringLiteral("Macro Testing is only available for full-area samples."), Vb::vbOKOnly,
               QStringLiteral("Invalid Sample Area Setting for Macro Testing"));
        return;
    }
    // The macro flags are set before the macro file is read; only a successful read leads to the
    // start.
    gbMacroTest = true;
    gbTempBatch = false;
    if (modFileUtils::ReadWriteMacroFile(true, false)) StartButtonHit();
}

void TestStartStop::StartButtonHit() {
    // The start is held and the macro info button disabled before gbStartRequest is raised.
    MainWindowSteps::HoldStartForRequest(w_);
    w_.SetEnabled(MainCtl::SonicClickMacroInfoBtn, false);
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, QStringLiteral("\r\nTest Start Button Hit"));
    gbStartRequest = true;
    modDasCalls::StartADReads();
}

void TestStartStop::SonicClickStopTestBtn_Click() { gbStopRequest = true; }

void TestStartStop::SonicClickChillerOnBtn_Click() {
    if (!modUtils::MayChangeOutputs(QStringLiteral("The chiller"), modUtils::AskedBy::Operator)) return;
    MainWindowSteps::SwitchChillerOnByButton();
}

// Release turns the pressure lock off, puts the box and the up-down at the window's minimum, and
// sends a pressure command of 0.
void TestStartStop::SonicClickReleaseBtn_Click() {
    if (!TestTab::MayChangePressure()) return;
    gbPressRelease = true;
    w_.SetValue(MainCtl::PressLok, 0);
    const int minimum = w_.State().mPressMin;
    w_.SetText(MainCtl::ContactPress, QString::number(minimum));
    w_.SetValue(MainCtl::UpDnPress, minimum);  // the up-down goes on from its box
    modUtils::SetContactPressure(0);
}

void TestStartStop::ContactPress_LostFocus() {
    if (!TestTab::MayChangePressure()) return;
    // Rounded as a double: an entry too large for a pressure is held to the maximum, not
    // an overflow.
    double value = Vb::RoundHalfEven(Vb::Val(w_.Text(MainCtl::ContactPress)));
    const int minimum = w_.UpDownProperty(MainCtl::UpDnPress, UpDn::Min);
    const int maximum = w_.UpDownProperty(MainCtl::UpDnPress, UpDn::Max);
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    short increment = 0;
    modUtils::PressKitMinimum(increment);
    // An increment of 0 from PressKitMinimum means no step rounding.
    if (increment > 0) value = std::floor(value / increment) * increment;
    const int pressure = static_cast<int>(value);
    // The up-down shows its value in the box and commands it, as its arrows do.
    w_.SetValue(MainCtl::UpDnPress, pressure);
    w_.SetText(MainCtl::ContactPress, QString::number(pressure));
    // UpDnPress_Change passes the gate again and sends the new pressure.
    w_.Test().UpDnPress_Change();
}

void TestStartStop::StartButtonEnable(short flg, bool reset) {
    MainWindowState& s = w_.State();
    bool look = false;
    // flg 1 gives true, -1 false, and 0 follows folder and file; with reset, look stays false.
    if (!reset) look = flg != 0 ? flg > 0 : s.mbFolderEntered && s.mbFileEntered;
    // The button is written only when its look changes, unless reset forces the write.
    if (reset || look != s.mbStartLook) {
        w_.SetEnabled(MainCtl::SonicClickStartBtn, look);
        s.mbStartLook = look;
    }
    // Refreshed on every call, since the test-mode combo is allowed only while Start is enabled.
    w_.Test().RefreshTestTypeCombo();
}

void TestStartStop::StopButtonEnable(bool enable) {
    w_.SetEnabled(MainCtl::SonicClickStopTestBtn, enable);
    // Start is always the opposite of Stop, whatever folder and file are entered.
    StartButtonEnable(enable ? -1 : 1, false);
    for (MainCtl tool :
         {MainCtl::SonicClickBrowseDataBtn, MainCtl::SonicClickTestTabHelpBtn, MainCtl::SonicClickAboutBtn})
        w_.SetEnabled(tool, !enable);
    w_.SetEnabled(MainCtl::CmdBtnDocs, !enable);
}

void TestStartStop::StopButtSetup() {
    gbTerminatePending = false;
    // Cleared and set for both calibration and tests, before the status is shown.
    gCalibState = 10;
    if (gbCalib) {
        // After calibration only the calibration controls are disabled; the test buttons stay as
        // they are.
        w_.EnableCalUI(false);
    } else {
        // A repeating test waiting for its next loop keeps Stop, to end the loop.
        const bool looping = gLoopCount != 0;
        MainWindowSteps::SetButtonsAfterTest(w_, looping);
        w_.SetMacroSelect();
        // File entries stay locked while a repeating test waits for its next loop.
        w_.FormFileEnable(!looping);
    }
    w_.UpdateTestStatus(gTestState);
    w_.EnableTabs(true);
}
