/*
 * Drives the main window's test tab: data folder and file entry, the baseline, surface, batch and
 * macro choices, the test-mode combo, the thickness and pressure entries, and entering and leaving
 * the tab. RegisterEvents binds control events to members through w_. The handlers write globals
 * such as gsDataFolder, gsDataFilePath, gbBaseLineTest, gbMacroSelect and gbPressBatch, which the
 * next start reads, and enable or disable controls to match. Changes of test kind pass
 * MayChangeTestKind, which puts the box back when refused. EnterTest resets the tab and the test
 * state with acquisition stopped; ExitTest refuses to leave while the instrument's outputs are
 * held or a test is unfinished.
 */
#include "ui/test_tab.h"

#include "core/file_lists.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/start_gate.h"
#include "sequencer/state_machine.h"
#include "sequencer/targets.h"
#include "sequencer/thickness_adjustment.h"
#include "ui/main_window_logic.h"
#include "ui/main_window_steps.h"

namespace {

// The data folder of a folder entry, built from what the name filter leaves of it
// only, so that no entry can reach outside the data root.
QString DataFolderOf(const QString& entry) {
    // The result always ends in a slash, so a file name and suffix can be appended directly, as
    // UpdateDataFolder and UpdateDataFileName do.
    return gsCommonDataPath + QStringLiteral("Data/") + modFileUtils::LegalName(entry) + QStringLiteral("/");
}

// Any value other than 1 counts as unchecked.
bool Checked(MainWindowLogic& w, MainCtl box) { return w.Value(box) == 1; }

// The thickness mode: 0 nominal entry, 1 gauged, 2 compression-ratio control.
int ThicknessMode() { return Vb::CInt(SysParamNum(kSp_ThicknessData)); }
// Batch type 0 is a pressure batch; any other value is a temperature batch, the else branch of
// BatchTestSetup.
bool PressureBatchType() { return SysParamNum(kSp_BatchType) == 0; }

}  // namespace

const QStringList& TestTab::TestModes() {
    // The blanks line them up.
    static const QStringList kModes{QStringLiteral("    Single Test"), QStringLiteral("Continuous Test"),
                                    QStringLiteral(" Repeating Test")};
    return kModes;
}

// Passed in place of a file suffix when a baseline test is chosen (TestKindHit).
QString TestTab::NoFileSuffix() { return QStringLiteral("JunkExtThatWillReturnNullDir"); }

void TestTab::RegisterEvents() {
    // Each handler captures this and a member pointer, so the TestTab must outlive the handlers it
    // registers with the window.
    auto on = [this](MainCtl c, CtlEvent e, void (TestTab::*handler)()) {
        w_.SetHandler(c, e, [this, handler] { (this->*handler)(); });
    };
    on(MainCtl::DataFolderCombo, CtlEvent::Change, &TestTab::DataFolderCombo_Change);
    on(MainCtl::DataFolderCombo, CtlEvent::Click, &TestTab::DataFolderCombo_Click);
    on(MainCtl::DataFolderCombo, CtlEvent::LostFocus, &TestTab::DataFolderCombo_LostFocus);
    on(MainCtl::DataFileCombo, CtlEvent::Change, &TestTab::DataFileCombo_Change);
    on(MainCtl::DataFileCombo, CtlEvent::Click, &TestTab::DataFileCombo_Click);
    on(MainCtl::DataFileCombo, CtlEvent::LostFocus, &TestTab::DataFileCombo_LostFocus);
    on(MainCtl::BaseLineCheckBox, CtlEvent::Click, &TestTab::BaseLineCheckBox_Click);
    on(MainCtl::SurfaceTestCheckBox, CtlEvent::Click, &TestTab::SurfaceTestCheckBox_Click);
    on(MainCtl::BatchCheck, CtlEvent::Click, &TestTab::BatchCheck_Click);
    on(MainCtl::SelectMacrosCheckBox, CtlEvent::Click, &TestTab::SelectMacrosCheckBox_Click);
    on(MainCtl::SonicClickMacroInfoBtn, CtlEvent::Click, &TestTab::SonicClickMacroInfoBtn_Click);
    on(MainCtl::TextBoxThickness, CtlEvent::Change, &TestTab::TextBoxThickness_Change);
    on(MainCtl::UpDnPress, CtlEvent::Change, &TestTab::UpDnPress_Change);
    // Pairs the up-down with the ContactPress box, which the Release button and
    // ContactPress_LostFocus write together with the up-down.
    w_.SetBuddy(MainCtl::UpDnPress, MainCtl::ContactPress);
}

