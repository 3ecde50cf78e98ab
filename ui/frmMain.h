#pragma once
#include <QMainWindow>
#include <array>

#include "core/main_window.h"

class QLabel;
class QTabWidget;

// The main window: caption, the five tabs and the four-panel status bar. Its
// one-second timer Timer1Sec is the acquisition timer, which its control forwards
// to (Enabled: on or off; Value: the interval in ms). Controls that have no widget
// yet keep their values in a plain model; the members' own behaviour follows with
// the main window's work.
class frmMain : public QMainWindow, public MainWindowServices {
    Q_OBJECT
  public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QTabWidget* SSTab1 = nullptr;

    // Stops acquisition, releases the acquisition buffer and ends the program.
    [[noreturn]] void EndOrvalis() override;
    void Refresh() override;
    void EnterTest() override;

    void ShowWindow() override { show(); }
    void SetWindowEnabled(bool on) override { setEnabled(on); }
    bool WindowEnabled() const override { return isEnabled(); }

    QString Text(MainCtl c) const override { return controls_.Text(c); }
    void SetText(MainCtl c, const QString& text) override { controls_.SetText(c, text); }
    int Value(MainCtl c) const override;
    void SetValue(MainCtl c, int v) override;
    bool Enabled(MainCtl c) const override;
    void SetEnabled(MainCtl c, bool on) override;
    bool Visible(MainCtl c) const override { return controls_.Visible(c); }
    void SetVisible(MainCtl c, bool on) override { controls_.SetVisible(c, on); }
    void SetForeColor(MainCtl c, int colour) override { controls_.SetForeColor(c, colour); }
    int UpDownProperty(MainCtl c, UpDn p) const override { return controls_.UpDownProperty(c, p); }
    void SetUpDownProperty(MainCtl c, UpDn p, int v) override { controls_.SetUpDownProperty(c, p, v); }
    void SetOptionEnabled(MainCtl c, int i, bool on) override { controls_.SetOptionEnabled(c, i, on); }
    void SetFocus(MainCtl c) override;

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
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString& text) override;

  protected:
    // Closing the window ends the program in order: the heater off first.
    void closeEvent(QCloseEvent* event) override;
    // F1, with any modifiers, opens the help at the main window's page.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ControlValues controls_;
    std::array<QLabel*, 4> statusPanels_{};
};
