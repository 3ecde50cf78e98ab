// A baseline test of the older program cut short, on the
// simulated model-9100 instrument (tests/support/baseline_cut_short.h): whatever ended it, the
// program's end after a dead analog output among them, its file is gone, the heater safe when
// the operator is told, and nothing names the baseline.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/older/older_test_rig.h"
#include "tests/support/baseline_cut_short.h"

namespace {

using namespace BaselineCutShort;

const QString kNotConfigured = Dt::ErrorText(Dt::kErrNotConfigured);

class OlderCutShortRoad : public OlderTestRig {
  protected:
    void TearDown() override {
        Dt::TheFaults() = Dt::Faults();
        OlderTestRig::TearDown();
    }
};

// The port refuses its first write once a point is saved: the power stage's switch-on as the
// next point begins (the finish's safe state writes the port before the save).
void RefuseTheSwitchOnAfterAPoint() {
    Dt::TheFaults().duringDigitalOut.run = [] {
        if (FirstPointSaved())
            Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, 1};
        else
            RefuseTheSwitchOnAfterAPoint();
    };
}

std::vector<Case<OlderCutShortRoad>> Cases() {
    std::vector<Case<OlderCutShortRoad>> cases = CasesAlike<OlderCutShortRoad>();
    const std::vector<Case<OlderCutShortRoad>> boards = {
        {"StageSwitchOnRefused",
         [] { return gTestState == 3; },
         [](OlderCutShortRoad&) { RefuseTheSwitchOnAfterAPoint(); },
         {Message("Error in SetDoutLine: " + kNotConfigured, "")}},
        {"DeadDigitalPort",
         FirstPointSaved,
         [](OlderCutShortRoad&) {
             Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, -1};
         },
         {Message("Error in SetDoutLine: " + kNotConfigured, "")}},
        // The program ends after it, the heater safe and the fault logged.
        {"DeadHeaterDrive",
         FirstPointSaved,
         [](OlderCutShortRoad&) {
             Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, -1, 0};
         },
         {Message("Error in WriteAnalogLine: " + kNotConfigured, "")}},
    };
    cases.insert(cases.end(), boards.begin(), boards.end());
    return cases;
}

using OlderBaselineCutShortTest = CutShortTest<OlderCutShortRoad>;

TEST_P(OlderBaselineCutShortTest, IsGone) { CheckTheBaselineIsGone(); }

INSTANTIATE_TEST_SUITE_P(Ends, OlderBaselineCutShortTest, testing::ValuesIn(Cases()),
                         &CaseName<OlderCutShortRoad>);

}  // namespace
