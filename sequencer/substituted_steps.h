#pragma once
// Steps of the test clock, the state machine, the power loop, the PCM bake and the finish
// of a test that each program library defines its own way (sequencer/*_mc.cpp and older/).

namespace modControl {

// ---- State machine ----
// The state a repeating test's due loop moves to from the ready state.
short StateForDueLoop();
// The ready state ticks a test box again on request (the Baseline or Surface Test box).
void ReTickTestBoxes();
// Switches the chiller on as the test leaves its initialisation.
void SwitchChillerOnForTest();
// What follows the end of heating by its time limit: a new Tc1 target, or none.
void NewTargetAfterHeating();
// A repeating test's loop has finished and its next start is scheduled.
void AwaitNextLoop();
// Seconds an idle chiller runs on before it is switched off.
extern const int kChillerIdleSec;
// Tc1 readings the core history keeps (at most the size of gCoreTempHistory).
extern const int kCoreHistoryLength;

// ---- Power loop ----
// The power command the ready state leaves from the last one, W.
float PowerCommandInReady(float lastPowerCmd);
// The slope the power-up works with, from the one taken at the start of the tick.
float SlopeOfPowerUp(float tickSlope);

// ---- End of a PCM bake ----
// The bake has ended under manual chiller control: the test goes on once the operator
// has switched the chiller on, or ends.
void EndBakeUnderManualChiller();
// The measurement restarts after the bake: its test time starts again from 0.
void RestartTestTimeAfterBake();

// ---- Finish of a test ----
// Readies the hardware for the next batch step (state -1, its pressure or temperature
// set); False when it refused and the test is to end. A step may start the PCM bake again.
bool PrepareBatchStepHardware();
// A repeating test's loop leaves without the end of the test.
bool LoopKeepsTestRunning();
// A baseline test cut short: the main window forgets the name its file was to have.
void ForgetAbortedBaselineName();
// What follows a saved (or, with no power, unsaved) result: baseline list, surface evaluation.
void BookSavedResult();

}  // namespace modControl

namespace modUtils {
// The test clock before a test has started: it reads 0 until the power-up starts it.
void ResetElapsedTime();
// True when the power-up may start the test clock.
bool ElapsedTimeMayStart();
// The seconds of test time this tick works with.
int ElapsedSecondsOfTick();
}  // namespace modUtils

namespace PowerLaw {
// Margin of the first model line below the heater limit for the time in a state, K:
// wide while the core still rises fast.
float CoreTempAllowance(short stage, float stateTime);
}  // namespace PowerLaw
