// Each fault the older program's heater step meets while it heats, on the simulated model-9201
// instrument with the contact pressure the ready state commands: told in its own words with the
// heater safe, and recorded with what was measured (tests/support/heater_step_cases.h).
#include <gtest/gtest.h>

#include <functional>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using HeaterSteps::Step;

class OlderHeaterStepRecordsRoad : public OlderTestRig {
  public:
    static constexpr int kSecondsToTell = 10;

    void HeatIn(Step step, const std::function<bool()>& heating) {
        window_.SetTab(kTabCalibration);
        ASSERT_TRUE(gbCalib);
        RunUntil([] { return false; }, 2);
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        window_.Calibration().SonicClickCalBtn_Click(HeaterSteps::Button(step));
        ASSERT_TRUE(RunUntil(heating, 10)) << "the step heats";
        RunUntil([] { return false; }, 2);
    }
    void RunUntilDone(const std::function<bool()>& done, int seconds) { RunUntil(done, seconds); }
    static bool StageOn() { return Sim::TheInstrument().Now().stageOn; }
    static double HeaterDrive() { return Sim::TheInstrument().Now().analogOut[0]; }

  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        if (HasFatalFailure()) return;
        InstallCalibration();
        UseSecondModelLine();
    }
    void TearDown() override {
        SetCalibrationServices(nullptr);
        OlderTestRig::TearDown();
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

}  // namespace
