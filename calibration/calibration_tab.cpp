/*
 * Drives the Calibration tab. Entering holds acquisition, sets calibration mode with gCalibState
 * 10, clears the done flags and record lines, and resets the current step once. The CAL buttons
 * then set gCalibState, and the tick's calibration steps act on that value. Each button's look
 * follows gCalDone through RefreshCalUI and GrayOutOtherCalBtns, and mbCalButtonsReady records
 * whether the other buttons are grayed. Quit and a complete calibration both end in
 * StopCalibration, which zeroes the analog command, switches the heater off and frees the tabs.
 * Leaving the tab writes the system file, and the tab stays when that write fails.
 */
#include "calibration/calibration_tab.h"

#include <QDir>
#include <QUrl>

#include "calibration/cal_record.h"
#include "calibration/calibration_globals.h"
#include "calibration/heater_vi_cal.h"
#include "calibration/tc_calibration.h"
#include "core/calibration_services.h"
#include "core/diagnostic_package.h"
#include "core/globals.h"
#include "core/help.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "sequencer/termination.h"

namespace {

// There are six CAL buttons for gCalDone slots 0..5. Slot 6 has no button, so the loops over
// buttons stop before it.
constexpr int kCalButtons = 6;
// A gTcCalType of this value gets no search message when a thermocouple step starts, and the TC
// Cal Test button refuses it.
constexpr short kManualCalibrator = 4;
const QString kCrLf = QStringLiteral("\r\n");

// Joins with CR LF between lines and none after the last, so {"a","b"} gives "a\r\nb".
QString Lines(const QStringList& lines) { return lines.join(kCrLf); }

}  // namespace

void CalibrationTab::SetDesignValues(MainWindowControls& view) {
    for (int i = 0; i < kCalButtons; ++i) view.SetText(CalButton(i), QStringLiteral("CAL"));
    // The gauge-zeroing button and How To button 3 start hidden. The loop below still gives button
    // 3 its caption.
    view.SetVisible(CalButton(2), false);
    view.SetVisible(HowToButton(3), false);
    for (int i = 1; i <= 4; ++i) view.SetText(HowToButton(i), QStringLiteral("How To..."));
    // Both meter entries start locked. EnableCalUI(true) later unlocks only entry 0.
    for (int i = 0; i < 2; ++i) view.SetLocked(MeterEntry(i), true);
}

// ---- Entering and leaving the tab -------------------------------------------------------

void CalibrationTab::EnterInstCalib() {
    // Acquisition stays held through the whole set-up and restarts at the end only outside demo
    // mode.
    modDasCalls::StopADReads();
    w_.EnableTabs(false);
    w_.SetText(MainCtl::HobbsMeter, QString());

    gbCalib = true;
    SettlePcmChoice();
    // Idle calibration: this is the state in which a CAL press starts a step. It must be set
    // before the I_Cal call below, so that I_Cal takes its reset path.
    gCalibState = 10;
    gbTerminatePending = false;
    gFinalR = 0;
    mbCalibrationRuns = true;

    WriteCalTextMsg(QStringLiteral("CAUTION: Turn Conduvant OFF when connecting or unconnecting") + kCrLf +
                    QStringLiteral("the top-cover or rear-panel calibration connectors."));

    // With every flag cleared, RefreshCalUI below shows all buttons as CAL and IsCalFinished is
    // false, so entering never finishes a calibration.
    gCalDone.fill(false);
    modTcCal::ClearTcCalLines();
    modTcCal::NewCalFileName(false);

    gTestState = 0;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("EnterInstCalib: "));
    gBatchIndex = 0;
    w_.UpdateTestStatus(gTestState);
    modUtils::ResetPressTrip();

    // On and at once off again through the current step's reset.
    modUtils::HeaterPowerOnOff(true);
    calibrationSvc().I_Cal();

    // EnableCalUI runs first. RefreshCalUI(true) then empties the meter entries and ungrays the
    // buttons, which sets mbCalButtonsReady.
    EnableCalUI(true);
    RefreshCalUI(true);

    const QString hours = modFileUtils::HobbsMeterUpdate(QStringLiteral("0"));
    // An empty meter answer leaves the box empty. Any other answer is shown through the "#" format
    // as a whole number.
    w_.SetText(MainCtl::HobbsMeter,
               hours.isEmpty() ? QString() : Vb::Format(hours.toDouble(), QStringLiteral("#")));
    w_.SetEnabled(MainCtl::SonicClickStopCalibBtn, true);
    w_.SetEnabled(MainCtl::SonicClickCalibTabHelpBtn, false);
    if (!gbDemoMode) modDasCalls::StartADReads();
}

