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
#include <utility>

#include "core/globals.h"
#include "instrument/daq/das_calls.h"
#include "platform/crash_signals.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"

namespace HeaterWatch {

namespace {

// kTaking from the look that wins the heater until its writes are made, then kHolding until
// the tick's end has ended the hold.
enum State { kWatching, kTaking, kHolding };
std::atomic<int> gState{kWatching};
// Since when the heater had no tick return, and when the look made it safe: written by that
// look before it holds, read by the tick's end once it does.
SharedMoment gHeldSince;
SharedMoment gMadeSafe;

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

// The check the prompt port makes of every window: asked inside a tick with the heater
// driven, it would hold the heater driven with no tick returning until it is answered.
bool HeaterDrivenInTick() { return TickMark::InTick() && modDasCalls::HeaterDriven(); }
[[maybe_unused]] const bool kWindowCheck = (SetHeaterDrivenInTick(&HeaterDrivenInTick), true);

// The thread and what ends its wait.
std::mutex gThreadMutex;
std::condition_variable gWake;
bool gStopping = false;
std::thread gThread;
LookWait gLookWait;  // empty: the wall's time, ended early by Stop

void Watch() {
    // This thread runs in the program's process: a stack overflow here must still find the
    // heater's safe state.
    const CrashSignals::ThreadStack crashStack;
    // Named, so that a look at the process (ps -L, /proc/<pid>/task) finds it running.
    pthread_setname_np(pthread_self(), "heater-watch");
    constexpr std::chrono::milliseconds kInterval(kLookIntervalMs);
    std::unique_lock lock(gThreadMutex);
    while (!gStopping) {
        lock.unlock();
        Look();
        if (gLookWait) gLookWait(kInterval);
        lock.lock();
        if (!gLookWait) gWake.wait_for(lock, kInterval, [] { return gStopping; });
    }
}

QString Seconds(int64_t ms) { return QString::number((ms + 500) / 1000) + QStringLiteral(" seconds"); }

// A span in the program's seconds; on a sped-up clock with the wall's beside it.
QString Span(Moment from, Moment to) {
    QString span = Seconds(to.programMs - from.programMs);
    if (AppClock().Speed() > 1) span += " (" + Seconds(to.wallMs - from.wallMs) + " of real time)";
    return span;
}

// Why the test or step has ended, in the program's words.
QString HeldText(Moment since, Moment madeSafe, Moment now) {
    QString text = "The program was held up for " + Span(since, now) +
                   " with the heater on: the heater was switched off after " + Span(since, madeSafe) + ".";
    if (gbCalib)
        text += QStringLiteral("\r\nThe calibration step has been ended.");
    else if (gTestState != -2)
        text += QStringLiteral("\r\nTest has been aborted!");
    return text;
}

Moment Later(Moment a, Moment b) {
    return {std::max(a.programMs, b.programMs), std::max(a.wallMs, b.wallMs)};
}

}  // namespace

bool HeldTooLong(Moment since, Moment now) {
    return now.programMs - since.programMs >= kLimitMs && now.wallMs - since.wallMs >= kLimitMs;
}

bool Look() {
    if (CrashSignals::Crashing() || gState.load() != kWatching) return false;
    const std::optional<Moment> driven = gDrivenSince.Get();
    if (!driven) return false;
    const std::optional<Moment> beat = TickMark::LastReturned();
    const Moment since = beat ? Later(*beat, *driven) : *driven;
    const Moment now = MomentNow();
    if (!HeldTooLong(since, now)) return false;
    int watching = kWatching;
    if (!gState.compare_exchange_strong(watching, kTaking)) return false;
    CrashSignals::NoteHeldSafe(modDasCalls::HeaterSafeStateAtCrash());
    gHeldSince.Set(since);
    gMadeSafe.Set(now);
    gState.store(kHolding);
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

void SetLookWait(LookWait wait) {
    std::lock_guard lock(gThreadMutex);
    gLookWait = std::move(wait);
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

void AtTickStart() { Look(); }

void AtTickEnd() {
    if (gState.load() != kHolding || !TickMark::Outermost()) return;
    const QString text = HeldText(*gHeldSince.Get(), *gMadeSafe.Get(), MomentNow());
    // The outputs stay held until the test has ended; the message waits outside the tick.
    modDasCalls::ReportBoardFaultAfterTick(text, Vb::vbExclamation, QStringLiteral("Heater Watch Abort"));
    CrashSignals::NoteHeldSafe(false);
    gState.store(kWatching);
}

}  // namespace HeaterWatch
