#include "calibration/heater_vi_cal.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "calibration/cal_record.h"
#include "calibration/calibration_globals.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/results.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"

namespace {

constexpr float kNominalVoltsScale = 5.433f;
constexpr float kScaleTolerance = 0.05f;
constexpr float kVoltageTestAmps = 9;
constexpr float kMinVoltsEntry = 0.1f;
constexpr float kMinAmpsEntry = 0.01f;
constexpr float kMinAmpsShare = 0.85f;
constexpr short kLevels = 5;

const QString kVoltageCalError = QStringLiteral("Voltage-Cal Error");
const QString kCurrentCalError = QStringLiteral("Current-Cal Error");

void HeaterCurrent(float amps) { modUtils::WriteAnalogCommand(amps, 0); }

float Displayed(int box) { return float(Vb::Val(frmMainSvc().Text(CalDataBox(box)))); }
float Entered(int index) { return float(Vb::Val(frmMainSvc().Text(MeterEntry(index)))); }

// The step (1 voltage, 2 current) still runs: a fault met on its way ends it (gCalibState
// 10), and then it goes no further in that tick.
bool StepRuns(short step) { return std::abs(gCalibState) == step; }

// The power stage switched on for the step. False when it stays off (an output refuses,
// the test is being ended) or the step ended meanwhile: the caller ends the step.
bool SwitchStageOnFor(short step) {
    return StepRuns(step) && modUtils::HeaterPowerOnOff(true) && StepRuns(step);
}

QString Percent(float ratio) { return Vb::Format((ratio - 1) * 100, QStringLiteral("#0.00")); }
QString Deviation(float value) { return Vb::Format(value, QStringLiteral(" 0.000;-0.000")); }

// Every ending of the voltage step, also after a failure: the heater goes off with it.
void EndVoltageStep(const QString& message = QString()) {
    modUtils::HeaterPowerOnOff(false);
    HeaterCurrent(0);
    gCalibState = 10;
    gCalWork.VWaitHeadTemp = 0;
    if (!message.isEmpty()) MsgBox(message, Vb::vbOKOnly, kVoltageCalError);
    frmMainSvc().GrayOutOtherCalBtns(0, false);
    modDasCalls::StartADReads();
}

// Too little coolant: the heater goes off as at a second press and the operator is told;
// the caller then ends its step.
bool CoolantFails(bool strict) {
    if (modTcCal::HeaterStepCoolantOk(strict)) return false;
    modDasCalls::StopADReads();
    modUtils::HeaterPowerOnOff(false);
    HeaterCurrent(0);
    modUtils::SetChillerCheckFlow(true, false);
    return true;
}

// The heater's readings in the step's mode (0 before the stage is on): nothing while they
// are plausible, else why the step ends, empty when CheckVIP has told the operator itself.
// A step ends at the first sighting of a fault, which CheckVIP would tell only at its
// second: the step tells it in its own words, and keeps it in the error log with what was
// measured, the heater safe first.
std::optional<QString> HeaterReadingsFault(short mode) {
    if (modUtils::CheckVIP(mode)) return std::nullopt;
    const short fault = modUtils::FaultAwaitingSecondSighting();
    if (fault == 0) return QString();
    EnterSafeState();
    if (fault == modUtils::kPressureFault) {
        // Its text holds the pressures commanded and measured.
        const QString text = modUtils::FaultText(fault);
        modFileUtils::ErrorLog(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(". ")) +
                               ". Heater calibration step ended.");
        return text;
    }
    const QString text =
        QStringLiteral("Voltage/current readings are abnormal which suggests a hardware problem.");
    modFileUtils::ErrorLog(text + " Heater calibration step ended at " +
                           Vb::Format(gVIReadings[1][1], QStringLiteral("0.000")) + " V, " +
                           Vb::Format(gVIReadings[2][1], QStringLiteral("0.000")) + " A.");
    return text;
}

// The thermocouples and the heater's readings before a step switches on: nothing while they
// let it heat, else why they keep it from heating.
std::optional<QString> StartReadingsFault() {
    if (!modUtils::TcAllOk(0))
        return QStringLiteral("Invalid thermocouple readings!  Check mating of top-cover connector");
    // A fault that ended the last step was told there: each press counts it afresh, so it is
    // told again the same way.
    modUtils::AbortErrorsDebounced(0, true);
    return HeaterReadingsFault(0);
}

