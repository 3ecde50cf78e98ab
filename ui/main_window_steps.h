#pragma once
// The steps of the main window's procedures in which the two programs differ. Each
// program library defines them: ui/main_window_steps_mc.cpp for Orvalis_MC,
// older/main_window_older.cpp for the older program, which has no surface test, no
// diagnostic package and no remembered state of the Start button.
#include <QString>

class MainWindowControls;
class MainWindowLogic;

namespace MainWindowSteps {

// The controls as the window is created (after the tab pages set their own): captions,
// and the controls this program has not hidden.
void SetProgramControls(MainWindowControls& view);

// Maxima of the test temperature and melt temperature up-downs.
int TestTempMaximum();
int MeltTempMaximum();

// The batch box's caption for a pressure or a temperature batch.
QString BatchBoxCaption(bool pressureBatch);
// The status caption while a PCM sample is baked before its test.
QString PcmPreHeatCaption();

// Start, Stop, their companion buttons and the test-type combo as the window is set up.
void SetButtonsAtWindowSetUp(MainWindowLogic& w);
// Entering the Test tab: the test type it starts with, and the chiller set point applied.
void SelectTestTypeOnEnterTest(MainWindowLogic& w);
short ChillerSetPointOnEnterTest();

// Start after the data folder was refreshed (entry: the folder entry; folderOk: the
// directory check passed), after a folder name was typed, after the Data File entry
// changed, and after a data file was chosen or left.
void EnableStartForDataFolder(MainWindowLogic& w, const QString& entry, bool folderOk);
void EnableStartForTypedFolder(MainWindowLogic& w, const QString& legalName);
void EnableStartForDataFileEntry(MainWindowLogic& w);
void EnableStartForChosenDataFile(MainWindowLogic& w);

// What ticking or unticking the Baseline box does once gbBaseLineTest follows it.
void ApplyBaselineChoice(MainWindowLogic& w);
// When the standard test options are given back or taken away: whether the contact
// pressure is released, and the test-type combo afterwards.
void ReleasePressureForTestOptions(MainWindowLogic& w, bool enable);
void SetTestTypeForTestOptions(MainWindowLogic& w, bool enable);
// The test-type combo after the batch box or the Macros box was clicked.
void SetTestTypeForBatch(MainWindowLogic& w);
void SetTestTypeForMacros(MainWindowLogic& w);

// Start: true when the chosen options run as one single test at once (no macro steps).
bool StartsAsSingleTest(MainWindowLogic& w);
// Start greyed for a start request.
void HoldStartForRequest(MainWindowLogic& w);
// Start, Stop and their companions after a test (looping: a repeating test waits).
void SetButtonsAfterTest(MainWindowLogic& w, bool looping);

// "Chiller On".
void SwitchChillerOnByButton();
// The chiller control mode chosen on the Setup tab: Serial (serial: a chiller was
// found), or the Manual option.
void RecordChillerControlMode(bool serial);
void UseManualChillerControl();

// The surface evaluation the calibration status reads (none in the older program).
void ReadSurfaceEvaluation();

}  // namespace MainWindowSteps