// ---- Data folder and data file ------------------------------------------------------

void TestTab::UpdateDataFolder() {
    const QString entry = w_.Text(MainCtl::DataFolderCombo);
    // gsDataFolder is set even when the folder is then refused.
    gsDataFolder = DataFolderOf(entry);
    // Refuses a name the filter would change and a folder outside the data root;
    // creates a missing folder.
    const bool ok = modFileUtils::okDataDirectory(gsDataFolder);
    // Only an accepted folder refreshes the lists and the file path; a refused one leaves
    // gsDataFileName and gsDataFilePath as they were.
    if (ok) {
        modFileUtils::RefreshBaselineComboList(false);
        const QString suffix = modFileUtils::DataFileSuffix();
        modFileUtils::FillDataFileCombo(MainCtl::DataFileCombo, suffix);
        // The file name is taken from whatever the refilled file combo now shows.
        gsDataFileName = w_.Text(MainCtl::DataFileCombo).trimmed();
        gsDataFilePath = gsDataFolder + gsDataFileName + suffix;
    }
    MainWindowSteps::EnableStartForDataFolder(w_, entry, ok);
    // The baseline and surface boxes are offered only for an accepted folder, and never for a PCM
    // test or macro selection.
    const bool kinds = ok && !gbPCMTest && !gbMacroSelect;
    w_.SetEnabled(MainCtl::BaseLineCheckBox, kinds);
    w_.SetEnabled(MainCtl::SurfaceTestCheckBox, kinds);
}

void TestTab::DataFolderCombo_Click() { UpdateDataFolder(); }

// While the name is typed: no folder is made and no list refilled.
void TestTab::DataFolderCombo_Change() {
    const QString name = modFileUtils::LegalName(w_.Text(MainCtl::DataFolderCombo));
    // Only the path is updated while typing; the folder is checked and made on Click or LostFocus.
    gsDataFolder = DataFolderOf(name);
    MainWindowSteps::EnableStartForTypedFolder(w_, name);
}

void TestTab::DataFolderCombo_LostFocus() {
    QString name = w_.Text(MainCtl::DataFolderCombo);
    // A false return empties the box and skips the folder update; otherwise the cleaned name is
    // written back first.
    if (!modFileUtils::StripIllegalChars(name)) {
        w_.SetText(MainCtl::DataFolderCombo, QString());
        return;
    }
    w_.SetText(MainCtl::DataFolderCombo, name);
    UpdateDataFolder();
}

void TestTab::UpdateDataFileName() {
    gsDataFileName = w_.Text(MainCtl::DataFileCombo).trimmed();
    gsDataFilePath = gsDataFolder + gsDataFileName + modFileUtils::DataFileSuffix();
    // mbFileEntered feeds StartButtonEnable with flg 0, so an empty name keeps Start disabled.
    w_.State().mbFileEntered = !gsDataFileName.isEmpty();
}

void TestTab::DataFileCombo_Click() {
    UpdateDataFileName();
    MainWindowSteps::EnableStartForChosenDataFile(w_);
}

void TestTab::DataFileCombo_Change() { MainWindowSteps::EnableStartForDataFileEntry(w_); }

void TestTab::DataFileCombo_LostFocus() {
    QString name = w_.Text(MainCtl::DataFileCombo);
    // A name that fails the strip becomes empty, which then clears mbFileEntered.
    w_.SetText(MainCtl::DataFileCombo, modFileUtils::StripIllegalChars(name) ? name.trimmed() : QString());
    UpdateDataFileName();
    MainWindowSteps::EnableStartForChosenDataFile(w_);
}

// ---- Kind of test -------------------------------------------------------------------

