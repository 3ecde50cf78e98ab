#pragma once

// The last resort at a crash: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT (an abort(), the C
// library finding its heap damaged) and SIGQUIT (Ctrl+\). The handler runs on an alternate
// stack (a stack overflow reaches it too) and runs the heater's safe state as far as the
// process still can, bounded by a timer, says so on stderr and ends the process by the
// signal's own default action (a core dump, the exit status a shell shows). It runs once: a
// crash inside it, or its timer running out, ends the process by the first crash's signal.
// A SIGQUIT that the program was started with ignored stays ignored.
namespace CrashSignals {

// Installs the handlers, with an alternate stack for the calling thread. MakeSafeAtExit calls
// it, once.
void Install();

}  // namespace CrashSignals
