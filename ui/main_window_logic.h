#pragma once
#include <array>
#include <functional>

#include "core/main_window.h"
#include "ui/live_display.h"
#include "ui/main_frame.h"
#include "ui/main_window_state.h"
#include "ui/setup_tab.h"
#include "ui/test_start_stop.h"
#include "ui/test_tab.h"

// The main window's logic: its public members and the events of its controls,
// over the controls of a view (the Qt window, or HeadlessControls in tests and
// headless runs). The members are shared out to the window's parts; the view's
// widgets only show and pass their events here.
//
// Setting a tab from code raises the tab strip's Click as the operator's click
// does; the view itself never raises events for values set from here.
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

    // ---- Controls: the view's, with the tab strip's Click -------------------------------
    void ShowWindow() override { view_.ShowWindow(); }
    void SetWindowEnabled(bool on) override { view_.SetWindowEnabled(on); }
    bool WindowEnabled() const override { return view_.WindowEnabled(); }
    void SetCaption(const QString& text) override { view_.SetCaption(text); }
    QString Text(MainCtl c) const override { return view_.Text(c); }
    void SetText(MainCtl c, const QString& text) override { view_.SetText(c, text); }
    int Value(MainCtl c) const override { return view_.Value(c); }
    void SetValue(MainCtl c, int v) override { view_.SetValue(c, v); }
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
    void ListClear(MainCtl c) override { view_.ListClear(c); }
    int ListAddItem(MainCtl c, const QString& t, int d = 0) override { return view_.ListAddItem(c, t, d); }
    int ListCount(MainCtl c) const override { return view_.ListCount(c); }
    QString ListItem(MainCtl c, int i) const override { return view_.ListItem(c, i); }
    int ListItemData(MainCtl c, int i) const override { return view_.ListItemData(c, i); }
    int ListIndex(MainCtl c) const override { return view_.ListIndex(c); }
    void SetListIndex(MainCtl c, int i) override { view_.SetListIndex(c, i); }
    int Tab() const override { return view_.Tab(); }
    void SetTab(int tab) override;
    bool TabEnabled(int t) const override { return view_.TabEnabled(t); }
    void SetTabEnabled(int t, bool on) override { view_.SetTabEnabled(t, on); }
    QString StatusText(int panel) const override { return view_.StatusText(panel); }
    void SetStatusText(int panel, const QString& text) override { view_.SetStatusText(panel, text); }

    // The operator changed the tab (the view reports the tab it left).
    void TabClicked(int previousTab) { frame_.SSTab1_Click(previousTab); }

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
    MainWindowControls& view_;
    MainWindowState state_;
    MainFrame frame_{*this};
    TestStartStop startStop_{*this};
    LiveDisplay display_{*this};
    TestTab testTab_{*this};
    SetupTab setupTab_{*this};
    std::array<TabProcedures, 5> tabs_;
};
