#pragma once
// A whole test on the simulated instrument with the program's own main window:
// the simulated test rig, with frmMain loaded and activated as start-up leaves it
// and the operator's choices made on its test tab.
#include <QAbstractButton>
#include <memory>

#include "tests/sequencer/simulated_test_rig.h"
#include "ui/frmMain.h"

class MainWindowRig : public SimulatedTestRig {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        if (HasFatalFailure()) return;
        main_ = std::make_unique<frmMain>();
        SetMainWindowServices(&main_->Logic());
        gTestState = -2;
        main_->Logic().Form_Load();
        main_->Logic().Frame().Form_Activate();
        main_->SetWindowEnabled(true);
        ChooseTestOnMainWindow(main_->Logic());
    }
    void TearDown() override {
        SetMainWindowServices(&window_);
        main_.reset();
        SimulatedTestRig::TearDown();
    }

    MainWindowLogic& Window() { return main_->Logic(); }
    QAbstractButton* Button(MainCtl c) const { return qobject_cast<QAbstractButton*>(main_->Widget(c)); }
    // The operator clicks a button of the window.
    void Click(MainCtl c) {
        QAbstractButton* button = Button(c);
        ASSERT_NE(button, nullptr) << qPrintable(CtlName(c));
        ASSERT_TRUE(button->isEnabled()) << qPrintable(CtlName(c)) << " is greyed";
        button->click();
    }

    std::unique_ptr<frmMain> main_;
};
