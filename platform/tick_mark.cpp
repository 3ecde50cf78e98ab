#include "platform/tick_mark.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "platform/global_state.h"
#include "platform/press_stamp.h"
#include "platform/windows_after_tick.h"

namespace {
// A tick may run procedures that tick again; only the outermost one counts.
int gDepth = 0;
SharedMoment gStarted;
SharedMoment gReturned;

void ResetTickMark() {
    gDepth = 0;
    gStarted.Set(std::nullopt);
    gReturned.Set(std::nullopt);
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetTickMark);
}  // namespace

TickMark::TickMark() {
    if (gDepth++ != 0) return;
    gStarted.Set(MomentNow());
    PressStamp::TickBegins();
}

TickMark::~TickMark() {
    if (--gDepth != 0) return;
    gReturned.Set(MomentNow());
    gStarted.Set(std::nullopt);
    // The clicks and keys the tick's waits held back wait on the window system's queue; the
    // event loop takes them up only once it is woken, which nothing else may do soon (an
    // operator who pressed Stop and then keeps still).
    if (QCoreApplication::instance())
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) loop->wakeUp();
    TickReturned();
}

bool TickMark::InTick() { return Started().has_value(); }

bool TickMark::Outermost() { return gDepth == 1; }

std::optional<Moment> TickMark::Started() { return gStarted.Get(); }

std::optional<Moment> TickMark::LastReturned() { return gReturned.Get(); }
