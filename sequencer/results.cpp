#include "sequencer/results.h"

namespace modControl {
// Stand-in until the full procedure is built: no result.
float CalcFinalR(bool) { return 0; }
// Stand-in until the full procedure is built: no early finish.
bool LowRFinish() { return false; }
// Stand-in until the full procedure is built: no estimate.
QString GetSampleTempText(short, bool, bool) { return QString(); }
}  // namespace modControl

namespace modUtils {
// Stand-in until the full procedure is built: no converter window.
void RefreshConverterWindow() {}
// Stand-in until the full procedure is built: no uncertainty estimate (0).
float KUncertainty(float, float) { return 0; }
}  // namespace modUtils
