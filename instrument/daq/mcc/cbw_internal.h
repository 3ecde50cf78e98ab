#pragma once
// Shared by the layer's sources: the fault seam's hooks.
#include <QString>

#include "instrument/daq/mcc/cbw_faults.h"

namespace CbwSeam {
// Counts the call; returns the injected error code for it, or 0 to go on.
int Enter(CbwCall call, int board = -1);
// Appends one line to the call log.
void Record(const QString& line);
bool ScanStalls();
}  // namespace CbwSeam
