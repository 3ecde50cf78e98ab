#include "instrument/daq/tick_pacer.h"

int TickPacer::Start(qint64 nowMs, int intervalMs, int speed) {
    intervalMs_ = intervalMs;
    speed_ = speed < 1 ? 1 : speed;
    dueMs_ = nowMs + intervalMs_;
    return WallMsTo(nowMs);
}

int TickPacer::Next(qint64 nowMs) {
    if (intervalMs_ <= 0) return 0;
    dueMs_ += intervalMs_;
    if (dueMs_ <= nowMs) dueMs_ += ((nowMs - dueMs_) / intervalMs_ + 1) * intervalMs_;
    return WallMsTo(nowMs);
}

int TickPacer::WallMsTo(qint64 nowMs) const {
    const qint64 left = dueMs_ - nowMs;
    // Rounded up: the tick never comes before its time on the clock.
    return left <= 0 ? 0 : int((left + speed_ - 1) / speed_);
}
