#include "sequencer/safety_checks.h"

#include <QStringList>
#include <algorithm>
#include <exception>

#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/baseline_checks.h"
#include "sequencer/compression_wizard.h"
#include "sequencer/heater_power.h"
#include "sequencer/power_loop.h"
#include "sequencer/safety_math.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"

namespace modUtils {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kWaitForm = QStringLiteral("frmResistWaitForTemp");
const QString kWaitingForChiller = QStringLiteral("Waiting for chiller-");
// The abort types CheckVIP finds.
constexpr short kHeaterFaultTypes[] = {1, 2, 3, 4, 7, 9};
constexpr short kThermocoupleFault = 6;
const QString kNeedsFullOperation = QStringLiteral(" (its diagnosis needs Full Operation Mode)");

// A fault of the instrument that lasts is told once (the others come from what the
// operator asked for, and are told each time); never in calibration mode, where each
// sighting comes from a step the operator started. What is told of it: the channel of a
// thermocouple fault, 1 for the others; 0 for a fault that is told every time.
short ToldOnceAs(short errType) {
    if (gbCalib) return 0;
    if (errType == kThermocoupleFault) return gBadTcChannel;
    const bool heater = std::find(std::begin(kHeaterFaultTypes), std::end(kHeaterFaultTypes), errType) !=
                        std::end(kHeaterFaultTypes);
    return heater ? 1 : 0;
}

QString What(const std::exception& e) { return QString::fromStdString(e.what()); }

// Latest heater readings.
float LatestVolts() { return gVIReadings[1][1]; }
float LatestAmps() { return gVIReadings[2][1]; }
float LatestTc(int channel) { return gReadings[size_t(channel)][1]; }

SafetyMath::AbortMessage AbortMessageNow(short errType) {
    return SafetyMath::AbortMessageFor(errType, {LatestVolts(), LatestAmps(), gConst[1], gConst[2], gConst[4],
                                                 gBadTcChannel, gPressCmd, gPressMeas});
}

// The coolant error dialog shows the code left for it, then forgets it.
void ShowCoolantError() {
    QVariantMap args;
    if (gUtilState.CoolantErrCode != 0) args.insert(QStringLiteral("ErrCode"), gUtilState.CoolantErrCode);
    prompt().ShowForm(QStringLiteral("frmCoolantError"), args);
    gUtilState.CoolantErrCode = 0;
}

// A fault ends the test with the heater off at once: a message that follows holds the
// tick that would otherwise open the power stage.
void EndTestForFault(bool quiet) {
    TerminateTest(quiet);
    EnterSafeState();
}

}  // namespace

void HideWaitWindow() {
    if (!gbResistWaitVisible) return;
    prompt().ShowModeless(kWaitForm, {{QStringLiteral("Visible"), false}});
    gbResistWaitVisible = false;
}

