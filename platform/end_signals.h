#pragma once
#include <functional>

// The requests to end the program from outside: SIGTERM (kill, a system shutdown), SIGHUP (the
// session or the terminal went away), SIGINT (Ctrl+C) and the rest that platform/signals.h
// lists (SIGUSR1, SIGALRM, SIGPWR, SIGXCPU, the real-time signals, ...). Nothing but a pipe
// write happens in the signal handler for the first request. On the main thread's event loop
// it puts the heater in its safe state, then runs the ordered end. Requests of any kind that
// arrive within half a second of the last (a closed terminal sends SIGHUP twice, a logout
// SIGTERM and SIGHUP) are the same request; whether one is the first or a repeat is decided in one atomic
// step, whichever threads they reach. A repeat ends the program at once, inside its handler,
// through the crash's safe state (platform/crash_signals.h), then by its own default action:
// so too when the ordered end's own safe state hangs. The ordered end has time limits, counted
// from the first request, past which the crash's safe state runs and the program ends by the
// first request's signal.
// The crashes have handlers of their own (platform/crash_signals.h): the safe state there runs
// inside the signal handler.
namespace EndSignals {

struct TimeLimits {
    // Until the heater is safe: the boards take it in milliseconds, and the event loop is never
    // held for long.
    int safeStateMs = 10000;
    // Until the program has ended: the files written, the chiller switched off.
    int orderedEndMs = 60000;
};

// Starts watching (needs the application object). `orderedEnd` gets the first request's
// signal; it runs after the safe state and must end the program. A request that the program
// was started with ignored (nohup, a background job of a script) stays ignored, but SIGTERM.
void Watch(std::function<void(int signal)> orderedEnd, TimeLimits limits = {});
// Restores the handlers the program started with and forgets what arrived.
void StopWatching();

// The clock on which a request's arrival is read, in its signal handler (monotonic
// milliseconds, never 0; async-signal-safe): the burst counts between the moments requests
// arrive, however late the event loop handles them. CLOCK_MONOTONIC unless a test sets one of
// its own (nullptr: the real one again). The time limits always count on CLOCK_MONOTONIC.
// A request reads it after the last request's moment and before its decision: a test's clock
// can hold a request there while another thread's request is decided and handled.
using BurstClock = long long (*)();
void SetBurstClock(BurstClock clock);

// Handles a first request that arrived: the safe state, then the ordered end. The event loop
// calls it; tests call it themselves.
void HandlePending();

}  // namespace EndSignals
