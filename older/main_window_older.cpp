// The older program's main window: it has no surface test and no diagnostic package,
// keeps no remembered state of the Start button (each procedure sets Start and the
// test-type combo it concerns by its own rule), and differs in a few limits, captions
// and chiller calls.
#include "core/file_lists.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "older/chiller_older.h"
#include "sequencer/targets.h"
#include "ui/main_window_logic.h"
#include "ui/main_window_steps.h"
#include "ui/termination_dialog.h"

namespace {

bool Checked(MainWindowLogic& w, MainCtl box) { return w.Value(box) == 1; }

// Single test, both test counters cleared.
void ResetTestType(MainWindowLogic& w) {
    gContCount = 0;
    gLoopCount = 0;
    w.SetListIndex(MainCtl::ComboTestType, 0);
}

// A test-type combo that follows Start: a PCM test or macros leave the mode to the test.
void TestTypeFollowsStart(MainWindowLogic& w) {
    w.SetEnabled(MainCtl::ComboTestType,
                 w.Enabled(MainCtl::SonicClickStartBtn) && !gbPCMTest && !gbMacroSelect);
}

// "None" first in the baseline list, ahead of the entries it has.
void PutNoneFirst(MainWindowLogic& w) {
    QStringList entries;
    for (int i = 0; i < w.ListCount(MainCtl::BaseLineCombo); ++i)
        entries << w.ListItem(MainCtl::BaseLineCombo, i);
    w.ListClear(MainCtl::BaseLineCombo);
    w.ListAddItem(MainCtl::BaseLineCombo, QStringLiteral("None"));
    for (const QString& entry : entries) w.ListAddItem(MainCtl::BaseLineCombo, entry);
}

}  // namespace