void AbortErrors(short errType) {
    try {
        // Seen again while it lasts, with the test already ended, a fault that was told
        // only keeps the heater off.
        const short toldAs = ToldOnceAs(errType);
        if (toldAs != 0 && gUtilState.FaultTold[size_t(errType)] == toldAs && gTestState == -2) {
            EnterSafeState();
            return;
        }
        modDasCalls::StopADReads();
        if (gbCalib && (errType == 1 || errType == 2 || errType == 6 || errType == 7)) {
            // The step that found it ends on its own; its heater goes off now, and the
            // ticks go on watching.
            EnterSafeState();
            modSound::PlaySoundFile(QStringLiteral("Attention.wav"));
            frmMainSvc().Refresh();
            modDasCalls::StartADReads();
            return;
        }
        const SafetyMath::AbortMessage m = AbortMessageNow(errType);
        // Limited operation cannot diagnose the instrument: the program can only close, and the
        // end is the fault's before anything of it is told (an end request meanwhile ends as it).
        const bool endsProgram = m.tab == kTabCalibration && !gbFullOperation;
        if (endsProgram) BeginFatalEnd(1, m.title + ": " + m.text.section(kCrLf, 0, 0) + kNeedsFullOperation);
        // The heater is off before the warning sounds.
        EndTestForFault(false);
        modSound::PlaySoundFile(QStringLiteral("Attention.wav"));
        if (errType == 7) {
            PressureOk(true, true);
            prompt().ShowForm(QStringLiteral("frmAirPressError"), {{QStringLiteral("LabInfo"), m.text}});
            // Its Continue takes the acquisition up again: the Test tab stays, and no tab's
            // entry would.
            modDasCalls::StartADReads();
        }
        modFileUtils::TestLog(modFileUtils::kTl_Elapsed, m.text);
        if (errType != 7) MsgBox(m.text, Vb::vbOKOnly, m.title);
        if (toldAs != 0) gUtilState.FaultTold[size_t(errType)] = toldAs;
        if (endsProgram) {
            ShowFatalMessage(
                "Diagnosis the problem in Full Operation Mode." + kCrLf + "Orvalis will now close.",
                Vb::vbCritical, QStringLiteral("System Measurement Problem"));
            TerminateSession();
        }
        frmMainSvc().SetTab(m.tab);
    } catch (const std::exception& e) {
        TerminateTest(false);
        ReportError(kReportShow, QStringLiteral("modUtils.AbortErrors"),
                    What(e) + " @ errType=" + Vb::Format(errType, QStringLiteral("#")));
    }
}

bool AbortErrorsDebounced(short errType, bool reset) {
    auto& counts = gUtilState.FaultCounts;
    if (reset) {
        counts.fill(0);
        // The heater's faults have cleared: each is told again when it comes back.
        for (const short type : kHeaterFaultTypes) gUtilState.FaultTold[size_t(type)] = 0;
        return false;
    }
    if (errType < 0 || size_t(errType) >= counts.size()) return true;
    // Held at 2: a fault that persists aborts on every further sighting.
    counts[size_t(errType)] = std::min<short>(counts[size_t(errType)] + 1, 2);
    if (counts[size_t(errType)] < 2) return true;
    AbortErrors(errType);
    return false;
}

bool CheckVIP(short mode) {
    // Demo mode has no heater to check.
    if (gbDemoMode) return true;
    bool ok = true;
    try {
        SafetyMath::VipInputs in;
        in.volts = LatestVolts();
        in.amps = LatestAmps();
        in.mode = mode;
        in.testState = gTestState;
        in.secondModel = gbSecondModel;
        in.ampsLimit = HeaterCurrentLimit();
        in.maxVolts = gConst[2];
        in.minVolts = gConst[4];
        for (const short finding : SafetyMath::VipFindings(in)) {
            ok = false;
            if (finding == SafetyMath::kNoHeatingCheck)
                NoHeatingVoltageCheck();
            else if (!AbortErrorsDebounced(finding, false))
                return false;
        }
        // The regulator calibration drives the pressure away from its command on purpose,
        // and a command the regulator's output refused never reached it (that fault is
        // told on its own).
        const bool commandReachedRegulator =
            !modDasCalls::RefusingOutputs().contains(modDasCalls::AnalogOutputName(1));
        if (commandReachedRegulator && !PressureOk(false, false) && gPressRegCalState == 0) {
            ok = false;
            if (!AbortErrorsDebounced(7, false)) return false;
        }
        if (ok) AbortErrorsDebounced(0, true);
    } catch (const std::exception& e) {
        ReportError(kReportShow, QStringLiteral("modutils.CheckVIP"), What(e));
        ok = false;
    }
    return ok;
}

short FaultAwaitingSecondSighting() {
    const auto& counts = gUtilState.FaultCounts;
    const auto first = std::find(counts.begin(), counts.end(), 1);
    return first == counts.end() ? 0 : short(first - counts.begin());
}

QString FaultText(short errType) { return AbortMessageNow(errType).text; }

