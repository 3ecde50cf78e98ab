#include "platform/signals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace Signals {

namespace {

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
            // Below SIGRTMIN lie the C library's own (its threads' cancellation).
            return signal >= SIGRTMIN && signal <= SIGRTMAX ? Road::kOrderedEnd : Road::kNone;
    }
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
            return "signal";
    }
}

void TakeAtStart() {
    sigset_t taken;
    sigemptyset(&taken);
    for (int s = 1; s <= SIGRTMAX; ++s)
        if (RoadOf(s) != Road::kNone) sigaddset(&taken, s);
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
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
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SetAndUnblock(int signal, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void EndByDefaultAction(int signal) {
    SetAndUnblock(signal, SIG_DFL, 0);
    raise(signal);
    _exit(128 + signal);  // a signal whose default action does not end the process
}

}  // namespace Signals
