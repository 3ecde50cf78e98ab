#include "platform/end_signals.h"

#include <fcntl.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <thread>

#include "platform/crash_signals.h"
#include "platform/program_end.h"
#include "platform/signals.h"

namespace EndSignals {

namespace {

// A closed terminal sends SIGHUP twice within milliseconds (the terminal, then the shell), a
// logout or a system shutdown SIGTERM and SIGHUP: a request that arrives within this time of
// the last is the same request.
constexpr long long kBurstMs = 500;
constexpr const char* kAskedAgain = "The program was asked again to end";
constexpr const char* kOutOfTime = "The program's ordered end did not finish in time";

int gPipe[2] = {-1, -1};
struct sigaction gStartActions[NSIG];
bool gInstalled[NSIG] = {};
std::function<void(int)> gOrderedEnd;
std::unique_ptr<QSocketNotifier> gNotifier;
std::atomic<int> gSafeStateMs{0};
std::atomic<int> gOrderedEndMs{0};

// When the last request came and when the first (monotonic milliseconds; 0: none yet), the
// first's signal, and how far the ordered end has come.
std::atomic<long long> gLastMs{0};
std::atomic<long long> gFirstMs{0};
std::atomic<int> gFirstSignal{0};
enum Phase { kWatching, kRequested, kSafe };
std::atomic<int> gPhase{kWatching};
// Wakes the time limits' thread: a first request, the heater safe, or the watch stopped.
sem_t gWake;

long long NowMs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000 + 1;  // never 0
}

// The clock a request's arrival is read on, in its handler.
std::atomic<BurstClock> gBurstClock{&NowMs};

enum class Arrival { kFirst, kSameRequest, kRepeat };

// Whether a request is the first, belongs to the burst of the last one (a held repeat stays
// one), or is a repeat: one compare-exchange decides, so two requests on two threads at the
// same instant are never both the first. The last request is read before the clock: a request
// another thread decides while this one is held there (a test's clock holds it) makes the
// exchange fail and is read again.
Arrival Arrive(int signal) {
    long long last = gLastMs.load();
    const long long now = gBurstClock.load()();
    for (;;) {
        const bool same = last != 0 && now - last < kBurstMs;
        if (gLastMs.compare_exchange_weak(last, same ? std::max(last, now) : now)) break;
    }
    if (last != 0) return now - last < kBurstMs ? Arrival::kSameRequest : Arrival::kRepeat;
    gFirstMs.store(NowMs());
    gFirstSignal.store(signal);
    gPhase.store(kRequested);
    return Arrival::kFirst;
}

extern "C" void OnEndSignal(int signal) {
    // A crash's safe state runs: the process ends by the crash.
    if (CrashSignals::Crashing()) return;
    const int saved = errno;
    switch (Arrive(signal)) {
        case Arrival::kFirst: {
            const unsigned char byte = static_cast<unsigned char>(signal);
            [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
            sem_post(&gWake);
            break;
        }
        case Arrival::kRepeat:
            CrashSignals::EndAtOnce(signal, kAskedAgain);
            break;
        case Arrival::kSameRequest:
            break;
    }
    errno = saved;
}

// The time limits, on a thread of their own for the process's life: past the limit of the
// phase the ordered end is in, the crash's safe state and the end.
void KeepTheTimeLimits() {
    for (;;) {
        const int phase = gPhase.load();
        const long long first = gFirstMs.load();
        if (phase == kWatching) {
            sem_wait(&gWake);
            continue;
        }
        const long long limit = first + (phase == kRequested ? gSafeStateMs.load() : gOrderedEndMs.load());
        const timespec deadline = {static_cast<time_t>(limit / 1000),
                                   static_cast<long>(limit % 1000) * 1000000};
        if (sem_clockwait(&gWake, CLOCK_MONOTONIC, &deadline) == 0 || errno != ETIMEDOUT) continue;
        if (gPhase.load() != phase || gFirstMs.load() != first) continue;
        CrashSignals::EndAtOnce(gFirstSignal.load(), kOutOfTime);
        // Returns only when a crash has begun, which ends the process.
        for (;;) pause();
    }
}

void StartTheTimeLimits() {
    static bool started = false;
    if (started) return;
    started = true;
    sem_init(&gWake, 0, 0);
    std::thread(&KeepTheTimeLimits).detach();
}

}  // namespace

void SetBurstClock(BurstClock clock) { gBurstClock.store(clock ? clock : &NowMs); }

void Watch(std::function<void(int signal)> orderedEnd, TimeLimits limits) {
    StopWatching();
    gOrderedEnd = std::move(orderedEnd);
    gSafeStateMs.store(limits.safeStateMs);
    gOrderedEndMs.store(limits.orderedEndMs);
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    StartTheTimeLimits();
    gNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(gNotifier.get(), &QSocketNotifier::activated, [] { HandlePending(); });
    struct sigaction action = {};
    action.sa_handler = &OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    Signals::AddRequestsFromOutside(&action.sa_mask);
    for (int s = 1; s < NSIG; ++s) {
        if (Signals::RoadOf(s) != Signals::Road::kOrderedEnd) continue;
        if (s != SIGTERM && Signals::StartedIgnored(s)) continue;
        gInstalled[s] = Signals::SetAction(s, &action, &gStartActions[s]);
    }
}

void StopWatching() {
    for (int s = 1; s < NSIG; ++s) {
        if (gInstalled[s]) Signals::SetAction(s, &gStartActions[s], nullptr);
        gInstalled[s] = false;
    }
    gNotifier.reset();
    for (int& fd : gPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    gOrderedEnd = nullptr;
    gLastMs.store(0);
    gFirstMs.store(0);
    gPhase.store(kWatching);
}

void HandlePending() {
    if (gPipe[0] < 0) return;
    unsigned char bytes[16];
    while (read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (gPhase.load() != kRequested) return;
    EnterSafeState();
    gPhase.store(kSafe);
    sem_post(&gWake);
    const int signal = gFirstSignal.load();
    if (gOrderedEnd)
        gOrderedEnd(signal);
    else
        EndProgram(0, QString::fromLatin1(Signals::Name(signal)));
}

}  // namespace EndSignals
