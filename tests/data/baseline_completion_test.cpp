// A baseline test run to its last point on the simulated instrument with the program's own
// files (tests/support/baseline_completion.h): whatever the disk or the end of the program meets
// there, water found inside the instrument among them, what is finished is kept, remembered and
// told as it is.
#include "tests/support/baseline_completion.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/system_file.h"
#include "tests/data/data_file_rig.h"

namespace {

using namespace BaselineCompletion;

class CompletionRoad : public DataFileRig {
  public:
    using DataFileRig::RunUntilDone;
};

std::vector<Case<CompletionRoad>> Cases() {
    std::vector<Case<CompletionRoad>> cases = CasesAlike<CompletionRoad>();
    // Water inside the instrument, found by the last point's finish: the program ends once the
    // baseline is named and remembered.
    cases.push_back({"WaterAtTheLastPoint",
                     nullptr,
                     LastPointFinished,
                     [](CompletionRoad&) {
                         SysParams[kSp_MoistureSensor] = 1.0;
                         Sim::TheInstrument().SetMoistureRH(95);
                     },
                     {Form("frmMoistureDetected")},
                     Kept::Whole});
    return cases;
}

using BaselineCompletionTest = CompletionTest<CompletionRoad>;

TEST_P(BaselineCompletionTest, KeepsWhatIsFinished) { CheckWhatIsKept(); }

INSTANTIATE_TEST_SUITE_P(Ends, BaselineCompletionTest, testing::ValuesIn(Cases()), &CaseName<CompletionRoad>);

}  // namespace
