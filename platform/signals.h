#pragma once

// What the end and crash handlers share about the signals they take.
namespace Signals {

// "SIGTERM", "SIGHUP", "SIGINT", "SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT" or
// "SIGQUIT" (any other: "signal").
const char* Name(int signal);

// Whether the program was started with the signal ignored (nohup, a background job).
bool StartedIgnored(int signal);

}  // namespace Signals