bool CalibrationTab::ExitInstCalib() {
    try {
        modDasCalls::StopADReads();
        // The heater is off before the file is written: a message about the file waits
        // with the heater safe.
        const bool heaterStepRan = modUtils::HeaterStepRuns();
        modTcCal::EndHeaterSteps();
        // A failed write keeps the tab: false goes back to the caller with the state as
        // StayAfterFailedLeave leaves it.
        if (!modFileUtils::ReadWriteSysFile(false)) {
            StayAfterFailedLeave(heaterStepRan);
            return false;
        }
        gbTerminatePending = true;
        gCalibState = 10;
        // Test state -2 is logged and shown only after a successful write.
        gTestState = -2;
        modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("ExitInstCalib: "));
        w_.UpdateTestStatus(gTestState);
        return true;
    } catch (const std::exception&) {
        modUtils::HeaterPowerOnOff(false);
        w_.EnableTabs(true);
        return false;
    }
}

// The tab stays and the calibration goes on as it was, its checks in force: a heater step
// that the leave switched off ends as a fault ends one, and a running calibration gets its
// ticks back.
void CalibrationTab::StayAfterFailedLeave(bool heaterStepRan) {
    // Only one of the two runs. When a heater step ran, the fault ending takes it over. Otherwise
    // reads restart only while the calibration is still running.
    if (heaterStepRan)
        modTcCal::EndHeaterStepAfterFault();
    else if (mbCalibrationRuns)
        modDasCalls::StartADReads();
    w_.EnableTabs(true);
}

// ---- The calibration buttons ------------------------------------------------------------

void CalibrationTab::GrayOutOtherCalBtns(short index, bool gray) {
    // Graying disables every button except index and leaves index as it was, so index -1 disables
    // all six. Ungraying ignores index and enables only the buttons whose step is not done.
    for (int j = 0; j < kCalButtons; ++j) {
        if (gray && j != index) w_.SetEnabled(CalButton(j), false);
        if (!gray && !gCalDone[size_t(j)]) w_.SetEnabled(CalButton(j), true);
    }
    // False while grayed. The TC Cal Test button refuses to open while this is false.
    mbCalButtonsReady = !gray;
}

void CalibrationTab::SetCalBtnState(int index, bool done) {
    w_.SetEnabled(CalButton(index), !done);
    w_.SetText(CalButton(index), done ? QStringLiteral("DONE") : QStringLiteral("CAL"));
}

void CalibrationTab::RefreshCalUI(bool reset) {
    if (reset)
        for (int i = 0; i < 2; ++i) w_.SetText(MeterEntry(i), QString());
    for (int j = 0; j < kCalButtons; ++j) {
        const bool done = gCalDone[size_t(j)];
        SetCalBtnState(j, done);
        // Any done button clears the How To flag.
        if (done) mbHowToDisplayed = false;
    }
    // When the required steps are all done, FinishCalibration stamps the date and stops the
    // calibration.
    if (IsCalFinished()) FinishCalibration();
    // Runs after FinishCalibration too, so buttons whose step is not done are enabled again and
    // mbCalButtonsReady is set.
    GrayOutOtherCalBtns(0, false);
}

void CalibrationTab::EnableCalUI(bool enable) {
    // A done button stays disabled even when enabling. Disabling leaves the entries' lock state
    // unchanged.
    for (int j = 0; j < kCalButtons; ++j) w_.SetEnabled(CalButton(j), !gCalDone[size_t(j)] && enable);
    for (int i = 0; i < 2; ++i) w_.SetEnabled(MeterEntry(i), enable);
    if (enable) {
        w_.SetLocked(MeterEntry(0), false);
        // Only the voltage entry (0) becomes typeable. The current entry stays locked while
        // enabled.
        w_.SetLocked(MeterEntry(1), true);
    }
}

