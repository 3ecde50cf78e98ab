#pragma once
#include <csignal>

// The last resort at a crash: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT (an abort(), the C
// library finding its heap damaged), SIGSYS (a system call refused), SIGTRAP (a trap with no
// debugger to take it) and SIGQUIT (Ctrl+\). The handler runs on an alternate stack (a stack
// overflow reaches it too) and runs the crash's own safe state: plain board writes that
// allocate nothing and take no lock of the program's, bounded by a timer. It says so on stderr,
// then hands the crash on to what would have had it without this handler: the handler
// installed before (the sanitizer's report, in that build), or the default action (a core
// dump, the exit status a shell shows), so a fault the processor raised is raised again with
// its own address. It runs once: a fault inside it, or its timer running out, ends the process
// by the first crash's signal. Signals sent from outside while it runs wait or, on another
// thread, return at once: the process ends by the first crash anyway. A SIGQUIT that the
// program was started with ignored stays ignored.
namespace CrashSignals {

// Installs the handlers, with an alternate stack for the calling thread. MakeSafeAtExit calls
// it, once.
void Install();

// Whether a crash's safe state has begun: the process is ending by it.
bool Crashing();

// Ends the process at once the way a crash ends it, from a signal handler or a thread of the
// program's: the crash's safe state, told on stderr as "<why> (<signal>): ...", then the
// signal's default action. Returns only when a crash's safe state has begun already, which
// ends the process.
void EndAtOnce(int signal, const char* why);

// The heater watch has put the heater in its safe state and holds it there (true), or has let it
// go (false): a crash's own safe state that does not complete then says the heater was safe
// before it.
void NoteHeldSafe(bool held);

// An alternate stack for a thread the program starts, for its lifetime, so that a stack
// overflow on that thread still reaches the crash's safe state. One at the top of the
// thread's function.
class ThreadStack {
  public:
    ThreadStack();
    ~ThreadStack();
    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

  private:
    stack_t earlier_ = {};  // before stack_: mapping the stack fills it
    void* stack_;
};

// One write of the program's to a board's outputs. Once a crash's safe state has begun, no
// other thread writes the boards: it waits here until the process has ended. After a write
// that was already under way has ended, the safe state writes again, so the safe state's
// writes are the last the boards take.
class BoardWrite {
  public:
    BoardWrite();
    ~BoardWrite();
    BoardWrite(const BoardWrite&) = delete;
    BoardWrite& operator=(const BoardWrite&) = delete;
};

}  // namespace CrashSignals
