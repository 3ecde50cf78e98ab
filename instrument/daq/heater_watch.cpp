#include "instrument/daq/heater_watch.h"

#include <pthread.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "core/globals.h"
#include "instrument/daq/das_calls.h"
#include "instrument/daq/tick_mark.h"
#include "platform/crash_signals.h"
#include "platform/global_state.h"
#include "platform/prompt.h"

namespace HeaterWatch {

namespace {

enum State { kWatching, kHolding, kTelling };
// Set to kHolding by the look that made the heater safe, taken to kTelling by the tick's
// return, back to kWatching once the operator has been told.
std::atomic<int> gState{kWatching};
// The held tick's start and the moment the look made the heater safe, on the program's
// clock: written by that look before it holds, read once the tick has returned.
std::atomic<int64_t> gHeldTickMs{0};
std::atomic<int64_t> gMadeSafeMs{0};

// Since when the heater outputs are driven, as the board layer last told; the main thread's
// own copy of whether they are.
SharedMoment gDrivenSince;
bool gDriven = false;

void ResetWatchGlobals() {
    gState.store(kWatching);
    gDriven = false;
    gDrivenSince.Set(std::nullopt);
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetWatchGlobals);

// The thread and what ends its wait.
std::mutex gThreadMutex;
std::condition_variable gWake;
bool gStopping = false;
std::thread gThread;

void Watch() {
    // This thread runs in the program's process: a stack overflow here must still find the
    // heater's safe state.
    const CrashSignals::ThreadStack crashStack;
    // Named, so that a look at the process (ps -L, /proc/<pid>/task) finds it running.
    pthread_setname_np(pthread_self(), "heater-watch");
    std::unique_lock lock(gThreadMutex);
    while (!gStopping) {
        lock.unlock();
        Look();
        lock.lock();
        gWake.wait_for(lock, std::chrono::milliseconds(kLookIntervalMs), [] { return gStopping; });
    }
}

QString Seconds(int64_t ms) { return QString::number((ms + 500) / 1000) + QStringLiteral(" seconds"); }

// Why the test or step has ended, in the program's words.
QString HeldText(int64_t heldMs, int64_t safeAfterMs) {
    QString text = "The program was held up for " + Seconds(heldMs) +
                   " with the heater on: the heater was switched off after " + Seconds(safeAfterMs) + ".";
    if (gbCalib)
        text += QStringLiteral("\r\nThe calibration step has been ended.");
    else if (gTestState != -2)
        text += QStringLiteral("\r\nTest has been aborted!");
    return text;
}

}  // namespace

bool HeldTooLong(Moment since, Moment now) {
    return now.programMs - since.programMs >= kLimitMs && now.wallMs - since.wallMs >= kLimitMs;
}

bool Look() {
    if (CrashSignals::Crashing() || gState.load() != kWatching) return false;
    const std::optional<Moment> tick = TickMark::Started();
    const std::optional<Moment> driven = gDrivenSince.Get();
    if (!tick || !driven) return false;
    const Moment since{std::max(tick->programMs, driven->programMs), std::max(tick->wallMs, driven->wallMs)};
    const Moment now = MomentNow();
    if (!HeldTooLong(since, now)) return false;
    // The main thread reads these only once the state says the heater is held.
    gHeldTickMs.store(tick->programMs);
    gMadeSafeMs.store(now.programMs);
    int watching = kWatching;
    if (!gState.compare_exchange_strong(watching, kHolding)) return false;
    modDasCalls::HeaterSafeStateAtCrash();
    return true;
}

void Start() {
    std::lock_guard lock(gThreadMutex);
    if (gThread.joinable()) return;
    gStopping = false;
    gThread = std::thread(&Watch);
    // An exit that bypasses the program's end still ends the thread before the statics it
    // reads are gone.
    static const bool endsAtExit = std::atexit(&Stop) == 0;
    (void)endsAtExit;
}

void Stop() {
    {
        std::lock_guard lock(gThreadMutex);
        if (!gThread.joinable()) return;
        gStopping = true;
    }
    gWake.notify_all();
    gThread.join();
}

void NoteHeaterDriven(bool driven) {
    if (driven == gDriven) return;
    gDriven = driven;
    gDrivenSince.Set(driven ? std::optional<Moment>(MomentNow()) : std::nullopt);
}

bool Holding() { return gState.load() != kWatching; }

void KeepHeld() {
    if (Holding()) modDasCalls::HeaterSafeStateAtCrash();
}

void AfterTick() {
    if (gState.load() != kHolding || TickMark::InTick()) return;
    int holding = kHolding;
    if (!gState.compare_exchange_strong(holding, kTelling)) return;
    // The heater outputs stay held until the operator has been told: the test has ended by then.
    struct Release {
        ~Release() { gState.store(kWatching); }
    } release;
    const int64_t tickMs = gHeldTickMs.load();
    const QString text = HeldText(AppClock().MonotonicMs() - tickMs, gMadeSafeMs.load() - tickMs);
    modDasCalls::ReportBoardFault(text, Vb::vbExclamation, QStringLiteral("Heater Watch Abort"));
}

}  // namespace HeaterWatch
