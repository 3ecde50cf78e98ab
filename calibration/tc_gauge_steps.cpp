// Gauge zeroing (gCalibState 3), the thermocouple calibration (4), the nonlinear gauge
// table's reading (5) and the calibrator test window's text.
#include "calibration/calibration_steps.h"
#include "calibration/calibrator_test.h"
#include "calibration/gauge_zeroing.h"
#include "calibration/nonlinear_gauge.h"
#include "calibration/tc_calibration.h"
#include "platform/prompt.h"

void CalibrationSteps::GaugeCalib(bool start) { modTcCal::GaugeCalib(start); }
void CalibrationSteps::EndGaugeZeroingAfterFault() { modTcCal::EndGaugeZeroingAfterFault(); }
bool CalibrationSteps::CalTcOk() { return modTcCal::CalTcOk(); }
void CalibrationSteps::ApplyWaitingFinish() { modTcCal::ApplyWaitingFinish(); }
void CalibrationSteps::QuitTcChannel() { modTcCal::QuitTcChannel(); }
// The open table shows the reading it takes (without the correction of the table in force).
void CalibrationSteps::SetGaugeReadingText(const QString&) {
    if (NonlinearGaugeTable* table = OpenNonlinearGaugeTable()) table->ShowReading();
}
void CalibrationSteps::WriteTcCalTextMsg(const QString& text) {
    TheCalibratorTestUtility().WriteTcCalTextMsg(text);
}
void CalibrationSteps::UnloadGaugeNullWait() { prompt().CloseForm(QStringLiteral("frmGaugeNullWait")); }