void TestTab::SetFileEntryForTestKind() {
    if (gbBaseLineTest) {
        // A baseline file is named "Baseline_" plus today's date in the given pattern, and it is
        // the only list entry.
        w_.SetListIndex(MainCtl::BaseLineCombo, 0);
        w_.ListClear(MainCtl::DataFileCombo);
        w_.ListAddItem(
            MainCtl::DataFileCombo,
            QStringLiteral("Baseline_") + Vb::FormatDate(AppClock().Now(), QStringLiteral("mm-dd-yyyy")));
        w_.SetListIndex(MainCtl::DataFileCombo, 0);
        w_.SetText(MainCtl::LabelFileType, QStringLiteral("Baseline File:"));
        gsDataFileName = w_.Text(MainCtl::DataFileCombo).trimmed();
    } else if (gbSurfaceTest) {
        w_.ListClear(MainCtl::DataFileCombo);
        w_.ListAddItem(MainCtl::DataFileCombo, QStringLiteral("SurfaceEvalTests"));
        w_.SetListIndex(MainCtl::DataFileCombo, 0);
        w_.SetEnabled(MainCtl::DataFileCombo, false);
        // Surface tests always write to the single "SurfaceEvalTests" file, so the combo is
        // locked.
        gsDataFileName = QStringLiteral("SurfaceEvalTests");
    } else {
        // A standard test clears the list, enables the entries again and refills the folder list;
        // UpdateDataFolder then rebuilds the file list and path.
        w_.ListClear(MainCtl::DataFileCombo);
        w_.SetText(MainCtl::DataFileCombo, QString());
        w_.SetText(MainCtl::LabelFileType, QStringLiteral("Test Data File:"));
        w_.SetEnabled(MainCtl::BaseLineCombo, true);
        w_.SetEnabled(MainCtl::BaseLineCheckBox, true);
        w_.SetEnabled(MainCtl::SurfaceTestCheckBox, true);
        FormFileEnable(true);
        w_.StopButtonEnable(false);
        modFileUtils::RefreshDataFolderComboList(MainCtl::DataFolderCombo);
        modFileUtils::RefreshDataFileSelection();
        UpdateDataFolder();
    }
    // Baseline and surface tests use no data folder entry and no batch.
    if (gbBaseLineTest || gbSurfaceTest) {
        w_.SetText(MainCtl::DataFolderCombo, QString());
        w_.SetEnabled(MainCtl::DataFolderCombo, false);
        w_.SetEnabled(MainCtl::BatchCheck, false);
    }
}

// The kinds of test give the standard options back or take them away, which releases the contact
// pressure: a window that owns the instrument refuses them, and the box shows the kind in force.
bool TestTab::MayChangeTestKind(MainCtl box, const QString& what) {
    if (modUtils::MayChangeOutputs(what, modUtils::AskedBy::Operator)) return true;
    // The refused box is flipped back to its previous value, so a click that checked it (1) shows
    // 0 again.
    w_.View().SetValue(box, Checked(w_, box) ? 0 : 1);
    return false;
}

void TestTab::BaseLineCheckBox_Click() {
    if (!MayChangeTestKind(MainCtl::BaseLineCheckBox, QStringLiteral("The Baseline Test box"))) return;
    // The re-tick flag follows the box as well; FormFileEnable clears both by unchecking it.
    gbBaseLineTest = gbReTickBaseLine = Checked(w_, MainCtl::BaseLineCheckBox);
    MainWindowSteps::ApplyBaselineChoice(w_);
}

void TestTab::SurfaceTestCheckBox_Click() {
    if (!MayChangeTestKind(MainCtl::SurfaceTestCheckBox, QStringLiteral("The Surface Test box"))) return;
    gbSurfaceTest = gbReTickSurface = Checked(w_, MainCtl::SurfaceTestCheckBox);
    // The surface results form opens with ForDataEval false, only when the box is checked.
    if (gbSurfaceTest)
        prompt().ShowForm(QStringLiteral("frmSurfaceQualResults"), {{QStringLiteral("ForDataEval"), false}});
    RefreshTestTypeCombo();
}