void NoHeatingVoltageCheck() {
    const QString title = QStringLiteral("Error: No Heating Voltage Detected");
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, QStringLiteral("Heating Voltage less than 1V"));
    if (gbCalib) {
        // The step ends after the message; its heater is off while the message waits.
        EnterSafeState();
        MsgBox(QStringLiteral("Rear panel calibration port must be connected to Refcalor. "), Vb::vbOKOnly,
               title);
        return;
    }
    EndTestForFault(false);
    MsgBox(
        "Check presence of rear panel calibration port shorting connector." + kCrLf + "This test is aborted",
        Vb::vbOKOnly, title);
}

bool TcOutOfRange(float reading, bool lowOnly) { return reading < 3.0f || (!lowOnly && reading > 230.0f); }

bool TcAllOk(short n) {
    if (n == 0 && gbCalib)
        return !TcOutOfRange(LatestTc(1), false) && !TcOutOfRange(LatestTc(2), false) &&
               !TcOutOfRange(LatestTc(3), false);
    if (n < 0 || n > 3) {
        ErrorMsgBox(QStringLiteral("modUtils.TcAllOk Error"), Vb::vbOKOnly);
        return false;
    }
    if (TcOutOfRange(LatestTc(n), false)) {
        gBadTcChannel = n;
        return false;
    }
    gBadTcChannel = 0;
    return true;
}

bool TesterNotPowered(bool showMessage) {
    if (!(LatestTc(1) < 3 && LatestTc(2) < 3 && LatestTc(3) < 3)) return false;
    if (showMessage)
        MsgBox("The Conduvant does not seem to be plugged into AC power." + kCrLf + "Turn Conduvant ON now.",
               Vb::vbOKOnly, QStringLiteral("Tester Not Powered"));
    return true;
}

void HiLimitCheck() {
    short& count = gUtilState.HiLimitCount;
    // Without a board there is no input to read.
    if (!modDasCalls::DasReady() || CompressionWizard::Visible() || gTestState == -2 ||
        (gbCalib && gCalibState != 2)) {
        count = 0;
        return;
    }
    if ((gCurrentCmd >= 1 || !gbCalib) && modDasCalls::DinLineState(0)) {
        EndTestForFault(false);
        const QString text = QStringLiteral("Core temperature has tripped over-temperature protection limit");
        modFileUtils::TestLog(modFileUtils::kTl_Elapsed, text);
        MsgBox(text, Vb::vbExclamation, QStringLiteral("Hi-Limit Triggered Temperature Abort"));
        modFileUtils::WriteTcErrorFile(gTcErrTable);
        // Input 1 comes back once the core has cooled below the limit.
        while (!modDasCalls::DinLineState(1)) {
            AppClock().DoEvents();
            if (MsgBox(QStringLiteral("Core temperature still above upper limit."),
                       Vb::vbExclamation | Vb::vbOKCancel,
                       QStringLiteral("Hi-Limit Temperature Error")) == Vb::vbCancel)
                break;
        }
        count = 0;
        return;
    }
    const bool flowing = CoolantFlowOk();
    if (!flowing && !gbPCMBaking) {
        EndTestForFault(false);
        SetChillerCheckFlow(true, false);
        if (gbCalib) frmMainSvc().EnableCalUI(true);
        return;
    }
    if (gbPCMBaking && flowing) {
        // The chiller is off during the pre-heat: flow that persists means it did not stop.
        if (count <= 4) {
            ++count;
        } else {
            EndTestForFault(false);
            SetChillerCheckFlow(false, false);
        }
        return;
    }
    WatchEnclosureLatch();
    count = 0;
}

void HeaterStepOverTempCheck() {
    if (!HeaterStepRuns() || !modControl::Tc1OverLimit()) return;
    // The step has ended (gCalibState 10) before the message: it is told once, and no later
    // tick looks again until a step is pressed anew.
    EndTestForFault(false);
    const QString text = QStringLiteral("Error: Core temperature exceeds maximum limit!");
    modFileUtils::ErrorLog(text + " Heater calibration step ended at a core mean of " +
                           Vb::Format(gReadings[1][2], QStringLiteral("0.0")) + "°C.");
    MsgBox(text, Vb::vbExclamation, QStringLiteral("Critical Overtemp Error!"));
}

