#pragma once
// The heater power stage (relay lines 3 and 4), the heaters line (6) and the status
// lamp (5), with the rules that decide the lines' states as pure functions.
#include <optional>

namespace modUtils {

// Heater power command above which the heaters line is kept off, W.
constexpr float kHeatersLineMaxPower = 400.0f;

// The state the heaters line is written with: off above the power limit and in the
// ready state, else as asked.
bool HeatersLineState(bool requested, float powerCmd, short testState);

// What the status lamp and the main window's cues show in one blink phase.
struct LampInputs {
    bool lampOn = false;  // blink phase after this call's toggle
    bool off = false;     // the lamp is being put out
    short testState = -2;
    bool surfaceBoxTicked = false;  // Surface Test box of the main window
    bool baseLineTest = false;
    bool surfaceTest = false;
    short surfaceEvalNeeded = 0;  // gSurfaceEval(0): -1 when an evaluation is needed
    short surfaceGrade = 0;       // gSurfaceEval(1): 0 = A
    bool calibDue = false;        // the calibration is due or pending
};
struct LampCues {
    bool lampLine = false;                // line 5
    bool outOfCalibVisible = false;       // "Out-of-Calibration!" label
    std::optional<int> surfaceBoxColour;  // caption colour of the Surface Test box; none: unchanged
};
LampCues StatusLampCues(const LampInputs& in);

// Switches the heater power stage on (after the enclosure check) or off, each relay
// step 0.1 s apart with window events let in. True when switched; False when the
// enclosure check refused switching on, a test is being ended (gbTerminatePending), an
// output refuses its writes or the gate refuses before or after any of its waits
// (gbHeaterPower is left as it was). Switching on releases the
// heater drive held since the last abort.
bool HeaterPowerOnOff(bool state);

// Before the heater may be switched on: every output that refused its last write is tried
// again; while one still refuses, the heater is kept safe, the operator is told which
// (once per call) and the answer is False.
bool HeaterOutputsAnswer();
// The power stage's relay steps (pulse line on, hold line on, pulse line off), `step` s
// apart; False, with the heater safe, as soon as an output refuses a write or the test is
// being ended, and when, before a write or before the drive is released, the gate
// (start_gate.h) refuses or the heater has been made safe since the switch-on began
// (`safeStatesAtStart`, SafeStatesEntered then). Once on, the heater drive is released.
bool SwitchStageOn(int pulseLine, int holdLine, float step, unsigned safeStatesAtStart);
// After the switch-on's last wait, the stage recorded on: False, with the heater safe and the
// stage recorded off, when the gate refuses now or the heater was made safe meanwhile.
bool StageStaysOnAfterItsWait(unsigned safeStatesAtStart);

// The heater switched off through the board layer's table of safe writes
// (modDasCalls::SwitchHeaterOff): the command 0 and the drive to 0 V first, then the heaters
// line (its change logged as SetHeatersLine logs it) and, with `stage`, the power stage, whose
// relay is given `relayStep` s once its hold line is off. The one road of every switch-off: a
// test's end (TerminateTest, the stage left to the ready state), HeaterPowerOnOff(False) and
// with it the calibration's.
void SwitchHeaterOff(bool stage, float relayStep = 0);

// Drives the heaters line by the rules of HeatersLineState. Without force nothing is
// done when the line already has that state; a change is logged.
void SetHeatersLine(bool state, bool force);

// One blink step of the status lamp (every tick during a test) and the main window's
// calibration cues; off puts the lamp out.
void StatusLamp(bool off);

}  // namespace modUtils
