// The older program: a click or key given during a tick that ends with a kept window reaches the
// main window before the kept window opens, and a click given as the tick ends a test means what the
// window showed when it was given (tests/support/input_during_a_tick.h).
#include <gtest/gtest.h>

#include "tests/older/older_main_window_road.h"
#include "tests/support/input_during_a_tick.h"

namespace {

// The older rig on the program's own main window.
class OlderInputRoad : public OlderMainWindowRoad {
  public:
    void ChoosePressure(int psi) { Main().Logic().SetText(MainCtl::ContactPress, QString::number(psi)); }
    void UsePressureBatch() {
        Main().Logic().SetValue(MainCtl::BatchCheck, 1);
        prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        Main().Logic().StartStop().SonicClickStartBtn_Click();  // as the button forwards its click
    }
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
