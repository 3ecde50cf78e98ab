// Each fault the older program's heater step meets while it heats, on the simulated model-9201
// instrument with the contact pressure the ready state commands: told in its own words with the
// heater safe, and recorded with what was measured (tests/support/heater_step_cases.h); a record
// that cannot be written is told once.
#include <gtest/gtest.h>

#include <functional>

#include "calibration/calibration_globals.h"
#include "tests/older/older_heater_step_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using HeaterSteps::Step;

class OlderHeaterStepRecordsRoad : public OlderHeaterStepRig<> {
  public:
    static constexpr int kSecondsToTell = 10;

    void EnterTheMeterReading(Step step) {
        const int entry = HeaterSteps::Button(step);
        const auto now = Sim::TheInstrument().Now();
        view_.SetText(MeterEntry(entry),
                      QString::number(step == Step::Voltage ? now.heaterVolts : now.heaterAmps, 'f', 3));
        window_.OperatorEvent(MeterEntry(entry), CtlEvent::Change);
        window_.Calibration().SonicClickCalBtn_Click(entry);
    }
};

using OlderHeaterStepRecords = HeaterSteps::RecordsTest<OlderHeaterStepRecordsRoad>;

TEST_P(OlderHeaterStepRecords, TellTheFaultInItsOwnWordsAndRecordWhatWasMeasured) {
    CheckTheFaultIsToldInItsOwnWordsAndWhatWasMeasuredRecorded();
}

TEST_P(OlderHeaterStepRecords, TheRecordIsWrittenWithTheHeaterSafe) {
    CheckTheRecordIsWrittenWithTheHeaterSafe();
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderHeaterStepRecords, HeaterSteps::RecordCases(),
                         &HeaterSteps::RecordCaseName);

using OlderUnwritableHeaterStepRecord = HeaterSteps::UnwritableRecordTest<OlderHeaterStepRecordsRoad>;

TEST_F(OlderUnwritableHeaterStepRecord, IsToldOnceAndTheStepIsDone) { CheckTheFailureIsToldOnce(); }

}  // namespace
