#pragma once
// Safety checks and aborts of a running test.
namespace modUtils {
bool CheckVIP(short mode);
bool HeadTempOk(short mode);
short CoolantTempHiLo();  // 1 too warm, 0 in band, -1 too cold
void CoolantFlowDetector(float upperLimit, bool reset, bool notTooWarm);
// The enclosure door: True at once in calibration mode or without the enclosure
// sensor; with the door latched it is locked while a test runs and unlocked in the
// ready state (True); with it unlatched the test is ended quietly, the operator is told
// if one was running, and the result is False.
bool EnclosureLatchOk();
// A thermocouple reading outside 3..230 °C (below 3 only, with lowOnly).
bool TcOutOfRange(float reading, bool lowOnly);
void HiLimitCheck();
}  // namespace modUtils
