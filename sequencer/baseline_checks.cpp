#include "sequencer/baseline_checks.h"

#include "core/globals.h"

namespace modUtils {
// Stand-in until the full procedure is built: nothing is kept.
bool ParseBaselineLine(QString& line, short) {
    line.clear();
    return true;
}
// Stand-in until the full procedure is built: the stack is acceptable.
bool InternalResistanceCheck() { return true; }
// Stand-in until the full procedure is built: nothing is shown.
void InternalResistanceMsg(float, float) {}
// Stand-in until the full procedure is built: the model's normal value, as without
// baseline data.
float InternalResistanceStats(short kind, float, bool) {
    return gConst.at(kind == 1 ? 21 : size_t(21 + kind));
}
}  // namespace modUtils