void TestTab::BaseLineTestHit() { TestKindHit(gbBaseLineTest, true); }
void TestTab::SurfaceTestHit() { TestKindHit(gbSurfaceTest, false); }

void TestTab::TestKindHit(bool chosen, bool baseline) {
    // Choosing a kind turns off the standard options, the other kind's box and the macro controls;
    // unchecking it gives them back.
    EnableStandardTestOptions(!chosen);
    w_.SetEnabled(baseline ? MainCtl::SurfaceTestCheckBox : MainCtl::BaseLineCheckBox, !chosen);
    SetMacroSelect();
    SetMacroEnable(!chosen);
    // Baseline and surface tests always gauge the thickness.
    if (chosen) SysParams[kSp_ThicknessData] = 1.0;
    if (baseline)
        modFileUtils::FillDataFileCombo(MainCtl::DataFileCombo,
                                        chosen ? NoFileSuffix() : QStringLiteral("_TIM.txt"));
    SetFileEntryForTestKind();
    // A chosen kind enables Start with no folder or file entered; unchecking it disables Start
    // until they are entered again.
    w_.StartButtonEnable(chosen ? 1 : -1, false);
    modControl::SetTempComd();
    UpdateThicknessEntryAndUnits();
}

void TestTab::EnableStandardTestOptions(bool enable) {
    // The pressure is released or restored first, then the entry, the unchecked batch box and the
    // test mode follow enable.
    MainWindowSteps::ReleasePressureForTestOptions(w_, enable);
    EnablePressureEntry(enable);
    w_.SetEnabled(MainCtl::BatchCheck, enable);
    w_.SetValue(MainCtl::BatchCheck, 0);
    MainWindowSteps::SetTestTypeForTestOptions(w_, enable);
}

void TestTab::EnablePressureEntry(bool enable) {
    // Under macro selection the pressure controls stay disabled whatever enable asks.
    if (gbMacroSelect) enable = false;  // a macro test sets its own pressure
    for (MainCtl c : {MainCtl::ContactPress, MainCtl::UpDnPress, MainCtl::LabelContactPressureUnits,
                      MainCtl::PressLok, MainCtl::SonicClickReleaseBtn})
        w_.SetEnabled(c, enable);
}

// ---- Batch tests --------------------------------------------------------------------

void TestTab::BatchCheck_Click() {
    w_.SetOptionalDisplay();
    BatchTestSetup(true);
    // A temperature batch shows its first step's value; otherwise the sample temperature parameter
    // is shown.
    const double command = gbTempBatch ? modUtils::BatchStepValue(0) : SysParamNum(kSp_SampleTemp);
    TestTempCommandDisplay(static_cast<short>(Vb::CInt(command)));
    MainWindowSteps::SetTestTypeForBatch(w_);
}

void TestTab::BatchTestSetup(bool setPressEntry) {
    MainWindowState& s = w_.State();
    const bool pressureType = PressureBatchType();
    w_.SetText(MainCtl::BatchCheck, MainWindowSteps::BatchBoxCaption(pressureType));
    // Compression-ratio control sets the pressure itself: no pressure batch.
    if (ThicknessMode() == 2 && pressureType) {
        w_.SetEnabled(MainCtl::BatchCheck, false);
        s.mBatchCount = 0;
        return;
    }
    const bool checked = Checked(w_, MainCtl::BatchCheck);
    if (pressureType) {
        // A checked pressure batch disables the manual pressure entry; with setPressEntry false,
        // the entry is left alone.
        if (setPressEntry) EnablePressureEntry(!checked);  // the batch values set the pressure
        gbPressBatch = checked;
        gbTempBatch = false;
    } else {
        gbTempBatch = checked;
        gbPressBatch = false;
    }
    // The step count and the status are updated for both batch types.
    s.mBatchCount = modUtils::CountBatchSteps();
    w_.UpdateTestStatus(10);
}

// ---- Macro mode ---------------------------------------------------------------------

