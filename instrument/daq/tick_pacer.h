#pragma once
#include <QtGlobal>

// When the ticks of a sped-up clock come: on whole intervals of program time from the
// start, so the tick count and the clock never drift apart, whatever the rounding of the
// wall-time waits. A tick too late for the ones after it skips them, as a repeating
// timer does; one that comes early keeps its place.
class TickPacer {
  public:
    // Starts the count at nowMs (program time); returns the wall ms to the first tick.
    int Start(qint64 nowMs, int intervalMs, int speed);
    // The tick has come at nowMs; returns the wall ms to the next one.
    int Next(qint64 nowMs);
    qint64 DueMs() const { return dueMs_; }

  private:
    int WallMsTo(qint64 nowMs) const;

    qint64 dueMs_ = 0;
    int intervalMs_ = 1000;
    int speed_ = 1;
};
