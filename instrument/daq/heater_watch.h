#pragma once
// The watch apart from the tick. Every check of the heater runs in the tick, and a tick that
// does not come back (a write that stalls, a window nobody foresaw, a loop that does not end)
// stops them all. So, while the heater is driven, a tick that has been held longer than any
// wait the program makes on purpose inside one has the heater put in its safe state from a
// thread of the watch's own, through the boards' crash writes (modDasCalls::
// HeaterSafeStateAtCrash: no lock of the program's, nothing read that the main thread writes
// but through atomics). From then until the tick has returned, the board layers keep the
// heater's outputs at their safe values whatever the held tick asks; as it returns, the
// running test or calibration step is ended through the board-fault road and the operator
// told once why.
#include <cstdint>

#include "instrument/daq/moment.h"

namespace HeaterWatch {

// How long a tick may be held with the heater driven, on the program's clock and on the wall
// alike. The longest wait the program makes on purpose inside a tick with the heater driven
// is a pressure batch step's (the regulator's 4.5 s, a block and the next step's start:
// 5.6 s); on a sped-up clock a device's wait takes up to 2 s of wall time however short it
// is in the program's, and the wall count keeps those from counting 60 times over.
constexpr int64_t kLimitMs = 8000;
// How often the watch's thread looks, in wall time.
constexpr int64_t kLookIntervalMs = 250;

// The check: `now` is past the limit since `since` on both clocks.
bool HeldTooLong(Moment since, Moment now);

// One look of the watch, from any thread: when the tick under way has been held too long
// since it began or since the heater was driven, whichever came later, the heater is put in
// its safe state and held there until the tick returns. True when this look did it.
bool Look();

// The watch's thread, looking every kLookIntervalMs: started by the program once its boards
// are set up (never in demo mode), ended at the program's end (at the latest as the process
// exits). Starting it again while it runs changes nothing.
void Start();
void Stop();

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
// As each tick returns (outside it): when the watch held the heater during it, the normal
// safe state, the running test or calibration step ended, the test log and the error log
// written and the operator told, once.
void AfterTick();

}  // namespace HeaterWatch
