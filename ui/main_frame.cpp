#include "ui/main_frame.h"

#include "calibration/regulator_calibration.h"
#include "core/file_lists.h"
#include "core/globals.h"
#include "core/help.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/errors.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/start_gate.h"
#include "sequencer/termination.h"
#include "ui/main_window_logic.h"
#include "ui/main_window_steps.h"

namespace {
constexpr int kTabCount = 5;
constexpr int kHelpContexts[kTabCount] = {modHelp::kHelpTestTab, modHelp::kHelpCalibrationTab,
                                          modHelp::kHelpPlottingTab, modHelp::kHelpPlottingSetupTab,
                                          modHelp::kHelpSetupTab};
}  // namespace

void MainFrame::Form_Load() {
    MainWindowState& s = w_.State();
    InitMainUI();
    // Before the termination below, which sees a demo mode taken there.
    modDasCalls::InitializeDASAtWindowLoad();
    modUtils::TerminateTest(true);
    QString caption = QStringLiteral("Brenmark Orvalis Software ") + gsVersion;
    if (gbDemoMode) caption += QStringLiteral("  >>>> DEMO MODE <<<<");
    w_.SetCaption(caption);
    const QString calibrationDate = SysParamText(kSp_CalibrationDate);
    w_.SetStatusText(1, QStringLiteral("Date of Last System Calibration: ") + calibrationDate);
    w_.SetStatusText(2, w_.CalibrationStatusText());
    w_.SetText(MainCtl::TxtSerialNumberFld,
               Vb::Format(SysParamNum(kSp_TesterModel), QStringLiteral("#")) + QStringLiteral(" / ") +
                   Vb::Format(SysParamNum(kSp_SerialNumber), QStringLiteral("#")));
    // The date as CalibrationStatusText left it ("01-01-2000" for none).
    w_.SetText(MainCtl::TxtCalibrationDateFld, SysParamText(kSp_CalibrationDate));
    s.mbFirstActivation = true;
}

void MainFrame::InitMainUI() {
    MainWindowState& s = w_.State();
    // Units: gbEnglishUnits is taken before an out-of-range value is put back to 0.
    const double units = SysParamNum(kSp_Units);
    gbEnglishUnits = units == 0;
    if (units > 1 || units < 0) SysParams[kSp_Units] = 0.0;

    modFileUtils::RefreshDataFolderComboList(MainCtl::DataFolderCombo);
    modFileUtils::RefreshDataFileSelection();
    w_.Plotting().ClearPlotFileLists();

    short pressMax = 0;
    short pressMin = 0;
    modUtils::SetupPressControls(pressMax, pressMin);
    s.mPressMax = pressMax;
    s.mPressMin = pressMin;
    modUtils::SetContactPressure(0);

    w_.SetText(MainCtl::TempCommTxt, Vb::Format(SysParamNum(kSp_SampleTemp), QStringLiteral("#")));

    w_.SetTab(kTabTest);
    w_.SetText(MainCtl::TextBoxThickness, QString());
    w_.UpdateThicknessEntryAndUnits();
    w_.ClearTestStateUI(false);
    MainWindowSteps::SetButtonsAtWindowSetUp(w_);

    w_.SetEnabled(MainCtl::BaseLineCheckBox, true);
    w_.SetEnabled(MainCtl::SurfaceTestCheckBox, true);

    gbDiagDisplay = false;
    w_.SetUpDownProperty(MainCtl::TestTempUpDown, UpDn::Min, static_cast<int>(gMinTestTemp));
    w_.SetUpDownProperty(MainCtl::TestTempUpDown, UpDn::Increment, 5);
    w_.SetUpDownProperty(MainCtl::TestTempUpDown, UpDn::Max, MainWindowSteps::TestTempMaximum());
    w_.SetUpDownProperty(MainCtl::MeltTempUpDn, UpDn::Max, 70);
    w_.SetText(MainCtl::DegCLab, QStringLiteral("\u00B0C"));
    w_.SetEnabled(MainCtl::DegCLab, true);
    w_.SetEnabled(MainCtl::TestTemp, true);
    w_.SetEnabled(MainCtl::TestTempUpDown, true);

    gbStartRequest = false;
    w_.BatchTestSetup(true);
    w_.SetOptionalDisplay();
    w_.ShowWindow();
    w_.SetMacroSelect();

    w_.SetEnabled(MainCtl::BaseLineCheckBox, gbFullOperation);
    w_.SetEnabled(MainCtl::SurfaceTestCheckBox, gbFullOperation);
    prompt().SetBusyPointer(false);
}

void MainFrame::Form_Activate() {
    MainWindowState& s = w_.State();
    if (!s.mbFirstActivation) return;
    try {
        InitMainUI();
        s.mbFirstActivation = false;
        // The window stays as start-up left it: disabled until the ready state enables it, a
        // start-up gauge zeroing included.
        w_.SetEnabled(MainCtl::SonicClickMacroInfoBtn,
                      gTestState == -2 && w_.Value(MainCtl::SelectMacrosCheckBox) == 1);
        if (w_.Enabled(MainCtl::SSTab1)) w_.SetFocus(MainCtl::SSTab1);
    } catch (const std::exception& e) {
        modUtils::ReportError(0, QStringLiteral("frmMain.Activate"), QString::fromUtf8(e.what()));
    }
}

