#pragma once
// The calibration as the read-set processing and start-up call it: one procedure per
// calibration step (see core/calibration_services.h for which gCalibState runs which).
#include "core/calibration_services.h"

class CalibrationSteps final : public CalibrationServices {
  public:
    // gCalibState 1 and -1: calibration/heater_vi_cal.cpp.
    void VoltageCal() override;
    // gCalibState 2 and -2 (and the reset of the current step at any other value).
    void I_Cal() override;
    void EndHeaterStepAfterFault() override;
    // gCalibState 3, 4 and 5, and the calibrator test window: calibration/tc_gauge_steps.cpp.
    void GaugeCalib(bool start) override;
    void EndGaugeZeroingAfterFault() override;
    bool CalTcOk() override;
    void ApplyWaitingFinish() override;
    void QuitTcChannel() override;
    void SetGaugeReadingText(const QString& text) override;
    void WriteTcCalTextMsg(const QString& text) override;
    void UnloadGaugeNullWait() override;
};

// The program's calibration, installed as the calibration services.
CalibrationSteps& TheCalibrationSteps();
void InstallCalibration();
