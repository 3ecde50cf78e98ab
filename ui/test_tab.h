#pragma once
#include <QString>
#include <QStringList>

#include "core/main_window.h"

class MainWindowLogic;

// The Test tab's options: data folder and file, baseline reference, the kind of
// test (ordinary, baseline, surface, batch, macro), the test mode, the contact
// pressure and thickness entries; entering and leaving the tab. Its handlers go
// into the window's event table, so values set from code cascade as the
// operator's actions do.
class TestTab {
  public:
    explicit TestTab(MainWindowLogic& window) : w_(window) {}

    // The test modes of ComboTestType in list order (single, continuous, repeating).
    static const QStringList& TestModes();
    // A suffix that no file has, so that the list of data files comes out empty.
    static QString NoFileSuffix();

    // Enters the tab's handlers and the pressure up-down's buddy into the window's table.
    void RegisterEvents();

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
    void EnablePressureEntry(bool enable);
    // When a special test or macros are chosen or cleared.
    void EnableStandardTestOptions(bool enable);

    // The owner rule asked for the contact pressure's controls (the box, the up-down, Release);
    // told: the operator is told of a refusal (not for a held key's repeats).
    static bool MayChangePressure(bool told = true);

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
    // False, the box put back and the operator told, while a window owns the instrument.
    bool MayChangeTestKind(MainCtl box, const QString& what);
    void SetFileEntryForTestKind();
    // What a baseline or a surface test greys out, and what clearing it gives back.
    void TestKindHit(bool chosen, bool baseline);

    MainWindowLogic& w_;
};
