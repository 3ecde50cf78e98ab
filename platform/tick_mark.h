#pragma once
// Where the tick is. Each program's tick (Orvalis_MC's read cycle, the older module's
// buffer processing) holds a TickMark while it runs. What must not happen inside a tick can
// be known by it (a window waiting for the operator while the heater is driven, a click or a
// key handled in the middle of a test step), and each return of the outermost tick is the
// program's heartbeat: from another thread the heater watch sees when the last one came back.
#include <optional>

#include "platform/moment.h"

class TickMark {
  public:
    TickMark();
    ~TickMark();
    TickMark(const TickMark&) = delete;
    TickMark& operator=(const TickMark&) = delete;

    // A tick is under way (on any thread's view).
    static bool InTick();
    // The tick under way runs no other inside it (a wait of its may let in a procedure that
    // ticks again). Main thread only.
    static bool Outermost();
    // When the tick under way began; empty when none is. Any thread may ask.
    static std::optional<Moment> Started();
    // When the last tick returned; empty before the first. Any thread may ask.
    static std::optional<Moment> LastReturned();
};
