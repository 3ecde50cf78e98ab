// A baseline test of the older program run to its last point on the simulated model-9100
// instrument (tests/support/baseline_completion.h): whatever the disk or the end of the program
// meets there, what is finished is kept, remembered and told as it is.
#include <gtest/gtest.h>

#include "tests/older/older_test_rig.h"
#include "tests/support/baseline_completion.h"

namespace {

using namespace BaselineCompletion;

using OlderCompletionRoad = OlderTestRig;

using OlderBaselineCompletionTest = CompletionTest<OlderCompletionRoad>;

TEST_P(OlderBaselineCompletionTest, KeepsWhatIsFinished) { CheckWhatIsKept(); }

INSTANTIATE_TEST_SUITE_P(Ends, OlderBaselineCompletionTest,
                         testing::ValuesIn(CasesAlike<OlderCompletionRoad>()),
                         &CaseName<OlderCompletionRoad>);

}  // namespace
