#pragma once
// The older rig with the program's own main window in place of the headless one, shown and
// active, its data folder and file entered.
#include <gtest/gtest.h>

#include <memory>

#include "tests/older/older_test_rig.h"
#include "tests/support/window_input.h"
#include "ui/frmMain.h"

class OlderMainWindowRoad : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        if (HasFatalFailure()) return;
        main_ = std::make_unique<frmMain>();
        MainWindowLogic& w = main_->Logic();
        SetMainWindowServices(&w);
        // Loaded as the headless window was (the module is set up already).
        w.Frame().InitMainUI();
        w.Frame().Form_Activate();
        main_->SetWindowEnabled(true);
        w.SetText(MainCtl::DataFolderCombo, "Tests");
        w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
        w.SetText(MainCtl::DataFileCombo, "Sample1");
        w.OperatorEvent(MainCtl::DataFileCombo, CtlEvent::LostFocus);
        w.SetText(MainCtl::TextBoxThickness, "0.010");
        main_->show();
        WindowInput::Activate(*main_);
        WindowInput::Deliver();
    }
    void TearDown() override {
        OlderTestRig::TearDown();
        main_.reset();
    }

  public:
    frmMain& Main() { return *main_; }

  private:
    std::unique_ptr<frmMain> main_;
};