void TestTab::SelectMacrosCheckBox_Click() {
    if (!MayChangeTestKind(MainCtl::SelectMacrosCheckBox, QStringLiteral("The Macros box"))) return;
    gbMacroSelect = Checked(w_, MainCtl::SelectMacrosCheckBox);
    UpdateDataFolder();  // the file list offers macro names or data files
    EnableStandardTestOptions(!gbMacroSelect);
    w_.SetEnabled(MainCtl::BaseLineCheckBox, !gbMacroSelect);
    w_.SetEnabled(MainCtl::SurfaceTestCheckBox, !gbMacroSelect);
    // The macro info button works only while the test state is -2 and macros are selected.
    w_.SetEnabled(MainCtl::SonicClickMacroInfoBtn,
                  gTestState == -2 && Checked(w_, MainCtl::SelectMacrosCheckBox));
    MainWindowSteps::SetTestTypeForMacros(w_);
}

// Limited operation always tests by macro.
void TestTab::SetMacroSelect() {
    // Limited operation checks the box and sets both macro flags; full operation clears them.
    w_.SetValue(MainCtl::SelectMacrosCheckBox, gbFullOperation ? 0 : 1);
    w_.SetEnabled(MainCtl::SonicClickMacroInfoBtn, Checked(w_, MainCtl::SelectMacrosCheckBox));
    gbMacroTest = gbMacroSelect = !gbFullOperation;
    SetMacroEnable(gbFullOperation);
}

void TestTab::SetMacroEnable(bool enable) {
    // Without full operation the macro controls stay disabled, so limited operation cannot leave
    // macro mode.
    const bool e = gbFullOperation && enable;
    w_.SetEnabled(MainCtl::LabelMacros, e);
    w_.SetEnabled(MainCtl::SelectMacrosCheckBox, e);
    w_.SetEnabled(MainCtl::SonicClickMacroInfoBtn,
                  gTestState == -2 && Checked(w_, MainCtl::SelectMacrosCheckBox));
}

void TestTab::SonicClickMacroInfoBtn_Click() {
    const QString name = w_.Text(MainCtl::DataFileCombo).trimmed();
    // An empty file entry gives no macro to show.
    if (name.isEmpty()) return;
    // Acquisition is stopped while the modal info form is open and started again after it closes.
    modDasCalls::StopADReads();
    gsDataFileName = name;
    prompt().ShowForm(QStringLiteral("frmMacroInfo"), {});
    modDasCalls::StartADReads();
}

// ---- Test mode ----------------------------------------------------------------------

void TestTab::RefreshTestTypeCombo() {
    MainWindowState& s = w_.State();
    // The list is filled once per window state and starts at Single Test.
    if (!s.mbTestTypeListFilled) {
        w_.ListClear(MainCtl::ComboTestType);
        for (const QString& mode : TestModes()) w_.ListAddItem(MainCtl::ComboTestType, mode);
        w_.SetListIndex(MainCtl::ComboTestType, 0);
        s.mbTestTypeListFilled = true;
    }
    // The mode can be chosen only while Start is enabled and no PCM test, macro selection or batch
    // is in force.
    const bool allowed = w_.Enabled(MainCtl::SonicClickStartBtn) && !gbPCMTest && !gbMacroSelect &&
                         !Checked(w_, MainCtl::BatchCheck);
    // An allowed and already enabled combo keeps its selection.
    if (allowed && w_.Enabled(MainCtl::ComboTestType)) return;
    // A start on its way keeps the mode it was asked with.
    if (!gbStartPending) {
        // Otherwise the combo returns to Single Test with both counters cleared; checking Batch,
        // for example, leaves it on Single and disabled.
        w_.SetListIndex(MainCtl::ComboTestType, 0);
        gContCount = 0;
        gLoopCount = 0;
    }
    w_.SetEnabled(MainCtl::ComboTestType, allowed);
}

// ---- File and test-parameter entries ------------------------------------------------

