// Every signal whose default action would end or stop the program, in a process of its own
// whose heater is driven: a request from outside puts the heater in its safe state, then takes
// the ordered end; a crash takes the crash's road, the heater safe first; a failed write or a
// stop leaves the program running, as it drives the heater. Signals blocked when the program
// starts are taken all the same.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "platform/end_signals.h"
#include "platform/program_end.h"
#include "platform/signals.h"
#include "tests/platform/signal_child.h"
#include "tests/support/crash_end.h"

namespace {

using SignalChild::Crashed;
using SignalChild::kMade;
using SignalChild::SafeState;
using SignalChild::SleepMs;
using SignalChild::StartWithSafeState;
using SignalChild::Tell;
using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

// The program after start-up, heating, its requests to end watched: the ordered end tells its
// request.
void Heat() {
    // Started from a terminal, nothing ignored (a death test's start leaves SIGPROF ignored).
    for (int s : SignalChild::EndRequests()) SignalChild::StartWith(s, SIG_DFL);
    StartWithSafeState(&SafeState);
    EndSignals::Watch([](int signal) {
        Tell("ordered end ");
        Tell(Signals::Name(signal));
        Tell("\n");
        std::_Exit(0);
    });
    Tell("heating\n");
}

// Whether the process is stopped (its state in /proc is T).
bool Stopped(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    return SignalChild::ProcState(path) == 'T';
}

// A stop would hold this process for good: it is made a process group a stop can reach (not
// an orphaned one, where the kernel drops stops), and a process of its own kills it, should it
// stop, so that the test fails instead of waiting for ever.
void KilledShouldItStop() {
    setpgid(0, 0);
    const pid_t watched = getpid();
    if (fork() != 0) return;
    while (getppid() == watched) {
        if (Stopped(watched)) kill(watched, SIGKILL);
        SleepMs(10);
    }
    _exit(0);
}

using EverySignalDeathTest = SignalChild::DeathTest;

TEST_F(EverySignalDeathTest, EachSignalThatWouldEndOrStopTheProgramLeavesTheHeaterSafeOrDriven) {
    // The crash's road: a fault of the program's own, or its core dump asked for.
    const std::set<int> crashes = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP};
    // The program goes on: a write that fails instead, a stop refused.
    const std::set<int> goesOn = {SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU};
    // No program can act on these; the rest end nothing by default. The real-time signals
    // begin at 32; the C library's set-id signal is its own (from outside, below).
    const std::set<int> none = {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGURG, SIGWINCH};
    for (int s = 1; s <= SIGRTMAX; ++s) {
        if (none.count(s) || (s > SIGSYS && s < 32) || Signals::LibraryHandles(s)) continue;
        SCOPED_TRACE(Signals::Name(s));
        static int sSignal;
        sSignal = s;
        if (crashes.count(s)) {
            EXPECT_EXIT(
                {
                    Heat();
                    SignalChild::Raise(sSignal);
                },
                EndedByCrash(s), HasSubstr("heating\ndrive 0 V, stage off\n" + Crashed(s, kMade)));
        } else if (goesOn.count(s)) {
            const std::string told =
                s == SIGTSTP
                    ? "Ctrl+Z: the program does not stop while it may drive the heater; Ctrl+C ends it.\n"
                    : "";
            EXPECT_EXIT(
                {
                    Heat();
                    KilledShouldItStop();
                    SignalChild::Raise(sSignal);
                    EndSignals::HandlePending();
                    Tell("ran on\n");
                    std::_Exit(0);
                },
                ExitedWithCode(0),
                AllOf(HasSubstr("heating\n" + told + "ran on\n"), Not(HasSubstr("safe state")),
                      Not(HasSubstr("drive 0 V"))));
        } else {
            EXPECT_EXIT(
                {
                    Heat();
                    SignalChild::Raise(sSignal);
                    EndSignals::HandlePending();
                    Tell("ran on\n");
                    std::_Exit(0);
                },
                ExitedWithCode(0),
                HasSubstr(std::string("heating\nordered safe state\nordered end ") + Signals::Name(s) +
                          "\n"));
        }
    }
}

