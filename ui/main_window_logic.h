#pragma once
#include <array>
#include <functional>
#include <map>
#include <utility>

#include "calibration/calibration_tab.h"
#include "core/main_window.h"
#include "ui/live_display.h"
#include "ui/main_frame.h"
#include "ui/main_window_state.h"
#include "ui/plotting_tabs.h"
#include "ui/setup_tab.h"
#include "ui/test_start_stop.h"
#include "ui/test_tab.h"

// The events of the controls that the window's procedures handle.
enum class CtlEvent { Click, Change, LostFocus };

// The main window's logic: its public members and the events of its controls,
// over the controls of a view (the Qt window, or HeadlessControls in tests and
// headless runs). The members are shared out to the window's parts; the view's
// widgets only show and pass their events here.
//
// The event cascade: setting a value from here raises what the operator's action
// raises, when the value changes: a check box's or option's Click (SetValue), a
// combo's Click when an entry is selected (SetListIndex, or SetText on a list
// without edit field), a Change when a text changes (SetText, and ListClear of a
// combo with an edit field), and an up-down moves the text of its buddy box (whose
// Change follows) and raises its own Change. Setting a tab raises the tab strip's
// Click. The view itself never raises events for values set from here; its widgets
// raise the same table entries for the operator's actions (OperatorEvent).
class MainWindowLogic : public MainWindowServices {
  public:
    explicit MainWindowLogic(MainWindowControls& view);
    ~MainWindowLogic() override;

    MainWindowState& State() { return state_; }
    MainWindowControls& View() { return view_; }
    MainFrame& Frame() { return frame_; }
    TestStartStop& StartStop() { return startStop_; }
    LiveDisplay& Display() { return display_; }
    TestTab& Test() { return testTab_; }
    SetupTab& Setup() { return setupTab_; }
    CalibrationTab& Calibration() { return calibTab_; }
    PlottingTabs& Plotting() { return plotting_; }

    // ---- Public members -------------------------------------------------------------
    void Form_Load() override { frame_.Form_Load(); }
    void UpdateTestStatus(short testState) override { display_.UpdateTestStatus(testState); }
    void UpdateTestStateUI() override { display_.UpdateTestStateUI(); }
    void ClearTestStateUI(bool red) override { display_.ClearTestStateUI(red); }
    void SetTsampPegged(short pegged) override { testTab_.SetTsampPegged(pegged); }
    void TestTempCommandDisplay(short t) override { testTab_.TestTempCommandDisplay(t); }
    void DataToForm1(bool clear) override { display_.DataToForm1(clear); }
    void FormFileEnable(bool on) override { testTab_.FormFileEnable(on); }
    void StartButtonEnable(short flg, bool reset) override { startStop_.StartButtonEnable(flg, reset); }
    void StopButtonEnable(bool on) override { startStop_.StopButtonEnable(on); }
    void StopButtSetup() override { startStop_.StopButtSetup(); }
    void BatchTestSetup(bool setPress) override { testTab_.BatchTestSetup(setPress); }
    void SetMacroEnable(bool on) override { testTab_.SetMacroEnable(on); }
    void SetMacroSelect() override { testTab_.SetMacroSelect(); }
    void SurfaceTestHit() override { testTab_.SurfaceTestHit(); }
    void BaseLineTestHit() override { testTab_.BaseLineTestHit(); }
    void UpdateThicknessEntryAndUnits() override { testTab_.UpdateThicknessEntryAndUnits(); }
    void EnterTest() override { testTab_.EnterTest(); }
    void EnableTabs(bool on) override { frame_.EnableTabs(on); }
    void EnableTestDataUI(const QString& on) override { display_.EnableTestDataUI(on); }
    QString CalibrationStatusText() override { return display_.CalibrationStatusText(); }
    [[noreturn]] void EndOrvalis() override { frame_.EndOrvalis(); }
    void StartButtonHit() override { startStop_.StartButtonHit(); }
    void SonicClickStopTestBtn_Click() override { startStop_.SonicClickStopTestBtn_Click(); }
    void SetOptionalDisplay() override { display_.SetOptionalDisplay(); }
    void SSTab1_Click(int previousTab) override { frame_.SSTab1_Click(previousTab); }
    void RefreshPressureRange() override { setupTab_.RefreshPressureRange(); }
    void RefreshCalUI(bool reset) override { calibTab_.RefreshCalUI(reset); }
    void EnableCalUI(bool on) override { calibTab_.EnableCalUI(on); }
    void WriteCalTextMsg(const QString& text) override { calibTab_.WriteCalTextMsg(text); }
    void GrayOutOtherCalBtns(short index, bool gray) override { calibTab_.GrayOutOtherCalBtns(index, gray); }
    void EnableIcalBtn(bool on) override { calibTab_.EnableIcalBtn(on); }

