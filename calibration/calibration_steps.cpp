/*
 * Forwards the heater steps to modTcCal and keeps one function-local static CalibrationSteps,
 * which InstallCalibration hands to SetCalibrationServices.
 */
#include "calibration/calibration_steps.h"

#include "calibration/heater_vi_cal.h"

void CalibrationSteps::VoltageCal() { modTcCal::VoltageCal(); }
void CalibrationSteps::I_Cal() { modTcCal::I_Cal(); }
void CalibrationSteps::EndHeaterStepAfterFault() { modTcCal::EndHeaterStepAfterFault(); }

CalibrationSteps& TheCalibrationSteps() {
    static CalibrationSteps steps;
    return steps;
}

void InstallCalibration() { SetCalibrationServices(&TheCalibrationSteps()); }
