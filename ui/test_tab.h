#pragma once
#include <QString>

class MainWindowLogic;

// The Test tab's options: data folder and file, baseline reference, the kind of
// test (ordinary, baseline, surface, batch, macro), the test mode, the contact
// pressure and thickness entries; entering and leaving the tab.
class TestTab {
  public:
    explicit TestTab(MainWindowLogic& window) : w_(window) {}

    // Public members of the window.
    void EnterTest();
    bool ExitTest();  // false: the tab may not be left
    void FormFileEnable(bool enable);
    void UpdateThicknessEntryAndUnits();
    void TestTempCommandDisplay(short tempCommand);
    void SetTsampPegged(short pegged);
    void BatchTestSetup(bool setPressEntry);
    void BaseLineTestHit();
    void SurfaceTestHit();
    void SetMacroSelect();
    void SetMacroEnable(bool enable);

    // Procedures of the tab the other parts of the window use.
    void UpdateDataFolder();
    void UpdateDataFileName();
    void RefreshTestTypeCombo();

    // Events of the tab's controls.
    void DataFolderCombo_Change();
    void DataFolderCombo_Click();
    void DataFolderCombo_LostFocus();
    void DataFileCombo_Change();
    void DataFileCombo_Click();
    void DataFileCombo_LostFocus();
    void BaseLineCheckBox_Click();
    void SurfaceTestCheckBox_Click();
    void BatchCheck_Click();
    void SelectMacrosCheckBox_Click();
    void SonicClickMacroInfoBtn_Click();
    void TextBoxThickness_Change();
    void UpDnPress_Change();

  private:
    MainWindowLogic& w_;
};
