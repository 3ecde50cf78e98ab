#pragma once
class ControlBinding;
class MainWindowLogic;
class QWidget;

// The Setup tab's widgets: the instrument set-up frames of a station in full
// operation. Binds each control and passes its events to the logic (SetupTab).
QWidget* BuildSetupTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent);

// The file-open dialog of the Browse Data button ("CommonDialog1": InitDir, Filter
// as "name|pattern|..." pairs, FilterIndex from 1; result: the chosen path or "").
void RegisterBrowseDataDialog();