namespace MainWindowSteps {

void SetProgramControls(MainWindowControls& view) {
    view.SetVisible(MainCtl::SurfaceTestCheckBox, false);
    view.SetVisible(MainCtl::CmdRuderOz, false);
    view.SetText(MainCtl::BaseLineCheckBox, QStringLiteral("Create Baseline Test"));
    view.SetText(MainCtl::LabelTestStage, QStringLiteral("Test Stage:"));
    // The operator may fix the chiller set point or free it on the Setup tab.
    view.SetEnabled(MainCtl::SetPtFixed, true);
    view.SetValue(MainCtl::SetPtFixed, 0);
}

int TestTempMaximum() { return gbSecondModel ? 135 : 65; }
int MeltTempMaximum() { return SysParamNum(kSp_TesterModel) >= 9200 ? 85 : 70; }

QString BatchBoxCaption(bool pressureBatch) {
    return pressureBatch ? QStringLiteral("Pressure Batch Test") : QStringLiteral("Temperature Batch Test");
}

QString PcmPreHeatCaption() { return QStringLiteral("PCM Pre-Heating"); }

void SetButtonsAtWindowSetUp(MainWindowLogic& w) {
    w.SetEnabled(MainCtl::SonicClickBrowseDataBtn, true);
    w.SetEnabled(MainCtl::SonicClickStartBtn, false);
    w.SetEnabled(MainCtl::ComboTestType, w.Enabled(MainCtl::SonicClickStartBtn) && !gbPCMTest);
    w.ListClear(MainCtl::ComboTestType);
    for (const QString& mode : TestTab::TestModes()) w.ListAddItem(MainCtl::ComboTestType, mode);
    w.SetListIndex(MainCtl::ComboTestType, 0);
}

void SelectTestTypeOnEnterTest(MainWindowLogic& w) {
    if (w.ListCount(MainCtl::ComboTestType) > 0) w.SetListIndex(MainCtl::ComboTestType, 0);
}

// A chiller moved for a test comes back to the default set point.
short ChillerSetPointOnEnterTest() { return gChillerDefaultSetPt; }

// The data file's name is checked only when the test starts.
void EnableStartForDataFolder(MainWindowLogic& w, const QString& entry, bool folderOk) {
    w.SetEnabled(MainCtl::SonicClickStartBtn, !entry.isEmpty() && folderOk);
    TestTypeFollowsStart(w);
}

void EnableStartForTypedFolder(MainWindowLogic&, const QString&) {}

// Only a baseline test needs a name before it can start.
void EnableStartForDataFileEntry(MainWindowLogic& w) {
    if (!gbBaseLineTest) return;
    w.SetEnabled(MainCtl::SonicClickStartBtn, !w.Text(MainCtl::DataFileCombo).isEmpty());
    TestTypeFollowsStart(w);
}

void EnableStartForChosenDataFile(MainWindowLogic&) {}

// Applied at once, without instructions; the operator types the baseline's name.
void ApplyBaselineChoice(MainWindowLogic& w) {
    const bool baseline = gbBaseLineTest;
    w.Test().EnableStandardTestOptions(!baseline);
    w.SetMacroSelect();
    w.SetMacroEnable(!baseline);
    if (baseline) SysParams[kSp_ThicknessData] = 1.0;  // a baseline test gauges the thickness
    modFileUtils::FillDataFileCombo(MainCtl::DataFileCombo,
                                    baseline ? TestTab::NoFileSuffix() : QStringLiteral("_TIM.txt"));
    gsDataFileName = w.Text(MainCtl::DataFileCombo).trimmed();
    if (baseline) {
        w.SetText(MainCtl::LabelFileType, QStringLiteral("Baseline File:"));
        if (w.Text(MainCtl::BaseLineCombo).isEmpty()) PutNoneFirst(w);
        w.SetListIndex(MainCtl::BaseLineCombo, 0);
        w.SetEnabled(MainCtl::BaseLineCombo, false);
        w.SetText(MainCtl::DataFolderCombo, QString());
        w.SetEnabled(MainCtl::DataFolderCombo, false);
        w.SetEnabled(MainCtl::BatchCheck, false);
        w.SetEnabled(MainCtl::SonicClickBrowseDataBtn, false);
    } else {
        // No list is refreshed: the folder stays empty until the operator chooses one.
        w.SetText(MainCtl::LabelFileType, QStringLiteral("Test Data File:"));
        w.SetEnabled(MainCtl::BaseLineCombo, true);
        w.SetEnabled(MainCtl::DataFolderCombo, true);
        w.FormFileEnable(true);
        w.SetEnabled(MainCtl::SonicClickBrowseDataBtn, true);
    }
    modControl::SetTempComd();
    w.UpdateThicknessEntryAndUnits();
}

// Either way the contact pressure is released.
void ReleasePressureForTestOptions(MainWindowLogic& w, bool) { w.StartStop().SonicClickReleaseBtn_Click(); }

void SetTestTypeForTestOptions(MainWindowLogic& w, bool enable) {
    w.SetEnabled(MainCtl::ComboTestType, enable);
}

// A batch runs as single tests.
void SetTestTypeForBatch(MainWindowLogic& w) {
    w.SetEnabled(MainCtl::ComboTestType, false);
    w.SetListIndex(MainCtl::ComboTestType, 0);
    w.SetEnabled(MainCtl::ComboTestType, !Checked(w, MainCtl::BatchCheck));
}

void SetTestTypeForMacros(MainWindowLogic& w) { ResetTestType(w); }

// A batch or a baseline test always runs as one single test, without macro steps.
bool StartsAsSingleTest(MainWindowLogic& w) {
    if (!Checked(w, MainCtl::BatchCheck) && !gbBaseLineTest) return false;
    ResetTestType(w);
    return true;
}

// Acquisition runs on: the request is acted on at the next tick.
void HoldStartForRequest(MainWindowLogic& w) { w.SetEnabled(MainCtl::SonicClickStartBtn, false); }

// The data folder is not refreshed: after a test Start is enabled whatever the Data File
// entry holds.
void SetButtonsAfterTest(MainWindowLogic& w, bool looping) {
    w.SetEnabled(MainCtl::SonicClickStopTestBtn, looping);
    for (MainCtl c :
         {MainCtl::SonicClickStartBtn, MainCtl::SonicClickTestTabHelpBtn, MainCtl::SonicClickAboutBtn})
        w.SetEnabled(c, !looping);
    w.SetEnabled(MainCtl::CmdBtnDocs, !w.Enabled(MainCtl::SonicClickStopTestBtn));
    TestTypeFollowsStart(w);
    w.SetEnabled(MainCtl::SonicClickBrowseDataBtn, w.Enabled(MainCtl::SonicClickStartBtn));
}

void SwitchChillerOnByButton() { modChiller::ChillerOnAtTestStart(0); }

// The mode reaches the system parameters when the Setup tab is left.
void RecordChillerControlMode(bool) {}
void UseManualChillerControl() { gChillerComPort = 0; }

// The older models have no surface evaluation.
void ReadSurfaceEvaluation() {}

}  // namespace MainWindowSteps

// "None" chosen stays the choice.
QString modFileUtils::BaselineToRestore(const QString& comboText, bool useRemembered) {
    return comboText.isEmpty() || useRemembered ? gsBaseLineFile : comboText;
}

// The dialog stays, both buttons grey, until the program has ended.
bool TerminationDialog::StaysUpWhileSessionEnds() { return true; }
