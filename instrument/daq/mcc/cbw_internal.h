#pragma once
// Shared by the layer's sources: the fault seam's hooks.
#include <QString>

#include "instrument/daq/mcc/cbw_faults.h"

namespace CbwSeam {
// Counts the call; returns the injected error code for it, or 0 to go on. `channel`: the
// output channel or digital line an output call writes.
int Enter(CbwCall call, int board = -1, int channel = -1);
// Whether a test keeps the call log now.
bool Logging();
// Appends one line to the call log while it is kept.
void Record(const QString& line);

// Stalled scans, whatever the backend: while stalls are on, a background scan that
// starts, or is found running, stays running with what it had taken until it is stopped.
void ScanStarted(int board);
void ApplyStall(int board, short& status, int& curCount, int& curIndex);
void ScanStopped(int board);
bool Stalled(int board);
// Runs the hook a test set for the moment after a status answer.
void StatusAnswered();
}  // namespace CbwSeam
