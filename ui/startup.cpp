/*
 * Runs the program's start-up in a fixed order and leaves it either in gauge zeroing or in the
 * ready state with the main window enabled. Main takes a lock file in the data root, sets the
 * version and folders, and calls Steps. Steps reads the system parameter file, checks the
 * settings, offers updates, checks the program series, shows the warm-up message, loads the main
 * window and then starts zeroing or calls EnterReadyState. Steps adds a letter to trace as each
 * phase begins, so an exception caught in Main is reported under MainProcedureName(trace), which
 * shows how far start-up came. Refusals end the program through EndWith or EndProgram instead of
 * returning.
 */
#include "ui/startup.h"

#include <QLockFile>
#include <memory>

#include "core/calibration_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/help.h"
#include "core/leftover_files.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/notices.h"
#include "core/program_identity.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/startup_steps.h"
#include "core/sysparam_backups.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/update_install.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/start_gate.h"
#include "sequencer/state_machine.h"
#include "sequencer/termination.h"
#include "sequencer/thickness_adjustment.h"

namespace modControl {
namespace {

// Null while no lock is held: before TakeInstanceLock, after ReleaseInstanceLock or the registered
// reset, and when the data root could not hold a lock file. Main tests it before removing leftover
// temporary files.
std::unique_ptr<QLockFile> gInstanceLock;

void ResetStartupGlobals() { gInstanceLock.reset(); }
// The bool exists only so that RegisterGlobals runs during static initialisation and records the
// reset function.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetStartupGlobals);

// One program per data root: a second start would share the instrument and its files.
bool TakeInstanceLock() {
    // WithSlash ensures a separator before the lock file name, whether or not DataRoot ends in
    // one.
    gInstanceLock = std::make_unique<QLockFile>(Paths::WithSlash(Paths::DataRoot()) + "Orvalis.lock");
    gInstanceLock->setStaleLockTime(0);  // a lock whose program is gone is taken over
    // A zero timeout makes tryLock return at once instead of waiting for the other holder.
    if (gInstanceLock->tryLock(0)) return true;
    // Only LockFailedError means another process holds the lock; other errors, such as an
    // unwritable folder, count as success but leave gInstanceLock null.
    const bool heldByAnother = gInstanceLock->error() == QLockFile::LockFailedError;
    gInstanceLock.reset();
    // A data root that cannot hold the lock is reported by the folder step that follows.
    return !heldByAnother;
}

// Marked noreturn so that callers such as CheckProgramSeries and Steps need no return after a
// refusal.
[[noreturn]] void EndWith(const QString& text, const QString& title) {
    EndProgramWithMessage(text, Vb::vbOKOnly, title);
}

// Update reminder and the offer of an archive fetched from it.
void UpdateSteps() {
    // The reminder is due only when the operator keeps it on and at least 90 days have passed: a
    // date 100 days back shows the form, 60 days back does not. The date is reset to today
    // whenever the form is shown, so the next reminder comes 90 days later.
    if (gbUpdateStatus && modUtils::DaysSinceDate(gsUpdateDate) >= 90) {
        const QVariant reminder = prompt().ShowForm(QStringLiteral("frmSystemSoftwareUpdate"),
                                                    {{"UpdateReminder", gbUpdateStatus}});
        // An invalid result from the form leaves gbUpdateStatus as it was.
        if (reminder.isValid()) gbUpdateStatus = reminder.toBool();
        gsUpdateDate = modIO::ShortDateText(AppClock().Now().date());
    }
    // Without a matching archive in the LiveUpdate folder, no install is offered.
    if (!modUtils::IsFile(gsCommonDataPath + "LiveUpdate/Orvalis*.zip")) return;
    const QVariant updating = prompt().ShowForm(QStringLiteral("frmSystemSoftwareInstall"), {});
    if (!updating.toBool()) return;
    // False writes the settings file, as the read with true earlier in Steps loads it; this keeps
    // the settings current before the installer is started.
    modIO::ReadWriteOrvalisIni(false);
    modLiveUpdate::StartInstaller();
}

// The parameter file's model, then the instrument's, must be one this program drives.
void CheckProgramSeries() {
    // The instrument is asked only when the parameter file's model is accepted, so the first
    // refusal found is the one shown.
    QString refusal = ProgramSeriesRefusal(QString::fromLatin1(ProgramName()));
    if (refusal.isEmpty()) refusal = InstrumentRefusal();
    if (!refusal.isEmpty()) EndWith(refusal, QStringLiteral("Hardware-Software Incompatibility"));
}

// Steps after the folders are known; the trace letters say how far start-up came.
void Steps(QString& trace) {
    // The system parameter file; a missing, unreadable or damaged one ends the program.
    if (!modFileUtils::ReadWriteSysFile(true, false, modFileUtils::SysFileFailure::kEndsProgram))
        EndWith(QStringLiteral("Orvalis software will now abort!"),
                QStringLiteral("Invalid System Parameter File"));

    // The letters mark phases reached: a failure after 'C' but before 'D' reports as
    // "modControl.Main ABC" in Orvalis_MC.
    trace += 'A';
    if (!modGetLocalInfo::RegionalSettingsOk()) {
        // The fatal end is begun before the warning form is shown, and the program ends only after
        // the form closes.
        BeginFatalEnd(1, QStringLiteral("Regional settings"));
        prompt().ShowForm(QStringLiteral("frmSystemRegionalSettingsWarning"), {});
        EndProgram(1, QStringLiteral("Regional settings"));
    }
    modPriority::SetHighPriority();
    // Cleared here so the termination dialog opens in test mode, not exit mode, until a close of
    // the window sets it again.
    gbExitRequest = false;
    gbPdfReader = modHelp::PdfReaderInstalled();
    if (!gbPdfReader) prompt().ShowForm(QStringLiteral("frmSystemAcrobatInstallPrompt"), {});

    trace += 'B';
    modUtils::CheckExcelInstalled();
    modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
    CleanUpdateFolder();
    // Read after the update folder is cleaned and before UpdateSteps, which uses the update status
    // and date loaded from it.
    modIO::ReadWriteOrvalisIni(true);

    trace += 'C';
    UpdateSteps();

    trace += 'D';
    // A screen that fails the video mode check ends the program with code 1 before any window is
    // shown.
    if (!modUtils::VideoModeOk()) EndProgram(1, modUtils::kScreenTooSmall);
    modFileUtils::HobbsMeterUpdate(QStringLiteral("0.00"));
    // The form is offered only when the sleeve expiry is below the hour meter. If the operator
    // accepts, the expiry is moved 100 hours past the meter, for example 1250 hours to 1350, and
    // the file is written at once.
    if (SysParamNum(kSp_SleeveExpiration) < gHobbsHours &&
        prompt().ShowForm(QStringLiteral("frmSleeveReplace"), {}).toBool()) {
        SysParams[kSp_SleeveExpiration] = double(gHobbsHours) + 100;
        modFileUtils::ReadWriteSysFile(false);
    }
    // First check, against the parameter file as it was read.
    CheckProgramSeries();

    trace += 'E';
    // Full operation is the default, and ApplyChoice can lower it; with no password set, or in
    // demo mode, it stays full.
    gbFullOperation = true;
    if (!SysParamText(kSp_Password).isEmpty() && !gbDemoMode)
        modOperationMode::ApplyChoice(prompt().ShowForm(QStringLiteral("frmEnterPassword"), {}));
    // The backup chooser comes after the operation mode, so a backup without a password
    // never opens full operation; a backup of another instrument is checked again.
    modFileUtils::CheckSysparamBackups();
    // Checked again because the backup chooser can replace the parameters that were checked
    // before.
    CheckProgramSeries();
    CopyDataFilesAtStart();
    gbDemoMode = false;
    gFixedPower = 0;
    gbGaugeQual = false;
    ChooseEnclosureSensor();
    // With warnings switched on, an unacknowledged form ends the program with code 0, not as a
    // failure.
    if (gbWarningsStatus && !prompt().ShowForm(QStringLiteral("frmSystemWarnings"), {}).toBool())
        EndProgram(0, QStringLiteral("Operational warnings not acknowledged"));
    modSound::PlaySoundFile(QStringLiteral("TurnON.wav"));

    trace += 'F';
    StartElapsedTimeAndThicknessAdjustment();
    prompt().SetBusyPointer(true);
    // The message carries a 20000 ms (20 s) timer but is also closed explicitly once the delay or
    // DAS set-up below has run.
    prompt().ShowModeless(QStringLiteral("frmSystemMessage"),
                          {{"message", "Please allow the Conduvant to warm-up for 15 minutes prior to use!"},
                           {"caption", "Initial Warm-up Warning"},
                           {"timerMs", 20000}});

    trace += 'G';
    // New-series instruments wait 2 s and then initialise the DAS; other series only wait 5 s.
    if (gbNewSeries) {
        modUtils::Delay(2);
        modDasCalls::InitializeDAS();
    } else {
        modUtils::Delay(5);
    }
    prompt().CloseForm(QStringLiteral("frmSystemMessage"));

    trace += 'H';
    prompt().SetBusyPointer(false);
    if (!gbDemoMode) prompt().ShowForm(QStringLiteral("frmPsykraTest"), {});
    prompt().SetBusyPointer(true);
    // Runs before the main window loads, so gbComPortsFound is set when the chiller control option
    // is enabled below.
    modChiller::InitialSerialPortTests();
    // One hour past the current second of the day, rounded half to even: 36000.5 s plus 3600 gives
    // 39600.5, which rounds to 39600.
    gChillerOffTime = static_cast<int>(Vb::RoundHalfEven(AppClock().SecondsOfDay() + 3600));

    // The main window: its load puts the test state to ready without a log line.
    MainWindowServices& window = frmMainSvc();
    // Set before Form_Load to the same value EnterTest gives it, so the load finds the test state
    // already set.
    gTestState = -2;
    window.Form_Load();
    // The window stays disabled through zeroing or until EnterReadyState enables it.
    window.SetWindowEnabled(false);
    window.ShowWindow();
    prompt().SetBusyPointer(true);
    modUtils::Delay(0.4f);

    trace += 'I';
    if (gbDemoMode) {
        // In demo mode the parameters are written and then read back before the outputs are
        // touched.
        modFileUtils::ReadWriteSysFile(false);
        modFileUtils::ReadWriteSysFile(true);
    }
    // The heater is switched off before any chiller or zeroing step.
    modUtils::HeaterPowerOnOff(false);
    if (!gbDemoMode) {
        // Option 1 of the chiller control group can be chosen only when the serial port tests
        // found ports.
        window.SetOptionEnabled(MainCtl::ChillerControl, 1, gbComPortsFound);
        window.SetValue(MainCtl::ChillerControl, Vb::CInt(SysParamNum(kSp_ChillerControl)));
        window.SetVisible(MainCtl::SonicClickChillerOnBtn, false);
        gbCalib = prompt().ShowForm(QStringLiteral("frmGaugeNullOption"), {}).toBool();
    }

    trace += 'J';
    // When zeroing starts, Steps returns here; zeroing brings the ready state at its end, so
    // EnterReadyState must not run now.
    if (gbCalib && StartGaugeZeroing()) return;
    // Refused, the zeroing is skipped; once the end has begun nothing more starts.
    gbCalib = false;
    // Once the program's end has begun, the ready state is not entered.
    if (EndBegun()) return;
    // With no LDT calibration points the operator is warned, but start-up goes on.
    if (SysParamNum(kSp_LDTpts) == 0) prompt().ShowForm(QStringLiteral("frmSystemLDTCalWarning"), {});
    EnterReadyState();
    window.SetFocus(MainCtl::SSTab1);
}

}  // namespace

// The lock file is released when the QLockFile is destroyed.
void ReleaseInstanceLock() { gInstanceLock.reset(); }

void Main() {
    // Stays true if a step ends the program; it is cleared only when Steps returns normally.
    gbStartingUp = true;
    QString trace;
    // Both catch blocks begin the fatal end, report under the traced procedure name and end with
    // code 1; OrvalisError gives its description, other exceptions give what().
    try {
        if (!TakeInstanceLock())
            EndWith(QStringLiteral("Error: Only one Orvalis session allowed!"),
                    QStringLiteral("Multiple Orvalis Instance Warning"));
        gsVersion = VersionText();
        // The folders must be known before the test log hold and the leftover removal, which use
        // gsCommonDataPath.
        modFileUtils::SetFolderPaths();
        // A report before the launch record reaches the operator, not the last run's log.
        modFileUtils::HoldTestLogUntilLaunch();
        // Only the program holding the lock may take a temporary file for a leftover.
        if (gInstanceLock) modFileUtils::RemoveLeftoverTempFiles(gsCommonDataPath);
        Steps(trace);
    } catch (const OrvalisError& e) {
        BeginFatalEnd(1, e.Description());
        modUtils::ReportError(modUtils::kReportShow, MainProcedureName(trace), e.Description());
        EndProgram(1, e.Description());
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        BeginFatalEnd(1, what);
        modUtils::ReportError(modUtils::kReportShow, MainProcedureName(trace), what);
        EndProgram(1, what);
    }
    gbStartingUp = false;
}

bool StartGaugeZeroing() {
    // A refusal at the start gate returns false before any state changes.
    if (!modUtils::MayStart(modUtils::Starting::GaugeZeroing, modUtils::AskedBy::Program)) return false;
    // Calibration state, thickness adjustment, status and gauge calibration are all set before
    // acquisition starts, so the first reads find zeroing under way.
    gCalibState = 3;
    StartThicknessAdjustment();
    frmMainSvc().UpdateTestStatus(11);
    calibrationSvc().GaugeCalib(true);
    modDasCalls::StartADReads();
    return true;
}

void EnterReadyState() {
    // Demo mode skips every chiller step and only enables the window and enters the test tab.
    if (!gbDemoMode) {
        calibrationSvc().UnloadGaugeNullWait();
        prompt().SetBusyPointer(true);
        SwitchChillerOnForReadyState();
        // A default of 0 counts as unset and becomes 18 °C before the check.
        if (SysParamNum(kSp_ChillerDefaultTemp) == 0) SysParams[kSp_ChillerDefaultTemp] = 18.0;
        const double defaultTemp = SysParamNum(kSp_ChillerDefaultTemp);
        // Only full operation is asked. A stored 20 shows "previously 20°C"; the "#" format prints
        // the value without decimals.
        if (gbFullOperation && defaultTemp != 18) {
            const QString question = "The default chiller setpoint was previously " +
                                     Vb::Format(defaultTemp, "#") +
                                     "°C\r\nThe recommended default setpoint is 18°C\r\n"
                                     "Do you want to restore the recommended setpoint selection?";
            if (MsgBox(question, Vb::vbYesNo, QStringLiteral("Chiller Setting Verification")) == Vb::vbYes) {
                SysParams[kSp_ChillerDefaultTemp] = 18.0;
                // Both the parameter and the global are set, so
                // ApplyDefaultChillerSetPointForReadyState uses 18 at once.
                gChillerDefaultSetPt = 18;
            }
        }
        ApplyDefaultChillerSetPointForReadyState();
    }
    MainWindowServices& window = frmMainSvc();
    // Enabling comes before EnterTest, which resets the tab and restarts acquisition.
    window.SetWindowEnabled(true);
    window.EnterTest();
    modUtils::SetPressureToKitLimit(false);
    prompt().SetBusyPointer(false);
}

}  // namespace modControl
