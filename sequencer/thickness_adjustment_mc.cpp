// Orvalis_MC's thickness adjustment after a reset; the older program has its own
// (older/targets_older.cpp).
#include "sequencer/thickness_adjustment.h"

namespace modUtils {

float ThickTempAdjAfterReset() { return 0; }

}  // namespace modUtils
