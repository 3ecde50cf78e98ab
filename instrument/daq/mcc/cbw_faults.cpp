/*
 * Keeps process-wide test state for the board layer: a fault setting and a call count per kind of
 * call, one pending hook to run inside a call, a hook for after status answers, a stall record per
 * board, and a call log. Tests set this state through CbwFaults. The layer's sources read it
 * through CbwSeam: Enter at the start of each call, Record for output calls, and ScanStarted,
 * ApplyStall and ScanStopped over a scan's life. The log grows only while KeepLog calls outnumber
 * DropLog calls.
 */
#include "instrument/daq/mcc/cbw_faults.h"

#include <array>
#include <optional>
#include <utility>

#include "instrument/daq/mcc/cbw.h"
#include "instrument/daq/mcc/cbw_internal.h"

namespace {
// Times 0 means no fault, and a negative value fails every matching call. Board and channel -1
// match any.
struct Fault {
    int code = 0;
    int times = 0;
    int board = -1;
    int after = 0;  // calls that pass before the first failure
    int channel = -1;
};
std::array<Fault, static_cast<size_t>(CbwCall::Count_)> gFaults;
std::array<int, static_cast<size_t>(CbwCall::Count_)> gCalls{};
QStringList gLog;
int gLogKeepers = 0;  // KeepLog calls not yet dropped
bool gScanStalls = false;
std::function<void()> gAfterStatus;

// What runs inside the next call of its kind.
struct During {
    CbwCall call;
    int channel;
    std::function<void()> run;
};
std::optional<During> gDuring;

// A scan held running, with the samples and index it had when it was held.
struct Stall {
    bool on = false;
    int count = 0;
    int index = -1;
};
std::array<Stall, MAXBOARDS> gStalls;

Stall* StallOf(int board) { return board >= 0 && board < MAXBOARDS ? &gStalls[size_t(board)] : nullptr; }
}  // namespace

namespace CbwFaults {

void FailNext(CbwCall call, int code, int times, int board, int after, int channel) {
    gFaults[static_cast<size_t>(call)] = Fault{code, times, board, after, channel};
}

void Heal(CbwCall call) { gFaults[static_cast<size_t>(call)] = Fault{}; }

void SetScanStalls(bool stalls) {
    gScanStalls = stalls;
    // Turning stalls off forgets every held scan, so the next status answer is the board's real
    // one.
    if (!stalls) gStalls.fill(Stall{});
}

void AfterStatus(std::function<void()> hook) { gAfterStatus = std::move(hook); }

void DuringNext(CbwCall call, std::function<void()> during, int channel) {
    gDuring = During{call, channel, std::move(during)};
}

void Clear() {
    gAfterStatus = nullptr;
    gDuring.reset();
    gFaults.fill(Fault{});
    gCalls.fill(0);
    gLog.clear();
    SetScanStalls(false);
}

void KeepLog() { ++gLogKeepers; }

void DropLog() {
    // Stops at zero, so an extra DropLog cannot cancel a later KeepLog.
    if (gLogKeepers > 0) --gLogKeepers;
}

int Calls(CbwCall call) { return gCalls[static_cast<size_t>(call)]; }
QStringList Log() { return gLog; }

}  // namespace CbwFaults

namespace CbwSeam {

int Enter(CbwCall call, int board, int channel) {
    ++gCalls[static_cast<size_t>(call)];
    // The hook is taken out of gDuring before it runs. A hook that makes the same kind of call
    // therefore does not run again, and a DuringNext set inside the hook stays pending.
    if (gDuring && gDuring->call == call && (gDuring->channel < 0 || gDuring->channel == channel)) {
        const std::function<void()> run = std::move(std::exchange(gDuring, std::nullopt)->run);
        run();
    }
    Fault& f = gFaults[static_cast<size_t>(call)];
    // The call was counted above even when it fails. Example: FailNext(AOut, c, 2, -1, 1) lets the
    // first matching call pass (after goes from 1 to 0), makes the next two return c, and then
    // times is 0 and calls pass again.
    if (f.times == 0 || (f.board >= 0 && f.board != board) || (f.channel >= 0 && f.channel != channel))
        return 0;
    if (f.after > 0) {
        --f.after;
        return 0;
    }
    // A negative times is never decremented, so every matching call fails until Heal or Clear.
    if (f.times > 0) --f.times;
    return f.code;
}

bool Logging() { return gLogKeepers > 0; }

void Record(const QString& line) {
    if (Logging()) gLog.append(line);
}

void ScanStarted(int board) {
    if (Stall* s = StallOf(board); s && gScanStalls) *s = Stall{true, 0, -1};
}

void StatusAnswered() {
    if (gAfterStatus) gAfterStatus();
}

void ApplyStall(int board, short& status, int& curCount, int& curIndex) {
    Stall* s = StallOf(board);
    if (!s || !gScanStalls) return;
    // A scan found running after stalls were turned on is frozen at the count and index of this
    // first answer. A scan started while stalls were on was already frozen at 0 and -1 by
    // ScanStarted.
    if (!s->on && status == RUNNING) *s = Stall{true, curCount, curIndex};
    if (!s->on) return;
    status = RUNNING;
    curCount = s->count;
    curIndex = s->index;
}

void ScanStopped(int board) {
    if (Stall* s = StallOf(board)) *s = Stall{};
}

bool Stalled(int board) {
    const Stall* s = StallOf(board);
    return s && s->on;
}

}  // namespace CbwSeam
