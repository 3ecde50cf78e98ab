#pragma once
// What the core, the instrument layer and the sequencer use of the main window:
// its globals, its public members and the controls they read or write. Logic
// calls frmMainSvc(); the program installs frmMain, tests a recording fake, and
// without either the calls go to a null window that shows nothing.
#include <QString>
#include <cstdint>

#include "core/globals.h"  // gbStartRequest, gbStopRequest, gbExitRequest, gbEnglishUnits live there
#include "core/main_window_controls.h"

// ---- Globals owned by the main window ----------------------------------------------
extern bool gbStartPending;    // a start request waits for the next tick
extern short gLoopCount;       // 1 for a repeating test, else 0
extern short gContCount;       // 1 for a continuous test, else 0
extern int32_t gNextLoopTime;  // seconds of the day of the next loop start, 0 none
extern bool gbBaseLineTest;    // "Baseline Test" chosen
extern bool gbSurfaceTest;     // "Surface Test" chosen
extern bool gbMacroSelect;     // macro mode chosen on the test tab
extern bool gbMacroTest;       // the test runs as a macro test
extern bool gbPressBatch;      // pressure batch set up
extern bool gbTempBatch;       // temperature batch set up
extern QString gBatchText;     // batch status text of the test tab
extern short gTsampPegged;     // 0 reachable, 1 pegged below, -1 pegged above the command
extern bool gbCalibDue;        // fewer than 5 days of the calibration interval remain
extern bool gbShowConverter;   // the converter window is to be shown
extern int32_t gHelpContext;   // help context last used
extern bool gbPressRelease;    // release the contact pressure at the next tick
extern bool gbReTickBaseLine;  // the next ready tick ticks the Baseline Test box again
extern bool gbReTickSurface;   // the next ready tick ticks the Surface Test box (after a baseline)
extern bool gbDiagDisplay;     // the diagnostic readouts are shown (Alt+F12)
extern bool gbKeepThickness;   // the gauged thickness stays shown during a test (Alt+F6)

void ResetMainWindowGlobals();  // tests

// Tabs of SSTab1.
enum MainTab : int {
    kTabTest = 0,
    kTabCalibration = 1,
    kTabPlotting = 2,
    kTabPlottingSetup = 3,
    kTabSetup = 4
};

// The window's controls as logic sees them. The window binds them to its widgets;
// headless, HeadlessControls keeps their values. Setting a value from here never
// raises the control's event: the window logic raises it where the program relies on it.
class MainWindowControls {
  public:
    virtual ~MainWindowControls() = default;

    virtual void ShowWindow() = 0;
    virtual void SetWindowEnabled(bool enable) = 0;
    virtual bool WindowEnabled() const = 0;
    virtual void SetCaption(const QString& caption) = 0;

    // ---- Controls used from outside (see MainCtl for which call fits which control) ----
    virtual QString Text(MainCtl c) const = 0;
    virtual void SetText(MainCtl c, const QString& text) = 0;
    virtual int Value(MainCtl c) const = 0;
    virtual void SetValue(MainCtl c, int value) = 0;
    virtual bool Enabled(MainCtl c) const = 0;
    virtual void SetEnabled(MainCtl c, bool enable) = 0;
    virtual bool Visible(MainCtl c) const = 0;
    virtual void SetVisible(MainCtl c, bool visible) = 0;
    virtual void SetForeColor(MainCtl c, int vbColour) = 0;  // &HBBGGRR
    virtual void SetBackColor(MainCtl c, int vbColour) = 0;  // &HBBGGRR; a stage light's fill
    virtual int UpDownProperty(MainCtl c, UpDn p) const = 0;
    virtual void SetUpDownProperty(MainCtl c, UpDn p, int value) = 0;
    virtual void SetOptionEnabled(MainCtl c, int index, bool enable) = 0;
    virtual void SetFocus(MainCtl c) = 0;
    // A locked text box takes no typing; code still sets its text.
    virtual bool Locked(MainCtl /*c*/) const { return false; }
    virtual void SetLocked(MainCtl /*c*/, bool /*locked*/) {}
    // The grey hint an empty text box shows.
    virtual QString Hint(MainCtl /*c*/) const { return QString(); }
    virtual void SetHint(MainCtl /*c*/, const QString& /*hint*/) {}
    // The caret of a text box: the characters left of it.
    virtual int SelStart(MainCtl c) const { return static_cast<int>(Text(c).size()); }
    virtual void SetSelStart(MainCtl /*c*/, int /*caret*/) {}