    // ---- Controls: the view's, with the tab strip's Click -------------------------------
    void ShowWindow() override { view_.ShowWindow(); }
    void SetWindowEnabled(bool on) override { view_.SetWindowEnabled(on); }
    bool WindowEnabled() const override { return view_.WindowEnabled(); }
    void SetCaption(const QString& text) override { view_.SetCaption(text); }
    QString Text(MainCtl c) const override { return view_.Text(c); }
    void SetText(MainCtl c, const QString& text) override;
    int Value(MainCtl c) const override { return view_.Value(c); }
    void SetValue(MainCtl c, int v) override;
    bool Enabled(MainCtl c) const override { return view_.Enabled(c); }
    void SetEnabled(MainCtl c, bool on) override { view_.SetEnabled(c, on); }
    bool Visible(MainCtl c) const override { return view_.Visible(c); }
    void SetVisible(MainCtl c, bool on) override { view_.SetVisible(c, on); }
    void SetForeColor(MainCtl c, int colour) override { view_.SetForeColor(c, colour); }
    void SetBackColor(MainCtl c, int colour) override { view_.SetBackColor(c, colour); }
    int UpDownProperty(MainCtl c, UpDn p) const override { return view_.UpDownProperty(c, p); }
    void SetUpDownProperty(MainCtl c, UpDn p, int v) override { view_.SetUpDownProperty(c, p, v); }
    void SetOptionEnabled(MainCtl c, int i, bool on) override { view_.SetOptionEnabled(c, i, on); }
    void SetFocus(MainCtl c) override { view_.SetFocus(c); }
    bool Locked(MainCtl c) const override { return view_.Locked(c); }
    void SetLocked(MainCtl c, bool on) override { view_.SetLocked(c, on); }
    QString Hint(MainCtl c) const override { return view_.Hint(c); }
    void SetHint(MainCtl c, const QString& hint) override { view_.SetHint(c, hint); }
    int SelStart(MainCtl c) const override { return view_.SelStart(c); }
    void SetSelStart(MainCtl c, int caret) override { view_.SetSelStart(c, caret); }
    void ListClear(MainCtl c) override;
    int ListAddItem(MainCtl c, const QString& t, int d = 0) override { return view_.ListAddItem(c, t, d); }
    int ListCount(MainCtl c) const override { return view_.ListCount(c); }
    QString ListItem(MainCtl c, int i) const override { return view_.ListItem(c, i); }
    int ListItemData(MainCtl c, int i) const override { return view_.ListItemData(c, i); }
    int ListIndex(MainCtl c) const override { return view_.ListIndex(c); }
    void SetListIndex(MainCtl c, int i) override;
    int Tab() const override { return view_.Tab(); }
    void SetTab(int tab) override;
    bool TabEnabled(int t) const override { return view_.TabEnabled(t); }
    void SetTabEnabled(int t, bool on) override { view_.SetTabEnabled(t, on); }
    QString StatusText(int panel) const override { return view_.StatusText(panel); }
    void SetStatusText(int panel, const QString& text) override { view_.SetStatusText(panel, text); }

    // The operator changed the tab (the view reports the tab it left). Entering calibration
    // switches the power stage on: it passes the gate, or the tab goes back.
    void TabClicked(int previousTab);

    // ---- The event cascade ----------------------------------------------------------
    // One table of the controls' event handlers; each part of the window enters its own.
    void SetHandler(MainCtl c, CtlEvent e, std::function<void()> handler);
    // The text box an up-down shows its value in.
    void SetBuddy(MainCtl upDown, MainCtl box);
    // A change of the up-down that its Change handler refused: the up-down and its box show again
    // what they showed before it, and nothing is raised.
    void PutBackRefusedChange(MainCtl upDown);
    // Runs the control's handler for the event (nothing when it has none).
    void Raise(MainCtl c, CtlEvent e);
    // The operator's action on a widget: a value the widget already shows changed
    // (Click of a box, Change of an up-down, which first moves its buddy's text), an
    // entry was picked, a text typed, the focus left. An error that escapes the
    // handler is reported (mode 0) and the program goes on.
    void OperatorEvent(MainCtl c, CtlEvent e);

    // What leaving and entering a tab runs. Leave returns false to keep the tab
    // (only the Test and Calibration tabs refuse); a tab without procedures does
    // nothing. The Test tab's are set here; the other tabs set their own.
    struct TabProcedures {
        std::function<bool()> leave;
        std::function<void()> enter;
    };
    void SetTabProcedures(int tab, TabProcedures procedures);
    const TabProcedures& Procedures(int tab) const;

  private:
    // What a changed value raises: an up-down's buddy text and Change, else a Click.
    void ValueChanged(MainCtl c);

    MainWindowControls& view_;
    std::map<std::pair<MainCtl, CtlEvent>, std::function<void()>> handlers_;
    std::map<MainCtl, MainCtl> buddies_;
    std::map<MainCtl, QString> shownBefore_;  // an up-down's box before the change being raised
    MainWindowState state_;
    MainFrame frame_{*this};
    TestStartStop startStop_{*this};
    LiveDisplay display_{*this};
    TestTab testTab_{*this};
    SetupTab setupTab_{*this};
    CalibrationTab calibTab_{*this};
    PlottingTabs plotting_{*this};
    std::array<TabProcedures, 5> tabs_;
};