bool CoolantFlowOk() {
    if (SysParamNum(kSp_NoFlowSensorSwitch) == 0) return !modDasCalls::DinLineState(2);
    if (SysParamNum(kSp_ChillerControl) == 0 && (gTestState == -1 || gTestState == 0) && FirstBatchStep() &&
        !gbCalib) {
        // Under manual control the coolant must be near its set point before a test heats.
        if (LatestTc(3) < gChillerSetPt + 2) return true;
        gUtilState.CoolantErrCode = 1;
        return false;
    }
    if (gbPCMBaking) return CoolantFlowOkWhilePreHeating();
    if (gbCalib) return CoolantFlowOkInCalibration();
    return !gbNoFlow;
}

bool SetChillerCheckFlow(bool state, bool switchChiller) {
    if (SysParamNum(kSp_ChillerControl) == 1 && switchChiller) {
        modChiller::SwitchChiller(state);
        if (CoolantFlowOk() == state) return true;
    }
    if (!state) gUtilState.CoolantErrCode = 2;
    ShowCoolantError();
    return false;
}

void HeadTempTexts(QString& coreText, QString& stageText, short row) {
    const size_t r = size_t(std::clamp<short>(row, 0, 5));
    coreText = Vb::Format(gReadings[1][r], QStringLiteral("0.0"));
    stageText = Vb::Format(gReadings[3][r], QStringLiteral("0.0"));
}

bool HeadTempOk(short mode) {
    try {
        if (!gbPCMBaking && mode != 0) {
            SafetyMath::HeadGateInputs in;
            in.tc1Target = gTc1Target;
            in.setPt = gChillerSetPt;
            in.baseLineTest = gbBaseLineTest;
            in.calibOrPcm = gbCalib || gbPCMTest;
            in.batchIndex = FirstBatchStep() ? 0 : gBatchIndex;
            in.tc1Mean4 = gReadings[1][2];
            in.tc3Mean4 = gReadings[3][2];
            const SafetyMath::HeadGate gate = SafetyMath::HeadTempGate(in);
            if (!gate.open) {
                QString core, stage;
                HeadTempTexts(core, stage, gate.row);
                if (!SafetyMath::ChillerLimitsValid(float(SysParamNum(kSp_ChillerMin)),
                                                    float(SysParamNum(kSp_ChillerMax)),
                                                    gChillerDefaultSetPt)) {
                    gTestState = -2;
                    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("HeadTempOk: "));
                    AbortErrors(8);
                    return false;
                }
                const QString degC = QString::fromUtf8("°C");
                const QString label = gbBaseLineTest ? "(Targets = " + gate.targetText + degC + ")"
                                                     : "(Core Target < " + gate.targetText + degC + ")";
                prompt().ShowModeless(kWaitForm, {{QStringLiteral("HeaterTempFld"), core},
                                                  {QStringLiteral("StageTempFld"), stage},
                                                  {QStringLiteral("lblTargetTemp"), label},
                                                  {QStringLiteral("Visible"), true}});
                gbResistWaitVisible = true;
                if (gbTerminatePending) TerminateTest(false);
                return false;
            }
        }
        if (gbHeatersOn) SetHeatersLine(false, false);
        HideWaitWindow();
        return true;
    } catch (const std::exception& e) {
        ReportError(kReportShow, QStringLiteral("modutils.HeadTempOk"), What(e));
        return false;
    }
}

bool HeadTempDecayOk(short tolerance) {
    return SafetyMath::HeadTempDecayed(gHeadTempRecord[0], gHeadTempRecord[1],
                                       static_cast<float>(AppClock().SecondsOfDay()), tolerance);
}