    virtual void ListClear(MainCtl c) = 0;
    virtual int ListAddItem(MainCtl c, const QString& text, int itemData = 0) = 0;
    virtual int ListCount(MainCtl c) const = 0;
    virtual QString ListItem(MainCtl c, int index) const = 0;
    virtual int ListItemData(MainCtl c, int index) const = 0;
    virtual int ListIndex(MainCtl c) const = 0;
    virtual void SetListIndex(MainCtl c, int index) = 0;

    // Selecting a tab runs the old tab's leave and the new tab's enter procedure.
    virtual int Tab() const = 0;
    virtual void SetTab(int tab) = 0;
    virtual bool TabEnabled(int tab) const = 0;
    virtual void SetTabEnabled(int tab, bool enable) = 0;
    // Status bar panels 1..4; panel 1 carries the status messages.
    virtual QString StatusText(int panel) const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
};

class MainWindowServices : public MainWindowControls {
  public:
    // ---- Public members -------------------------------------------------------------
    // The window's load, once, by start-up: controls set up, the test state ready.
    virtual void Form_Load() {}
    // Test-status caption for a state (11 "Gauge Zeroing"; ready with a loop countdown
    // shows the time to the next loop).
    virtual void UpdateTestStatus(short /*testState*/) {}
    virtual void UpdateTestStateUI() {}                                   // stage lights from gTestState
    virtual void ClearTestStateUI(bool /*red*/) {}                        // all three lights red or green
    virtual void SetTsampPegged(short pegged) { gTsampPegged = pegged; }  // nothing else
    virtual void TestTempCommandDisplay(short /*tempCommand*/) {
    }                                                // "#" into TempCommTxt; empty in a baseline test
    virtual void DataToForm1(bool /*clear*/) {}      // live display, once a tick
    virtual void FormFileEnable(bool /*enable*/) {}  // file and test-parameter entries
    // flg 1 forces Start enabled, -1 disabled, 0 enabled when folder and file are entered;
    // reset applies a disabled state even when unchanged.
    virtual void StartButtonEnable(short /*flg*/, bool /*reset*/) {}
    virtual void StopButtonEnable(bool /*enable*/) {}  // Start, Browse Data, help, About get the opposite
    // Controls after a test has ended; it also takes back the pending termination.
    virtual void StopButtSetup() { gbTerminatePending = false; }
    virtual void BatchTestSetup(bool /*setPressEntry*/) {}
    virtual void SetMacroEnable(bool /*enable*/) {}
    virtual void SetMacroSelect() {}
    virtual void SurfaceTestHit() {}
    virtual void BaseLineTestHit() {}
    virtual void UpdateThicknessEntryAndUnits() {}
    virtual void EnterTest() {}  // enter the test tab (restarts acquisition)
    virtual void EnableTabs(bool /*enable*/) {}
    virtual void EnableTestDataUI(const QString& /*enable*/) {}  // "True" or "False"
    virtual void RefreshCalUI(bool /*reset*/) {}
    virtual void EnableCalUI(bool /*enable*/) {}
    virtual void WriteCalTextMsg(const QString& /*msg*/) {}
    // gray: every calibration button but index greyed; else every one not done restored.
    virtual void GrayOutOtherCalBtns(short /*index*/, bool /*gray*/) {}
    virtual void EnableIcalBtn(bool /*enable*/) {}  // the current CAL button
    virtual void SetDefaultMousePointer() {}        // the busy pointer of a calibration step ends
    // Writes the calibration status texts, sets gbCalibDue and returns the status-bar text.
    virtual QString CalibrationStatusText() { return QString(); }
    virtual void RefreshPressureRange() {}
    // Leaves the setup tab, stops acquisition and ends the program.
    [[noreturn]] virtual void EndOrvalis() = 0;
    virtual void Refresh() {}
    // The start request, as the Start button and the surface-evaluation OK give it.
    virtual void StartButtonHit() {}
    virtual void SonicClickStopTestBtn_Click() { gbStopRequest = true; }
    virtual void SetOptionalDisplay() {}  // the diagnostic readouts follow gbDiagDisplay
    // The tab strip's Click: leaves previousTab and enters the tab now showing.
    virtual void SSTab1_Click(int /*previousTab*/) {}
};

// The controls kept in memory: the window of headless runs and tests.
class HeadlessControls : public MainWindowControls {
  public:
    ControlValues values;
    int tab = kTabTest;
    bool tabEnabled[5] = {true, true, true, true, true};
    QString status[5];  // panels 1..4
    QString caption;
    bool windowEnabled = true;
    bool shown = false;

