// Waits that cannot end by themselves on Orvalis_MC's simulated instrument: each ends the test
// after its limit, told with the heater safe (tests/support/waits_without_end.h).
#include <gtest/gtest.h>

#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/waits_without_end.h"

namespace {

class Waits : public SimulatedTestRig, public ::testing::WithParamInterface<WaitsWithoutEnd::Case> {};

TEST_P(Waits, EndTheTestAfterTheirLimit) {
    // The rig's main window is a stand-in that writes no start record; the test log's own test
    // holds that to one a test.
    WaitsWithoutEnd::ExpectTheWaitEndsTheTest(
        GetParam(),
        {[this] { PressStart(); },
         [this](const std::function<bool()>& done, int seconds) { return RunUntilDone(done, seconds); },
         [this] { return TestLogLines(); }, prompt_, chiller_, false});
}

INSTANTIATE_TEST_SUITE_P(Cases, Waits, ::testing::ValuesIn(WaitsWithoutEnd::kCases));

}  // namespace
