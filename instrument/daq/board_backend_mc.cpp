// Orvalis_MC's real boards: the vendor's uldaq library, when it is installed.
#include "instrument/daq/das_calls.h"
#include "instrument/daq/mcc/uldaq_backend.h"

namespace modDasCalls {

QString InstallBoardBackend() { return InstallUldaqBoards(); }

void RemoveBoardBackend() { RemoveUldaqBoards(); }

}  // namespace modDasCalls