    void ShowWindow() override { shown = true; }
    void SetWindowEnabled(bool on) override { windowEnabled = on; }
    bool WindowEnabled() const override { return windowEnabled; }
    void SetCaption(const QString& text) override { caption = text; }
    QString Text(MainCtl c) const override { return values.Text(c); }
    void SetText(MainCtl c, const QString& text) override { values.SetText(c, text); }
    int Value(MainCtl c) const override { return values.Value(c); }
    void SetValue(MainCtl c, int v) override { values.SetValue(c, v); }
    bool Enabled(MainCtl c) const override { return values.Enabled(c); }
    void SetEnabled(MainCtl c, bool on) override { values.SetEnabled(c, on); }
    bool Visible(MainCtl c) const override { return values.Visible(c); }
    void SetVisible(MainCtl c, bool on) override { values.SetVisible(c, on); }
    void SetForeColor(MainCtl c, int colour) override { values.SetForeColor(c, colour); }
    void SetBackColor(MainCtl c, int colour) override { values.SetBackColor(c, colour); }
    int UpDownProperty(MainCtl c, UpDn p) const override { return values.UpDownProperty(c, p); }
    void SetUpDownProperty(MainCtl c, UpDn p, int v) override { values.SetUpDownProperty(c, p, v); }
    void SetOptionEnabled(MainCtl c, int i, bool on) override { values.SetOptionEnabled(c, i, on); }
    void SetFocus(MainCtl) override {}
    bool Locked(MainCtl c) const override { return values.Locked(c); }
    void SetLocked(MainCtl c, bool on) override { values.SetLocked(c, on); }
    QString Hint(MainCtl c) const override { return values.Hint(c); }
    void SetHint(MainCtl c, const QString& hint) override { values.SetHint(c, hint); }
    void ListClear(MainCtl c) override { values.ListClear(c); }
    int ListAddItem(MainCtl c, const QString& t, int d = 0) override { return values.ListAddItem(c, t, d); }
    int ListCount(MainCtl c) const override { return values.ListCount(c); }
    QString ListItem(MainCtl c, int i) const override { return values.ListItem(c, i); }
    int ListItemData(MainCtl c, int i) const override { return values.ListItemData(c, i); }
    int ListIndex(MainCtl c) const override { return values.ListIndex(c); }
    void SetListIndex(MainCtl c, int i) override { values.SetListIndex(c, i); }
    int Tab() const override { return tab; }
    void SetTab(int t) override { tab = t; }
    bool TabEnabled(int t) const override { return t >= 0 && t < 5 && tabEnabled[t]; }
    void SetTabEnabled(int t, bool on) override {
        if (t >= 0 && t < 5) tabEnabled[t] = on;
    }
    QString StatusText(int panel) const override {
        return panel >= 1 && panel <= 4 ? status[panel] : QString();
    }
    void SetStatusText(int panel, const QString& text) override {
        if (panel >= 1 && panel <= 4) status[panel] = text;
    }
};

MainWindowServices& frmMainSvc();
void SetMainWindowServices(MainWindowServices* window);  // nullptr: the null window

// Operator dialogs of the main window's subsystem, shown through the prompt port:
// prompt().ShowForm(name, args) for modal ones, prompt().ShowModeless(name, args).
//
//   name                        shown     args                  result; what the caller does
//   "frmGeneralMessage"         modal     message, title        none ("attention.wav" repeats until Continue)
//   "frmTerminateTest"          modeless  Mode "Test"|"Exit"    none; Yes sets gTestState 5 or -5 and
//                                                               clears gbStopRequest; shown once while open
//   "frmSleeveReplace"          modal     -                     true: replaced; the caller sets
//   SleeveExpiration
//                                                               to gHobbsHours + 100 and writes the file
//   "frmChillerManualWarning"   modal     -                     none
//   "frmLowerCollar"            modal     -                     true: not again this run; the caller skips it
//   "frmCoolantError"           modal     ErrCode (1, 2, other) none
//   "frmAirPressError"          modal     LabInfo               none; the caller restarts acquisition
//   "frmMoistureDetected"       modal     -                     none; the caller ends the program
//   "frmEnclosureLock"          modal     -                     none; the caller stops acquisition before
//                                                               and restarts it after
//   "frmSampleAreaWarning"      modal     -                     true: restore the normal area; the caller
//   sets
//                                                               TestSampleArea to gConst[7] and writes the
//                                                               file
//   "frmSystemDemoModeWarning"  modal     -                     none; the caller ends the program
