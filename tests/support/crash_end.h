#pragma once
// How a process that crashed ends, once the heater's safe state is made: by the crash's own
// signal, or, in the sanitizer build, where a crash the sanitizer takes goes on to its report,
// with the sanitizer's exit status and its report on stderr.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitizerTakesCrashes = true;
#else
constexpr bool kSanitizerTakesCrashes = false;
#endif

// Whether the sanitizer reports a crash by this signal (it takes SIGSEGV, SIGBUS, SIGFPE).
inline bool SanitizerReports(int signal) {
    return kSanitizerTakesCrashes && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE);
}

inline std::function<bool(int)> EndedByCrash(int signal) {
    if (SanitizerReports(signal)) return ::testing::ExitedWithCode(1);
    return ::testing::KilledBySignal(signal);
}
