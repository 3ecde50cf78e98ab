#include "sequencer/state_machine.h"

#include <cmath>

#include "core/calibration_services.h"
#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"
#include "sequencer/compression_wizard.h"
#include "sequencer/convergence.h"
#include "sequencer/equilibrium.h"
#include "sequencer/heater_power.h"
#include "sequencer/pcm_tests.h"
#include "sequencer/power_law.h"
#include "sequencer/power_loop.h"
#include "sequencer/results.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/targets.h"
#include "sequencer/termination.h"
#include "sequencer/test_start.h"
#include "sequencer/thickness_adjustment.h"
#include "sequencer/tick_timing.h"

namespace modControl {

namespace {

TickTiming::CyclePeriod gPeriod;  // the tick-interval history behind gCyclePeriod
int gHistoryTicks;                // ticks since the base history last moved
// Since when (the monotonic clock, ms) the test has waited for the head to cool to its start, or
// for the coolant to come to its set point; -1 while it does not.
qint64 gHeadWaitSinceMs;
qint64 gCoolantWaitSinceMs;

void ResetStateMachineModule() {
    gPeriod = TickTiming::CyclePeriod();
    gHistoryTicks = 0;
    gHeadWaitSinceMs = -1;
    gCoolantWaitSinceMs = -1;
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetStateMachineModule);

void LogState(const char* label) {
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QString::fromLatin1(label));
}

// The counter of the state that holds after the case, then the current correction
// from stage 2 on.
void CountTick() {
    const int slot = gTestState + 5;
    if (slot >= 0 && slot < kStateTickSlots) ++gStateTicks[slot];
    if (modUtils::GetTestStage() > 1) AdjustICommand(gPowerCmd, gPowerReadings[2]);
}
void StageStep() {
    if (modUtils::GetTestStage() > 1) AdjustICommand(gPowerCmd, gPowerReadings[2]);
}

double AccuracyValue() {
    return gbMacroTest ? gMacroParams[kMacroAccuracyTolerance].toDouble() : SysParamNum(kSp_AccuracyOption);
}

void Ready() {
    if (gLoopCount > 0 && gNextLoopTime > 0) {
        frmMainSvc().UpdateTestStatus(gTestState);
        // A loop due while the Stop question about the series waits starts once it is answered No.
        if (modUtils::TimeLeft(gNextLoopTime) < 0 &&
            modUtils::StartRefusal(modUtils::Starting::NextLoop, modUtils::AskedBy::Program).isEmpty()) {
            gbStartRequest = true;
            gNextLoopTime = 0;
            ++gLoopCount;
            gTestState = StateForDueLoop();  // without a record: the start preparation logs it
            return;
        }
    }
    modUtils::RefreshConverterWindow();
    modUtils::ResetElapsedTime();
    PwrAdjPID(false);
    gbNoFlow = false;
    if (gbHeaterPower) modUtils::HeaterPowerOnOff(false);
    if (CompressionWizard::Visible()) CompressionWizard::Hide();
    if (gLoopCount == 0) ChillerIdleOff();
    ReTickTestBoxes();
}

void Initialise() {
    modUtils::CoolantFlowDetector(0, true, true);
    if (!modUtils::ChillerSetOk(gChillerSetPt)) return;  // tries again next tick
    SetInitTc1TargetTemp();
    PcmRampTc1Target(true);
    if (!PowerLoopKeptTest()) return;
    // While the operator sets the thickness in the wizard the test waits here.
    if (CompressionWizard::Visible() && SysParamNum(kSp_ThicknessData) == 2) {
        CompressionWizard::MirrorThickness();
        return;
    }
    SwitchChillerOnForTest();
    modUtils::ResetElapsedTime();
    gCurrentCmd = 0;
    if (StepEndsTest([] { modUtils::WriteAnalogCommand(gCurrentCmd, 0); })) return;
    for (auto& column : gReadings) column.fill(0);
    for (auto& column : gVIReadings) column.fill(0);
    gPowerReadings.fill(0);
    gTestState = 0;
    LogState("GateControl1: ");
    gConvergence = 15;
    SetStageLimits();
    gbStartPending = false;
    CountTick();
}

void Start() {
    if (!testDataSvc().OkMacroSampleThickness()) return;  // it has ended the test itself
    if (gReadings[2][2] <= 1.0f || gReadings[3][2] <= 1.0f) {
        CountTick();
        return;
    }
    // The head check switches the heaters line: a board fault there has ended the test.
    if (!modUtils::HeadTempOk(1) || gTestState != 0) return;
    gTestState = 1;
    LogState("GateControl2: ");
    if (!PowerLoopKeptTest()) return;
    gCurrentCmd = I_FrPower(gPowerCmd);
    if (gbBaseLineTest)
        modFileUtils::TestLog(modFileUtils::kTl_Elapsed,
                              "Starting Baseline Test Power set to: " + Vb::Format(gPowerCmd, "#") + " W ");
    modUtils::WriteAnalogCommand(gCurrentCmd, 0);
}

void PowerUp() {
    if (gVIReadings[1][0] > 1.0f && gCurrentCmd > 0.001f && modUtils::ElapsedTimeMayStart()) {
        modUtils::ElapsedTime(true);
        UpdatePowerHistory(true);
        UpdateTempHistories(true);
        gTestState = 2;
        LogState("GateControl3: ");
        modUtils::HeadTempOk(0);
    }
    CountTick();
}

void Heating() {
    // The coolant check switches the heaters line.
    if (!gbPCMBaking && StepEndsTest([] { modUtils::CoolantTempHiLo(); })) return;
    if (gbWaitingForChiller && !gbPCMBaking) {
        gTestState = 20;
        LogState("GateControl4: ");
        StageStep();
        return;
    }
    if (gbBaseLineTest) {
        SetForState23(true, 3);
        CountTick();
        return;
    }
    if (gbPCMBaking) {
        if (!PCMbaking()) return;
        // A bake that ended has restarted the test: the stage-2 time rules wait for it.
        if (gTestState != 2) {
            CountTick();
            return;
        }
    }
    if (!PowerLoopKeptTest()) return;
    if (LookAgainAtReach()) {
        CountTick();
        return;
    }
    if (gElapsedSec <= 1 || gbPCMBaking) {
        CountTick();
        return;
    }
    const double t2 = TimeInState(2);
    if (t2 > gStage2Limit - 20) EquilibPcOk(1.0f);
    if (t2 > gStage2Limit) {
        SetForState23(true, 3);
        NewTargetAfterHeating();
    }
    CountTick();
}

void WaitingForChiller() {
    if (!PowerLoopKeptTest()) return;
    if (LookAgainAtReach()) {
        CountTick();
        return;
    }
    short coolant = 0;
    if (StepEndsTest([&coolant] { coolant = modUtils::CoolantTempHiLo(); })) return;
    if (coolant == 0) SetForState23(false, 2);
    CountTick();
}

void EquilibriumSearch() {
    modUtils::CoolantTempHiLo();
    CalcFinalR(true);
    if (gbBaseLineTest) {
        if (OverTempAbort()) return;
        if (Vb::Val(gElapsedMinText) > 9) {
            gTestState = 5;
            LogState("GateControl5: ");
        }
        CountTick();
        return;
    }
    if (!PowerLoopKeptTest()) return;
    if (LookAgainAtReach()) {
        CountTick();
        return;
    }
    if (BaseTempIsStable() && !gbWaitingForChiller) {
        const bool lowR = LowRFinish();
        const double t3 = TimeInState(3);
        // Both convergence calls are made on every such tick: each adds to the history.
        const bool wide = EquilibPcOk(1.5f * gEquilibLimit[0]) && t3 > gStage3Limit;
        const bool narrow = EquilibPcOk(0.5f * gEquilibLimit[0]) && gContCount == 0;
        const bool timeOnly = t3 > gStage3Limit && gContCount > 1;
        if (lowR || wide || narrow || timeOnly) {
            gTestState = 4;
            HoldPowerForAveraging();
            LogState("GateControl6: ");
            BeginAveraging();
        }
    }
    // A continuous test's next result has no convergence of its own before its search has run
    // as long as an averaging: until then the figures are those of the result just saved, and
    // Stop ends the test without saving it again.
    if (gContCount > 1 && gTestState == 3 && TimeInState(3) < gStage4Time)
        gConvergence = Convergence::kNotConverged;
    CountTick();
}

// A continuous test's result, saved as the test heats on: what the save meets is told once the
// tick has returned, so its ticks go on.
bool SaveContinuousResult() {
    const MessagesAfterTick later;
    if (!testDataSvc().WriteDataToFile(false)) return false;
    BookResultSaved();
    return true;
}

QString Minutes(int seconds) {
    const long minutes = std::lround(seconds / 60.0);
    return QString::number(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// How R moved through the window that has just ended, for the test log and the operator.
QString WindowDrift() {
    return "from " + Vb::Format(FirstAveragedR(), "0.000") + " K/W to " + Vb::Format(gFinalR, "0.000") +
           " K/W, by " + Vb::Format(AveragingDrift(gFinalR), "0.0") + " %";
}

// What the heated blocks still stored or gave up through that window.
QString WindowStoredHeat() {
    return "the heated blocks still stored or gave up as much as " + Vb::Format(StoredHeatShare(), "0.0") +
           " % of the heater's " + Vb::Format(gPowerReadings[5], "0.0") + " W";
}

// How the means of the windows run so far moved through the last, where there are two at least.
QString WindowsMeansFigures() {
    if (WindowsMeansSeconds() == 0 || WindowsMeanDrift() == 0) return {};
    return "; over the last " + Minutes(WindowsMeansSeconds()) + " R's mean moved by " +
           Vb::Format(WindowsMeanDrift(), "0.00") +
           " % in the last window and the blocks stored or gave up " +
           Vb::Format(WindowsMeansStoredHeat(), "0.0") + " %";
}

// What a refusal ends: the test, or a series whose results saved before it stay saved.
QString RefusalOpening() {
    const int saved = ResultsSavedInSeries();
    if (saved == 0) return QStringLiteral("The test has ended without a result: after ");
    const QString n = QString::number(saved + 1);
    const QString earlier = saved == 1 ? QStringLiteral("1") : "1 to " + QString::number(saved);
    const QString kept = saved == 1 ? QStringLiteral(" saved before it is kept. After ")
                                    : QStringLiteral(" saved before it are kept. After ");
    if (gbPressBatch || gbTempBatch)
        return "The batch test has ended without a result for step " + n + "; the result" +
               (saved == 1 ? " of step " : "s of steps ") + earlier + kept;
    if (gLoopCount > 0)
        return "The repeating test has ended without a result for loop " + n + "; the result" +
               (saved == 1 ? " of loop " : "s of loops ") + earlier + kept;
    return "The continuous test has ended without its result " + n + "; result" + (saved == 1 ? " " : "s ") +
           earlier + kept;
}

// The averaging has run its windows on a stack that had not settled: R still moved through the
// last window by more than the accuracy allows, or the convergence never came within the chosen
// accuracy's limit. How far it had still to go the run cannot tell, so the accuracy does not
// bound its error. The test ends without it, as an aborted test does, its figures are not left
// showing as a result, and the operator is told why and what to do once the heater is safe.
void EndWithUnsettledResult() {
    const QString drift = WindowDrift();
    const QString window = Minutes(AveragingWindowSeconds());
    const QString convergence = Vb::Format(gConvergence, "0.0") + " %";
    const QString stored = WindowStoredHeat();
    const QString chosen = QString::number(gEquilibLimit[size_t(AccuracyIndex())]) + " %";
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed,
                          "Result not settled after " + Minutes(AveragingSeconds()) +
                              " of final averaging: R moved " + drift + " in the last " + window +
                              ", convergence " + convergence + ", " + stored + WindowsMeansFigures());
    // R's movement and the heat the blocks still moved are the figures the refusal stands on; the
    // convergence is named only where it had not met its limit.
    const float convergenceLimit = gEquilibLimit[size_t(AccuracyIndex())];
    const bool notConverged = !(gConvergence <= convergenceLimit);
    QString because = "In the last " + window + " R moved " + drift + " where a settled result moves by " +
                      QString::number(AveragingDriftLimit(), 'g', 2) + " % at most, " + stored +
                      ", which can put R off by as much, where the accuracy chosen allows " + chosen +
                      WindowsMeansFigures();
    if (notConverged)
        because += ", and the convergence stood at " + convergence + " where the accuracy chosen needs " +
                   chosen + " or less";
    QString text = RefusalOpening() + Minutes(AveragingSeconds()) +
                   " of final averaging the sample stack had still not settled. " + because +
                   ", so the error of the result cannot be bounded.";
    // Near its floor the power loop has no room to pull the stack to its temperature, which it
    // then nears only as fast as the stack's own time constant allows.
    if (gPowerCmd < 2 * PowerLaw::kMinPower)
        text += "\r\nThe heater ran at only " + Vb::Format(gPowerCmd, "0.0") + " W, near its lowest power (" +
                QString::number(PowerLaw::kMinPower) +
                " W), to hold the sample so little above the coolant's " + Vb::Format(gChillerSetPt, "#") +
                " °C, and a stack of this resistance settles only slowly with so little power: at this "
                "power the sample cannot be measured to the accuracy chosen (" +
                chosen + "): command a higher sample temperature.";
    else
        text +=
            "\r\nCheck that the sample lies flat in the head, that the contact pressure holds and "
            "that the coolant temperature is steady, " +
            QString(ResultsSavedInSeries() > 0 ? "before the sample is measured again"
                                               : "then run the test again") +
            ". A sample that changes "
            "under heat and pressure (one that still flows, cures or thins) needs time at its test "
            "temperature before it can be measured.";
    const QString limited = SampleTempLimitedText();
    if (!limited.isEmpty()) text += "\r\n" + limited;
    ForgetRefusedResult();
    // Neither a repeating nor a continuous test goes on after an end the operator is told of.
    gLoopCount = 0;
    gContCount = 0;
    gTestState = -5;
    FinishCurrentTest();
    MsgBoxAfterTick(text, Vb::vbExclamation, QStringLiteral("Test Ended Without a Result"));
}

// The longest a test waits for the head to cool to its start or for the coolant to come to its
// set point: a chiller brings its bath across its range, and the head down from a hot test, well
// within it. A wait longer than that does not end by itself (a sample commanded at the coolant's
// temperature, a chiller that cannot hold its set point).
constexpr int kWaitLimitSec = 30 * 60;

// Whether a wait that holds now has lasted the limit; its start is kept while it holds.
bool WaitedOut(qint64& sinceMs, bool waiting) {
    if (!waiting) {
        sinceMs = -1;
        return false;
    }
    const qint64 now = AppClock().MonotonicMs();
    if (sinceMs < 0) sinceMs = now;
    return now - sinceMs >= qint64(kWaitLimitSec) * 1000;
}

// The test ends without a result, as an aborted one does (the heater off before the message),
// and the operator is told what it waited for and what to do.
void EndWaitWithoutEnd(const QString& waited, const QString& told) {
    const QString minutes = Minutes(kWaitLimitSec);
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, "Test ended after " + minutes + " waiting " + waited);
    const QString text = RefusalOpening() + minutes + " of waiting " + waited + ".\r\n" + told;
    gLoopCount = 0;
    gContCount = 0;
    gTestState = -5;
    FinishCurrentTest();
    MsgBoxAfterTick(text, Vb::vbExclamation, QStringLiteral("Test Ended Without a Result"));
}

// The waits of a test's start (the head to cool, its window shown) and of its heating (the
// coolant to come to its set point; a PCM bake keeps its own watch). True: one has ended the test.
bool WaitEndsTest() {
    const bool head = gTestState == 0 && gbResistWaitVisible;
    const bool coolant =
        (gTestState == 2 || gTestState == 20 || gTestState == 3) && gbWaitingForChiller && !gbPCMBaking;
    const bool headWaitedOut = WaitedOut(gHeadWaitSinceMs, head);
    const bool coolantWaitedOut = WaitedOut(gCoolantWaitSinceMs, coolant);
    if (!headWaitedOut && !coolantWaitedOut) return false;
    // The texts are made only for the end: the check runs at every tick.
    const QString setPt = Vb::Format(gChillerSetPt, "#") + " °C";
    const QString base = Vb::Format(gReadings[3][2], "0.0") + " °C";
    if (headWaitedOut) {
        EndWaitWithoutEnd(
            "for the head to cool to the temperature the test starts from (the heater block at " +
                Vb::Format(gReadings[1][2], "0.0") + " °C, the coolant's set point " + setPt + ")",
            "A sample cannot be held at or below the coolant's temperature: command a sample "
            "temperature well above the coolant's set point of " +
                setPt + ". If the head was hot from an earlier test, or its base (" + base +
                ") stays above the set point, check that the chiller runs and holds its set point and "
                "that the coolant flows, then run the test again.");
        return true;
    }
    EndWaitWithoutEnd("for the coolant to come to the chiller's set point of " + setPt +
                          " (the base of the head at " + base + ")",
                      "The chiller does not bring the coolant to its set point: check that it runs "
                      "and cools (its bath level, fan and filter) and that the coolant flows through "
                      "the head, then run the test again.");
    return true;
}

void FinalAveraging() {
    if (!PowerLoopKeptTest()) return;
    gFinalR = CalcFinalR(true);
    NoteAveragedR(gFinalR);
    const bool converged = EquilibPcOk(gEquilibLimit[size_t(AccuracyIndex())]);
    if (converged && AveragingWindowEnded()) {
        const bool held = HeldStillThroughAveraging(gFinalR);
        if (!held && !SettleOnWindowsMeans()) {
            // The stack still settles: the averaging goes on while its windows last.
            const QString drift = WindowDrift() + ", " + WindowStoredHeat() + WindowsMeansFigures();
            if (!AverageAnotherWindow(gFinalR)) {
                EndWithUnsettledResult();
                return;
            }
            modFileUtils::TestLog(modFileUtils::kTl_Elapsed, "Result still settling: R moved " + drift +
                                                                 "; the final averaging goes on");
            CountTick();
            return;
        }
        if (!held)
            modFileUtils::TestLog(modFileUtils::kTl_Elapsed, "Result taken as the mean of the last " +
                                                                 Minutes(WindowsMeansSeconds()) + ": R " +
                                                                 Vb::Format(gFinalR, "0.000") + " K/W");
        gTestState = 5;
        LogState("GateControl7: ");
        if (gContCount > 0) {
            bool saved = false;
            {
                const SettledReadings means;
                saved = SaveContinuousResult();
            }
            ResultTaken();
            if (!saved) {
                DataSaveFailMsg(3);
                return;  // the failed save has ended the test
            }
            SetForState23(true, 3);
            // The next result has its own convergence, unknown yet (EquilibriumSearch).
            gConvergence = Convergence::kNotConverged;
            ++gContCount;
            gStage3Limit = 600 - gStage4Time;
        }
    } else if (!AveragingTimeLeft()) {
        EndWithUnsettledResult();
        return;
    }
    CountTick();
}

void Finished() {
    {
        const SettledReadings means;
        gFinalR = CalcFinalR(true);
        FinishCurrentTest();
    }
    ResultTaken();
    if (gLoopCount > 0) {
        gNextLoopTime = static_cast<int32_t>(Vb::RoundHalfEven(AppClock().SecondsOfDay() + 900));
        gChillerOffTime = 0;
        AwaitNextLoop();
        return;
    }
    gChillerOffTime = -1;
    if (gbMacroTest && !gbPressBatch) prompt().ShowModeless(QStringLiteral("frmMacroDataCompare"), {});
}

void Dispatch() {
    // A test watches the core in each of its states, the head wait and a baseline's first
    // minutes included; in the ready state the power loop watches it.
    if (gTestState != -2 && OverTempAbort()) return;
    if (WaitEndsTest()) return;
    NoteColumnHeat();
    switch (gTestState) {
        case -2:
            Ready();
            break;
        case -1:
            Initialise();
            break;
        case 0:
            Start();
            break;
        case 1:
            PowerUp();
            break;
        case 2:
            Heating();
            break;
        case 20:
            WaitingForChiller();
            break;
        case 3:
            EquilibriumSearch();
            break;
        case 4:
            FinalAveraging();
            break;
        case 5:
            Finished();
            break;
        default:
            FinishCurrentTest();
            break;
    }
}

void Preamble() {
    // The operator's answer to the termination dialog, pressed since the last tick.
    modUtils::ApplyStopAnswer();
    modUtils::CheckVIP(0);
    // The dialog shows what Yes does as the tick has worked it out.
    modUtils::WorkOutStopOffer();
    if (!gbTermDialogShown && gbStopRequest && !gbExitRequest) {
        gbTermDialogShown = true;
        prompt().ShowModeless(QStringLiteral("frmTerminateTest"),
                              {{QStringLiteral("Mode"), QStringLiteral("Test")}});
    }
    if (gPressRegCalState == 1) prompt().ShowModeless(QStringLiteral("frmPressRegCal"), {});
    modUtils::ElapsedTime(false);
    gTslope = gTc1Target - gReadings[1][0];
    if (gbPCMBaking) PcmRampTc1Target(false);
    frmMainSvc().SetText(MainCtl::txtTslope, Vb::Format(gTslope, "0.00"));
    gElapsedSec = modUtils::ElapsedSecondsOfTick();
    UpdateCyclePeriod();
}

}  // namespace