short CoolantTempHiLo() {
    UtilState& u = gUtilState;
    try {
        if (SafetyMath::CoolantRStale(u.CoolantR, u.CoolantRPower, gPowerCmd)) {
            u.CoolantR = InternalResistanceStats(3, gPowerCmd, false);
            u.CoolantRPower = gPowerCmd;
        }
        const float setPt = gChillerSetPt;
        const SafetyMath::CoolantBand band =
            SafetyMath::CoolantBandFor(gPowAve, u.CoolantR, setPt, gbSecondModel, gbBaseLineTest);
        const short raw = SafetyMath::CoolantRawState(LatestTc(3), band);
        const QString degC = QString::fromUtf8("°C");
        QString text;
        if (raw == 1)
            text = kWaitingForChiller + "cooling to set pt: " + Vb::Format(setPt, QStringLiteral("#")) + degC;
        else if (raw == 0)
            text = "Chiller coolant temperature now OK at set pt: " + Vb::Format(setPt, QStringLiteral("#"));
        else
            text = kWaitingForChiller + "heating to set pt: " + QString::number(gChillerSetPt) + degC;

        CoolantFlowDetector(band.hi, false, raw <= 0);

        if (!SafetyMath::PushCoolantState(u.CoolantStateHistory, raw)) return u.LastCoolantState;
        if (gbBaseLineTest)
            BaselineCoolantWait(raw, text);
        else
            ShowCoolantWait(raw, text);
        if (raw != u.LastCoolantState) modFileUtils::TestLog(modFileUtils::kTl_ChillerTemp, text);
        u.LastCoolantState = raw;
        return raw;
    } catch (const std::exception& e) {
        ReportError(kReportShow, QStringLiteral("modutils.CoolantTempHiLo"), What(e));
        return u.LastCoolantState;
    }
}

void ShowCoolantWait(short state, const QString& waitText) {
    if (state != 0) {
        frmMainSvc().SetStatusText(1, waitText);
        // The auxiliary heaters help a cold coolant up, except in a baseline test.
        SetHeatersLine(!gbBaseLineTest && state == -1, false);
        gbWaitingForChiller = true;
    } else {
        if (frmMainSvc().StatusText(1).startsWith(kWaitingForChiller))
            frmMainSvc().SetStatusText(1, QString());
        gbWaitingForChiller = false;
        SetHeatersLine(false, false);
    }
}

void CoolantFlowDetector(float upperLimit, bool reset, bool notTooWarm) {
    UtilState& u = gUtilState;
    try {
        if (reset || gbPCMBaking) {
            u.Tc3History.fill(0);
            u.Tc3Count = 0;
            gbNoFlow = false;
            return;
        }
        if (SysParamNum(kSp_NoFlowSensorSwitch) == 0) return;  // the flow switch decides
        std::copy_backward(u.Tc3History.begin(), u.Tc3History.end() - 1, u.Tc3History.end());
        u.Tc3History[0] = LatestTc(3);
        if (++u.Tc3Count < 4) return;
        u.Tc3Count = 4;
        // Only a coolant above its band can show that it has stopped flowing.
        if (notTooWarm) return;
        const SafetyMath::FlowVerdict v = SafetyMath::DetectFlow(u.Tc3History, upperLimit);
        if (v.noFlow) gbNoFlow = true;
        modFileUtils::TestLog(
            modFileUtils::kTl_Timed,
            "In CoolantFlowDetector: Avedel=" + Vb::Format(v.avedel, QStringLiteral("0.000")) +
                "  gPowAve=" + Vb::Format(gPowAve, QStringLiteral("#")) +
                "  Dtrig=" + Vb::Format(v.dtrig, QStringLiteral("0.0")) +
                "  Tc3=" + Vb::Format(u.Tc3History[0], QStringLiteral("0.0")) + "  HiTc3Lim=" +
                Vb::Format(upperLimit, QStringLiteral("0.0")) + "  NoFlow=" + (gbNoFlow ? "True" : "False"));
    } catch (const std::exception& e) {
        ReportError(kReportShow, QStringLiteral("modutils.CoolantFlowDetector"), What(e));
    }
}