// False: the stage stayed off or a fault ended the step; the step ends with the heater off.
bool SwitchOnForVoltage() {
    if (!SwitchStageOnFor(1)) return false;
    modUtils::WriteVoltageCalCommand(kVoltageTestAmps);
    if (!StepRuns(1)) return false;
    frmMainSvc().WriteCalTextMsg(QStringLiteral("Enter measured voltage from Refcalor, then hit CAL."));
    frmMainSvc().SetLocked(MeterEntry(0), false);
    frmMainSvc().SetText(MeterEntry(0), QString());
    return true;
}

// A message that ends a heater step: the heater is off while it waits.
void EndingMessage(const QString& text) {
    EnterSafeState();
    MsgBox(text);
}

void CheckAndAdjustVoltage(float minVolts) {
    frmMainSvc().WriteCalTextMsg(QString());
    if (Displayed(0) < minVolts)
        EndingMessage(QStringLiteral("Measured voltage is insufficient for calibration!"));
    else if (Entered(0) < kMinVoltsEntry)
        EndingMessage(QStringLiteral("First enter the measured voltage under 'Actual'!"));
    else
        modTcCal::AdjustVIScale(1);
}

// A current record that was started holds a scale already saved: it is filed even
// when the calibration ends before its last level.
void FileOpenCurrentRecord() {
    if (!gCalWork.ICalRecordOpen) return;
    gCalWork.ICalRecordOpen = false;
    modTcCal::FileVICalData(gICalLines, 2);
}

// The current record's last lines may ask the operator for the reference standards: the
// heater is off before they do.
void FinishCurrentStep() {
    modUtils::HeaterPowerOnOff(false);
    HeaterCurrent(0);
    modTcCal::FinishVICal(1);
}

void EndCurrentStep(const QString& message) {
    modUtils::HeaterPowerOnOff(false);
    gCalibState = 10;
    gCalWork.ILevel = 0;
    HeaterCurrent(0);
    FileOpenCurrentRecord();
    if (!message.isEmpty()) MsgBox(message, Vb::vbOKOnly, kCurrentCalError);
    frmMainSvc().GrayOutOtherCalBtns(0, false);
    gTestState = 0;
    modDasCalls::StartADReads();
}

void SetCurrentLevel() {
    const short level = gCalWork.ILevel;
    if (level == 1) {
        modTcCal::RampToFirstCurrentLevel(gIcalLevels[1]);
    } else {
        HeaterCurrent(gIcalLevels[size_t(level)]);
    }
    // A fault met while the level was driven ended the step: it asks for no reading.
    if (!StepRuns(2)) return EndCurrentStep(QString());
    frmMainSvc().WriteCalTextMsg(QStringLiteral(
        "Enter measured current from Refcalor, then hit CAL. Repeat this for each current level. "
        "Note: Value on DVM (in mV) should be divided by 10."));
    frmMainSvc().SetLocked(MeterEntry(1), false);
    frmMainSvc().SetText(MeterEntry(1), QString());
    gCalWork.ILevel = short(-level);
}

void StartCurrentStep() {
    modDasCalls::StopADReads();
    if (!StepRuns(2) || CoolantFails(true)) return EndCurrentStep(QString());
    if (!modUtils::ShowCleanFacesPrompt()) return EndCurrentStep(QString());
    if (const auto fault = StartReadingsFault()) return EndCurrentStep(*fault);
    modUtils::ResetPressTrip();
    gIcalLevels = gbSecondModel ? std::array<float, 6>{0, 9, 4, 2, 1, 0.5f}
                                : std::array<float, 6>{0, 5, 2, 1, 0.5f, 0.25f};
    const bool headReady = modUtils::HeadTempOk(1);
    if (!StepRuns(2)) return EndCurrentStep(QString());
    if (headReady) {
        gCalWork.ILevel = 1;
        if (!SwitchStageOnFor(2)) return EndCurrentStep(QString());
    } else {
        gCalWork.ILevel = -20;
    }
    modDasCalls::StartADReads();
}

void CurrentLevelTick() {
    const short level = gCalWork.ILevel;
    if (level == 0) {
        StartCurrentStep();
    } else if (level == -20) {
        if (modUtils::HeadTempOk(1)) {
            gCalWork.ILevel = 1;
            if (!SwitchStageOnFor(2)) EndCurrentStep(QString());
        }
    } else if (level < 0) {
        frmMainSvc().EnableIcalBtn(true);
        if (const auto fault = HeaterReadingsFault(short(-level))) EndCurrentStep(*fault);
    } else if (level <= kLevels) {
        SetCurrentLevel();
    }
}