void GateControl() {
    const short state = gTestState;
    try {
        Preamble();
        // A fault found at the tick's start (the heater's readings) has ended the test, or
        // left for the Calibration tab: nothing of the test runs in this tick.
        if (gbCalib || (state != -2 && gTestState == -2)) return;
        Dispatch();
        NoteReadingsOfTheTick();
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        const QString description = dynamic_cast<const OrvalisError*>(&e)
                                        ? static_cast<const OrvalisError&>(e).Description()
                                        : QString::fromLocal8Bit(e.what());
        modUtils::TerminateTest(false);
        // The program ends after the message.
        BeginFatalEnd(1, "modControl.GateControl");
        modUtils::ReportError(0, "modControl.GateControl",
                              description + " @ gTestState=" + Vb::Format(state, "#"));
        EndProgram(1, "modControl.GateControl");
    }
}

bool StepEndsTest(const std::function<void()>& step) {
    const bool running = gTestState != -2;
    step();
    return running && gTestState == -2;
}

void SetForState23(bool resetTicks, short newState) {
    try {
        modUtils::HeadTempOk(0);
        gFinalR = 0;
        if (gElapsedSec < 120 || (newState != 2 && newState != 3)) return;
        gTestState = newState;
        LogState("SetForState23: ");
        if (resetTicks)
            for (int s = newState; s <= 3; ++s) gStateTicks[s + 5] = 0;
        if (newState == 2) return;
        gConvergence = 15;
        if (gbBaseLineTest) return;
        SampleTempClose(true);
        EquilibPcOk(gConvergence);
        frmMainSvc().UpdateTestStateUI();
        modUtils::CoolantTempHiLo();
        modFileUtils::TestLog(modFileUtils::kTl_Elapsed,
                              "Cycle period =" + Vb::Format(gCyclePeriod, "0.000") + " sec");
        modFileUtils::TestLog(modFileUtils::kTl_NewTc1Target, QString());
    } catch (const OrvalisError& e) {
        modUtils::ReportError(0, "modControl.SetForState23", e.Description());
    }
}

