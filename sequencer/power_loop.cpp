#include "sequencer/power_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/errors.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/power_law.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/targets.h"
#include "sequencer/termination.h"
#include "sequencer/test_finish.h"

namespace modControl {

namespace {

// How far the core's readings fall below its limit before an over-temperature event told
// is over: well above their noise, a few tenths of a kelvin.
constexpr float kOverTempClearMarginK = 2.0f;

float LatestTc1() { return gReadings[1][0]; }

// The core has cooled once each reading of its four-reading mean is a margin below its
// limit: a mean still lagging a core that has just stepped up does not count.
bool CoreCooled() {
    const auto& tc1 = gTcHistory[3];
    return std::all_of(tc1.begin(), tc1.begin() + 4,
                       [](float t) { return t < gConst[14] - kOverTempClearMarginK; });
}

float SlopeNow() { return gTc1Target - LatestTc1(); }

PowerLaw::Loop LoadLoop() {
    PowerLaw::Loop loop;
    loop.powerCmd = gPowerCmd;
    loop.integral = gPowerLoop.integral;
    loop.tslope = gTslope;
    loop.previousPower = gPowerLoop.previousPower;
    loop.linearControl = gPowerLoop.linearControl;
    loop.linearLogged = gPowerLoop.linearLogged;
    return loop;
}

void StoreLoop(const PowerLaw::Loop& loop) {
    gPowerCmd = loop.powerCmd;
    gPowerLoop.integral = loop.integral;
    gTslope = loop.tslope;
    gPowerLoop.previousPower = loop.previousPower;
    gPowerLoop.linearControl = loop.linearControl;
    gPowerLoop.linearLogged = loop.linearLogged;
}

}  // namespace

float BaselineStartPower() { return gbSecondModel ? 500 : PowerLaw::kStartPower; }

namespace {

// Starting power of state 1.
void StartingPower(PowerLaw::Loop& loop) {
    if (gbBaseLineTest) {
        loop.powerCmd = BaselineStartPower();
    } else if ((loop.tslope >= PowerLaw::kLinearBelow && modUtils::FirstBatchStep()) || gbPCMTest) {
        loop.integral = 0;
        loop.linearControl = false;
        loop.powerCmd = std::min(MaxHeaterPower(loop.linearControl), PowerLaw::kStartPower);
    } else {
        loop.powerCmd = BatchInitPower();
        loop.linearControl = false;
    }
}

// Steps of the law after the over-temperature guard; false when the tick ends
// without the law.
bool LawOfTheTick(PowerLaw::Loop& loop) {
    if (gTestState == 1) loop.tslope = SlopeOfPowerUp(loop.tslope);
    float maxP = 0;
    switch (gTestState) {
        case -2:
            loop.powerCmd = PowerCommandInReady(loop.powerCmd);
            loop.integral = 0;
            gPowerLoop.correctionDone = false;
            gPowerLoop.initialiseDone = false;
            return false;
        case -1:
        case 0:
            loop.integral = 0;
            loop.linearControl = false;
            loop.linearLogged = false;
            return false;
        case 1:
            StartingPower(loop);
            // A baseline's points are its schedule's; every other start is a command of the loop.
            if (!gbBaseLineTest) loop.powerCmd = WithinCeiling(loop.powerCmd, gTestState, loop.linearControl);
            return false;
        case 2:
        case 20: {
            if (gbBaseLineTest) return false;
            maxP = MaxHeaterPower(loop.linearControl);
            const float t2 = static_cast<float>(gStateTicks.at(2 + 5)) * gCyclePeriod;
            if (gbSecondModel && t2 > 60 && !loop.linearControl) {
                loop.linearControl = true;
                loop.integral = (PowerLaw::kStartPower - PowerLaw::kGainP * loop.tslope) / PowerLaw::kGainI;
            }
            PowerLaw::Integrate(loop, gCyclePeriod);
            if (!gbMacroTest && !gbPCMBaking) {
                if (t2 > 180 && !gPowerLoop.correctionDone) {
                    StoreLoop(loop);
                    AchieveSampleTemp();
                    loop = LoadLoop();
                    gPowerLoop.correctionDone = true;
                } else if (Vb::CInt(t2) % 90 == 1 && gElapsedSec > 10 && gTestState == 2) {
                    StoreLoop(loop);
                    NewTc1TargetTemp();
                    loop = LoadLoop();
                }
            }
            break;
        }
        case 3:
            if (gbBaseLineTest) return false;
            maxP = MaxHeaterPower(loop.linearControl);
            PowerLaw::Integrate(loop, gCyclePeriod);
            break;
        default:
            break;
    }
    if (PowerLaw::LawTick(loop, gTestState, modUtils::GetTestStage(), maxP, SlopeNow()))
        modFileUtils::TestLog(modFileUtils::kTl_Elapsed,
                              "Starting Linear Control in TestState " + Vb::Format(gTestState, "#"));
    // The search's halving, or a target the tick's look moved, may leave the law's clamp behind.
    if (maxP > 0)
        loop.powerCmd = loop.previousPower = WithinCeiling(loop.powerCmd, gTestState, loop.linearControl);
    if (!std::isfinite(loop.powerCmd) || !std::isfinite(loop.integral))
        throw OrvalisError(kErrOverflow, "Overflow");
    return true;
}

}  // namespace

void PwrAdjPID(bool initialise) {
    try {
        if (OverTempAbort()) return;
        UpdateTempHistories(false);
        if (initialise) {
            if (!gPowerLoop.initialiseDone) {
                PowerLaw::Loop loop = LoadLoop();
                PowerLaw::Init(loop, SlopeNow());
                StoreLoop(loop);
                gPowerLoop.initialiseDone = true;
            }
            return;
        }
        if (std::abs(gTestState) == 4) {  // final averaging: the command holds
            UpdatePowerHistory(false);
            return;
        }
        PowerLaw::Loop loop = LoadLoop();
        const bool lawRan = LawOfTheTick(loop);
        StoreLoop(loop);
        if (lawRan && gTestState == 3)
            gPowerLoop.searchCommands.Add(gPowerCmd);
        else
            gPowerLoop.searchCommands.Clear();
        if (!lawRan) return;
        UpdatePowerHistory(gTestState < 0);
    } catch (const OrvalisError& e) {
        EndProgramWithMessage("Error in PwrAdjPID: " + e.Description());
    } catch (const std::exception& e) {
        EndProgramWithMessage("Error in PwrAdjPID: " + QString::fromLocal8Bit(e.what()));
    }
}

void HoldPowerForAveraging() {
    // The median may stem from a time the ceiling stood higher: the power held stays under the
    // ceiling the search runs under at this moment (not that of a state just begun, whose margin
    // allows for a core still rising), and on its floor.
    const float median = gPowerLoop.searchCommands.Median(gPowerCmd);
    gPowerCmd = WithinCeiling(median, 3, gPowerLoop.linearControl);
    gPowerLoop.previousPower = gPowerCmd;
    gPowerLoop.searchCommands.Clear();
}

bool PowerLoopKeptTest() {
    PwrAdjPID(false);
    return gTestState != -2;
}

float MaxHeaterPower(bool linearControl) { return CeilingOfState(gTestState, linearControl); }

float WithinCeiling(float power, short state, bool linearControl) {
    return std::clamp(power, PowerLaw::kMinPower, CeilingOfState(state, linearControl));
}

float CeilingOfState(short state, bool linearControl) {
    PowerLaw::CeilingInput in;
    short s = state;
    if (s > 10) s = static_cast<short>(Vb::CInt(s / 10.0));
    in.secondModel = gbSecondModel;
    in.stage = s;
    in.stateTime = static_cast<float>(gStateTicks.at(s + 5)) * gCyclePeriod;
    in.linearControl = linearControl;
    in.pcmBaking = gbPCMBaking;
    in.heatersOn = gbHeatersOn;
    in.maxPower = gConst[3];
    in.heaterLimit = gConst[15];
    in.heaterMax = gConst[16];
    in.heaterR = gConst[20];
    in.tc1 = LatestTc1();
    in.chillerSetPt = gChillerSetPt;
    in.netR = gNetRTotal;
    in.tc1Target = gTc1Target;
    in.coreHistory = gCoreTempHistory;
    return PowerLaw::MaxHeaterPower(in);
}

float BatchInitPower() {
    std::optional<float> previous;
    short before = 0;
    // Scaling by the distance from the coolant means something only between
    // temperature steps; otherwise the last test's power is the best guess.
    if (gbTempBatch && modUtils::PreviousBatchStep(gBatchIndex, before))
        previous = modUtils::BatchStepValue(before);
    return PowerLaw::BatchInitPower(testDataSvc().GetLastTestPower(), gChillerSetPt,
                                    modUtils::BatchStepValue(gBatchIndex), previous, gConst[3]);
}

float I_FrPower(float power) {
    try {
        const float volts = gVIReadings[1][0];
        if (gbSecondModel ? power < 0 || gConst[5] <= 0 : volts == 0)
            throw OrvalisError(gbSecondModel ? 5 : kErrDivisionByZero,
                               gbSecondModel ? "Invalid procedure call or argument" : "Division by zero");
        return PowerLaw::CurrentForPower(power, gbSecondModel, gConst[5], volts);
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, "modControl.I_FrPower", e.Description());
        return 0;
    }
}

