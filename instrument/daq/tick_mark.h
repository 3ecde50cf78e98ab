#pragma once
// Where the tick is. Each program's tick (Orvalis_MC's read cycle, the older module's
// buffer processing) holds a TickMark while it runs, so that what must not happen inside a
// tick (a window waiting for the operator while the heater is driven) can be known, and a
// tick that does not come back can be seen from another thread.
#include <cstdint>

class TickMark {
  public:
    TickMark();
    ~TickMark();
    TickMark(const TickMark&) = delete;
    TickMark& operator=(const TickMark&) = delete;

    // A tick is under way (on any thread's view).
    static bool InTick();
    // The program clock's monotonic milliseconds at the start of the tick under way; -1
    // when none is.
    static int64_t StartedMs();
};
