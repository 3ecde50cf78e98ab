#include "platform/signals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace Signals {

namespace {

// The kernel's first real-time signal; the C library's SIGRTMIN lies above those it keeps.
#ifdef __SIGRTMIN
constexpr int kKernelRealTimeMin = __SIGRTMIN;
#else
constexpr int kKernelRealTimeMin = 32;
#endif

// An action as the kernel takes it (rt_sigaction), its mask the 64 signals there are.
struct KernelAction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};
constexpr size_t kKernelMaskBytes = sizeof(unsigned long);

unsigned long KernelMask(const sigset_t& set) {
    unsigned long mask = 0;
    std::memcpy(&mask, &set, sizeof mask);
    return mask;
}

// The kernel's flag for a handler's return path given with the action, which these machines
// need (the C library's headers keep it to themselves).
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__)
constexpr unsigned long kRestorerGiven = 0x04000000UL;
#define ORVALIS_RESTORER_GIVEN 1
#endif

#ifdef ORVALIS_RESTORER_GIVEN
// The return path from a handler: the C library's own, read back from an action it set (the
// same action set again).
void (*LibraryRestorer())() {
    static void (*const restorer)() = [] {
        struct sigaction current = {};
        sigaction(SIGTTOU, nullptr, &current);
        sigaction(SIGTTOU, &current, nullptr);
        KernelAction set = {};
        syscall(SYS_rt_sigaction, SIGTTOU, nullptr, &set, kKernelMaskBytes);
        return set.restorer;
    }();
    return restorer;
}
#endif

// Unblocks the signal on this thread, the C library's own too (its pthread_sigmask passes
// them over).
void Unblock(int signal) {
    const unsigned long only = 1UL << (signal - 1);
    syscall(SYS_rt_sigprocmask, SIG_UNBLOCK, &only, nullptr, kKernelMaskBytes);
}

// "SIG32", "SIG33", ...: the C library's own, which have no name of their own.
constexpr const char* kLibraryNames[] = {"SIG32", "SIG33", "SIG34", "SIG35"};

