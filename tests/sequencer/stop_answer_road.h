#pragma once
// Orvalis_MC's road for the termination dialog's cases (tests/support/stop_answer_cases.h):
// the simulated test rig (or a rig built on it), one tick at a time.
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/stop_answer_cases.h"

namespace StopAnswer {

template <class Rig>
class StopAnswerRoadOn : public Rig {
  public:
    VirtualClock& Clock() { return this->boards_.clock; }
    void NextTick() { this->Tick(); }
    void Choose(Series s) {
        if (s == Series::Single) return;
        // As Start sets the counters for the test type chosen.
        if (s == Series::Continuous) {
            gContCount = 1;
            return;
        }
        if (s == Series::Repeating) {
            gLoopCount = 1;
            return;
        }
        if (s == Series::Baseline) {
            gbBaseLineTest = true;
            this->window_.SetText(MainCtl::DataFileCombo, "Base1");
            return;
        }
        ChooseBatch(s);
        (s == Series::PressureBatch ? gbPressBatch : gbTempBatch) = true;
    }
    int Saved() const {
        return gbBaseLineTest ? int(this->data_.baseline.size()) : int(this->data_.results.size());
    }
    double SavedRa(int i) const { return this->data_.results[i].ra; }
    // The test's end has set the window up, no loop counted: the window's own set-up (its
    // tests are the window's) gives the ready look.
    void ExpectReadyLook() {
        EXPECT_GE(this->calls_.Count("StopButtSetup"), 1);
        EXPECT_EQ(gLoopCount, 0);
    }
};

using StopAnswerRoad = StopAnswerRoadOn<SimulatedTestRig>;

}  // namespace StopAnswer
