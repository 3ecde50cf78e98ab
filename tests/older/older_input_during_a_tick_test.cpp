// The older program: a click or key given during a tick that ends with a kept window reaches the
// main window before the kept window opens, and a click given as the tick ends a test means what the
// window showed when it was given (tests/support/input_during_a_tick.h).
#include <gtest/gtest.h>

#include <memory>

#include "tests/older/older_test_rig.h"
#include "tests/support/input_during_a_tick.h"
#include "ui/frmMain.h"

namespace {

// The older rig with the program's own main window in place of the headless one, shown and
// active, its data folder and file entered.
class OlderInputRoad : public OlderTestRig {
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
    void ChoosePressure(int psi) { main_->Logic().SetText(MainCtl::ContactPress, QString::number(psi)); }
    void UsePressureBatch() {
        main_->Logic().SetValue(MainCtl::BatchCheck, 1);
        prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        main_->Logic().StartStop().SonicClickStartBtn_Click();  // as the button forwards its click
    }

  private:
    std::unique_ptr<frmMain> main_;
};

using OlderInputDuringAKeptTick = InputDuringATick::KeptWindowTest<OlderInputRoad>;

TEST_P(OlderInputDuringAKeptTick, ReachesItsWidgetBeforeTheKeptWindowOpens) {
    CheckItReachesItsWidgetBeforeTheKeptWindowOpens();
}

INSTANTIATE_TEST_SUITE_P(Input, OlderInputDuringAKeptTick, testing::ValuesIn(InputDuringATick::kGiven),
                         &InputDuringATick::GivenName);

using OlderInputAsTheTickEndsTheTest = InputDuringATick::AsTheTickEndsTheTestTest<OlderInputRoad>;

TEST_P(OlderInputAsTheTickEndsTheTest, MeansWhatTheWindowShowedWhenGiven) {
    CheckItMeansWhatTheWindowShowedWhenGiven();
}

INSTANTIATE_TEST_SUITE_P(Input, OlderInputAsTheTickEndsTheTest,
                         testing::ValuesIn(InputDuringATick::kGivenAsTheBatchEnds),
                         &InputDuringATick::AsTheBatchEndsName);

using OlderExitQuestion = InputDuringATick::ExitQuestionTest<OlderInputRoad>;

TEST_F(OlderExitQuestion, ATestFinishingLeavesItOpenAndItIsAnswered) {
    CheckATestFinishingLeavesItOpenAndItIsAnswered();
}

}  // namespace
