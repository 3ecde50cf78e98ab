// Gauge zeroing (gCalibState 3), the thermocouple calibration (4), the nonlinear gauge
// table's reading (5) and the calibrator test window's text. Not built yet: each does
// nothing, and a thermocouple step reports an abort, so the tick puts the calibration
// back to idle.
#include "calibration/calibration_steps.h"

void CalibrationSteps::GaugeCalib(bool) {}
bool CalibrationSteps::CalTcOk() { return false; }
void CalibrationSteps::SetGaugeReadingText(const QString&) {}
void CalibrationSteps::WriteTcCalTextMsg(const QString&) {}
void CalibrationSteps::UnloadGaugeNullWait() {}
