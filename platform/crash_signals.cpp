#include "platform/crash_signals.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>

#include "platform/program_end.h"
#include "platform/signals.h"

namespace CrashSignals {

namespace {

// The boards take the safe state in milliseconds; one that hangs must not keep the crash
// from ending the process.
constexpr unsigned kSafeStateSeconds = 2;
// What the earlier handler (the sanitizer's report, symbolised) may take before the timer
// ends the process all the same.
constexpr unsigned kReportSeconds = 60;
// Room for the safe state's calls into the board layer (sanitizer builds included).
constexpr size_t kStackBytes = 512 * 1024;

constexpr const char* kCrashed = "The program crashed";

// What would have had each crash without this handler.
struct sigaction gEarlier[NSIG];

// The thread that crashed first (or ends the program at once), its signal, and how stderr
// names the end.
std::atomic<long> gCrashingThread{0};
std::atomic<int> gCrashSignal{0};
std::atomic<const char*> gWhy{kCrashed};
enum Phase { kNone, kSafeState, kHandedOn };
std::atomic<int> gPhase{kNone};

// The heater watch holds the heater in its safe state (NoteHeldSafe).
std::atomic<bool> gHeldSafe{false};

// Board writes under way, in the whole program and on this thread.
std::atomic<int> gWritesUnderWay{0};
thread_local int tWritesUnderWay = 0;

long ThisThread() { return syscall(SYS_gettid); }

void Say(int signal, const char* after) {
    char line[256];
    size_t n = 0;
    for (const char* part : {gWhy.load(), " (", Signals::Name(signal), ")", after, "\n"})
        for (; *part && n < sizeof line; ++part) line[n++] = *part;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, n);
}

[[noreturn]] void EndUnfinished() {
    const int signal = gCrashSignal.load();
    if (gPhase.load() == kSafeState)
        Say(signal, gHeldSafe.load() ? ": the heater's safe state did not complete again; the heater watch "
                                       "had put the heater in its safe state before."
                                     : ": the heater's safe state did not complete.");
    Signals::EndByDefaultAction(signal);
}

// The timer's signal comes from the kernel; one sent from outside waits for it.
extern "C" void OnSafeStateTimeout(int, siginfo_t* info, void*) {
    if (info->si_code == SI_KERNEL) EndUnfinished();
}

// A fault of the processor happens again when the handler returns to the instruction (a trap
// or a refused system call goes on past it).
bool ProcessorFault(int signal, const siginfo_t* info) {
    return info->si_code > 0 &&
           (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
}

// The process's own crash: one the kernel raised for it (the terminal's Ctrl+\ aside), or
// raise() and abort(), which carry their sender; not a signal from another process.
bool RaisedHere(int signal, const siginfo_t* info) {
    if (info->si_code > 0) return signal != SIGQUIT;
    return info->si_pid == getpid();
}

// Whether another thread has a board write under way (this thread's own, which the crash
// interrupted, never ends).
bool OthersWriting() { return gWritesUnderWay.load() > tWritesUnderWay; }

// The safe state's writes are the last the boards take. A write that another thread had
// under way as the crash began may land after them (a stalled USB link), so once every such
// write has ended they are written again; until then the heater is not known to be safe,
// and the timer ends a write that never ends. No write begins after the crash began.
CrashSafeState MakeSafeForGood() {
    const bool underWay = OthersWriting();
    const CrashSafeState state = EnterSafeStateAtCrash();
    if (!underWay) return state;
    const timespec step = {0, 1000 * 1000};
    while (OthersWriting()) nanosleep(&step, nullptr);
    return EnterSafeStateAtCrash();
}

// The crash goes on to what would have had it: the earlier handler (the sanitizer's report),
// else the default action. A processor fault is left to happen again, with its own address.
void HandOn(int signal, siginfo_t* info, void* context) {
    struct sigaction earlier = gEarlier[signal];
    const bool siginfo = (earlier.sa_flags & SA_SIGINFO) != 0;
    const bool handler = siginfo ? earlier.sa_sigaction != nullptr
                                 : earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN;
    if (!handler) {
        earlier.sa_handler = SIG_DFL;
        earlier.sa_flags = 0;
    } else {
        alarm(kReportSeconds);  // the earlier handler's report takes its time
    }
    sigaction(signal, &earlier, nullptr);
    if (ProcessorFault(signal, info)) {
        // The timer stays set: a fault that does not happen again still ends the process.
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        return;
    }
    if (handler) {
        if (siginfo)
            earlier.sa_sigaction(signal, info, context);
        else
            earlier.sa_handler(signal);
    }
    Signals::EndByDefaultAction(signal);
}

// Begins the crash's safe state on this thread, bounded by the timer from here on: false when
// one has begun already (`first` then names its thread).
bool Begin(int signal, const char* why, long& first) {
    first = 0;
    if (!gCrashingThread.compare_exchange_strong(first, ThisThread())) return false;
    gCrashSignal.store(signal);
    gWhy.store(why);
    struct sigaction timer = {};
    timer.sa_sigaction = &OnSafeStateTimeout;
    timer.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&timer.sa_mask);
    sigaction(SIGALRM, &timer, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    alarm(kSafeStateSeconds);
    gPhase.store(kSafeState);
    return true;
}

void MakeSafeAndSay(int signal) {
    const CrashSafeState state = MakeSafeForGood();
    gPhase.store(kHandedOn);
    if (state == CrashSafeState::kMade)
        Say(signal, ": the heater was put in its safe state.");
    else if (state == CrashSafeState::kRefused)
        Say(signal, ": a board did not take every write of the heater's safe state.");
    else if (state == CrashSafeState::kNoHook)
        Say(signal, ".");
}

extern "C" void OnCrash(int signal, siginfo_t* info, void* context) {
    const long self = ThisThread();
    long first = 0;
    if (!Begin(signal, kCrashed, first)) {
        // Sent from outside, on whichever thread it reaches: it returns at once, as the
        // process ends by the first crash anyway; a thread stopped here could hold what the
        // safe state needs.
        if (!RaisedHere(signal, info)) return;
        // Another thread's own crash cannot go on: it waits while the first one makes the
        // heater safe. A fault of the safe state itself ends the process by the first
        // crash's signal.
        if (first != self) {
            for (;;) pause();
        }
        EndUnfinished();
    }
    MakeSafeAndSay(signal);
    HandOn(signal, info, context);
}

void* MapStack(stack_t* earlier = nullptr) {
    void* stack =
        mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return nullptr;
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = kStackBytes;
    sigaltstack(&alternate, earlier);
    return stack;
}

}  // namespace

void Install() {
    // A stack overflow leaves no stack to run the handler on: the main thread gets one of its
    // own for good, mapped (AddressSanitizer unmaps a thread's alternate stack as the thread
    // ends).
    MapStack();
    struct sigaction action = {};
    action.sa_sigaction = &OnCrash;
    // A fault inside the handler reaches it again (not blocked) and ends the process by the
    // first signal; the requests to end wait.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    Signals::AddRequestsFromOutside(&action.sa_mask);
    for (int s = 1; s < NSIG; ++s) {
        if (Signals::RoadOf(s) != Signals::Road::kCrash) continue;
        if (s == SIGQUIT && Signals::StartedIgnored(s)) continue;
        sigaction(s, &action, &gEarlier[s]);
    }
}

bool Crashing() { return gCrashingThread.load() != 0; }

void NoteHeldSafe(bool held) { gHeldSafe.store(held); }

void EndAtOnce(int signal, const char* why) {
    long first = 0;
    if (!Begin(signal, why, first)) return;
    MakeSafeAndSay(signal);
    Signals::EndByDefaultAction(signal);
}

ThreadStack::ThreadStack() : stack_(MapStack(&earlier_)) {}

ThreadStack::~ThreadStack() {
    if (!stack_) return;
    // The thread's earlier stack (the sanitizer's, which it unmaps itself) comes back.
    if (earlier_.ss_flags & SS_DISABLE) earlier_ = stack_t{nullptr, SS_DISABLE, 0};
    sigaltstack(&earlier_, nullptr);
    munmap(stack_, kStackBytes);
}

BoardWrite::BoardWrite() {
    gWritesUnderWay.fetch_add(1);
    ++tWritesUnderWay;
    if (Crashing() && gCrashingThread.load() != ThisThread()) {
        --tWritesUnderWay;
        gWritesUnderWay.fetch_sub(1);
        for (;;) pause();
    }
}

BoardWrite::~BoardWrite() {
    --tWritesUnderWay;
    gWritesUnderWay.fetch_sub(1);
}

}  // namespace CrashSignals
