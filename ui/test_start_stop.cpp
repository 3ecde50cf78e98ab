#include "ui/test_start_stop.h"

#include "core/globals.h"
#include "ui/main_window_logic.h"

void TestStartStop::SonicClickStartBtn_Click() {}
void TestStartStop::StartButtonHit() { gbStartRequest = true; }
void TestStartStop::SonicClickStopTestBtn_Click() { gbStopRequest = true; }
void TestStartStop::SonicClickChillerOnBtn_Click() {}
void TestStartStop::SonicClickReleaseBtn_Click() {}
void TestStartStop::ContactPress_LostFocus() {}
void TestStartStop::StartButtonEnable(short, bool) {}
void TestStartStop::StopButtonEnable(bool) {}
void TestStartStop::StopButtSetup() { gbTerminatePending = false; }