int AccuracyIndex() { return Vb::RoundHalfEven(AccuracyValue()) == 1 ? 1 : 0; }

void SetStageLimits() {
    const TickTiming::StageLimits l = TickTiming::StageLimitsFor(gbSecondModel, gbMacroTest, AccuracyValue());
    gStage2Limit = l.stage2;
    gStage3Limit = l.stage3;
    gStage4Time = l.stage4;
    gStateTicks.fill(0);
}

float FinalStageDeadline() {
    return TickTiming::FinalStageDeadline(AppClock().SecondsOfDay(), gStage4Time, gbPCMTest);
}

void UpdateCyclePeriod() { gCyclePeriod = gPeriod.Tick(AppClock().SecondsOfDay()); }

void UpdateTempHistories(bool reset) {
    ++gHistoryTicks;
    if (reset) {
        gCoreTempHistory.fill(0);
        gBaseTempHistory.fill(0);
        gHistoryTicks = 0;
    } else if (gHistoryTicks >= 60) {
        for (int i = 5; i > 1; --i) gBaseTempHistory[i] = gBaseTempHistory[i - 1];
        gBaseTempHistory[1] = gReadings[3][5];
        gHistoryTicks = 0;
    }
    for (int i = kCoreHistoryLength - 1; i > 0; --i)
        gCoreTempHistory[size_t(i)] = gCoreTempHistory[size_t(i - 1)];
    gCoreTempHistory[0] = gReadings[1][0];
}

