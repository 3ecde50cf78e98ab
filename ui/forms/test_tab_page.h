#pragma once
class ControlBinding;
class MainWindowLogic;
class QWidget;

// The Test tab's widgets: the Test Data frame with the stage lights and the
// status caption, and the test set-up entries. Binds each control and passes
// its events to the logic.
QWidget* BuildTestTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent);
