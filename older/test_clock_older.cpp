// The older program's test clock. GateControl takes the tick's test seconds from the stamp
// once a tick. A manual set-point window waits while the test heats on: its time counts.
#include "older/test_clock_older.h"

#include "core/main_window.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/global_state.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/thickness_adjustment.h"

std::optional<int32_t> gElapsedStart;

namespace {

constexpr int32_t kSecondsPerDay = 86400;

void ResetTestClock() { gElapsedStart.reset(); }
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetTestClock);

// The seconds of the day less some seconds, whole and wrapped at midnight.
int32_t SecondOfDayBefore(double seconds) {
    const double now = AppClock().SecondsOfDay();
    return static_cast<int32_t>(Vb::RoundHalfEven(now + kSecondsPerDay - seconds)) % kSecondsPerDay;
}

// Seconds since the start stamp; a test across midnight keeps counting.
int32_t SecondsRunning() { return gElapsedStart ? SecondOfDayBefore(*gElapsedStart) : 0; }

}  // namespace

namespace modUtils {

int ElapsedTime(bool reset) {
    if (reset) gElapsedStart = SecondOfDayBefore(0);
    const int32_t seconds = SecondsRunning();
    gElapsedMinText = Vb::Format(seconds / 60.0, "0.0");
    SetThickTempAdj(false);
    if (gTestState != -2) frmMainSvc().SetText(MainCtl::TimeKeeper, gElapsedMinText);
    return seconds;
}

// Stopped: the power-up starts it when it moves on to heating.
void ResetElapsedTime() { gElapsedStart.reset(); }

bool ElapsedTimeMayStart() { return !gElapsedStart; }

int ElapsedSecondsOfTick() { return SecondsRunning(); }

}  // namespace modUtils

namespace modControl {

// The clock is stopped at -1 anyway; the rest of this tick sees no test time.
void RestartTestTimeAfterBake() { gElapsedSec = 0; }

}  // namespace modControl