void AdjustICommand(float& power, float& measured) {
    // After an abort nothing corrects the current until a new test or step switches on.
    if (modUtils::HeaterDriveHeld()) return;
    try {
        const short s = modUtils::GetTestStage();
        const float volts = gVIReadings[1].at(s);
        const float amperes = gVIReadings[2].at(s);
        const float fallback = gbSecondModel ? I_FrPower(power) : 0;
        const auto d = PowerLaw::CurrentCorrection(power, measured, gbSecondModel, volts, amperes,
                                                   gCurrentCmd, fallback);
        if (!d) return;
        if (!std::isfinite(*d)) throw OrvalisError(kErrDivisionByZero, "Division by zero");
        gCurrentCmd += *d;
        modUtils::WriteAnalogCommand(gCurrentCmd, 0);
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, "modControl.AdjustICommand", e.Description());
    } catch (const std::exception& e) {
        modUtils::ReportError(modUtils::kReportShow, "modControl.AdjustICommand",
                              QString::fromLocal8Bit(e.what()));
    }
}

void UpdatePowerHistory(bool reset) {
    try {
        if (reset) {
            gPowerHistory.assign(kPowerHistMaxRows + 1, {});
            gPowerHistRows = 0;
            gPowerLoop.lastLoggedPower = 0;
        } else {
            if (gElapsedSec % 2 == 0)
                PowerLaw::AppendHistoryRow(gPowerHistory, gPowerHistRows,
                                           PowerLaw::HistoryRow(gElapsedSec, gTslope, gPowerCmd, gThickness,
                                                                gReadings[1][2] - gReadings[3][2]));
            if (PowerLaw::PowerRecordDue(gPowerCmd, gPowerLoop.lastLoggedPower)) {
                modFileUtils::TestLog(modFileUtils::kTl_Power, Vb::Format(gPowerCmd, "#"));
                gPowerLoop.lastLoggedPower = gPowerCmd;
            }
        }
        gPowAve = PowerLaw::PowerAverage(gPowerHistory, gPowerHistRows, gPowerCmd);
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, "modControl.UpdatePowerHistory", e.Description());
        modFileUtils::SavePowerHistory(gPowerHistory);
    }
}

