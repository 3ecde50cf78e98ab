#pragma once
// The heater's heartbeat. Every check of the heater runs in the tick, and each return of the
// tick is a beat (platform/tick_mark.h). While the heater is driven, no beat for the watch's
// limit (a tick held up; the program held between ticks in a handler, a window or a stalled
// paint; the acquisition stopped; the machine suspended) has the heater put in its safe state
// from a thread of the watch's own, through the boards' crash writes (modDasCalls::
// HeaterSafeStateAtCrash: no lock of the program's, nothing read that the main thread writes
// but through atomics), and held there: the board layers keep the heater's outputs at their
// safe values whatever is asked. The next tick to return ends the hold: the normal safe state
// written, the running test or calibration step ended and the operator told once, from
// outside the tick, while the readings and the ready state's checks go on under the message.
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/moment.h"

namespace HeaterWatch {

// How long the heater may be driven with no tick returned, on the program's clock and on the
// wall alike. No wait the program makes on purpose keeps the ticks from returning that long
// with the heater driven; on a sped-up clock a device's wait takes up to 2 s of wall time
// however short it is in the program's, and the wall count keeps those from counting 60 times
// over.
constexpr int64_t kLimitMs = 8000;
// How often the watch's thread looks, in wall time.
constexpr int64_t kLookIntervalMs = 250;

// The check: `now` is past the limit since `since` on both clocks.
bool HeldTooLong(Moment since, Moment now);

// One look, from any thread: when the heater has been driven with no tick returned for the
// limit (counted from the later of the last return and the heater's switch-on), the heater is
// put in its safe state and held there. True when this look did it.
bool Look();

// The watch's thread, looking every kLookIntervalMs: started by the program once its boards
// are set up (never in demo mode), ended at the program's end (at the latest as the process
// exits). Starting it again while it runs changes nothing.
void Start();
void Stop();
// The thread's wait between two looks, given the interval: the wall's time, ended early by
// Stop, unless a test gives a wait of its own (set before Start; empty: the wall's again).
using LookWait = std::function<void(std::chrono::milliseconds interval)>;
void SetLookWait(LookWait wait);

// ---- For the board layers ----------------------------------------------------------------
// Each program's layer tells what its heater outputs hold: driven from the moment a write
// that drives them is asked (a stalled write may reach the board any time), not driven once
// the board has taken their safe values. Main thread only.
void NoteHeaterDriven(bool driven);
// The watch holds the heater safe: a write of a heater output takes its safe value,
// whatever is asked.
bool Holding();
// After each write of the board's outputs: while the watch holds the heater, its writes are
// made again, since a write under way as it took hold may have landed after them.
void KeepHeld();

// ---- For the tick ------------------------------------------------------------------------
// As each tick begins: a look of its own, so a tick that comes before the watch's thread
// (after the machine was suspended) still finds how long the heater was left.
void AtTickStart();
// As the outermost tick ends, inside it: when the watch holds the heater, the normal safe
// state, the running test or calibration step ended, the test log and the error log written,
// the message kept to show once the tick has returned; then the hold ends.
void AtTickEnd();

}  // namespace HeaterWatch
