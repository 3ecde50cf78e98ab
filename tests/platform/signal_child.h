#pragma once
// A process of its own that a test ends by a signal: the program after its start-up, with a
// heater stand-in that tells its safe states on stderr, as a signal handler can write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_end.h"
#include "platform/signals.h"
#include "tests/support/bad_pointer.h"

namespace SignalChild {

// As a signal handler can write.
inline void Tell(const char* text) {
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
}

// Sleeps as a signal handler can, through signals that interrupt it.
inline void SleepMs(long ms) {
    timespec left = {ms / 1000, (ms % 1000) * 1000 * 1000};
    while (nanosleep(&left, &left) != 0) {
    }
}

// A thread that runs `then` once given the cue, which a signal handler can give.
inline int gCue[2] = {-1, -1};
inline void StartOnCue(void (*then)()) {
    if (pipe(gCue) != 0) std::_Exit(3);
    std::thread([then] {
        char byte;
        if (read(gCue[0], &byte, 1) == 1) then();
    }).detach();
}
inline void GiveTheCue() { [[maybe_unused]] const ssize_t n = write(gCue[1], "g", 1); }

// A terminal of the process's own, which it controls: what is typed there reaches the
// process as from the terminal. Gives the terminal's other end, to type at.
inline int TakeATerminal() {
    const int typing = posix_openpt(O_RDWR | O_NOCTTY);
    if (typing < 0 || grantpt(typing) != 0 || unlockpt(typing) != 0 || setsid() < 0 ||
        open(ptsname(typing), O_RDWR) < 0)
        return -1;
    return typing;
}

// Another process sends `second` to this one twice, a few milliseconds apart, once cued (0:
// Ctrl+\ typed at the process's terminal, which it then controls). A signal handler can give
// the cue and wait until both are sent.
inline int gGo[2] = {-1, -1};
inline int gSent[2] = {-1, -1};
inline void SendTwiceOnCue(int second) {
    const int terminal = second == 0 ? TakeATerminal() : -1;
    if (pipe(gGo) != 0 || pipe(gSent) != 0 || (second == 0 && terminal < 0)) std::_Exit(3);
    const pid_t program = getpid();
    if (fork() == 0) {
        std::signal(SIGQUIT, SIG_IGN);
        char byte;
        if (read(gGo[0], &byte, 1) == 1) {
            for (int i = 0; i < 2; ++i) {
                SleepMs(3);
                if (second)
                    kill(program, second);
                else [[maybe_unused]]
                    const ssize_t n = write(terminal, "\x1c", 1);
            }
            [[maybe_unused]] const ssize_t n = write(gSent[1], "s", 1);
        }
        _exit(0);
    }
}
inline void CueTheSender() { [[maybe_unused]] const ssize_t n = write(gGo[1], "g", 1); }
inline void WaitTillSent() {
    char byte;
    while (read(gSent[0], &byte, 1) < 0 && errno == EINTR) {
    }
}

// The board layer's crash writes, as the stand-in takes them.
inline bool SafeState() {
    Tell("drive 0 V, stage off\n");
    return true;
}

// The program after start-up: its signals taken, the board layer's crash writes drive the
// heater, the nets are in place; the ordered safe state tells "ordered safe state".
inline void StartWithSafeState(bool (*crashWrites)()) {
    // These processes crash on purpose: no core files.
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    Signals::TakeAtStart();
    ResetEndHandler();
    SetSafeStateHook([] { Tell("ordered safe state\n"); });
    SetCrashSafeState(crashWrites);
    MakeSafeAtExit();
}

// What stderr says as the process ends at once: "<why> (<signal>)<how>".
inline std::string Ended(const char* why, int signal, const char* how) {
    return std::string(why) + " (" + Signals::Name(signal) + ")" + how + "\n";
}
inline std::string Crashed(int signal, const char* how) { return Ended("The program crashed", signal, how); }
constexpr const char* kMade = ": the heater was put in its safe state.";
constexpr const char* kUnfinished = ": the heater's safe state did not complete.";

// The requests to end from outside, as the README lists them: the real-time signals from the
// kernel's first (32), but the C library's set-id signal (33), which stays the library's.
inline std::vector<int> EndRequests() {
    std::vector<int> all = {SIGTERM, SIGHUP,  SIGINT,    SIGUSR1, SIGUSR2, SIGALRM,
                            SIGPWR,  SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSTKFLT};
    for (int s = 32; s <= SIGRTMAX; ++s)
        if (!Signals::LibraryHandles(s)) all.push_back(s);
    return all;
}

// As raise(), which refuses the C library's own signals: to this thread, handled before it
// returns. 0 when sent.
inline int Raise(int signal) {
    return static_cast<int>(syscall(SYS_tgkill, getpid(), static_cast<pid_t>(syscall(SYS_gettid)), signal));
}

// The action the process starts with (SIG_DFL, SIG_IGN), the C library's own signals too.
inline void StartWith(int signal, void (*action)(int)) {
    struct sigaction start = {};
    start.sa_handler = action;
    sigemptyset(&start.sa_mask);
    Signals::SetAction(signal, &start, nullptr);
}

class DeathTest : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The state letter /proc gives for a process or thread (its stat file), or 0 when unreadable.
inline char ProcState(const char* statPath) {
    std::FILE* file = std::fopen(statPath, "r");
    if (!file) return 0;
    char stat[512] = {};
    const size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    const char* end = std::strrchr(stat, ')');
    return n > 0 && end && end[1] == ' ' ? end[2] : 0;
}

}  // namespace SignalChild