bool CalibrationTab::IsCalFinished() const { return CalibrationFinished(); }

void CalibrationTab::WriteCalTextMsg(const QString& text) { w_.SetText(MainCtl::txtMsg, text); }

void CalibrationTab::EnableIcalBtn(bool enable) { w_.SetEnabled(CalButton(1), enable); }

void CalibrationTab::SonicClickCalBtn_Click(int index) {
    // A press on a done button is ignored. The bound check keeps an index of 7 or more away from
    // gCalDone.
    if (index >= 0 && index < int(gCalDone.size()) && gCalDone[size_t(index)]) return;
    if (modUtils::TesterNotPowered(true)) return;
    // A press is accepted when idle (10), during the current step (2 or -2), or during the voltage
    // step (1 or -1) on the second model only. With a thermocouple running (4), for example, the
    // press is ignored.
    const bool accepted = gCalibState == 10 || gCalibState == 2 || gCalibState == -2 ||
                          ((gCalibState == 1 || gCalibState == -1) && gbSecondModel);
    if (!accepted) return;
    // In the idle calibration the press starts a step: it passes the gate, which refuses one given
    // before the state it would act on was shown (a CAL pressed to take a level's reading, held
    // while the step ended).
    if (gCalibState == 10 && index != 2 &&
        !modUtils::MayStart(
            index <= 1 ? modUtils::Starting::HeaterStep : modUtils::Starting::ThermocoupleStep,
            modUtils::AskedBy::Operator))
        return;

    // A heater step first tries again any output that refused its last write; while one
    // still refuses, or while the parameter file's chiller limits are unsound or cross,
    // the step does not start.
    if ((index == 0 || index == 1) && gCalibState == 10 &&
        (!modUtils::HeaterOutputsAnswer() || !modUtils::ChillerLimitsOk()))
        return;
    switch (index) {
        case 0:
            // A second press while the voltage step runs turns 1 into -1 and returns without
            // touching the buttons, which are already grayed.
            if (gCalibState == 1 && gbSecondModel) {
                gCalibState = -1;
                return;
            }
            // A chiller that would not switch on leaves the state at 10 and the buttons restored,
            // so nothing is grayed.
            if (!StartHeaterStep(index, 1)) return;
            break;
        case 1:
            // In any model, a press during the current step turns 2 into -2 and returns.
            if (gCalibState == 2) {
                gCalibState = -2;
                return;
            }
            if (!StartHeaterStep(index, 2)) return;
            break;
        case 2:
            break;  // gauge zeroing runs only at start-up
        case 3:
        case 4:
        case 5:
            StartThermocoupleStep(index);
            break;
        // An index outside 0..5 makes the calibration idle, and the buttons are still grayed
        // below.
        default:
            gCalibState = 10;
            break;
    }
    // Grays every button but the pressed one and clears mbCalButtonsReady. After StartHeaterStep
    // this repeats what it already did.
    GrayOutOtherCalBtns(short(index), true);
}

void CalibrationTab::StartThermocoupleStep(int index) {
    // With no calibrator found yet, the type form is shown with reads held. Aborting it returns
    // before the state changes.
    if (!gbTcCalFound) {
        modDasCalls::StopADReads();
        prompt().ShowForm(QStringLiteral("frmTcCalType"), {});
        modDasCalls::StartADReads();
        if (gbUserAbort) return;
    }
    w_.SetEnabled(CalButton(index), false);
    if (gTcCalType != kManualCalibrator) {
        WriteCalTextMsg(QStringLiteral(" ... searching for Tc Calibrator ..."));
        prompt().SetBusyPointer(true);
        modUtils::Delay(0.25f);
    }
    // Buttons 3..5 give channels 1..3; button 4, for example, gives channel 2.
    gTcCalChannel = short(index - 2);
    // State 4 with step 0 leaves the channel to the tick's thermocouple procedure from its first
    // stage.
    gCalibState = 4;
    gTcCalStep = 0;
}

// ---- How To, Quit and the end of a calibration -------------------------------------------

void CalibrationTab::SonicClickHowToBtn_Click(int index) {
    ShowCalHowTo(index);
    mbHowToDisplayed = true;
}

