#pragma once
// The calibration's own windows, registered with the prompt port by name:
// "frmCalCleanTestFaces" and "frmTcCalSerialNum".
void RegisterCalibrationForms();