// "SIGRTMIN", "SIGRTMIN+1", ...: the real-time signals' names, made before any handler can ask.
struct RealTimeNames {
    static constexpr int kCount = 32;
    char names[kCount][12] = {};
    constexpr RealTimeNames() {
        for (int i = 0; i < kCount; ++i) {
            const char lead[] = "SIGRTMIN+";
            int n = 0;
            for (; n < (i == 0 ? 8 : 9); ++n) names[i][n] = lead[n];
            if (i >= 10) names[i][n++] = static_cast<char>('0' + i / 10);
            if (i > 0) names[i][n++] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr RealTimeNames kRealTimeNames;

extern "C" void WriteFails(int) {}

extern "C" void NoStop(int) {
    constexpr char kTold[] =
        "Ctrl+Z: the program does not stop while it may drive the heater; Ctrl+C ends it.\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kTold, sizeof kTold - 1);
}

void Set(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

Road RoadOf(int signal) {
    switch (signal) {
        case SIGTERM:
        case SIGHUP:
        case SIGINT:
        case SIGUSR1:
        case SIGUSR2:
        case SIGALRM:
        case SIGPWR:
        case SIGXCPU:
        case SIGVTALRM:
        case SIGPROF:
        case SIGIO:
        case SIGSTKFLT:
            return Road::kOrderedEnd;
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGABRT:
        case SIGQUIT:
        case SIGSYS:
        case SIGTRAP:
            return Road::kCrash;
        case SIGPIPE:
        case SIGXFSZ:
            return Road::kWriteFails;
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
            return Road::kNoStop;
        default:
            return signal >= kKernelRealTimeMin && signal <= SIGRTMAX && !LibraryHandles(signal)
                       ? Road::kOrderedEnd
                       : Road::kNone;
    }
}

bool LibraryKeeps(int signal) { return signal >= kKernelRealTimeMin && signal < SIGRTMIN; }

bool LibraryHandles(int signal) { return LibraryKeeps(signal) && signal == kKernelRealTimeMin + 1; }

bool SetAction(int signal, const struct sigaction* action, struct sigaction* old) {
    if (!LibraryKeeps(signal)) return sigaction(signal, action, old) == 0;
    KernelAction next = {};
    if (action) {
        next.handler = action->sa_handler;
        next.flags = static_cast<unsigned long>(action->sa_flags);
        next.mask = KernelMask(action->sa_mask);
#ifdef ORVALIS_RESTORER_GIVEN
        if (action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN) {
            next.flags |= kRestorerGiven;
            next.restorer = action->sa_restorer ? action->sa_restorer : LibraryRestorer();
        }
#endif
    }
    KernelAction before = {};
    if (syscall(SYS_rt_sigaction, signal, action ? &next : nullptr, &before, kKernelMaskBytes) != 0)
        return false;
    if (old) {
        *old = {};
        old->sa_handler = before.handler;
        old->sa_flags = static_cast<int>(before.flags);
#ifdef ORVALIS_RESTORER_GIVEN
        old->sa_restorer = before.restorer;
#endif
        std::memcpy(&old->sa_mask, &before.mask, sizeof before.mask);
    }
    return true;
}

const char* Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGUSR1:
            return "SIGUSR1";
        case SIGUSR2:
            return "SIGUSR2";
        case SIGALRM:
            return "SIGALRM";
        case SIGPWR:
            return "SIGPWR";
        case SIGXCPU:
            return "SIGXCPU";
        case SIGVTALRM:
            return "SIGVTALRM";
        case SIGPROF:
            return "SIGPROF";
        case SIGIO:
            return "SIGIO";
        case SIGSTKFLT:
            return "SIGSTKFLT";
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGSYS:
            return "SIGSYS";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGPIPE:
            return "SIGPIPE";
        case SIGXFSZ:
            return "SIGXFSZ";
        case SIGTSTP:
            return "SIGTSTP";
        case SIGTTIN:
            return "SIGTTIN";
        case SIGTTOU:
            return "SIGTTOU";
        default:
            if (signal >= SIGRTMIN && signal <= SIGRTMAX && signal - SIGRTMIN < RealTimeNames::kCount)
                return kRealTimeNames.names[signal - SIGRTMIN];
            if (LibraryKeeps(signal) && signal - kKernelRealTimeMin < int(std::size(kLibraryNames)))
                return kLibraryNames[signal - kKernelRealTimeMin];
            return "signal";
    }
}

void TakeAtStart() {
    sigset_t taken;
    sigemptyset(&taken);
    for (int s = 1; s <= SIGRTMAX; ++s)
        if (RoadOf(s) != Road::kNone) sigaddset(&taken, s);
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    for (int s = kKernelRealTimeMin; s < SIGRTMIN; ++s) Unblock(s);
    // A handler that does nothing, not SIG_IGN: a program this one starts gets the default back.
    for (int s : {SIGPIPE, SIGXFSZ})
        if (!StartedIgnored(s)) Set(s, &WriteFails);
    Set(SIGTSTP, &NoStop);
    // Ignored: a background job's terminal write would raise SIGTTOU again after any handler.
    for (int s : {SIGTTIN, SIGTTOU}) Set(s, SIG_IGN);
}

void AddRequestsFromOutside(sigset_t* set) {
    for (int s = 1; s <= SIGRTMAX; ++s)
        if (RoadOf(s) == Road::kOrderedEnd) sigaddset(set, s);
    sigaddset(set, SIGQUIT);
}

bool StartedIgnored(int signal) {
    struct sigaction current = {};
    return SetAction(signal, nullptr, &current) && current.sa_handler == SIG_IGN;
}

void SetAndUnblock(int signal, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    SetAction(signal, &action, nullptr);
    Unblock(signal);
}

void EndByDefaultAction(int signal) {
    SetAndUnblock(signal, SIG_DFL, 0);
    // To this thread, as raise() does; raise() refuses the C library's own.
    syscall(SYS_tgkill, getpid(), static_cast<pid_t>(syscall(SYS_gettid)), signal);
    _exit(128 + signal);  // a signal whose default action does not end the process
}

}  // namespace Signals
