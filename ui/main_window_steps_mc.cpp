// Orvalis_MC's steps of the main window's procedures; the older program has its own
// (older/main_window_older.cpp).
#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "platform/prompt.h"
#include "sequencer/sequencer_globals.h"
#include "ui/main_window_logic.h"
#include "ui/main_window_steps.h"
#include "ui/termination_dialog.h"

namespace MainWindowSteps {

void SetProgramControls(MainWindowControls&) {}

int TestTempMaximum() { return gbSecondModel ? 130 : 65; }
int MeltTempMaximum() { return SysParamNum(kSp_TesterModel) >= 9200 ? 80 : 70; }

QString BatchBoxCaption(bool pressureBatch) {
    return pressureBatch ? QStringLiteral("P-Batch Test") : QStringLiteral("T-Batch Test");
}

QString PcmPreHeatCaption() { return QStringLiteral("PCM Pre-Heat"); }

void SetButtonsAtWindowSetUp(MainWindowLogic& w) {
    w.StopButtonEnable(false);
    w.StartButtonEnable(0, true);
    w.Test().RefreshTestTypeCombo();
}

void SelectTestTypeOnEnterTest(MainWindowLogic&) {}

short ChillerSetPointOnEnterTest() { return gChillerSetPt; }

void EnableStartForDataFolder(MainWindowLogic& w, const QString& entry, bool folderOk) {
    MainWindowState& s = w.State();
    s.mbFolderEntered = folderOk && !modFileUtils::LegalName(entry).isEmpty();
    s.mbFileEntered = !w.Text(MainCtl::DataFileCombo).isEmpty();
    w.StartButtonEnable(0, false);
}

void EnableStartForTypedFolder(MainWindowLogic& w, const QString& legalName) {
    w.State().mbFolderEntered =
        !legalName.isEmpty() && modFileUtils::PathInside(gsDataFolder, modFileUtils::DataRootFolder());
    w.StartButtonEnable(0, false);
}

void EnableStartForDataFileEntry(MainWindowLogic& w) {
    w.State().mbFileEntered = !w.Text(MainCtl::DataFileCombo).isEmpty();
    w.StartButtonEnable(0, false);
}

void EnableStartForChosenDataFile(MainWindowLogic& w) { w.StartButtonEnable(0, false); }

void ApplyBaselineChoice(MainWindowLogic& w) {
    // Ticked: the instructions; their OK or Cancel applies the choice (BaseLineTestHit).
    // Unticked, by the operator or as a baseline test ends: applied at once, so the Test tab shows
    // what the next test writes (its data file, its desired temperature).
    if (gbBaseLineTest)
        prompt().ShowForm(QStringLiteral("frmSurfaceQualResults"), {{QStringLiteral("ForDataEval"), false}});
    else
        w.Test().BaseLineTestHit();
    w.Test().RefreshTestTypeCombo();
}

void ReleasePressureForTestOptions(MainWindowLogic& w, bool enable) {
    if (enable) w.StartStop().SonicClickReleaseBtn_Click();
}

void SetTestTypeForTestOptions(MainWindowLogic& w, bool) { w.Test().RefreshTestTypeCombo(); }
void SetTestTypeForBatch(MainWindowLogic& w) { w.Test().RefreshTestTypeCombo(); }
void SetTestTypeForMacros(MainWindowLogic& w) { w.Test().RefreshTestTypeCombo(); }

bool StartsAsSingleTest(MainWindowLogic&) { return false; }

void HoldStartForRequest(MainWindowLogic& w) {
    // No tick may run between Start's change and the request.
    modDasCalls::StopADReads();
    gbStartPending = true;
    w.StartButtonEnable(-1, false);
}

void SetButtonsAfterTest(MainWindowLogic& w, bool looping) {
    w.StopButtonEnable(looping);
    if (!looping) w.Test().UpdateDataFolder();
    w.Test().RefreshTestTypeCombo();
}

void SwitchChillerOnByButton() { modChiller::SwitchChiller(true); }

void RecordChillerControlMode(bool serial) { SysParams[kSp_ChillerControl] = serial ? 1.0 : 0.0; }

void UseManualChillerControl() {
    gChillerComPort = 0;
    gChillerOnState = 0;
    RecordChillerControlMode(false);
    modIO::ReadWriteOrvalisIni(false);  // the chiller's port is a station setting
}

void ReadSurfaceEvaluation() { testDataSvc().okReadWriteSurfaceEval(true); }

}  // namespace MainWindowSteps

bool TerminationDialog::StaysUpWhileSessionEnds() { return false; }
