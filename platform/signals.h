#pragma once

// What the end and crash handlers share about the signals they take.
namespace Signals {

// "SIGTERM", "SIGHUP", "SIGINT", "SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT" or
// "SIGQUIT" (any other: "signal").
const char* Name(int signal);

// Whether the program was started with the signal ignored (nohup, a background job).
bool StartedIgnored(int signal);

// Sets the signal's action and unblocks it on this thread (a handler runs with its signal
// blocked).
void SetAndUnblock(int signal, void (*handler)(int), int flags);

// Ends the process now by the signal's default action, whatever its handler or mask was.
[[noreturn]] void EndByDefaultAction(int signal);

}  // namespace Signals