void CurrentEntryTick() {
    const short level = short(std::abs(gCalWork.ILevel));
    if (level < 1 || level > kLevels) return EndCurrentStep(QString());
    if (kMinAmpsShare * gIcalLevels[size_t(level)] > Displayed(1)) {
        if (level == kLevels) {
            FinishCurrentStep();
            return EndCurrentStep(QString());
        }
        EndingMessage(QStringLiteral("Measured current is insufficient for calibration!"));
        return EndCurrentStep(QString());
    }
    if (Entered(1) < kMinAmpsEntry) {
        EndingMessage(QStringLiteral("You must first enter the measured current (0.1 x mV reading)."));
        return EndCurrentStep(QString());
    }
    gCalWork.ILevel = level;
    if (level == 1)
        modTcCal::AdjustVIScale(2);
    else
        modTcCal::SaveVICalData(2, 1.0f, false);
    if (gCalibState == 10) return EndCurrentStep(QString());
    if (level < kLevels) {
        gCalibState = 2;
        gCalWork.ILevel = short(level + 1);
    } else {
        FinishCurrentStep();
        EndCurrentStep(QString());
    }
}

}  // namespace

namespace modUtils {
bool ShowCleanFacesPrompt() { return prompt().ShowForm(QStringLiteral("frmCalCleanTestFaces"), {}).toBool(); }
}  // namespace modUtils

namespace modTcCal {

float NominalScale(short kind) { return kind == 1 ? kNominalVoltsScale : 1 / (gConst[0] * 50); }

void VoltageCal() {
    try {
        const float minVolts = modUtils::MinHeaterVoltage();
        if (!gbSecondModel) {
            // One press: the voltage shown now is checked and adjusted at once.
            CheckAndAdjustVoltage(minVolts);
            return EndVoltageStep();
        }
        if (CoolantFails(false)) return EndVoltageStep();
        if (gCalibState == 1 && !gbHeaterPower) {
            if (gCalWork.VWaitHeadTemp == 0) {
                modTcCal::HoldReadsForVoltageStart();
                if (!StepRuns(1) || CoolantFails(true) || !modUtils::ShowCleanFacesPrompt())
                    return EndVoltageStep();
                if (const auto fault = StartReadingsFault()) return EndVoltageStep(*fault);
                modUtils::ResetPressTrip();
                const bool headReady = modUtils::HeadTempOk(1);
                if (!StepRuns(1)) return EndVoltageStep();
                if (!headReady)
                    gCalWork.VWaitHeadTemp = 1;
                else if (!SwitchOnForVoltage())
                    return EndVoltageStep();
                modTcCal::ResumeReadsAfterVoltageStart();
            } else if (modUtils::HeadTempOk(1)) {
                gCalWork.VWaitHeadTemp = 0;
                if (!SwitchOnForVoltage()) return EndVoltageStep();
            }
        } else if (gCalibState == 1) {
            if (const auto fault = HeaterReadingsFault(1)) EndVoltageStep(*fault);
        } else if (gCalibState == -1 && gbHeaterPower) {
            modDasCalls::StopADReads();
            modUtils::HeaterPowerOnOff(false);
            HeaterCurrent(0);
            // A fault met while switching off ended the step: the reading is not taken.
            if (StepRuns(1)) CheckAndAdjustVoltage(minVolts);
            EndVoltageStep();
        }
    } catch (const std::exception& e) {
        // Reported once; the step ends rather than trying the failing statement again.
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modTcCal.VoltageCal"),
                              QString::fromUtf8(e.what()));
        EndVoltageStep();
    }
}

void I_Cal() {
    try {
        if (gCalibState == 2) {
            if (CoolantFails(false)) return EndCurrentStep(QString());
            CurrentLevelTick();
        } else if (gCalibState == -2) {
            CurrentEntryTick();
        } else {
            EndCurrentStep(QString());
        }
    } catch (const std::exception& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modTcCal.I_Cal"),
                              QString::fromUtf8(e.what()));
        EndCurrentStep(QString());
    }
}

void EndHeaterSteps() {
    modUtils::HeaterPowerOnOff(false);
    HeaterCurrent(0);
    FileOpenCurrentRecord();
    gCalWork.VWaitHeadTemp = 0;
    gCalWork.ILevel = 0;
}