void TestTab::FormFileEnable(bool enable) {
    for (MainCtl c : {MainCtl::DataFolderCombo, MainCtl::BaseLineCombo, MainCtl::DataFileCombo})
        w_.SetEnabled(c, enable);
    // As in UpdateDataFolder, the kind boxes are offered only outside PCM tests and macro
    // selection.
    const bool kinds = enable && !gbPCMTest && !gbMacroSelect;
    w_.SetEnabled(MainCtl::BaseLineCheckBox, kinds);
    w_.SetEnabled(MainCtl::SurfaceTestCheckBox, kinds);
    if (enable) {
        // Their Clicks clear the test kind and its re-check flag.
        w_.SetValue(MainCtl::BaseLineCheckBox, 0);
        w_.SetValue(MainCtl::SurfaceTestCheckBox, 0);
    }
    w_.SetEnabled(MainCtl::Comment, enable);

    // A batch step exists when one of the six entries is at or above the minimum.
    const bool batchStep = modUtils::NextBatchStep(gBatchIndex, true, false);
    // In mode 2 the pressure is set by compression ratio: the entry stays off, Release and the
    // lock follow enable, and the thickness box is always enabled.
    if (ThicknessMode() == 2) {
        w_.SetEnabled(MainCtl::ContactPress, false);
        w_.SetEnabled(MainCtl::SonicClickReleaseBtn, enable);
        w_.SetEnabled(MainCtl::PressLok, enable);
        w_.SetEnabled(MainCtl::UpDnPress, false);
        w_.SetEnabled(MainCtl::LabelContactPressureUnits, false);
        if (PressureBatchType()) {
            w_.SetEnabled(MainCtl::BatchCheck, false);
            w_.SetValue(MainCtl::BatchCheck, 0);
        } else {
            w_.SetEnabled(MainCtl::BatchCheck, enable && batchStep);
        }
        w_.SetEnabled(MainCtl::TextBoxThickness, true);
        w_.SetEnabled(MainCtl::LabelThicknessUnits, true);
    } else {
        EnablePressureEntry(enable);
        // Outside mode 2 a batch also needs full operation.
        w_.SetEnabled(MainCtl::BatchCheck, enable && batchStep && gbFullOperation);
        w_.SetEnabled(MainCtl::TextBoxThickness, enable);
        w_.SetEnabled(MainCtl::LabelThicknessUnits, enable);
        // Only nominal entry (mode 0) leaves the thickness box unlocked.
        w_.SetLocked(MainCtl::TextBoxThickness, ThicknessMode() != 0);
    }
    w_.SetEnabled(MainCtl::LabelContactPress, true);
    // An enabled batch box always starts unchecked.
    if (w_.Enabled(MainCtl::BatchCheck)) w_.SetValue(MainCtl::BatchCheck, 0);
    // An up-down at 0 leaves the pressure box empty rather than showing 0.
    if (w_.Value(MainCtl::UpDnPress) == 0) w_.SetText(MainCtl::ContactPress, QString());
}

void TestTab::UpdateThicknessEntryAndUnits() {
    const int mode = ThicknessMode();
    // Modes 1 and 2 show "Actual", mode 0 "Nominal".
    w_.SetText(MainCtl::LabelThickness, (mode > 0 ? QStringLiteral("Actual") : QStringLiteral("Nominal")) +
                                            QStringLiteral(" Sample Thickness:"));
    w_.SetEnabled(MainCtl::LabelThickness, true);
    w_.SetText(MainCtl::LabelThicknessUnits,
               gbEnglishUnits ? QStringLiteral("inches") : QStringLiteral("cm"));
    w_.SetEnabled(MainCtl::LabelThicknessUnits, true);
    w_.SetLocked(MainCtl::TextBoxThickness, mode != 0);
    // A value of 0 leaves the box empty.
    if (Vb::Val(w_.Text(MainCtl::TextBoxThickness)) == 0) w_.SetText(MainCtl::TextBoxThickness, QString());
    w_.SetText(MainCtl::LabelContactPressureUnits,
               gbEnglishUnits ? QStringLiteral(" psi") : QStringLiteral(" kPa"));
    w_.SetText(MainCtl::LabelComponentRAUnits,
               gbEnglishUnits ? QStringLiteral("K-in") : QStringLiteral("K-cm"));
    // Only a macro test brings its own thickness.
    if (!gbMacroTest) w_.SetText(MainCtl::TextBoxThickness, QString());
}

