#pragma once
// Registers the windows of gauge zeroing, the nonlinear gauge table, the regulator
// calibration, the calibrator test utility and the thermocouple calibration with the
// prompt port.
void RegisterCalibrationStepForms();