float ComputedTj() { return PowerLaw::ComputedTj(gConst[20], gPowerReadings[2], LatestTc1()); }

bool TjOverLimit() {
    if (!(ComputedTj() > gConst[16])) return false;
    modFileUtils::TestLog(modFileUtils::kTl_TjAboveMax, QString());
    return true;
}

bool Tc1OverLimit() {
    if (!(gReadings[1][2] > gConst[14])) return false;
    modFileUtils::TestLog(modFileUtils::kTl_Tc1AboveMax, QString());
    return true;
}

bool OverTempAbort() {
    // Both limits are looked at, so both records are written.
    const bool tj = TjOverLimit();
    const bool core = Tc1OverLimit();
    if (!tj && !core) {
        // An event told is over once the core has cooled, so a core hovering about its
        // limit is not told again.
        if (CoreCooled()) gUtilState.OverTempTold = false;
        return false;
    }
    // A core that stays hot after the test has ended was told once: it only keeps the
    // heater off until it cools.
    if (gTestState == -2 && gUtilState.OverTempTold) {
        EnterSafeState();
        return true;
    }
    // In the finishing tick the averaging is complete: the measurement is kept, the heater
    // made safe before it is saved (nothing in any other state).
    KeepFinishedMeasurement();
    modUtils::TerminateTest(false);
    // The heater stays off while the message waits for the operator.
    EnterSafeState();
    gUtilState.OverTempTold = true;
    // The Tj test made above picks the text: its record is written once.
    QString text = tj ? "Error: Computed Tj temperature exceeds maximum limit!"
                      : "Error: Core temperature exceeds maximum limit!";
    text += "\r\n";
    if (gbBaseLineTest)
        text += "Possible cause: failing to use water droplet or bad head alignment in Baseline Test.\r\n";
    text += "Test has been aborted!";
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, text);
    MsgBox(text, Vb::vbExclamation, "Critical Overtemp Error!");
    return true;
}

}  // namespace modControl
