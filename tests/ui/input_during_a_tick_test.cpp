// Orvalis_MC: a click or key given during a tick that ends with a kept window reaches the main
// window before the kept window opens, and a click given as the tick ends a test means what the
// window showed when it was given (tests/support/input_during_a_tick.h).
#include "tests/support/input_during_a_tick.h"

#include <gtest/gtest.h>

#include "data/test_data_services.h"
#include "tests/ui/main_window_rig.h"

namespace {

class InputRoad : public MainWindowRig {
  protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        if (HasFatalFailure()) return;
        SetTestDataServices(&TheDataFileServices());
        main_->show();
        WindowInput::Activate(*main_);
        WindowInput::Deliver();
    }
    void TearDown() override {
        SetTestDataServices(nullptr);
        MainWindowRig::TearDown();
    }

  public:
    frmMain& Main() { return *main_; }
    void ChoosePressure(int psi) { Window().SetText(MainCtl::ContactPress, QString::number(psi)); }
    void UsePressureBatch() {
        Window().SetValue(MainCtl::BatchCheck, 1);
        PressStart();
    }
};

using InputDuringAKeptTick = InputDuringATick::KeptWindowTest<InputRoad>;

TEST_P(InputDuringAKeptTick, ReachesItsWidgetBeforeTheKeptWindowOpens) {
    CheckItReachesItsWidgetBeforeTheKeptWindowOpens();
}

INSTANTIATE_TEST_SUITE_P(Input, InputDuringAKeptTick, testing::ValuesIn(InputDuringATick::kGiven),
                         &InputDuringATick::GivenName);

using InputAsTheTickEndsTheTest = InputDuringATick::AsTheTickEndsTheTestTest<InputRoad>;

TEST_P(InputAsTheTickEndsTheTest, MeansWhatTheWindowShowedWhenGiven) {
    CheckItMeansWhatTheWindowShowedWhenGiven();
}

INSTANTIATE_TEST_SUITE_P(Input, InputAsTheTickEndsTheTest,
                         testing::ValuesIn(InputDuringATick::kGivenAsTheBatchEnds),
                         &InputDuringATick::AsTheBatchEndsName);

using ExitQuestion = InputDuringATick::ExitQuestionTest<InputRoad>;

TEST_F(ExitQuestion, ATestFinishingLeavesItOpenAndItIsAnswered) {
    CheckATestFinishingLeavesItOpenAndItIsAnswered();
}

}  // namespace
