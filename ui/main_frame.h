#pragma once
#include <Qt>

class MainWindowLogic;

// The main window's frame: loading and first activation, the control set-up, tab
// changes with their leave and enter procedures, the enabling of tabs, the
// service keys, the help buttons, closing the window and ending the program.
class MainFrame {
  public:
    explicit MainFrame(MainWindowLogic& window) : w_(window) {}

    void Form_Load();
    void InitMainUI();
    void Form_Activate();  // only the first activation does anything
    void SSTab1_Click(int previousTab);
    void EnableTabs(bool enable);
    // Returns true when the key is consumed (no control sees it).
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void TabHelpButton_Click(int tab);
    void Form_QueryUnload();  // the close box
    [[noreturn]] void EndOrvalis();

  private:
    void NonlinearGaugeCalibration();  // Alt+F10 in calibration mode
    MainWindowLogic& w_;
};