void EndHeaterStepAfterFault() {
    // The step's state first: a write below that fails again finds no step to end.
    gCalibState = 10;
    gTestState = 0;
    EndHeaterSteps();
    // Its instruction goes with it: the reading it asked for is not taken.
    frmMainSvc().WriteCalTextMsg(QString());
    frmMainSvc().EnableCalUI(true);
    frmMainSvc().UpdateTestStatus(gTestState);
    modDasCalls::StartADReads();
}

void AdjustVIScale(short kind) {
    const float entered = Entered(kind - 1);
    const float measured = gVIReadings[size_t(kind)][1];
    const float ratio = entered / measured;
    const float scale = ratio * gscale[size_t(kind)];
    const float nominal = NominalScale(kind);
    if (std::isfinite(scale) && std::fabs(scale - nominal) / nominal <= kScaleTolerance) {
        frmMainSvc().WriteCalTextMsg(QStringLiteral("Calibration adjustment is: ") + Percent(ratio) +
                                     QStringLiteral("%."));
        gscale[size_t(kind)] = scale;
        modFileUtils::ReadWriteSysFile(false);
        SaveVICalData(kind, ratio, true);
        if (kind == 1) FinishVICal(0);
        return;
    }
    // The step ends: its heater is off before the warning sounds.
    EnterSafeState();
    modSound::PlaySoundFile(QStringLiteral("Attention.wav"));
    frmMainSvc().WriteCalTextMsg(
        QStringLiteral("Calibration adjustment greater than 5%. No cal. performed."));
    frmMainSvc().SetText(MeterEntry(kind - 1), QString());
    gCalibState = 10;
}

void FinishVICal(short index) {
    gCalDone[size_t(index)] = true;
    if (index == 1) gCalWork.ICalRecordOpen = false;
    FileVICalData(index == 0 ? gVCalLines : gICalLines, short(index + 1));
    frmMainSvc().WriteCalTextMsg(QString());
    // Greyed in function only: the look stays white until the next refresh.
    frmMainSvc().SetEnabled(CalButton(index), false);
    frmMainSvc().SetText(CalButton(index), QStringLiteral("DONE"));
    frmMainSvc().SetLocked(MeterEntry(index), true);
    frmMainSvc().SetText(MeterEntry(index), QString());
    gCalibState = 10;
}

void SaveVICalData(short kind, float ratio, bool newRecord) {
    try {
        const QString rule(31, '-');
        const QString adjusted = Percent(ratio) + "%";
        const QChar plusMinus(0xB1);
        if (kind == 1) {
            const float entered = Entered(0);
            const float latest = gVIReadings[1][1];
            const float deviation = float(Vb::RoundHalfEven(double(ratio) * 1000) * 0.001) * latest - entered;
            gVCalLines.fill(QString());
            gVCalLines[1] = rule;
            gVCalLines[2] = " Voltage Cal Adjusted: " + adjusted;
            gVCalLines[3] = QStringLiteral("(Deviation Limit: ") + plusMinus + " 0.050 V)";
            gVCalLines[4] = rule;
            gVCalLines[5] = "  Actual, V" + QString(5, ' ') + "Deviation, V";
            gVCalLines[6] = "  " + QString(9, '-') + QString(5, ' ') + QString(12, '-');
            gVCalLines[7] = QString(4, ' ') + Vb::Format(entered, QStringLiteral("0.000")) +
                            QString(10, ' ') + Deviation(deviation);
            return;
        }
        if (newRecord) {
            gICalLines.fill(QString());
            gICalLines[1] = rule;
            gICalLines[2] = " Current Cal Adjusted: " + adjusted;
            gICalLines[3] = QStringLiteral("(Deviation Limit: ") + plusMinus + " 0.010 A)";
            gICalLines[4] = rule;
            gICalLines[5] = "  Actual, A" + QString(5, ' ') + "Deviation, A";
            gICalLines[6] = "  " + QString(9, '-') + QString(5, ' ') + QString(12, '-');
            gICalNextLine = 7;
            gCalWork.ICalRecordOpen = true;
        }
        if (gICalNextLine > 20) return;
        const float entered = Entered(1);
        gICalLines[size_t(gICalNextLine)] = QString(7, ' ') + Vb::Format(entered, QStringLiteral("0.000")) +
                                            QString(8, ' ') + Deviation(gVIReadings[2][1] - entered);
        ++gICalNextLine;
    } catch (const std::exception& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modTcCal.SaveVICalData"),
                              QString::fromUtf8(e.what()));
    }
}

}  // namespace modTcCal
