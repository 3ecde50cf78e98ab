// A heater-current fault found at the start of a tick leaves for the Calibration tab, at rest
// and while a test heats, on the simulated instrument (tests/support/heater_current_faults.h).
#include <gtest/gtest.h>

#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_current_faults.h"

namespace {

class HeaterCurrentRoad : public CalibrationRig {
  public:
    // A test started on the main window's logic, up to its first tick in state.
    void ReachState(short state) {
        ChooseTestOnMainWindow(w_);
        PressStart();
        TickUntil([state] { return gTestState == state; }, 600);
        ASSERT_EQ(gTestState, state);
    }
};

using HeaterCurrentFault = HeaterCurrent::FaultTest<HeaterCurrentRoad>;

TEST_P(HeaterCurrentFault, IsToldOnceAndNothingOfTheTestRunsAfter) {
    CheckEachIsToldOnceAndNothingOfTheTestRunsAfter();
}

INSTANTIATE_TEST_SUITE_P(Readings, HeaterCurrentFault, testing::ValuesIn(HeaterCurrent::kCases),
                         &HeaterCurrent::CaseName);

}  // namespace
