#pragma once
// Ending a running test (back to the ready state) and the ordered shutdown of the
// whole program.

namespace modUtils {

// Puts a running test back to the ready state: current 0, heaters line and lamp off,
// the stopped look of the main window. quiet leaves out the "Ongoing Test Terminated: "
// record. The heater power stage itself is switched off by the next ready tick. In
// calibration a heater step that runs ends as its own end does and the calibration goes
// on (CalibrationServices::EndHeaterStepAfterFault).
void TerminateTest(bool quiet);
// A fault ends the running test: TerminateTest, and the tick ends it again after whatever
// the interrupted step goes on to do (gbTerminatePending, which TerminateTest clears, is
// set after it, also when an output fails on the way out); that second end is the same end
// and writes no second "Ongoing Test Terminated: " record. A heater calibration step that
// it ends goes no further by itself, and nothing is left pending.
void EndTestPending();
// A repeating test waits for its next loop: no test runs, yet the series starts its next loop
// by itself. An abort told to the operator meanwhile (TerminateTest not quiet) ends the series.
bool SeriesWaits();
// A heater calibration step runs (gCalibState 1, -1: voltage; 2, -2: current): a fault
// ends that step rather than a test.
bool HeaterStepRuns();

// The termination dialog in test mode. Its Yes saves the result of a running test that has
// converged and is no baseline test; any other test ends without saving. The dialog says
// which before it is answered.
bool StopSavesResult();
// The operator's answer to it, taken by the event loop and kept for the next tick, which
// applies it as it begins: never in the middle of a test step. `savesShown`: what the dialog
// said Yes does when it was pressed.
void AnswerStopRequest(bool yes, bool savesShown);
// The answer kept, as the tick begins: No lets the test go on; Yes ends it as the dialog said,
// or, when the test has moved on since (a batch's next step, not converged yet), asks again.
void ApplyStopAnswer();

// The ordered shutdown: contact pressure to its idle value, heater power off, the
// settings and system parameter files (and its backup) written, chiller off, then the
// program ends. A failing step is logged and the shutdown goes on; the heater is off
// before the program ends whatever fails.
[[noreturn]] void TerminateSession();
// The requests to end the program from outside (SIGTERM, SIGHUP, SIGINT, SIGUSR1, ...) end
// the session, the heater put in its safe state first: as the close box's Yes ends it during
// a test, but with nobody there to answer: a running test is ended and logged, the files are
// written, the chiller is switched off, and whatever would ask the operator goes to stderr
// and takes its first answer. In calibration, where the test log takes no lines, the end is recorded in
// the error log, with the heater step that ran. During start-up the program just ends.
void EndSessionOnSignals();

}  // namespace modUtils
