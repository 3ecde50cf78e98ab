// A baseline test cut short, on the simulated instrument with the program's own data files
// (tests/support/baseline_cut_short.h): whatever ended it, water found inside the instrument
// among them, nothing stands under its name, the heater is safe when the operator is told, and
// nothing names the baseline.
#include "tests/support/baseline_cut_short.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/system_file.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/data/data_file_rig.h"

namespace {

using namespace BaselineCutShort;

constexpr int kDead = DEVNOTRESPONDING;
constexpr int kStagePulseLine = 3;  // switches the heater power stage on

class CutShortRoad : public DataFileRig {
  private:
    ScopedCbwFaults faults_;
};

// The stage's switch-on line refuses once a point is saved: as the next point begins (the
// finish's safe state writes the line before the save).
void RefuseTheSwitchOnAfterAPoint() {
    CbwFaults::DuringNext(
        CbwCall::DBitOut,
        [] {
            if (FirstPointSaved())
                CbwFaults::FailNext(CbwCall::DBitOut, kDead, 1, -1, 0, kStagePulseLine);
            else
                RefuseTheSwitchOnAfterAPoint();
        },
        kStagePulseLine);
}

// Water inside the instrument, found at the finish of the point after `saved` saved ones: the
// program ends once the point is saved.
Case<CutShortRoad> WaterAt(const char* name, int saved) {
    return {name,
            PointEnding(saved),
            [](CutShortRoad&) {
                SysParams[kSp_MoistureSensor] = 1.0;
                Sim::TheInstrument().SetMoistureRH(95);
            },
            {Form("frmMoistureDetected")}};
}

std::vector<Case<CutShortRoad>> Cases() {
    std::vector<Case<CutShortRoad>> cases = CasesAlike<CutShortRoad>();
    const std::vector<Case<CutShortRoad>> boards = {
        {"StageSwitchOnRefused",
         [] { return gTestState == 3; },
         [](CutShortRoad&) { RefuseTheSwitchOnAfterAPoint(); },
         {Message("Error from cbDBitOut, SetDoutLine", "")}},
        {"DeadHeaterDrive",
         FirstPointSaved,
         [](CutShortRoad&) { CbwFaults::FailNext(CbwCall::AOut, kDead, -1, -1, 0, 0); },
         {Message("Error in WriteAnalogLine:USB device is not responding.", "")}},
        WaterAt("WaterAtTheFirstPoint", 0),
        WaterAt("WaterAtTheSecondPoint", 1),
        WaterAt("WaterAtTheFourthPoint", 3),
    };
    cases.insert(cases.end(), boards.begin(), boards.end());
    return cases;
}

using BaselineCutShortTest = CutShortTest<CutShortRoad>;

TEST_P(BaselineCutShortTest, IsGone) { CheckTheBaselineIsGone(); }

INSTANTIATE_TEST_SUITE_P(Ends, BaselineCutShortTest, testing::ValuesIn(Cases()), &CaseName<CutShortRoad>);

}  // namespace
