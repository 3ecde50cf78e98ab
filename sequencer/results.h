#pragma once
// Results and their texts.
#include <QString>

namespace modControl {
float CalcFinalR(bool storeRA);
bool LowRFinish();
QString GetSampleTempText(short tenths, bool storeRA, bool log);
}  // namespace modControl

namespace modUtils {
void RefreshConverterWindow();
float KUncertainty(float R, float power);  // accuracy estimate, percent
}  // namespace modUtils