// Signal 32, which the C library keeps below SIGRTMIN, sent by another process to the program
// heating after its start-up: the heater safe, then the ordered end. The C library gives it no
// handler until a first thread cancellation, so untaken it ends the program at once. Its set-id
// signal (33) from outside is passed over by the library's own handler, there from the first
// thread on: the program goes on heating.
TEST_F(EverySignalDeathTest, TheCLibrarysOwnSignalsFromOutsideTakeTheOrderedEnd) {
    ASSERT_GT(SIGRTMIN, 32) << "this C library keeps none below SIGRTMIN";
    for (int s = 32; s < SIGRTMIN; ++s) {
        SCOPED_TRACE(Signals::Name(s));
        static int sSignal;
        sSignal = s;
        const bool passedOver = Signals::LibraryHandles(s);
        EXPECT_EXIT(
            {
                Heat();
                const pid_t program = getpid();
                const pid_t sender = fork();
                if (sender == 0) _exit(kill(program, sSignal) == 0 ? 0 : 1);
                int status = 0;
                while (waitpid(sender, &status, 0) < 0 && errno == EINTR) {
                }
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Tell("not sent\n");
                // It may reach another thread: the event loop's turns, bounded only against a hang
                // (one passed over is pending by now: a second of turns shows nothing comes of it).
                const bool passedOver = Signals::LibraryHandles(sSignal);
                for (int turn = 0; turn < (passedOver ? 100 : 6000); ++turn) {
                    EndSignals::HandlePending();
                    SleepMs(10);
                }
                Tell(passedOver ? "went on heating\n" : "not taken\n");
                std::_Exit(passedOver ? 0 : 1);
            },
            ExitedWithCode(0),
            HasSubstr(passedOver ? std::string("heating\nwent on heating\n")
                                 : std::string("heating\nordered safe state\nordered end ") +
                                       Signals::Name(s) + "\n"));
    }
}

// The writes that raise SIGPIPE and SIGXFSZ fail, for their callers to report, and the program
// goes on; a file keeps what was written before its limit.
TEST_F(EverySignalDeathTest, AWriteThatRaisesASignalFailsAndTheProgramGoesOn) {
    struct Case {
        const char* name;
        int (*openWriting)();  // the end to write into
        int error;
    };
    // The limit is lifted again before anything is told: stderr goes to a file here.
    static rlimit sNoLimit;
    getrlimit(RLIMIT_FSIZE, &sNoLimit);
    const Case cases[] = {
        {"a pipe nobody reads",
         [] {
             int ends[2];
             if (pipe(ends) != 0) return -1;
             close(ends[0]);
             return ends[1];
         },
         EPIPE},
        // A file-size limit, as `ulimit -f`, a service's LimitFSIZE= or limits.conf set it.
        {"a file past the file-size limit",
         [] {
             char path[] = "/tmp/orvalis-limit-XXXXXX";
             const int file = mkstemp(path);
             unlink(path);
             if (file < 0 || write(file, "kept", 4) != 4) return -1;
             rlimit limit = {};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 4;
             setrlimit(RLIMIT_FSIZE, &limit);
             return file;
         },
         EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                Heat();
                const int into = c.openWriting();
                const bool failed = write(into, "more", 4) < 0 && errno == c.error;
                setrlimit(RLIMIT_FSIZE, &sNoLimit);
                Tell(failed ? "the write failed\n" : "the write did not fail as it should\n");
                Tell(lseek(into, 0, SEEK_END) == 4 || c.error == EPIPE ? "" : "the file lost what it had\n");
                EndSignals::HandlePending();
                Tell("ran on\n");
                std::_Exit(0);
            },
            ExitedWithCode(0),
            AllOf(HasSubstr("heating\nthe write failed\nran on\n"), Not(HasSubstr("safe state"))));
    }
}

// A parent may leave signals blocked (threads inherit the mask, and so do the programs they
// start): a kill, and a fault on a thread started before the handlers (the display
// connection's reader), still reach them.
TEST_F(EverySignalDeathTest, SignalsBlockedWhenTheProgramStartsAreTakenAllTheSame) {
    EXPECT_EXIT(
        {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            Signals::TakeAtStart();
            Heat();
            raise(SIGTERM);
            EndSignals::HandlePending();
            Tell("ran on\n");
            std::_Exit(0);
        },
        ExitedWithCode(0), HasSubstr("heating\nordered safe state\nordered end SIGTERM\n"));
    EXPECT_EXIT(
        {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            Signals::TakeAtStart();
            SignalChild::StartOnCue([] { *BadPointer() = 1; });
            Heat();
            SignalChild::GiveTheCue();
            for (;;) pause();
        },
        EndedByCrash(SIGSEGV), HasSubstr("heating\ndrive 0 V, stage off\n" + Crashed(SIGSEGV, kMade)));
}

}  // namespace
