// The last resort at a crash: the heater's safe state inside the signal handler, then the
// crash handed on to what would have had it, once, however the safe state itself fares. Each
// crash runs in a process of its own, which tells its heater's safe state on stderr.
#include "platform/crash_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

#include "platform/end_signals.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/signals.h"
#include "tests/platform/signal_child.h"
#include "tests/support/crash_end.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::KilledBySignal;
using ::testing::Not;

using SignalChild::Crashed;
using SignalChild::kMade;
using SignalChild::kUnfinished;
using SignalChild::SafeState;
using SignalChild::SendTwiceOnCue;
using SignalChild::SleepMs;
using SignalChild::StartWithSafeState;
using SignalChild::Tell;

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
    return SignalChild::ProcState(path) == 'S';
}

// A breakpoint instruction, with no debugger to take it.
void Breakpoint() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("int3");
#else
    raise(SIGTRAP);
#endif
}

struct Crash {
    const char* name;
    int signal;
    void (*cause)();
};
const Crash kCrashes[] = {
    {"a write through a bad pointer", SIGSEGV, [] { *BadPointer() = 1; }},
    // No stack left: the handler runs on its own.
    {"a stack overflow", SIGSEGV, [] { Deeper(0); }},
    {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
    {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
    {"SIGILL", SIGILL, [] { raise(SIGILL); }},
    // The C library finding its heap damaged.
    {"abort()", SIGABRT, [] { std::abort(); }},
    // Ctrl+\: the core dump on request, with the heater safe first.
    {"SIGQUIT", SIGQUIT, [] { raise(SIGQUIT); }},
    // A trap with no debugger to take it (the processor goes on past it): the crash's road.
    {"a breakpoint", SIGTRAP, [] { Breakpoint(); }},
    // A system call that a filter refused.
    {"SIGSYS", SIGSYS, [] { raise(SIGSYS); }},
};

using CrashSignalsDeathTest = SignalChild::DeathTest;

TEST_F(CrashSignalsDeathTest, EachCrashMakesTheHeaterSafeThenEndsByItsOwnSignal) {
    for (const Crash& c : kCrashes) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                c.cause();
            },
            EndedByCrash(c.signal), HasSubstr("drive 0 V, stage off\n" + Crashed(c.signal, kMade)));
    }
}

// A safe state that hangs or faults is tried once; the process still ends by the crash's own
// signal. A board that refuses a write is told.
TEST_F(CrashSignalsDeathTest, ASafeStateThatFailsIsTriedOnceAndTheCrashsSignalEndsTheProcess) {
    struct Case {
        const char* name;
        int signal;
        bool (*writes)();
        const char* told;
        bool heldSafe = false;
    };
    const Case cases[] = {
        {"it hangs", SIGSEGV,
         [] {
             Tell("safe state begun\n");
             for (;;) pause();
             return true;
         },
         kUnfinished},
        {"it crashes alike", SIGSEGV,
         [] {
             Tell("safe state begun\n");
             raise(SIGSEGV);
             return true;
         },
         kUnfinished},
        {"it crashes otherwise", SIGQUIT,
         [] {
             Tell("safe state begun\n");
             *BadPointer() = 1;
             return true;
         },
         kUnfinished},
        {"it aborts", SIGILL,
         [] {
             Tell("safe state begun\n");
             std::abort();
             return true;
         },
         kUnfinished},
        {"a board refuses a write", SIGQUIT,
         [] {
             Tell("safe state begun\n");
             return false;
         },
         ": a board did not take every write of the heater's safe state."},
        // The heater watch had made the heater safe before: stderr does not say it was not.
        {"it hangs after the heater watch made the heater safe", SIGSEGV,
         [] {
             Tell("safe state begun\n");
             for (;;) pause();
             return true;
         },
         ": the heater's safe state did not complete again; the heater watch had put the heater in its "
         "safe state before.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                StartWithSafeState(c.writes);
                CrashSignals::NoteHeldSafe(c.heldSafe);
                raise(c.signal);
            },
            KilledBySignal(c.signal),
            AllOf(HasSubstr("safe state begun\n" + Crashed(c.signal, c.told)),
                  Not(ContainsRegex("begun.*begun")), Not(HasSubstr("ordered safe state"))));
    }
}

// `second` sent twice once the safe state has begun; the safe state lasts until both are sent.
void SendTwiceWhileTheSafeStateRuns(int second) {
    SendTwiceOnCue(second);
    StartWithSafeState([] {
        Tell("safe state begun\n");
        SignalChild::CueTheSender();
        SignalChild::WaitTillSent();
        return SafeState();
    });
}

