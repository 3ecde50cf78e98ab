#pragma once
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

#include "core/main_window.h"
#include "ui/forms/control_binding.h"
#include "ui/main_window_logic.h"

class QLabel;
class QTabWidget;

// The main window: caption, the five tabs, the Start and Stop buttons below them
// and the four-panel status bar. It shows what its logic (MainWindowLogic) sets
// and passes the operator's clicks and keys to it; its one-second timer Timer1Sec
// is the acquisition timer (Enabled: on or off; Value: the interval in ms).
class frmMain : public QMainWindow, public MainWindowControls {
    Q_OBJECT
  public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // What the program and the other windows call: the window's public members.
    MainWindowLogic& Logic() { return logic_; }

    QTabWidget* SSTab1 = nullptr;

    void ShowWindow() override;
    void SetWindowEnabled(bool on) override;
    bool WindowEnabled() const override;
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }

    QString Text(MainCtl c) const override { return controls_.Text(c); }
    void SetText(MainCtl c, const QString& text) override { controls_.SetText(c, text); }
    int Value(MainCtl c) const override;
    void SetValue(MainCtl c, int v) override;
    bool Enabled(MainCtl c) const override;
    void SetEnabled(MainCtl c, bool on) override;
    bool Visible(MainCtl c) const override { return controls_.Visible(c); }
    void SetVisible(MainCtl c, bool on) override { controls_.SetVisible(c, on); }
    void SetForeColor(MainCtl c, int colour) override { controls_.SetForeColor(c, colour); }
    void SetBackColor(MainCtl c, int colour) override { controls_.SetBackColor(c, colour); }
    int UpDownProperty(MainCtl c, UpDn p) const override { return controls_.UpDownProperty(c, p); }
    void SetUpDownProperty(MainCtl c, UpDn p, int v) override { controls_.SetUpDownProperty(c, p, v); }
    void SetOptionEnabled(MainCtl c, int i, bool on) override { controls_.SetOptionEnabled(c, i, on); }
    void SetFocus(MainCtl c) override { controls_.SetFocus(c); }
    bool Locked(MainCtl c) const override { return controls_.Locked(c); }
    void SetLocked(MainCtl c, bool on) override { controls_.SetLocked(c, on); }
    QString Hint(MainCtl c) const override { return controls_.Hint(c); }
    void SetHint(MainCtl c, const QString& hint) override { controls_.SetHint(c, hint); }
    int SelStart(MainCtl c) const override { return controls_.SelStart(c); }
    void SetSelStart(MainCtl c, int caret) override { controls_.SetSelStart(c, caret); }

    void ListClear(MainCtl c) override { controls_.ListClear(c); }
    int ListAddItem(MainCtl c, const QString& t, int d = 0) override {
        return controls_.ListAddItem(c, t, d);
    }
    int ListCount(MainCtl c) const override { return controls_.ListCount(c); }
    QString ListItem(MainCtl c, int i) const override { return controls_.ListItem(c, i); }
    int ListItemData(MainCtl c, int i) const override { return controls_.ListItemData(c, i); }
    int ListIndex(MainCtl c) const override { return controls_.ListIndex(c); }
    void SetListIndex(MainCtl c, int i) override { controls_.SetListIndex(c, i); }

    int Tab() const override;
    void SetTab(int tab) override;
    bool TabEnabled(int tab) const override;
    void SetTabEnabled(int tab, bool on) override;
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString& text) override;

    // The widget bound to a control (tests and the tab pages).
    QWidget* Widget(MainCtl c) const { return controls_.Widget(c); }
    ControlBinding& Controls() { return controls_; }

  protected:
    // The close box never closes the window: it asks, through the termination dialog.
    void closeEvent(QCloseEvent* event) override;
    // The window sees every key first: F1 and the service keys.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* BuildButtonRow();
    // Shares the status bar among its panels: a message longer than its panel's share takes what
    // it needs of the other message panel's spare room.
    void FitStatusPanels();

    ControlBinding controls_;
    // The window's (kWholeWindow) and its tabs' enabling, as the binding shows its controls'.
    static constexpr int kWholeWindow = -1;
    SettingsAhead<int> enabledAhead_;
    MainWindowLogic logic_{*this};
    std::array<QLabel*, 4> statusPanels_{};
    std::array<int, 4> statusStretch_{};
    int shownTab_ = kTabTest;  // the tab before the operator's click
    bool activated_ = false;
    // The key press last taken, and the widget it was first delivered to.
    const QEvent* keyTaken_ = nullptr;
    QPointer<QWidget> keyTakenAt_;
    quint64 keyTakenStamp_ = 0;
};
