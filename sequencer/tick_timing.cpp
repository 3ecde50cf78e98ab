/*
 * Pure arithmetic of the test clock: the stage index of a state, the measured tick period, the
 * stage time limits and the averaging deadline. Only CyclePeriod keeps state between calls, in its
 * interval history.
 */
#include "sequencer/tick_timing.h"

#include <cmath>
#include <cstdlib>

#include "platform/vb_format.h"

namespace TickTiming {

short TestStage(short testState) {
    int a = std::abs(int(testState));
    // 25 gives 2.5, rounded half-even to 2; 35 gives 3.5, rounded to 4.
    if (a > 10) a = static_cast<int>(Vb::RoundHalfEven(a / 10.0));
    return static_cast<short>(a);
}

float CyclePeriod::Tick(double secondsOfDay) {
    // The last slot is zero only before the first tick, as every entered interval is positive.
    if (history_[kSlots - 1] == 0) {
        history_.fill(1.25f);
    } else {
        const double dt = secondsOfDay - lastTick_;
        if (dt > 0 && dt < 3) {
            for (int i = kSlots - 1; i > 0; --i) history_[i] = history_[i - 1];
            history_[0] = static_cast<float>(dt);
        }
    }
    float sum = 0;
    for (float v : history_) sum += v;
    period_ = sum / kSlots;
    // Updated even when the interval was skipped, so the next interval is measured from this tick.
    lastTick_ = secondsOfDay;
    if (period_ > 2.0f) period_ = 2.0f;
    return period_;
}

StageLimits StageLimitsFor(bool secondModel, bool macroTest, double accuracy) {
    StageLimits l;
    l.stage2 = secondModel ? 480 : 380;
    l.stage3 = macroTest ? 60 : 120;
    l.stage4 = 120;
    if (accuracy > 0) {
        l.stage2 = static_cast<int>(Vb::RoundHalfEven(l.stage2 * 1.5));
        l.stage3 *= 2;
        l.stage4 *= 2;
    }
    return l;
}

float FinalStageDeadline(double secondsOfDay, int stage4Time, bool pcmTest) {
    double d = secondsOfDay + stage4Time;
    if (pcmTest) d += stage4Time;
    // 86300 + 120 = 86420 wraps to 20.
    if (d > 86400) d -= 86400;
    return static_cast<float>(d);
}

}  // namespace TickTiming
