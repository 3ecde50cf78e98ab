#include "sequencer/heater_power.h"

#include <utility>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "sequencer/termination.h"

namespace modUtils {

namespace {

constexpr int kRed = 255;  // &HBBGGRR
constexpr int kBlack = 0;

// What a wait of a switch-on let in stops it: the gate refuses now (an abort's message waits, the
// end has begun, the test is being ended), or the heater was made safe meanwhile.
bool SwitchOnStopped(unsigned safeStatesAtStart) {
    return !StartRefusal(Starting::HeaterStage, AskedBy::Program).isEmpty() ||
           SafeStatesEntered() != safeStatesAtStart;
}

// A switch-on given up: the stage and the heater safe, and the answer False.
bool LeaveStageOff() {
    EnterSafeState();
    return false;
}

}  // namespace

bool HeatersLineState(bool requested, float powerCmd, short testState) {
    return requested && powerCmd <= kHeatersLineMaxPower && testState != -2;
}

bool HeaterOutputsAnswer() {
    if (modDasCalls::RefusingOutputs().isEmpty() || modDasCalls::RetryRefusingOutputs()) return true;
    EnterSafeState();
    if (gTestState != -2 && !gbCalib) EndTestPending();
    modDasCalls::NoteOutputsTold();
    // Within a call of the board that has told its failure already, that is the message.
    if (!modDasCalls::ClaimBoardMessage()) return false;
    const QString text = modDasCalls::WithSwitchOffWarning(
        "The heater cannot be switched on: the data-acquisition board refuses the writes of " +
        modDasCalls::RefusingOutputs().join(QStringLiteral(", ")) + ".\r\n" +
        "Check the board's USB connection and power, then try again.");
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, text);
    modFileUtils::ErrorLog(text);
    MsgBox(text, Vb::vbExclamation, QStringLiteral("Heater Output Error"));
    return false;
}

bool SwitchStageOn(int pulseLine, int holdLine, float step, unsigned safeStatesAtStart) {
    // Every wait before (the enclosure's window) and between the relay steps lets events in: what
    // they brought is looked at before each write and before the drive is released. Nothing heats
    // on a half-switched stage.
    for (const auto& [line, level] :
         {std::pair{pulseLine, true}, std::pair{holdLine, true}, std::pair{pulseLine, false}}) {
        if (SwitchOnStopped(safeStatesAtStart)) return LeaveStageOff();
        modDasCalls::SetDoutLine(line, level);
        if (gbTerminatePending || !modDasCalls::RefusingOutputs().isEmpty()) return LeaveStageOff();
        Delay(step);
    }
    if (SwitchOnStopped(safeStatesAtStart)) return LeaveStageOff();
    ReleaseHeaterDrive();
    return true;
}

bool StageStaysOnAfterItsWait(unsigned safeStatesAtStart) {
    if (!SwitchOnStopped(safeStatesAtStart)) return true;
    gbHeaterPower = false;
    return LeaveStageOff();
}

void SwitchHeaterOff(bool stage, float relayStep) {
    const bool heatersWereOn = gbHeatersOn;
    gCurrentCmd = 0;
    modDasCalls::SwitchHeaterOff(stage, relayStep);
    if (heatersWereOn && !gbHeatersOn) modFileUtils::TestLog(modFileUtils::kTl_Heaters, QString());
}

LampCues StatusLampCues(const LampInputs& in) {
    const bool ready = in.testState == -2;
    const bool evalNeeded = in.surfaceEvalNeeded == -1;
    const bool surfaceCue = ready && !in.surfaceBoxTicked && evalNeeded;
    LampCues cues;
    if (in.lampOn) {
        cues.outOfCalibVisible =
            (!in.baseLineTest && !in.surfaceTest && evalNeeded) || in.surfaceGrade > 0 || in.calibDue;
        cues.surfaceBoxColour = surfaceCue ? kRed : kBlack;
    } else if (surfaceCue) {
        cues.surfaceBoxColour = kBlack;
    }
    cues.lampLine = in.lampOn && !in.off && !ready;
    return cues;
}

}  // namespace modUtils
