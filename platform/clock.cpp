#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {
RealClock gRealClock;
Clock* gClock = &gRealClock;

double SecondsOf(const QTime& t) { return t.msecsSinceStartOfDay() / 1000.0; }
}  // namespace

Clock& AppClock() { return *gClock; }
void SetClock(Clock* c) { gClock = c ? c : &gRealClock; }

double RealClock::SecondsOfDay() const { return SecondsOf(QTime::currentTime()); }
QDateTime RealClock::Now() const { return QDateTime::currentDateTime(); }

qint64 RealClock::MonotonicMs() const {
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

void RealClock::DoEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void RealClock::PassTime() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

namespace {
// The same moment at its fixed offset from UTC: stepping it is plain arithmetic, where
// local time would ask the time-zone rules at every look. A virtual test never runs
// across a change of daylight-saving time; a sped-up run shows the offset it began with.
QDateTime AtFixedOffset(const QDateTime& t) { return t.toOffsetFromUtc(t.offsetFromUtc()); }
}  // namespace

ScaledClock::ScaledClock(int speed, WallSource wallMs, const QDateTime& start)
    : speed_(speed < 1 ? 1 : speed), wallMs_(std::move(wallMs)), start_(AtFixedOffset(start)) {
    if (!wallMs_) {
        QElapsedTimer wall;
        wall.start();
        wallMs_ = [wall] { return wall.elapsed(); };
    }
    wallStartMs_ = wallMs_();
}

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
