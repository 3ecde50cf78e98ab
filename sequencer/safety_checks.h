#pragma once
// Safety checks and aborts of a running test.
namespace modUtils {
bool CheckVIP(short mode);
bool HeadTempOk(short mode);
short CoolantTempHiLo();  // 1 too warm, 0 in band, -1 too cold
void CoolantFlowDetector(float upperLimit, bool reset, bool notTooWarm);
}  // namespace modUtils
