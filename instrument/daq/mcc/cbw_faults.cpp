#include "instrument/daq/mcc/cbw_faults.h"

#include <array>

#include "instrument/daq/mcc/cbw_internal.h"

namespace {
struct Fault {
    int code = 0;
    int times = 0;
    int board = -1;
};
std::array<Fault, static_cast<size_t>(CbwCall::Count_)> gFaults;
std::array<int, static_cast<size_t>(CbwCall::Count_)> gCalls{};
QStringList gLog;
bool gScanStalls = false;
}  // namespace

namespace CbwFaults {

void FailNext(CbwCall call, int code, int times, int board) {
    gFaults[static_cast<size_t>(call)] = Fault{code, times, board};
}

void SetScanStalls(bool stalls) { gScanStalls = stalls; }

void Clear() {
    gFaults.fill(Fault{});
    gCalls.fill(0);
    gLog.clear();
    gScanStalls = false;
}

int Calls(CbwCall call) { return gCalls[static_cast<size_t>(call)]; }
QStringList Log() { return gLog; }

}  // namespace CbwFaults

namespace CbwSeam {

int Enter(CbwCall call, int board) {
    ++gCalls[static_cast<size_t>(call)];
    Fault& f = gFaults[static_cast<size_t>(call)];
    if (f.times == 0 || (f.board >= 0 && f.board != board)) return 0;
    if (f.times > 0) --f.times;
    return f.code;
}

void Record(const QString& line) { gLog.append(line); }
bool ScanStalls() { return gScanStalls; }

}  // namespace CbwSeam
