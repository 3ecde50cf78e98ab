#include "platform/clock.h"

#include <time.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/system_clock.h"
#include "platform/tick_mark.h"

namespace {
RealClock gRealClock;
Clock* gClock = &gRealClock;

double SecondsOf(const QTime& t) { return t.msecsSinceStartOfDay() / 1000.0; }

// The little time of PassTime, in program time: short beside the waits it serves (a scan
// of half a second, a reply), and few enough wake-ups that a wait costs next to nothing.
constexpr std::chrono::microseconds kPassTime(5000);

std::atomic<SystemClockReader> gReadSystemClock{&clock_gettime};

// The machine's time since it booted, a suspend included: a machine suspended during a test
// has had its instrument heating all along, and every wait and deadline counts that time.
qint64 BootTimeMs() {
    timespec now = {};
    gReadSystemClock.load()(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
const qint64 kBootTimeAtLoad = BootTimeMs();

// Inside a tick a wait lets in no click and no key: what the operator asks is handled between
// ticks, never in the middle of a test step. The events wait, nothing is lost.
QEventLoop::ProcessEventsFlags EventsLetIn() {
    return TickMark::InTick() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

// Runs the event loop, asleep between events, until the clock reaches untilMs; a
// clock running `speed` times the wall has that much less wall time to wait.
void SleepInEventLoop(const Clock& clock, qint64 untilMs, int speed) {
    for (qint64 left; (left = untilMs - clock.MonotonicMs()) > 0;) {
        const std::chrono::milliseconds wall((left + speed - 1) / speed);
        if (QCoreApplication::instance()) {
            QEventLoop loop;
            QTimer::singleShot(wall, Qt::PreciseTimer, &loop, &QEventLoop::quit);
            if (loop.exec(EventsLetIn()) == 0) continue;
        }
        // No application, or one that is quitting: no loop runs.
        std::this_thread::sleep_for(wall);
    }
}
}  // namespace

void SetSystemClockReader(SystemClockReader read) { gReadSystemClock.store(read ? read : &clock_gettime); }

Clock& AppClock() { return *gClock; }
void SetClock(Clock* c) { gClock = c ? c : &gRealClock; }

double RealClock::SecondsOfDay() const { return SecondsOf(QTime::currentTime()); }
QDateTime RealClock::Now() const { return QDateTime::currentDateTime(); }

qint64 RealClock::MonotonicMs() const { return BootTimeMs() - kBootTimeAtLoad; }

void RealClock::DoEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(EventsLetIn(), 10);
}

void RealClock::DoEventsUntil(qint64 untilMs) { SleepInEventLoop(*this, untilMs, 1); }

void RealClock::PassTime() { std::this_thread::sleep_for(kPassTime); }

namespace {
// The same moment at its fixed offset from UTC: stepping it is plain arithmetic, where
// local time would ask the time-zone rules at every look. A virtual test never runs
// across a change of daylight-saving time; a sped-up run shows the offset it began with.
QDateTime AtFixedOffset(const QDateTime& t) { return t.toOffsetFromUtc(t.offsetFromUtc()); }
}  // namespace

ScaledClock::ScaledClock(int speed, WallSource wallMs, const QDateTime& start)
    : speed_(speed < 1 ? 1 : speed), wallMs_(std::move(wallMs)), start_(AtFixedOffset(start)) {
    if (!wallMs_) wallMs_ = &BootTimeMs;
    wallStartMs_ = wallMs_();
}

void ScaledClock::DoEventsUntil(qint64 untilMs) { SleepInEventLoop(*this, untilMs, speed_); }

void ScaledClock::PassTime() { std::this_thread::sleep_for(kPassTime / speed_); }

double ScaledClock::SecondsOfDay() const { return SecondsOf(Now().time()); }
QDateTime ScaledClock::Now() const { return start_.addMSecs(MonotonicMs()); }
qint64 ScaledClock::MonotonicMs() const { return (wallMs_() - wallStartMs_) * speed_; }

Deadline::Deadline(qint64 ms, const Clock& clock)
    : clock_(clock),
      endMs_(clock.MonotonicMs() + ms),
      wallEndMs_(clock.WallMs() + std::min(ms, kWallFloorMs)) {}

bool Deadline::Passed() const { return clock_.MonotonicMs() >= endMs_ && clock_.WallMs() >= wallEndMs_; }

VirtualClock::VirtualClock(const QDateTime& start) : start_(AtFixedOffset(start)) {}

double VirtualClock::SecondsOfDay() const { return SecondsOf(Now().time()); }
QDateTime VirtualClock::Now() const { return start_.addMSecs(elapsedMs_); }

void VirtualClock::DoEvents() {
    ++doEventsCalls_;
    Advance(stepMs_);
}

void VirtualClock::Advance(qint64 ms) {
    elapsedMs_ += ms;
    for (auto& listener : listeners_) listener(ms);
}

void VirtualClock::SetNow(const QDateTime& t) { start_ = AtFixedOffset(t).addMSecs(-elapsedMs_); }
