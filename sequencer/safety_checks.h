#pragma once
// Safety checks and aborts of a running test.
#include <QString>

namespace modUtils {
// Ends a test for a fault of type 1..10 with its message, log record and tab.
// Acquisition is stopped and left stopped. In calibration mode types 1, 2, 6 and 7
// only switch the heater off and repaint, and acquisition runs on; in limited operation
// a fault for the Calibration tab ends the program.
void AbortErrors(short errType);
// Counts a sighting of a fault; the second one without a clean CheckVIP in between
// aborts (result False). reset clears every count (result False).
bool AbortErrorsDebounced(short errType, bool reset);
// Heater current, voltage and contact pressure of the latest readings; mode 1 from the
// voltage calibration. True when nothing was found; always in demo mode, which has no
// heater.
bool CheckVIP(short mode);
void NoHeatingVoltageCheck();
// After a CheckVIP that gave False: the abort type of a fault it found that waits for its
// second sighting to be told (the lowest such type), 0 when it told the operator itself.
short FaultAwaitingSecondSighting();
// What the abort of type errType (1..10) tells, with the latest readings.
QString FaultText(short errType);
// The abort type of the contact pressure not achieved.
constexpr short kPressureFault = 7;
// Validity of thermocouple channel n (1..3), or of all three (0, calibration mode).
bool TcAllOk(short n);
// All three thermocouples below 3 °C: the amplifiers are not powered.
bool TesterNotPowered(bool showMessage);
// True when the coolant flows: the flow switch when one is fitted, else the software rules.
bool CoolantFlowOk();
// With serial control and switchChiller the chiller is switched to state, True when
// the flow follows; otherwise the coolant error dialog is shown and the result is False.
bool SetChillerCheckFlow(bool state, bool switchChiller);
// The wait window's texts: core and stage temperatures of an averaging row.
void HeadTempTexts(QString& coreText, QString& stageText, short row);
// False while the recorded head temperature has not decayed to within tolerance (°C) of the room.
bool HeadTempDecayOk(short tolerance);
// At test start and finish: moisture inside the instrument ends the program.
void MoistureCheck();
// Before anything heats (a test's Start, a heater calibration step): False, with the
// heater safe and the operator told which values, while the parameter file's chiller
// limits are missing, empty, not numbers, no set points the program can set, or cross.
bool ChillerLimitsOk();
// At test start: an area close to the nominal one is set to it; a smaller one is warned about.
void SampleAreaWarning();
// Mode 1: the gate before heating (False and the wait window while the head is too warm);
// mode 0: its release. True when heating may go on.
bool HeadTempOk(short mode);
short CoolantTempHiLo();  // 1 too warm, 0 in band, -1 too cold
// CoolantTempHiLo's step after a confirmed state: the waiting text in the status bar,
// gbWaitingForChiller and the heaters line (on to help a cold coolant up, except in a
// baseline test).
void ShowCoolantWait(short state, const QString& waitText);
// The software flow detector; reset (test initialisation) clears it.
void CoolantFlowDetector(float upperLimit, bool reset, bool notTooWarm);
// The enclosure door: True at once in calibration mode or without the enclosure
// sensor; with the door latched it is locked while a test runs and unlocked in the
// ready state (True); with it unlatched the test is ended quietly, the operator is told
// if one was running, and the result is False.
bool EnclosureLatchOk();
// The enclosure door as every tick watches it: EnclosureLatchOk; the older models have
// no latch input, and nothing is watched.
void WatchEnclosureLatch();
// A thermocouple reading outside 3..230 °C (below 3 only, with lowOnly).
bool TcOutOfRange(float reading, bool lowOnly);
// Every tick: the hi-limit trip, the coolant flow and the enclosure door.
void HiLimitCheck();
// Every tick of a heater calibration step: a core whose mean reads over its limit ends
// the step as a fault does, the heater off before the operator is told; the calibration
// goes on.
void HeaterStepOverTempCheck();

// The temperature wait window hidden, when it shows.
void HideWaitWindow();
// The temperature wait window's Abort (the window hides itself first): a test ends on
// the next tick, a calibration step is abandoned.
void ResistWaitForTempAbort();
// The wait window has opened: acquisition runs during the gauge zeroing.
void ResistWaitForTempOpened();

// Steps of the checks above that each program defines its own way (sequencer/
// safety_checks_mc.cpp, older/safety_checks_older.cpp).
// The heater current above which CheckVIP counts a fault (type 4), A.
float HeaterCurrentLimit();
// CoolantFlowOk without a flow switch while the PCM pre-heat runs.
bool CoolantFlowOkWhilePreHeating();
// CoolantFlowOk without a flow switch in calibration mode; a failure leaves error code 3
// for the coolant error dialog.
bool CoolantFlowOkInCalibration();
// CoolantTempHiLo's step after a confirmed state in a baseline test.
void BaselineCoolantWait(short state, const QString& waitText);
}  // namespace modUtils
