#include "sequencer/safety_checks.h"

namespace modUtils {
// Stand-in until the full procedure is built: no fault found.
bool CheckVIP(short) { return true; }
// Stand-in until the full procedure is built: heating may go on.
bool HeadTempOk(short) { return true; }
// Stand-in until the full procedure is built: the coolant is in its band.
short CoolantTempHiLo() { return 0; }
// Stand-in until the full procedure is built: no software flow detection.
void CoolantFlowDetector(float, bool, bool) {}
}  // namespace modUtils
