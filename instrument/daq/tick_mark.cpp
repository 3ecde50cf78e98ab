#include "instrument/daq/tick_mark.h"

#include <atomic>

#include "instrument/daq/das_calls.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"

namespace {
// A tick may run procedures that tick again; only the outermost one counts.
int gDepth = 0;
std::atomic<int64_t> gStartedMs{-1};

// The check the prompt port makes of every window: asked inside a tick with the heater
// driven, it would hold the heater driven with no tick watching it until it is answered.
bool HeaterDrivenInTick() { return TickMark::InTick() && modDasCalls::HeaterDriven(); }
[[maybe_unused]] const bool kWindowCheck = (SetHeaterDrivenInTick(&HeaterDrivenInTick), true);
}  // namespace

TickMark::TickMark() {
    if (gDepth++ == 0) gStartedMs.store(AppClock().MonotonicMs());
}

TickMark::~TickMark() {
    if (--gDepth != 0) return;
    gStartedMs.store(-1);
    TickReturned();
}

bool TickMark::InTick() { return gStartedMs.load() >= 0; }

int64_t TickMark::StartedMs() { return gStartedMs.load(); }
