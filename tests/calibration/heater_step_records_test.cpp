// Each fault a heater step meets while it heats, on the simulated second-model instrument: told
// in its own words with the heater safe, and recorded with what was measured
// (tests/support/heater_step_cases.h); a record that cannot be written is told once.
#include <gtest/gtest.h>

#include <functional>

#include "instrument/pressure/contact_pressure.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using HeaterSteps::Step;

class HeaterStepRecordsRoad : public HeaterStepRig {
  public:
    static constexpr int kSecondsToTell = 8;

    void HeatIn(Step step, const std::function<bool()>& heating) {
        EnterTab();
        Tick();
        Press(step);
        ASSERT_LE(TickUntil(heating, 6), 5) << "the step heats";
    }
    void EnterTheMeterReading(Step step) {
        const int entry = HeaterSteps::Button(step);
        Type(entry, step == Step::Voltage ? TrueVolts() : TrueAmps());
        Tab().SonicClickCalBtn_Click(entry);
    }

  protected:
    void SetUp() override {
        SetUpOn(true);
        if (HasFatalFailure()) return;
        // The contact pressure at the kit's minimum, as the ready state leaves it.
        modUtils::SetPressureToKitLimit(false);
        for (int tick = 0; tick < 10; ++tick) Tick();
    }
};

using HeaterStepRecords = HeaterSteps::RecordsTest<HeaterStepRecordsRoad>;

TEST_P(HeaterStepRecords, TellTheFaultInItsOwnWordsAndRecordWhatWasMeasured) {
    CheckTheFaultIsToldInItsOwnWordsAndWhatWasMeasuredRecorded();
}

TEST_P(HeaterStepRecords, TheRecordIsWrittenWithTheHeaterSafe) { CheckTheRecordIsWrittenWithTheHeaterSafe(); }

INSTANTIATE_TEST_SUITE_P(Faults, HeaterStepRecords, HeaterSteps::RecordCases(), &HeaterSteps::RecordCaseName);

using UnwritableHeaterStepRecord = HeaterSteps::UnwritableRecordTest<HeaterStepRecordsRoad>;

TEST_F(UnwritableHeaterStepRecord, IsToldOnceAndTheStepIsDone) { CheckTheFailureIsToldOnce(); }

}  // namespace
