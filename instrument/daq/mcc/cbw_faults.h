#pragma once
// Test seam of the board layer: make chosen calls fail with a chosen library code,
// stall scans, hold the program up after a status answer or inside a call, and count the
// calls that reached the layer.
#include <QStringList>
#include <functional>

enum class CbwCall {
    AInScan,
    GetStatus,       // cbGetIOStatus and cbGetStatus
    StopBackground,  // cbStopIOBackground and cbStopBackground
    WinBufAlloc,     // fails by returning a 0 handle
    WinBufFree,
    WinBufToArray,
    ToEngUnits,
    FromEngUnits,
    AOut,
    DConfigPort,
    DConfigBit,
    DBitOut,
    DBitIn,
    DIn,
    GetConfig,
    SetConfig,
    GetBoardName,
    ErrHandling,
    DeclareRevision,
    Count_
};

namespace CbwFaults {

// The next `times` calls of `call` return `code` without doing anything (times < 0: every
// call until Clear), once `after` calls have passed. Only calls on the board `board` when
// board >= 0, and on the output channel or digital line `channel` when channel >= 0 (the
// output calls cbAOut and cbDBitOut).
void FailNext(CbwCall call, int code, int times = 1, int board = -1, int after = 0, int channel = -1);
// Ends the failures of `call` only; the other faults and the counts stay.
void Heal(CbwCall call);
// A started background scan never completes (stays RUNNING until stopped).
void SetScanStalls(bool stalls);
// Runs after each scan status the board answered, as a machine that holds the program up
// right then; nullptr: none.
void AfterStatus(std::function<void()> hook);
// Runs `during` once, inside the next call of `call` (on the output channel or digital line
// `channel` when channel >= 0) before the board has it: a board that holds the program up in
// the middle of that call, as a stalled USB link does.
void DuringNext(CbwCall call, std::function<void()> during, int channel = -1);
// Removes every fault, clears the counts and the call log.
void Clear();
// The call log is kept only while a test asks for it: from KeepLog until as many
// DropLog calls (ScopedCbwFaults does both). Otherwise nothing is logged, so a program
// that runs for days holds no record of its calls.
void KeepLog();
void DropLog();

// Number of calls of `call` since the last Clear (failed ones included).
int Calls(CbwCall call);
// Every output-changing call since the last Clear while the log is kept, failed ones
// included (injected or refused by the board), one line each, arguments separated by
// blanks, e.g. "cbDBitOut 0 1 4 1", "cbAOut 0 1 1 34406", "cbSetConfig 2 0 0 283 100000",
// "cbDConfigBit 0 1 2 2", "cbDConfigPort 1 10 1", "cbAInScan 0 1 7 4200 1143 1 1"
// (board, low, high, count, rate, range, options).
QStringList Log();

}  // namespace CbwFaults

// Clears the faults at construction and at the end of the test, and keeps the call log
// meanwhile.
struct ScopedCbwFaults {
    ScopedCbwFaults() {
        CbwFaults::Clear();
        CbwFaults::KeepLog();
    }
    ~ScopedCbwFaults() {
        CbwFaults::DropLog();
        CbwFaults::Clear();
    }
    ScopedCbwFaults(const ScopedCbwFaults&) = delete;
    ScopedCbwFaults& operator=(const ScopedCbwFaults&) = delete;
};