// A held Ctrl+\ at the terminal, a kill, or the system's request to end, sent twice while the
// safe state runs: it waits, and the safe state completes.
TEST_F(CrashSignalsDeathTest, SignalsSentFromOutsideWaitForTheSafeState) {
    for (int second : {0, SIGQUIT, SIGSEGV, SIGABRT, SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(second ? Signals::Name(second) : "Ctrl+\\");
        EXPECT_EXIT(
            {
                SendTwiceWhileTheSafeStateRuns(second);
                raise(SIGQUIT);
            },
            KilledBySignal(SIGQUIT),
            HasSubstr("safe state begun\ndrive 0 V, stage off\n" + Crashed(SIGQUIT, kMade)));
    }
}

// A held Ctrl+\ or a kill reaching another thread while the safe state runs returns there at
// once: a thread stopped in the handler could hold what the safe state needs.
TEST_F(CrashSignalsDeathTest, ASignalFromOutsideOnAnotherThreadReturnsThereAtOnce) {
    for (int second : {0, SIGQUIT}) {
        SCOPED_TRACE(second ? Signals::Name(second) : "Ctrl+\\");
        EXPECT_EXIT(
            {
                static std::atomic<long> other{0};
                static std::atomic<bool> wentOn{false};
                std::thread([] {
                    other = syscall(SYS_gettid);
                    pause();
                    // Told before the safe state may go on, so the lines come in order.
                    Tell("the other thread went on\n");
                    wentOn = true;
                    for (;;) pause();
                }).detach();
                while (other == 0 || !Sleeping(other)) sched_yield();
                SendTwiceOnCue(second);
                StartWithSafeState([] {
                    SignalChild::CueTheSender();
                    for (int ms = 0; ms < 1000 && !wentOn; ++ms) SleepMs(1);
                    return SafeState();
                });
                raise(SIGSEGV);
            },
            EndedByCrash(SIGSEGV),
            HasSubstr("the other thread went on\ndrive 0 V, stage off\n" + Crashed(SIGSEGV, kMade)));
    }
}

// Ctrl+\ typed at the terminal is a request for the core dump, not a fault of the processor
// that happens again: the process ends by it at once, after the safe state.
TEST_F(CrashSignalsDeathTest, CtrlBackslashAtTheTerminalEndsTheProcessAfterTheSafeState) {
    EXPECT_EXIT(
        {
            const int terminal = SignalChild::TakeATerminal();
            static volatile std::sig_atomic_t made = 0;
            StartWithSafeState([] {
                made = 1;
                return SafeState();
            });
            [[maybe_unused]] const ssize_t n = write(terminal, "\x1c", 1);
            for (int ms = 0; ms < 10000 && !made; ++ms) SleepMs(1);
            Tell(made ? "ran on\n" : "no Ctrl+\\ came\n");
            std::_Exit(0);
        },
        KilledBySignal(SIGQUIT),
        AllOf(HasSubstr("drive 0 V, stage off\n" + Crashed(SIGQUIT, kMade)), Not(HasSubstr("ran on"))));
}

// A board write that another thread had under way as the crash began may land after the safe
// state's writes: they are written again once it has ended, and the heater is told safe only
// then. A write that never ends leaves the safe state unfinished when its timer runs out. The
// write under way ends on the safe state's cue, not after a time the scheduler may not give.
TEST_F(CrashSignalsDeathTest, TheSafeStateIsWrittenAgainAfterAWriteUnderWay) {
    enum Write { kNone, kEndsOnCue, kNeverEnds };
    struct Case {
        const char* name;
        Write write;
        std::string told;
    };
    const Case cases[] = {
        {"no write under way", kNone, std::string("drive 0 V, stage off\n") + Crashed(SIGQUIT, kMade)},
        {"a write that ends after the safe state's writes", kEndsOnCue,
         std::string("drive 0 V, stage off\nthe write under way ends\ndrive 0 V, stage off\n") +
             Crashed(SIGQUIT, kMade)},
        {"a write that never ends", kNeverEnds,
         std::string("drive 0 V, stage off\n") + Crashed(SIGQUIT, kUnfinished)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                static Write write;
                static std::atomic<bool> underWay{false};
                write = c.write;
                if (pipe(SignalChild::gCue) != 0) std::_Exit(3);
                // The crash's writes give the cue once they are done.
                StartWithSafeState([] {
                    const bool made = SafeState();
                    SignalChild::GiveTheCue();
                    return made;
                });
                if (write != kNone) {
                    std::thread([] {
                        {
                            const CrashSignals::BoardWrite boardWrite;
                            underWay = true;
                            if (write == kNeverEnds)
                                for (;;) pause();
                            char byte;
                            if (read(SignalChild::gCue[0], &byte, 1) != 1) std::_Exit(3);
                            Tell("the write under way ends\n");
                        }
                    }).detach();
                    while (!underWay) sched_yield();
                }
                raise(SIGQUIT);
            },
            KilledBySignal(SIGQUIT),
            AllOf(HasSubstr(c.told), Not(ContainsRegex("stage off\n.*stage off\n.*stage off"))));
    }
}

