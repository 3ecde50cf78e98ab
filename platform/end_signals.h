#pragma once
#include <functional>

// The system's requests to end the program: SIGTERM (kill, a system shutdown), SIGHUP (the
// session or the terminal went away) and SIGINT (Ctrl+C). Nothing but a pipe write happens
// in the signal handler. On the main thread's event loop the first request puts the heater
// in its safe state, then runs the ordered end; a further request once the heater is safe
// ends the program at once, by the signal's own default action. Requests of any kind within
// half a second of the last (a closed terminal sends SIGHUP twice, a logout SIGTERM and
// SIGHUP) are one request.
// The crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT) have handlers of their own
// (platform/crash_signals.h): the safe state there runs inside the signal handler.
namespace EndSignals {

// Starts watching (needs the application object). `orderedEnd` gets the signal; it runs
// after the safe state and must end the program. A SIGHUP or SIGINT that the program was
// started with ignored (nohup, a background job of a script) stays ignored.
void Watch(std::function<void(int signal)> orderedEnd);
// Restores the handlers the program started with and forgets what arrived.
void StopWatching();

// Handles the requests that arrived: none, nothing; one, the safe state and the ordered
// end; two or more before it could start, the safe state and the end at once. The event
// loop calls it; tests call it themselves.
void HandlePending();

}  // namespace EndSignals
