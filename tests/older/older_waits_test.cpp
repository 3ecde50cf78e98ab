// Waits that cannot end by themselves on the older program's simulated model 9100: each ends the
// test after its limit, told with the heater safe, the test log holding one start record
// (tests/support/waits_without_end.h).
#include <gtest/gtest.h>

#include "tests/older/older_test_rig.h"
#include "tests/support/waits_without_end.h"

namespace {

class OlderWaits : public OlderTestRig, public ::testing::WithParamInterface<WaitsWithoutEnd::Case> {};

TEST_P(OlderWaits, EndTheTestAfterTheirLimit) {
    WaitsWithoutEnd::ExpectTheWaitEndsTheTest(
        GetParam(),
        {[this] { PressStart(); },
         [this](const std::function<bool()>& done, int seconds) { return RunUntil(done, seconds); },
         [this] { return TestLogLines(); }, prompt_, chiller_, true});
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderWaits, ::testing::ValuesIn(WaitsWithoutEnd::kCases));

}  // namespace