void TestTab::TestTempCommandDisplay(short tempCommand) {
    // Baseline tests show no temperature command.
    w_.SetText(MainCtl::TempCommTxt,
               gbBaseLineTest ? QString() : Vb::Format(tempCommand, QStringLiteral("#")));
}

void TestTab::SetTsampPegged(short pegged) { gTsampPegged = pegged; }

void TestTab::TextBoxThickness_Change() {
    const QString text = w_.Text(MainCtl::TextBoxThickness);
    const modUtils::NumericEntry entry =
        modUtils::CheckNumericEntry(text, w_.SelStart(MainCtl::TextBoxThickness));
    if (entry.beep) prompt().Beep();
    // Only a changed text is written back, with the caret where CheckNumericEntry placed it.
    if (entry.text == text) return;
    w_.SetText(MainCtl::TextBoxThickness, entry.text);
    w_.SetSelStart(MainCtl::TextBoxThickness, entry.caret);
}

bool TestTab::MayChangePressure(bool told) {
    // told chooses who asks the gate: true the operator, false the program.
    return modUtils::MayChangeOutputs(QStringLiteral("The contact pressure"),
                                      told ? modUtils::AskedBy::Operator : modUtils::AskedBy::Program);
}

void TestTab::UpDnPress_Change() {
    if (!MayChangePressure()) {
        // The box shows the pressure in force, which the next test runs at.
        w_.PutBackRefusedChange(MainCtl::UpDnPress);
        return;
    }
    // An accepted change sends the contact pressure command.
    modUtils::SetContactPressure(0);
}

// ---- Entering and leaving the tab ---------------------------------------------------

void TestTab::EnterTest() {
    // Acquisition is stopped for the whole reset and started again as the last step.
    modDasCalls::StopADReads();
    gbCalib = false;
    MainWindowSteps::SelectTestTypeOnEnterTest(w_);
    w_.SetOptionalDisplay();
    FormFileEnable(true);
    modFileUtils::RefreshDataFileSelection();
    w_.UpdateTestStatus(gTestState);

    w_.SetText(MainCtl::TextBoxThickness, QString());
    w_.SetValue(MainCtl::BaseLineCheckBox, 0);
    gbBaseLineTest = false;
    gbSurfaceTest = false;
    gbStartRequest = false;
    gbTerminatePending = false;

    // A set point that is not accepted is only reported; the tab is still entered.
    if (!modUtils::ChillerSetOk(MainWindowSteps::ChillerSetPointOnEnterTest()))
        MsgBox(QStringLiteral("Chiller Setpoint Problem."), Vb::vbCritical);
    TestTempCommandDisplay(static_cast<short>(Vb::CInt(SysParamNum(kSp_SampleTemp))));
    BatchTestSetup(true);

    // Set only after the chiller and batch set-up, and logged as a state change.
    gTestState = -2;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("EnterTest: "));
    modUtils::SetThickTempAdj(true);
    // Runs after the flags are reset, so limited operation ends the entry in macro mode.
    SetMacroSelect();
    modDasCalls::StartADReads();
}

bool TestTab::ExitTest() {
    // A window that owns the instrument works on this tab's readings, which no other tab takes.
    if (!modUtils::MayChangeOutputs(QStringLiteral("The tab"), modUtils::AskedBy::Operator)) return false;
    // The baseline file and the form data are stored before the finished check, so even a refused
    // exit keeps them.
    gsBaseLineFile = w_.Text(MainCtl::BaseLineCombo);
    w_.DataToForm1(true);
    // The tab can be left only at test stage 5 or with the test state at -2.
    if (modUtils::GetTestStage() != 5 && gTestState != -2) {
        // The tab stays, and the acquisition with it: the ticks and every check of the heater
        // go on while the message waits.
        MsgBox(QStringLiteral("Test is not finished yet."), Vb::vbExclamation);
        return false;
    }
    modDasCalls::StopADReads();
    SetMacroSelect();
    // SetMacroSelect can set gbMacroSelect in limited operation; it is cleared again on leaving
    // the tab.
    gbMacroSelect = false;
    return true;
}
