#include "sequencer/baseline_checks.h"

#include "core/globals.h"

namespace modUtils {
// Stand-in until the full procedure is built: the model's normal value, as without
// baseline data.
float InternalResistanceStats(short kind, float, bool) { return gConst.at(size_t(20 + kind)); }
}  // namespace modUtils
