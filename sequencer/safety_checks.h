#pragma once
// Safety checks and aborts of a running test.
#include <QString>

namespace modUtils {
// Ends a test for a fault of type 1..10 with its message, log record and tab.
void AbortErrors(short errType);
// Counts a sighting of a fault; the second one without a clean CheckVIP in between
// aborts (result False). reset clears every count (result False).
bool AbortErrorsDebounced(short errType, bool reset);
bool CheckVIP(short mode);
void NoHeatingVoltageCheck();
// Validity of thermocouple channel n (1..3), or of all three (0, calibration mode).
bool TcAllOk(short n);
// All three thermocouples below 3 °C: the amplifiers are not powered.
bool TesterNotPowered(bool showMessage);
bool CoolantFlowOk();
bool SetChillerCheckFlow(bool state, bool switchChiller);
// The wait window's texts: core and stage temperatures of an averaging row.
void HeadTempTexts(QString& coreText, QString& stageText, short row);
bool HeadTempDecayOk(short tolerance);
void MoistureCheck();
void SampleAreaWarning();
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
