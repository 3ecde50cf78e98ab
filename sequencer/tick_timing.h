#pragma once
// The arithmetic of the test clock and the stage limits: pure functions over values,
// so the state machine's time rules are tested from tables.
#include <array>

namespace TickTiming {

// The stage index of a test state: |state|, divided by 10 and rounded when above 10
// (20 gives 2, -5 gives 5).
short TestStage(short testState);

// The measured tick period: the mean of the last 20 tick intervals, at most 2.0 s;
// 1.25 s until an interval has been measured. Intervals outside (0 s, 3 s) are not
// entered (a pause, the midnight wrap).
class CyclePeriod {
  public:
    static constexpr int kSlots = 20;
    // One tick at the given time of day (s); returns the period in force after it.
    float Tick(double secondsOfDay);
    float Period() const { return period_; }

  private:
    std::array<float, kSlots> history_{};
    double lastTick_ = 0;
    float period_ = 1.25f;
};

struct StageLimits {
    int stage2 = 0;  // s of state 2 before the equilibrium search
    int stage3 = 0;  // s of state 3 before the time rules may finish it
    int stage4 = 0;  // s of final averaging
};
// The limits of a test: 380 s (480 s on the second model line) of heating, 120 s
// (60 s in a macro test) of search, 120 s of averaging; with high accuracy the first
// is 1.5 times (rounded), the others twice as long.
StageLimits StageLimitsFor(bool secondModel, bool macroTest, double accuracy);

// The time of day (s) at which final averaging may end: now + the averaging time,
// once more for a PCM test, wrapped past midnight.
float FinalStageDeadline(double secondsOfDay, int stage4Time, bool pcmTest);

}  // namespace TickTiming
