#pragma once
#include <QString>
#include <array>

#include "core/main_window_controls.h"

class MainWindowControls;
class MainWindowLogic;

// The Setup tab: units, thickness mode, sample temperature, batch values, sample
// area and pressure kit, chiller limits and control mode, PCM testing, accuracy,
// PDF reports and the full-operation password; loaded from the system parameters
// on entering the tab, stored back and written to the parameter file on leaving.
// Also the main window's tool buttons that open other windows.
//
// Values set here raise the events the operator's action would (an option's or
// check box's Click when it changes, an up-down drives its buddy box), as the
// procedures rely on that cascade.
class SetupTab {
  public:
    explicit SetupTab(MainWindowLogic& window) : w_(window) {}

    // The controls as the window defines them before any code runs.
    static void SetDesignValues(MainWindowControls& view);

    void EnterSetupOptions();
    void ExitSetupOptions();
    void RefreshPressureRange();

    // The sample-area entry as square inches, rounded to three decimals; with clamp
    // within the model's nominal area and a third of it.
    double SampleAreaFromEntry(bool clamp) const;
    void UpdateSampleAreaDisplay();

    // ---- Events of the tab's controls ------------------------------------------------
    // The operator chose option index of a group, or clicked a check box.
    void OptionClick(MainCtl group, int index);
    void CheckClick(MainCtl box);
    // The operator moved an up-down: its buddy box shows the value, then the events follow.
    void UpDown_Change(MainCtl upDown);

    void OptUnits_Click(int index);
    void OptBatchType_Click(int index);
    void AreaOrDiaOption_Click(int index);
    void ChillerControl_Click(int index);
    void PressBatch_Change(int index);
    void SampleArea_LostFocus();
    void SetPtMaxUpDn_Change();
    void SetPtMinUpDn_Change();
    void TestTempUpDown_Change();
    void TxtPassWord_Change();
    void CheckBoxCreatePDF_Click();
    void CheckPCMtesting_Click();

    // ---- Tool buttons of the main window --------------------------------------------
    void CmdBtnDocs_Click();
    void SonicClickDataStoreBtn_Click();
    void SonicClickBrowseDataBtn_Click();
    void btnCalc_Click();
    void SonicClickRangeSelectBtn_Click();
    void SonicClickRangeEstimatorBtn_Click();
    void SonicClickAboutBtn_Click();

  private:
    void SetupBatchUpDowns();
    void LoadBatchValues();
    void EnablePCMEntry(bool enabled);
    void EnableTestTempEntry(bool enabled);
    // Selects an option or ticks a box from code; its Click follows when it changes.
    void SelectOption(MainCtl group, int index);
    void SetCheck(MainCtl box, bool checked);
    // Moves an up-down from code (within its limits); its events follow when it changes.
    void SetUpDownValue(MainCtl upDown, int value);
    // Fills a buddy box from code, keeping its up-down on the same value, without events.
    void ShowInBuddy(MainCtl upDown, const QString& text);
    void TellOfKeptTemperatures();

    MainWindowLogic& w_;
    float mMinSampleArea = 0;
    double mSetupEntryArea = 0;
    int mPressIncrement = 0;
    std::array<int, 6> mPrevBatchValue{};
    bool mbBatchEditGuard = false;
    bool mbPcmClickGuard = false;
    // Stored temperatures below a minimum test temperature that has risen since are
    // shown empty but kept in the file until the operator changes that entry.
    std::array<QString, 6> keptBatch_;
    bool entering_ = false;
};