// A board write that another thread begins once the crash has begun waits for ever: it would
// drive the heater again after the safe state's writes.
TEST_F(CrashSignalsDeathTest, NoBoardWriteBeginsAfterTheCrashBegan) {
    EXPECT_EXIT(
        {
            SignalChild::StartOnCue([] {
                const CrashSignals::BoardWrite write;
                Tell("a write begun after the crash went on\n");
            });
            StartWithSafeState([] {
                SignalChild::GiveTheCue();
                SleepMs(100);
                return SafeState();
            });
            raise(SIGQUIT);
        },
        KilledBySignal(SIGQUIT),
        AllOf(HasSubstr("drive 0 V, stage off\n" + Crashed(SIGQUIT, kMade)), Not(HasSubstr("went on"))));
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
                return SafeState();
            });
            raise(SIGSEGV);
        },
        EndedByCrash(SIGSEGV),
        HasSubstr("safe state begun\ndrive 0 V, stage off\n" + Crashed(SIGSEGV, kMade)));
}

// A thread the program starts gets a stack of its own for the handler: its stack overflowing
// still reaches the safe state.
TEST_F(CrashSignalsDeathTest, AStackOverflowOnAThreadOfTheProgramsReachesTheSafeState) {
    EXPECT_EXIT(
        {
            StartWithSafeState(&SafeState);
            std::thread([] {
                const CrashSignals::ThreadStack stack;
                Deeper(0);
            }).join();
        },
        EndedByCrash(SIGSEGV), HasSubstr("drive 0 V, stage off\n" + Crashed(SIGSEGV, kMade)));
}

// After the safe state the crash goes on to the handler that was there before (the
// sanitizer's, in that build), with the signal's own information; a fault of the processor is
// raised again, with its address, which a core dump keeps too.
TEST_F(CrashSignalsDeathTest, TheEarlierHandlerGetsTheCrashAfterTheSafeState) {
    struct Case {
        const char* name;
        void (*cause)();
        std::string told;
    };
    const Case cases[] = {
        {"a write through a bad pointer", [] { *BadPointer() = 1; },
         "at 0x10, code " + std::to_string(SEGV_MAPERR) + ", raised again"},
        {"raise()", [] { raise(SIGSEGV); }, "at (nil), code " + std::to_string(SI_TKILL) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                struct sigaction earlier = {};
                earlier.sa_flags = SA_SIGINFO;
                earlier.sa_sigaction = [](int signal, siginfo_t* info, void*) {
                    // Not called from the crash handler, which runs on its own stack.
                    stack_t stack = {};
                    sigaltstack(nullptr, &stack);
                    char line[128];
                    const int n =
                        std::snprintf(line, sizeof line, "earlier handler: %s at %p, code %d%s\n",
                                      Signals::Name(signal), info->si_code > 0 ? info->si_addr : nullptr,
                                      info->si_code, stack.ss_flags & SS_ONSTACK ? "" : ", raised again");
                    [[maybe_unused]] const ssize_t w = write(STDERR_FILENO, line, size_t(n));
                    _exit(3);
                };
                sigaction(SIGSEGV, &earlier, nullptr);
                StartWithSafeState(&SafeState);
                c.cause();
            },
            ::testing::ExitedWithCode(3),
            HasSubstr("drive 0 V, stage off\n" + Crashed(SIGSEGV, kMade) + "earlier handler: SIGSEGV " +
                      c.told));
    }
}

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's own report of the crash, its address and stack, comes after the safe state.
TEST_F(CrashSignalsDeathTest, TheSanitizersReportFollowsTheSafeState) {
    EXPECT_EXIT(
        {
            StartWithSafeState(&SafeState);
            *BadPointer() = 1;
        },
        ::testing::ExitedWithCode(1),
        ContainsRegex("drive 0 V, stage off\n.*heater was put in its safe state.*"
                      "AddressSanitizer: SEGV on unknown address 0x0+10.*#0 "));
}
#endif

// A crash inside the safe state the program was running (a board driver failing under it):
// the crash's own safe state still runs.
TEST_F(CrashSignalsDeathTest, ACrashInsideTheProgramsOwnSafeStateStillRunsTheCrashsSafeState) {
    EXPECT_EXIT(
        {
            StartWithSafeState(&SafeState);
            SetSafeStateHook([] { raise(SIGSEGV); });
            EnterSafeState();
        },
        EndedByCrash(SIGSEGV), HasSubstr("drive 0 V, stage off\n" + Crashed(SIGSEGV, kMade)));
}

// An end that made the heater safe on its way out is not followed by a second safe state
// when the process then ends by a signal.
TEST_F(CrashSignalsDeathTest, AfterAnEndThatMadeTheHeaterSafeACrashAddsNothing) {
    const auto once =
        AllOf(HasSubstr("ordered safe state\n"), Not(ContainsRegex("ordered safe state.*ordered safe state")),
              Not(HasSubstr("drive 0 V")), Not(HasSubstr("The program crashed")));
    EXPECT_EXIT(
        {
            // Runs after the at-exit net, as a static's destructor would.
            std::atexit([] { raise(SIGSEGV); });
            StartWithSafeState(&SafeState);
            EndProgram(0);
        },
        EndedByCrash(SIGSEGV), once);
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