void CalibrationTab::ShowCalHowTo(int index) {
    // Cleared first, so How To indexes other than 1, 2 and 4 leave the message box empty.
    WriteCalTextMsg(QString());
    switch (index) {
        case 1:
            WriteCalTextMsg(Lines(
                {"Voltage Calibration: ", "   a) Connect the Refcalor to the rear panel calibration port.",
                 "   b) Use a DVM to measure the ZOV Cal-Fixture Voltage.",
                 "   c) Enter the measured voltage in the voltage entry box.", "   d) Hit the CAL button. ",
                 "      (This procedure takes about 1 minute. (Manual Sect 9.2 for more info.)"}));
            break;
        case 2:
            WriteCalTextMsg(Lines(
                {"Current Calibration:", "   a) Connect the Refcalor to the rear-panel calibration port.",
                 "   b) Hit the Current CAL button.",
                 "   c) With DVM, measure millivolts at Refcalor Current terminals.",
                 "   d) Enter measured millivolts divided by 10 in current entry box.",
                 "   e) Hit the Current Cal button again.",
                 "   f) Repeat measurement & entry for each current level.",
                 "      (This procedure takes about 2 minutes.)",
                 "   g) When done, replace the rear panel calibration port shorting connector.",
                 "      (See Instruction Manual Sect 9.2 for more info.)"}));
            break;
        case 4: {
            // The program-specific connector lines and duration are interleaved with the shared
            // steps in a) to f) order.
            const TcHowToWiring wiring = ThermocoupleHowToWiring();
            WriteCalTextMsg(
                Lines({"Thermocouple Calibration:", wiring.connect, wiring.calibratorPort,
                       "   c) Connect the TC Calibrator to Refcalor TC #1.",
                       "   d) Hit CAL button to commence calibration.",
                       "   e) When done, repeat steps b) and c) for TC #2 and TC #3.", wiring.reconnect,
                       wiring.duration, "      (See Instruction Manual Sect 9.2 for more info.)"}));
            break;
        }
        default:
            break;
    }
}

void CalibrationTab::SonicClickStopCalibBtn_Click() {
    // A thermocouple channel ends only when the question is answered Yes: answered No, it runs
    // on as it was, its windows with it.
    const bool channelRuns = gCalibState == 4 && !gbExitRequest;
    if (!channelRuns) EndRunningStep();
    // During an exit request, Quit only ends the running step.
    if (gbExitRequest) return;
    gbStopRequest = true;
    modDasCalls::StopADReads();
    // A step that was running is over: its heater outputs go off with it.
    modTcCal::EndHeaterSteps();
    // The question is asked only when a required step is missing. Answering No clears the stop
    // request, restarts reads and lets the calibration go on.
    if (!IsCalFinished() &&
        MsgBox(QStringLiteral("Not all calibration steps have been completed!") + kCrLf +
                   QStringLiteral("Do you want to exit?"),
               Vb::vbYesNo | Vb::vbExclamation, QStringLiteral("Incomplete Calibration Alert")) == Vb::vbNo) {
        gbStopRequest = false;
        modDasCalls::StartADReads();
        return;
    }
    if (channelRuns) EndRunningStep();
    for (int i = 0; i < 5; ++i) w_.SetText(CalDataBox(i), QString());
    // Index -1 matches no button, so all six are disabled.
    GrayOutOtherCalBtns(-1, true);
    w_.SetText(MainCtl::TestStatus1, QStringLiteral("Stopped"));
    StopCalibration();
}

// Quit ends the step that runs; a thermocouple channel's windows close with it.
void CalibrationTab::EndRunningStep() {
    modTcCal::QuitTcChannel();
    gCalibState = 10;
    WriteCalTextMsg(QString());
}

void CalibrationTab::StopCalibration() {
    gCalibState = 10;
    w_.SetEnabled(MainCtl::SonicClickStopCalibBtn, false);
    w_.SetEnabled(MainCtl::SonicClickCalibTabHelpBtn, true);
    EnableDiagnosticPackageButton();
    mbCalibrationRuns = false;
    // Set here as well as when leaving the tab.
    gbTerminatePending = true;
    EnableCalUI(false);
    float zero = 0;
    // The analog command goes to zero before the heater power is cut.
    modUtils::WriteAnalogCommand(zero, 0);
    modUtils::HeaterPowerOnOff(false);
    w_.EnableTabs(true);
    // Cleared last, so the stop request covers the whole teardown, including the one
    // FinishCalibration starts.
    gbStopRequest = false;
}

