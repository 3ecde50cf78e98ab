#pragma once
#include <QString>
#include <functional>

// Every ending of the program goes through EndProgram. It first runs the safe-state
// hook (heater power stage off, heater drive to 0 V; errors ignored), keeps a failure's status
// and reason (KeepFatalEnd), then shows every window kept or held back so far
// (ShowWindowsKeptBeforeTheEnd), prints a failure's reason on stderr, then runs the end
// handler: the program's handler exits the process, a test's handler records the ending and
// throws ProgramEnded so that the procedure under test unwinds.
struct ProgramEnded {
    int code;
    QString reason;
};

[[noreturn]] void EndProgram(int code = 0, const QString& reason = QString());

// Runs the safe-state hook now (best effort).
void EnterSafeState();
// How often the safe-state hook has run: a switch-on that waits compares it, so a heater made safe
// meanwhile (a fault's, its message answered or not) keeps the stage off.
unsigned SafeStatesEntered();
// The program's end has begun: the ordered end (MarkEndBegun), or a road that can only end the
// program (BeginFatalEnd, EndProgram). From then on nothing starts work or switches the heater on,
// and the windows shown before it take no more input; what the end itself shows does.
void MarkEndBegun();
bool EndBegun();
// A failure's end, kept before anything is shown: an end that comes meanwhile (a request from
// outside takes the ordered end, whose status is 0) ends with this status and reason. The first
// such reason stays. A road that can only end the program but has more to do before its
// windows (a board fault ends the running test first) calls it once the heater is safe.
void KeepFatalEnd(int code, const QString& reason);
// One more failure of an end whose failure is kept already (a second file it could not save):
// named after those kept so far, so the reason names every failure. Nothing when none is kept.
void KeepEndFailure(const QString& reason);
// A path that can only end the program, before its own message: the safe state, the end's
// status and reason kept (KeepFatalEnd), then the windows kept or held back so far
// (ShowWindowsKeptBeforeTheEnd).
void BeginFatalEnd(int code, const QString& reason);
// A message on a path that can only end the program: BeginFatalEnd (status 1, the message as
// the reason), then the message.
void ShowFatalMessage(const QString& text, int style = 0, const QString& title = QString());
// BeginFatalEnd and the message, then EndProgram with the message as the reason.
[[noreturn]] void EndProgramWithMessage(const QString& text, int style = 0, const QString& title = QString(),
                                        int code = 1);

// Makes the heater safe at an end that did not come through EndProgram: an exit (the
// windowing system's connection lost makes Qt end the process with exit(1)), an exception
// nothing caught (std::terminate) or a fatal Qt message (abort). The safe-state hook runs
// once more as the process ends, and stderr says so. Registered once, by the program,
// after the board layer's objects exist. It installs the crash handlers too
// (platform/crash_signals.h).
void MakeSafeAtExit();

// The crash handlers' safe state, inside a signal handler: the board layer's crash writes
// (SetCrashSafeState). kAlreadySafe: an end made the heater safe on its way out already
// (nothing is written again); kNoHook: nothing can drive the heater yet; kRefused: a board
// did not take every write.
enum class CrashSafeState { kMade, kRefused, kAlreadySafe, kNoHook };
CrashSafeState EnterSafeStateAtCrash();

// The heater's safe state as a crash can run it: plain writes of values worked out
// beforehand, straight to the boards, allocating nothing and taking no lock of the program's
// (a crash inside malloc, or with a lock held, must still reach the boards), the writes that
// remove power first. True when every write was taken. Set by the data-acquisition layer
// with the safe-state hook.
void SetCrashSafeState(bool (*writes)());

// Installed by the data-acquisition layer once it can drive the heater.
void SetSafeStateHook(std::function<void()> hook);
// Work under way that changed how the instrument is driven and that no end may leave half done
// (a regulator calibration): it is cut short, what it changed put back, as every end begins
// (MarkEndBegun; BeginFatalEnd and EndProgram once the heater is safe), before anything of the
// end shows. It shows nothing itself; errors are ignored. Empty: none.
void SetCutShortAtTheEnd(std::function<void()> cutShort);
// Replaces the default handler (which calls std::exit). The handler must not return.
void SetEndHandler(std::function<void(int, const QString&)> handler);
void ResetEndHandler();
