#pragma once
class ControlBinding;
class MainWindowLogic;
class QWidget;

// The Calibration tab's widgets: the calibration data frame with the readings, the
// meter entries, the CAL and How To buttons and the message box; below it Browse,
// TC Cal Test, Psykra Test, Quit, the operating hours and the diagnostic package.
// Binds each control and passes its events to the logic (CalibrationTab).
QWidget* BuildCalibrationTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent);
