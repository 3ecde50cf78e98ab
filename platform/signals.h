#pragma once
#include <csignal>

// What the program does with each signal, and what its end and crash handlers share about the
// signals they take. A signal whose default action would end or stop the process never leaves
// the heater driven: it is a request to end, a crash, a failed write or a stop refused.
namespace Signals {

enum class Road {
    // From outside (kill, a logout, the terminal, a power or CPU-time warning): the heater safe,
    // then the ordered end (platform/end_signals.h). SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2,
    // SIGALRM, SIGPWR, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGSTKFLT and the real-time signals,
    // 32, below SIGRTMIN, included (see LibraryHandles).
    kOrderedEnd,
    // A fault of the process, or its core dump asked for: the crash's safe state inside the
    // handler, then the crash goes on (platform/crash_signals.h). SIGSEGV, SIGBUS, SIGFPE,
    // SIGILL, SIGABRT, SIGQUIT, SIGSYS and SIGTRAP.
    kCrash,
    // SIGPIPE and SIGXFSZ (a file-size limit): the write that raised it fails, and its caller
    // reports it; the program goes on.
    kWriteFails,
    // SIGTSTP (Ctrl+Z), SIGTTIN and SIGTTOU: the program does not stop.
    kNoStop,
    // Nothing to take: SIGKILL and SIGSTOP, which no program can, and the signals whose default
    // action ends nothing.
    kNone,
};
Road RoadOf(int signal);

// The real-time signals below SIGRTMIN (32 and 33 with glibc): the C library keeps them for
// thread cancellation and the set-id calls of a program with threads. Its sigaction refuses
// them: they are set through the kernel.
bool LibraryKeeps(int signal);

// Of those, the set-id signal (33): the C library gives it a handler of its own as the first
// thread starts, which passes over one sent from outside, and which its set-id calls wait on.
// It stays the library's. The cancellation signal (32) gets a handler only at a first
// pthread_cancel, which the program never makes (nor does Qt for it: only QThread::terminate
// cancels), so untaken it would end the program at once: it is taken as the other real-time
// signals.
bool LibraryHandles(int signal);

// sigaction for every signal, the C library's own included. True when the action was set (and
// `old`, where given, holds the one before).
bool SetAction(int signal, const struct sigaction* action, struct sigaction* old);

// "SIGTERM", "SIGUSR1", "SIGRTMIN+3", "SIG32", ... ("signal" for a number that is none).
const char* Name(int signal);

// At the program's start, before any thread: every signal it takes unblocked (a parent may
// have left some blocked, and threads inherit the mask), writes that fail instead of ending it
// (SIGPIPE, SIGXFSZ), and no stop from the terminal (Ctrl+Z says so on stderr).
void TakeAtStart();

// Adds the signals another process or the terminal sends to end the program (each end request
// and SIGQUIT): those that wait while a handler makes the heater safe.
void AddRequestsFromOutside(sigset_t* set);

// Whether the program was started with the signal ignored (nohup, a background job).
bool StartedIgnored(int signal);

// Sets the signal's action and unblocks it on this thread (a handler runs with its signal
// blocked).
void SetAndUnblock(int signal, void (*handler)(int), int flags);

// Ends the process now by the signal's default action, whatever its handler or mask was.
[[noreturn]] void EndByDefaultAction(int signal);

}  // namespace Signals