void CalibrationTab::FinishCalibration() {
    // Guarded because this is public and can be called before every required step is done.
    if (!IsCalFinished()) return;
    // Month-day-year with two-digit fields. The same text goes to the parameter file, the status
    // bar and the date box.
    const QString today = AppClock().Now().toString(QStringLiteral("MM-dd-yyyy"));
    SysParams[kSp_CalibrationDate] = today;
    // Its result is not checked. The completion message follows either way.
    modFileUtils::ReadWriteSysFile(false);
    w_.SetStatusText(1, QStringLiteral("Date of Last System Calibration: ") + today);
    w_.SetStatusText(2, w_.CalibrationStatusText());
    w_.SetText(MainCtl::TxtCalibrationDateFld, today);
    // The stop request and the held reads come before StopCalibration, which clears the request at
    // its end.
    gbStopRequest = true;
    modDasCalls::StopADReads();
    WriteCalTextMsg(
        QStringLiteral("Calibration complete!!") + kCrLf +
        QStringLiteral("The certficate is stored in 'Calib' within the Orvalis Data Folder.  ") + kCrLf +
        QStringLiteral("A new Baseline Test should now be performed and used for future testing."));
    StopCalibration();
    // Comes after StopCalibration, so the baseline re-tick is asked only for a calibration that is
    // complete and stopped.
    RequestBaselineReTick();
}

// ---- The other buttons ------------------------------------------------------------------

void CalibrationTab::SonicClickBrowseBtn_Click() {
    const QString folder = modTcCal::CalFolder();
    // A missing folder and a folder the system cannot open give different messages. The second
    // names the folder.
    if (!QDir(folder).exists())
        MsgBox(QStringLiteral("No Calibration Data found for this Instrument!"));
    else if (!modHelp::OpenUrl(QUrl::fromLocalFile(folder)))
        MsgBox("The calibration folder could not be opened: no file manager was found to show " + folder,
               Vb::vbExclamation, QStringLiteral("Calibration Data"));
}

void CalibrationTab::SonicClickTCCalTestBtn_Click() {
    // False while other buttons are grayed for a running step, and also until the first
    // RefreshCalUI.
    if (!mbCalButtonsReady) {
        MsgBox(
            QStringLiteral("TC Calibrator Testing is not available during other calibration procedures..."));
        return;
    }
    if (!gbTcCalFound) {
        prompt().ShowForm(QStringLiteral("frmTcCalType"), {});
        if (gbUserAbort) return;
    }
    // Types 0..3 open the test window and type 4 gets a message. Any other value, including a
    // negative one, does nothing.
    if (gTcCalType >= 0 && gTcCalType < kManualCalibrator)
        prompt().ShowForm(QStringLiteral("frmTcCalTest"), {});
    else if (gTcCalType == kManualCalibrator)
        MsgBox(QStringLiteral("No communication protocol available this type of Tc calibrator"), Vb::vbOKOnly,
               QStringLiteral("Invalid Tc Calibrator Type"));
}

void CalibrationTab::SonicClickPsykraTestBtn_Click() {
    prompt().ShowForm(QStringLiteral("frmPsykraTest"), {});
}

// Passes whether the calibration still runs.
void CalibrationTab::CmdRuderOz_Click() { modRuderOz::MakeDiagnosticPackage(mbCalibrationRuns); }

void CalibrationTab::VIEntry_Change(int index) {
    const MainCtl box = MeterEntry(index);
    const QString text = w_.Text(box);
    const modUtils::NumericEntry entry = modUtils::CheckNumericEntry(text, w_.SelStart(box));
    if (entry.beep) prompt().Beep();
    // When the checked text equals the typed text, the box is left alone. Otherwise it is replaced
    // and the caret goes where the check puts it.
    if (entry.text == text) return;
    w_.SetText(box, entry.text);
    w_.SetSelStart(box, entry.caret);
}
