#pragma once
class ControlBinding;
class MainWindowLogic;
class QWidget;

// The Plotting tab's widgets: the chart (bound to the logic as its chart control) and
// its Save button.
QWidget* BuildPlottingTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent);
// The Plotting Setup tab's widgets: folder, folder files, chosen files with their
// transfer buttons, the axis choices and the plot title.
QWidget* BuildPlottingSetupTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent);