bool SampleTempClose(bool setPegged) {
    const float ts = static_cast<float>(Vb::Val(GetSampleTempText(1, true, false)));
    if (gTsampPegged != 0) return true;
    const bool close = std::fabs(ts - float(TempComd)) <= kSampleTempBand;
    modFileUtils::TestLog(modFileUtils::kTl_SampleTemp,
                          close ? QStringLiteral("Sample temp. is close") : QString());
    if (!close && setPegged) {
        const double rounded = Vb::RoundHalfEven(ts);
        frmMainSvc().SetTsampPegged(TempComd > rounded ? 1 : TempComd < rounded ? -1 : 0);
    }
    return close;
}

void ChillerIdleOff() {
    if (gChillerOffTime > 0) {
        if (modUtils::TimeLeft(gChillerOffTime) < 0) {
            // A window that owns the instrument (the chiller test utility) keeps the chiller as
            // it is: the switch-off waits for it to close.
            if (!modUtils::MayChangeOutputs(QStringLiteral("The chiller"), modUtils::AskedBy::Program))
                return;
            if (modChiller::SwitchChiller(false) && SysParamNum(kSp_ChillerControl) == 1)
                frmMainSvc().SetVisible(MainCtl::SonicClickChillerOnBtn, true);
            gChillerOffTime = 0;
        }
    } else if (gChillerOffTime < 0) {
        gChillerOffTime = static_cast<int>(Vb::RoundHalfEven(AppClock().SecondsOfDay() + kChillerIdleSec));
    }
}

}  // namespace modControl

namespace modUtils {

short GetTestStage() { return TickTiming::TestStage(gTestState); }

}  // namespace modUtils
