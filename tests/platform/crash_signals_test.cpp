// The last resort at a crash: the heater's safe state inside the signal handler, then the
// end by the crash's own signal, once, however the safe state itself fares. Each crash runs
// in a process of its own, which tells its heater's safe state on stderr.
#include "platform/crash_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/signals.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::KilledBySignal;
using ::testing::Not;

// As a signal handler can write.
void Tell(const char* text) {
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
}

// The program after start-up: the hook drives the heater, the nets are in place.
void StartWithSafeState(std::function<void()> hook) {
    // These processes crash on purpose: no core files.
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    ResetEndHandler();
    SetSafeStateHook(std::move(hook));
    MakeSafeAtExit();
}

void SafeState() { Tell("drive 0 V, stage off\n"); }

std::string Crashed(int signal, const char* how) {
    return std::string("The program crashed (") + Signals::Name(signal) + ")" + how + "\n";
}
constexpr const char* kMade = ": the heater was put in its safe state.";
constexpr const char* kUnfinished = ": the heater's safe state did not complete.";

volatile bool gNeverTrue = false;
int Deeper(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (gNeverTrue) return frame[0];
    return Deeper(depth + 1) + frame[0];
}

// The thread waits in the kernel (its state in /proc is S).
bool Sleeping(long thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", thread);
    std::FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char stat[512] = {};
    const size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    const char* end = std::strrchr(stat, ')');
    return n > 0 && end && end[1] == ' ' && end[2] == 'S';
}

struct Crash {
    const char* name;
    int signal;
    void (*cause)();
};
const Crash kCrashes[] = {
    {"a write through a bad pointer", SIGSEGV,
     [] { *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1; }},
    // No stack left: the handler runs on its own.
    {"a stack overflow", SIGSEGV, [] { Deeper(0); }},
    {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
    {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
    {"SIGILL", SIGILL, [] { raise(SIGILL); }},
    // The C library finding its heap damaged.
    {"abort()", SIGABRT, [] { std::abort(); }},
    // Ctrl+\: the core dump on request, with the heater safe first.
    {"SIGQUIT", SIGQUIT, [] { raise(SIGQUIT); }},
};

class CrashSignalsDeathTest : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CrashSignalsDeathTest, EachCrashMakesTheHeaterSafeThenEndsByItsOwnSignal) {
    for (const Crash& c : kCrashes) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                c.cause();
            },
            KilledBySignal(c.signal), HasSubstr("drive 0 V, stage off\n" + Crashed(c.signal, kMade)));
    }
}

// A safe state that hangs, crashes or ends the program itself is tried once; the process
// still ends by the crash's own signal.
TEST_F(CrashSignalsDeathTest, ASafeStateThatFailsIsTriedOnceAndTheCrashsSignalEndsTheProcess) {
    struct Case {
        const char* name;
        int signal;
        void (*hook)();
        const char* told;
    };
    const Case cases[] = {
        {"it hangs", SIGSEGV,
         [] {
             Tell("safe state begun\n");
             for (;;) pause();
         },
         kUnfinished},
        {"it crashes alike", SIGSEGV,
         [] {
             Tell("safe state begun\n");
             raise(SIGSEGV);
         },
         kUnfinished},
        {"it crashes otherwise", SIGQUIT,
         [] {
             Tell("safe state begun\n");
             *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1;
         },
         kUnfinished},
        // A board call that fails inside the safe state ends the program: not from here.
        {"it ends the program", SIGABRT,
         [] {
             Tell("safe state begun\n");
             EndProgram(1, "the board failed");
         },
         kMade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                StartWithSafeState(c.hook);
                raise(c.signal);
            },
            KilledBySignal(c.signal),
            AllOf(HasSubstr("safe state begun\n" + Crashed(c.signal, c.told)),
                  Not(ContainsRegex("begun.*begun")), Not(HasSubstr("the board failed"))));
    }
}

// Another thread crashing while the first one makes the heater safe waits for it.
TEST_F(CrashSignalsDeathTest, AnotherThreadsCrashWaitsForTheSafeState) {
    EXPECT_EXIT(
        {
            StartWithSafeState([] {
                Tell("safe state begun\n");
                static std::atomic<long> otherId{0};
                std::thread([] {
                    otherId = syscall(SYS_gettid);
                    raise(SIGBUS);
                }).detach();
                while (otherId == 0 || !Sleeping(otherId)) sched_yield();
                SafeState();
            });
            raise(SIGSEGV);
        },
        KilledBySignal(SIGSEGV),
        HasSubstr("safe state begun\ndrive 0 V, stage off\n" + Crashed(SIGSEGV, kMade)));
}

// A crash inside the safe state the program was running (a board driver failing under it):
// the handler runs it again from its start.
TEST_F(CrashSignalsDeathTest, ACrashInsideTheProgramsOwnSafeStateRunsItAgain) {
    EXPECT_EXIT(
        {
            StartWithSafeState([] {
                static int runs = 0;
                if (++runs == 1) raise(SIGSEGV);
                SafeState();
            });
            EnterSafeState();
        },
        KilledBySignal(SIGSEGV), HasSubstr("drive 0 V, stage off\n" + Crashed(SIGSEGV, kMade)));
}

// No window can show inside a signal handler: what the safe state reports goes to stderr.
TEST_F(CrashSignalsDeathTest, WhatTheSafeStateReportsGoesToStderr) {
    EXPECT_EXIT(
        {
            ScriptedPrompt windows;
            StartWithSafeState([] {
                MsgBox("Error in WriteAnalogLine: board gone");
                SafeState();
            });
            raise(SIGSEGV);
        },
        KilledBySignal(SIGSEGV),
        HasSubstr("[] Error in WriteAnalogLine: board gone\ndrive 0 V, stage off\n"));
}

// An end that made the heater safe on its way out is not followed by a second safe state
// when the process then ends by a signal.
TEST_F(CrashSignalsDeathTest, AfterAnEndThatMadeTheHeaterSafeACrashAddsNothing) {
    const auto once = AllOf(HasSubstr("drive 0 V, stage off\n"), Not(ContainsRegex("stage off.*stage off")),
                            Not(HasSubstr("The program crashed")));
    EXPECT_EXIT(
        {
            // Runs after the at-exit net, as a static's destructor would.
            std::atexit([] { raise(SIGSEGV); });
            StartWithSafeState(&SafeState);
            EndProgram(0);
        },
        KilledBySignal(SIGSEGV), once);
    EXPECT_EXIT(
        {
            StartWithSafeState(&SafeState);
            std::terminate();  // the at-exit net, then abort()
        },
        KilledBySignal(SIGABRT), AllOf(once, HasSubstr("without its ordered end")));
}

// A background job of a script starts with SIGQUIT ignored: it stays ignored.
TEST_F(CrashSignalsDeathTest, AQuitStartedIgnoredStaysIgnored) {
    EXPECT_EXIT(
        {
            std::signal(SIGQUIT, SIG_IGN);
            StartWithSafeState(&SafeState);
            raise(SIGQUIT);
            Tell("ran on\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), AllOf(HasSubstr("ran on"), Not(HasSubstr("stage off"))));
}

}  // namespace