void MainFrame::SSTab1_Click(int previousTab) {
    MainWindowState& s = w_.State();
    const int tab = w_.Tab();
    if (s.mbFirstActivation || previousTab == tab || s.mbTabChanging) return;
    s.mbTabChanging = true;
    try {
        const MainWindowLogic::TabProcedures& leaving = w_.Procedures(previousTab);
        if (leaving.leave && !leaving.leave()) {
            w_.SetTab(previousTab);  // its Click is the guarded one
            s.mbTabChanging = false;
            return;
        }
        const MainWindowLogic::TabProcedures& entering = w_.Procedures(tab);
        if (entering.enter) entering.enter();
    } catch (const std::exception& e) {
        // A tab change that fails leaves the window in no known state: the program
        // ends, the heater put off before the message.
        BeginFatalEnd(1, QStringLiteral("SSTab1_Click"));
        MsgBox(QStringLiteral("Error in SSTab1_Click: ") + QString::fromUtf8(e.what()));
        EndProgram(1, QStringLiteral("SSTab1_Click"));
    }
    s.mbTabChanging = false;
}

void MainFrame::EnableTabs(bool enable) {
    // A repeating test locks the tabs from its start to its end, the waits between its loops
    // included: no tab's entry or leave stops the acquisition while the series runs.
    if (gLoopCount > 0) enable = false;
    const int showing = w_.Tab();
    for (int tab = 0; tab < kTabCount; ++tab) {
        bool on;
        if (!gbFullOperation)
            on = tab == kTabTest;
        else
            on = tab == showing || enable;
        if (gbDemoMode && (tab == kTabCalibration || tab == kTabSetup)) on = false;
        w_.SetTabEnabled(tab, on);
    }
}

bool MainFrame::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    switch (key) {
        case Qt::Key_F1:
            modHelp::ShowHelp(modHelp::kHelpMain);
            return true;
        case Qt::Key_F3:
            if (!alt) return false;
            if (w_.Tab() == kTabSetup) prompt().ShowForm(QStringLiteral("frmSensorOptions"), {});
            return true;
        case Qt::Key_F5:
            // The regulator calibration commands pressures and changes its factors: only
            // in full operation, with nothing running and no wizard open (its second pass
            // runs with the request state back at 0).
            if (alt && gPressRegCalState == 0 && !PressRegCalibration::Open() && gbFullOperation)
                PressRegCalibration::Request();
            return false;
        case Qt::Key_F6:
            if (!alt) return false;
            gbKeepThickness = !gbKeepThickness;
            return true;
        case Qt::Key_F10:
            // The gauge table stops the acquisition and takes the calibration step over: only
            // with no step running (a heater step drives the heater on the ticks).
            if (!alt || !gbCalib || gCalibState != 10) return false;
            if (modUtils::MayStart(modUtils::Starting::GaugeTable, modUtils::AskedBy::Operator))
                NonlinearGaugeCalibration();
            return true;
        case Qt::Key_F12:
            if (!alt) return false;
            // In the idle calibration the key switches the power stage on, through the gate: a key
            // given during a step (the diagnostic readouts' key there) and held while the step
            // ended switches nothing on.
            if (gbCalib && gCalibState == 10) {
                if (modUtils::MayStart(modUtils::Starting::HeaterStage, modUtils::AskedBy::Operator))
                    modUtils::HeaterPowerOnOff(true);
                return false;
            }
            gbDiagDisplay = !gbDiagDisplay;
            w_.SetOptionalDisplay();
            return true;
        default:
            return false;
    }
}

void MainFrame::NonlinearGaugeCalibration() {
    modDasCalls::StopADReads();
    gCalibState = 5;
    prompt().ShowForm(QStringLiteral("frmNonLinLVDTCal"), {});
    gCalibState = 10;
    w_.SetText(MainCtl::txtMsg, QString());
    w_.SetEnabled(MainCtl::SonicClickStopCalibBtn, false);
    w_.SetEnabled(MainCtl::SonicClickCalibTabHelpBtn, true);
    gbTerminatePending = true;
    w_.EnableCalUI(false);
    w_.EnableTabs(true);
}

void MainFrame::TabHelpButton_Click(int tab) {
    if (tab >= 0 && tab < kTabCount) modHelp::ShowHelp(kHelpContexts[tab]);
}

void MainFrame::Form_QueryUnload() {
    if (gbDemoMode) EndProgram(0, QStringLiteral("Form_QueryUnload"));
    prompt().CloseForm(QStringLiteral("frmMacroDataCompare"));
    if (gbExitRequest || gbStopRequest) return;
    gbExitRequest = true;
    prompt().ShowModeless(QStringLiteral("frmTerminateTest"),
                          {{QStringLiteral("Mode"), QStringLiteral("Exit")}});
}

void MainFrame::EndOrvalis() {
    if (w_.Tab() == kTabSetup && w_.Procedures(kTabSetup).leave) w_.Procedures(kTabSetup).leave();
    modDasCalls::FreeADBuffer();
    EndProgram(0, QStringLiteral("EndOrvalis"));
}
