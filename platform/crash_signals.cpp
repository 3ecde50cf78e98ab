#include "platform/crash_signals.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>

#include "platform/program_end.h"
#include "platform/signals.h"

namespace CrashSignals {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// The boards take the safe state in milliseconds; one that hangs must not keep the crash
// from ending the process.
constexpr unsigned kSafeStateSeconds = 2;
// Room for the safe state's calls into the board layer (sanitizer builds included).
constexpr size_t kStackBytes = 512 * 1024;

// The thread that crashed first, and its signal.
std::atomic<long> gCrashingThread{0};
std::atomic<int> gCrashSignal{0};
std::atomic<bool> gInSafeState{false};

void Say(int signal, const char* after) {
    char line[128];
    size_t n = 0;
    for (const char* part : {"The program crashed (", Signals::Name(signal), ")", after, "\n"})
        for (; *part && n < sizeof line; ++part) line[n++] = *part;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, n);
}

[[noreturn]] void EndUnfinished() {
    const int signal = gCrashSignal.load();
    if (gInSafeState.load()) Say(signal, ": the heater's safe state did not complete.");
    Signals::EndByDefaultAction(signal);
}

extern "C" void OnSafeStateTimeout(int) { EndUnfinished(); }

extern "C" void OnCrash(int signal) {
    const long self = syscall(SYS_gettid);
    long first = 0;
    if (!gCrashingThread.compare_exchange_strong(first, self)) {
        // A crash inside this handler ends the process by the first crash's signal; another
        // thread's crash waits while the first one makes the heater safe.
        if (first == self) EndUnfinished();
        for (;;) pause();
    }
    gCrashSignal.store(signal);
    Signals::SetAndUnblock(SIGALRM, &OnSafeStateTimeout, SA_ONSTACK);
    alarm(kSafeStateSeconds);
    gInSafeState.store(true);
    const CrashSafeState state = EnterSafeStateAtCrash();
    gInSafeState.store(false);
    if (state == CrashSafeState::kMade)
        Say(signal, ": the heater was put in its safe state.");
    else if (state == CrashSafeState::kNoHook)
        Say(signal, ".");
    Signals::EndByDefaultAction(signal);
}

}  // namespace

void Install() {
    // A stack overflow leaves no stack to run the handler on: it gets one of its own, mapped
    // (AddressSanitizer unmaps a thread's alternate stack as the thread ends).
    void* stack =
        mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack != MAP_FAILED) {
        stack_t alternate = {};
        alternate.ss_sp = stack;
        alternate.ss_size = kStackBytes;
        sigaltstack(&alternate, nullptr);
    }
    struct sigaction action = {};
    action.sa_handler = &OnCrash;
    // Not blocked while handled: a crash inside the handler reaches it again and ends the
    // process by the first signal.
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) {
        if (s == SIGQUIT && Signals::StartedIgnored(s)) continue;
        sigaction(s, &action, nullptr);
    }
}

}  // namespace CrashSignals
