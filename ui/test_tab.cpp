#include "ui/test_tab.h"

#include "core/file_lists.h"
#include "core/globals.h"
#include "core/test_log.h"
#include "instrument/daq/das_calls.h"
#include "ui/main_window_logic.h"

// The tab's full entry (options, chiller re-apply, batch set-up) comes with the
// tab's options; this is the part the ready state needs.
void TestTab::EnterTest() {
    modDasCalls::StopADReads();
    gbCalib = false;
    modFileUtils::RefreshDataFileSelection();
    gbBaseLineTest = false;
    gbSurfaceTest = false;
    gbStartRequest = false;
    gbTerminatePending = false;
    gTestState = -2;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("EnterTest: "));
    modDasCalls::StartADReads();
}

bool TestTab::ExitTest() { return true; }
void TestTab::FormFileEnable(bool) {}
void TestTab::UpdateThicknessEntryAndUnits() {}
void TestTab::TestTempCommandDisplay(short) {}
void TestTab::SetTsampPegged(short pegged) { gTsampPegged = pegged; }
void TestTab::BatchTestSetup(bool) {}
void TestTab::BaseLineTestHit() {}
void TestTab::SurfaceTestHit() {}
void TestTab::SetMacroSelect() {}
void TestTab::SetMacroEnable(bool) {}
void TestTab::UpdateDataFolder() {}
void TestTab::UpdateDataFileName() {}
void TestTab::RefreshTestTypeCombo() {}
void TestTab::DataFolderCombo_Change() {}
void TestTab::DataFolderCombo_Click() {}
void TestTab::DataFolderCombo_LostFocus() {}
void TestTab::DataFileCombo_Change() {}
void TestTab::DataFileCombo_Click() {}
void TestTab::DataFileCombo_LostFocus() {}
void TestTab::BaseLineCheckBox_Click() {}
void TestTab::SurfaceTestCheckBox_Click() {}
void TestTab::BatchCheck_Click() {}
void TestTab::SelectMacrosCheckBox_Click() {}
void TestTab::SonicClickMacroInfoBtn_Click() {}
void TestTab::TextBoxThickness_Change() {}
void TestTab::UpDnPress_Change() {}
