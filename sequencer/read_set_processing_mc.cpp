// Orvalis_MC's read-set processing reports its own errors; the older program's
// acquisition cycle handles them (older/das_calls_older.cpp).
#include "sequencer/read_set_processing.h"

namespace modUtils {

bool ProcessingReportsItsErrors() { return true; }

}  // namespace modUtils
