#include "ui/live_display.h"

#include "ui/main_window_logic.h"

void LiveDisplay::DataToForm1(bool) {}
void LiveDisplay::UpdateTestStatus(short) {}
void LiveDisplay::UpdateTestStateUI() {}
void LiveDisplay::ClearTestStateUI(bool) {}
void LiveDisplay::EnableTestDataUI(const QString&) {}
void LiveDisplay::SetOptionalDisplay() {}
QString LiveDisplay::CalibrationStatusText() { return QString(); }
