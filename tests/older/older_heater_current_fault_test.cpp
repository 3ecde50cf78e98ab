// A heater-current fault found at the start of a tick leaves for the Calibration tab in the
// older program too, at rest and while a test heats, on the simulated model 9100
// (tests/support/heater_current_faults.h).
#include <gtest/gtest.h>

#include "calibration/calibration_steps.h"
#include "core/calibration_services.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/heater_current_faults.h"

namespace {

class OlderHeaterCurrentRoad : public OlderTestRig {
  public:
    void SetUp() override {
        OlderTestRig::SetUp();
        InstallCalibration();
    }
    void TearDown() override {
        SetCalibrationServices(nullptr);
        OlderTestRig::TearDown();
    }
    // A test started, up to its first tick in state.
    void ReachState(short state) {
        PressStart();
        RunUntil([state] { return gTestState == state; }, 600);
        ASSERT_EQ(gTestState, state);
    }
};

using OlderHeaterCurrentFault = HeaterCurrent::FaultTest<OlderHeaterCurrentRoad>;

TEST_P(OlderHeaterCurrentFault, IsToldOnceAndNothingOfTheTestRunsAfter) {
    CheckEachIsToldOnceAndNothingOfTheTestRunsAfter();
}

INSTANTIATE_TEST_SUITE_P(Readings, OlderHeaterCurrentFault, testing::ValuesIn(HeaterCurrent::kCases),
                         &HeaterCurrent::CaseName);

}  // namespace
