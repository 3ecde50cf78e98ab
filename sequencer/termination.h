#pragma once
// Ending a running test (back to the ready state) and the ordered shutdown of the
// whole program.
#include <functional>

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
// converged, is no baseline test and, in its final averaging, has held still so far
// (modControl::AveragingSettled); any other test ends without saving.
bool StopSavesResult();
// What Yes of the termination dialog does in test mode. The tick works it out (as it shows the
// dialog and as it ends) and the dialog shows it as it stands; nothing works it out as the
// dialog is activated. It is a part of the state the windows show (PressStamp): a Yes pressed
// before a tick changed it means what the dialog said when pressed.
struct StopOffer {
    enum What {
        kSave,       // the result saved; a batch goes on with its next step
        kAbort,      // the test ended without a result; a batch or a baseline ends
        kEndSeries,  // a repeating test waits for its next loop: its saved loops are kept, no loop follows
        kNothing     // no test runs
    };
    What what = kNothing;
    bool batch = false;  // a pressure or temperature batch runs
    bool operator==(const StopOffer&) const = default;
};
// The tick's part: works out what Yes does now; a change is passed to the dialog at once
// (SetStopOfferShown).
void WorkOutStopOffer();
StopOffer CurrentStopOffer();
// The dialog's part: told of every change the tick makes (nothing while none is set).
void SetStopOfferShown(std::function<void()> changed);
// The operator's answer, taken by the event loop and kept for the next tick, which applies it
// as it begins: never in the middle of a test step. A Yes stands for what the dialog showed Yes
// does when the operator pressed it (the press's stamp).
void AnswerStopRequest(bool yes);
// The answer kept, as the tick begins: No lets the test go on; Yes does what it was shown to
// do, or, when that no longer holds (the test converged since, or moved on to a new step or
// ended), the dialog asks again with what Yes does now.
void ApplyStopAnswer();
// The ordered end begins (the close box's Yes, a request from outside, TerminateSession):
// nothing new starts from here on. The acquisition ends, so no tick runs in the end's waits
// (no test starts, no window is asked for), and a repeating test waiting for its next loop
// starts none. Called before anything of the end that may wait; the test it ends is made safe
// before any wait (EndTestKeepingWhatIsFinished), the heater stage by TerminateSession.
void BeginOrderedEnd();
// The ordered end (the close box's Yes, a request from outside) ends a running test keeping
// what is finished: a Yes kept for the next tick is applied first, and a measurement whose
// averaging has ended is saved, before the test is ended (TerminateTest with `quiet`).
void EndTestKeepingWhatIsFinished(bool quiet);

// The ordered shutdown: BeginOrderedEnd, contact pressure to its idle value, heater power
// off, the settings and system parameter files (and its backup) written, chiller off, then
// the program ends. A failing step is logged and the shutdown goes on; the heater is off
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
