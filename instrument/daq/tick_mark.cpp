#include "instrument/daq/tick_mark.h"

#include "instrument/daq/das_calls.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"

namespace {
// A tick may run procedures that tick again; only the outermost one counts.
int gDepth = 0;
SharedMoment gStarted;

// The check the prompt port makes of every window: asked inside a tick with the heater
// driven, it would hold the heater driven with no tick watching it until it is answered.
bool HeaterDrivenInTick() { return TickMark::InTick() && modDasCalls::HeaterDriven(); }
[[maybe_unused]] const bool kWindowCheck = (SetHeaterDrivenInTick(&HeaterDrivenInTick), true);
}  // namespace

TickMark::TickMark() {
    if (gDepth++ == 0) gStarted.Set(MomentNow());
}

TickMark::~TickMark() {
    if (--gDepth != 0) return;
    gStarted.Set(std::nullopt);
    TickReturned();
}

bool TickMark::InTick() { return Started().has_value(); }

std::optional<Moment> TickMark::Started() { return gStarted.Get(); }