void MoistureCheck() {
    if (SysParamNum(kSp_MoistureSensor) == 0 || gbMoistureSensorFault) return;
    const SafetyMath::MoistureReading r =
        SafetyMath::ClassifyMoisture(SafetyMath::MoistureRH(modDasCalls::ReadMoistureSensor()));
    if (r.sensorFault) {
        // For this run only: the stored sensor option stays, so the next start checks again.
        gbMoistureSensorFault = true;
        modFileUtils::TestLog(modFileUtils::kTl_Timed,
                              "ERROR: Moisture Sensor should be present but is reporting RH = " +
                                  Vb::Format(r.rh, QStringLiteral("#")) + kCrLf +
                                  " Terminating use of moisture sensor.");
        return;
    }
    frmMainSvc().SetText(MainCtl::TesterRH,
                         r.water ? QStringLiteral("H20 !!") : Vb::Format(r.rh, QStringLiteral("#")) + " %");
    if (!(r.rh > SafetyMath::MoistureLimit(gbAmbientValid, gAmbientRH))) return;
    modFileUtils::TestLog(
        modFileUtils::kTl_Timed,
        r.water ? "Warning: water detected inside Conduvant from a coolant " + kCrLf +
                      "leak or other condition ... tester is non-functional."
                : "Warning: moisture detected inside Conduvant ... RH = " +
                      Vb::Format(r.rh, QStringLiteral("#")) + "%." + kCrLf +
                      "... indicates either a coolant leak or condition ... tester is non-functional.");
    // The program can only end from here: the heater goes off and the failure is the end's
    // before the operator is told.
    BeginFatalEnd(
        1, r.water ? QStringLiteral("Water detected inside the Conduvant: tester is non-functional")
                   : QStringLiteral("Moisture detected inside the Conduvant: tester is non-functional"));
    modChiller::SwitchChiller(false);
    prompt().ShowForm(QStringLiteral("frmMoistureDetected"), {});
    TerminateSession();
}

bool ChillerLimitsOk() {
    QStringList faults;
    for (const int index : {kSp_ChillerMin, kSp_ChillerMax})
        if (const QString fault = ChillerLimitFault(index); !fault.isEmpty()) faults << fault;
    if (faults.isEmpty() && !ChillerLimitsCross()) return true;
    EnterSafeState();
    const auto degrees = [](short t) { return Vb::Format(t, QStringLiteral("0")) + QString::fromUtf8("°C"); };
    if (faults.isEmpty())
        faults << "The system parameter file's chiller limits cross: ChillerMin (" +
                      degrees(ChillerMinSetPt()) + ") lies above ChillerMax (" + degrees(ChillerMaxSetPt()) +
                      ").";
    const QString text = faults.join(kCrLf) + kCrLf + "Correct them on the Setup tab before heating.";
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, text);
    MsgBox(text, Vb::vbExclamation, QStringLiteral("Invalid System Parameter File"));
    return false;
}

void SampleAreaWarning() {
    // The nominal area as the model states it (1.327, not its single-precision neighbour).
    const double nominal = Vb::StrSingle(gConst[7]).toDouble();
    const double stored = SysParamNum(kSp_TestSampleArea);
    const SafetyMath::SampleArea area = SafetyMath::CheckSampleArea(stored, nominal);
    if (area.area != stored) SysParams[kSp_TestSampleArea] = area.area;
    if (!area.warn) return;
    if (prompt().ShowForm(QStringLiteral("frmSampleAreaWarning"), {}).toBool()) {
        SysParams[kSp_TestSampleArea] = nominal;
        modFileUtils::ReadWriteSysFile(false);
    }
}

bool EnclosureLatchOk() {
    if (gbCalib || SysParamNum(kSp_EnclosureSensor) == 0) return true;
    if (modDasCalls::EnclosureLatched()) {
        modDasCalls::SetEnclosureLock(gTestState != -2);
        return true;
    }
    const bool testRunning = gTestState != -2;
    EndTestForFault(true);
    if (testRunning) {
        modDasCalls::StopADReads();
        prompt().ShowForm(QStringLiteral("frmEnclosureLock"), {});
        modDasCalls::StartADReads();
    }
    return false;
}

void ResistWaitForTempAbort() {
    gbResistWaitVisible = false;
    if (gCalibState == 10)
        gbTerminatePending = true;
    else
        gCalibState = 10;  // the calibration step is abandoned
}

void ResistWaitForTempOpened() {
    if (gCalibState == 3) modDasCalls::StartADReads();
}

}  // namespace modUtils
