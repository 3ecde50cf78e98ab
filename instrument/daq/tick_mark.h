#pragma once
// Where the tick is. Each program's tick (Orvalis_MC's read cycle, the older module's
// buffer processing) holds a TickMark while it runs, so that what must not happen inside a
// tick (a window waiting for the operator while the heater is driven) can be known, and a
// tick that does not come back can be seen from another thread (the heater watch).
#include <optional>

#include "instrument/daq/moment.h"

class TickMark {
  public:
    TickMark();
    ~TickMark();
    TickMark(const TickMark&) = delete;
    TickMark& operator=(const TickMark&) = delete;

    // A tick is under way (on any thread's view).
    static bool InTick();
    // When the tick under way began; empty when none is. Any thread may ask.
    static std::optional<Moment> Started();
};
