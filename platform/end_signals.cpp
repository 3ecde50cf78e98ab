#include "platform/end_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/crash_signals.h"
#include "platform/program_end.h"
#include "platform/signals.h"

namespace EndSignals {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// A closed terminal sends SIGHUP twice within milliseconds (the terminal, then the shell), a
// logout or a system shutdown SIGTERM and SIGHUP: a request within this time of the last is
// the same request.
constexpr long long kBurstMs = 500;

int gPipe[2] = {-1, -1};
// Set on the main thread once the heater is safe and the ordered end runs.
volatile std::sig_atomic_t gEnding = 0;
struct sigaction gStartActions[kSignalCount];
bool gInstalled[kSignalCount] = {};
std::function<void(int)> gOrderedEnd;
std::unique_ptr<QSocketNotifier> gNotifier;
// Whether a request has come, and when the last came (monotonic milliseconds).
std::atomic<bool> gRequested{false};
std::atomic<long long> gLastMs{0};

long long NowMs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Whether a request, of whatever kind, belongs to the burst of the last one; a held repeat
// stays one.
bool InBurst() {
    const long long now = NowMs();
    const bool burst = gRequested.load() && now - gLastMs.load() < kBurstMs;
    gRequested.store(true);
    gLastMs.store(now);
    return burst;
}

extern "C" void OnEndSignal(int signal) {
    // A crash's safe state runs: the process ends by the crash.
    if (CrashSignals::Crashing()) return;
    if (InBurst()) return;
    if (gEnding) {
        // The heater is safe already: this request ends the program at once.
        Signals::EndByDefaultAction(signal);
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void Watch(std::function<void(int signal)> orderedEnd) {
    StopWatching();
    gOrderedEnd = std::move(orderedEnd);
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    gNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(gNotifier.get(), &QSocketNotifier::activated, [] { HandlePending(); });
    struct sigaction action = {};
    action.sa_handler = &OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int i = 0; i < kSignalCount; ++i) {
        const int s = kSignals[i];
        if (s != SIGTERM && Signals::StartedIgnored(s)) continue;
        gInstalled[i] = sigaction(s, &action, &gStartActions[i]) == 0;
    }
}

void StopWatching() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i]) sigaction(kSignals[i], &gStartActions[i], nullptr);
        gInstalled[i] = false;
    }
    gNotifier.reset();
    for (int& fd : gPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    gOrderedEnd = nullptr;
    gEnding = 0;
    gRequested.store(false);
}

void HandlePending() {
    if (gPipe[0] < 0 || gEnding) return;
    int first = 0;
    int count = 0;
    unsigned char bytes[16];
    ssize_t n;
    while ((n = read(gPipe[0], bytes, sizeof bytes)) > 0) {
        if (count == 0) first = bytes[0];
        count += static_cast<int>(n);
    }
    if (count == 0) return;
    EnterSafeState();
    gEnding = 1;
    if (count > 1) {
        Signals::EndByDefaultAction(first);
    }
    if (gOrderedEnd)
        gOrderedEnd(first);
    else
        EndProgram(0, QString::fromLatin1(Signals::Name(first)));
}

}  // namespace EndSignals
