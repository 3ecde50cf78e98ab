// The older program's current step completing the calibration at its last level (0.25 A), each
// level read or the last one reading low, on the simulated model-9100 instrument: the record asks
// for the reference standards with the heater safe.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <optional>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "platform/text_file.h"
#include "tests/older/older_test_rig.h"

namespace {

// The parameter chooses whether the heater's sense reading is made to read low once the last level
// is reached; false leaves every level reading normally.
class OlderCalibrationEnd : public OlderTestRig, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        // If the rig's own setup failed fatally, calibration is not installed, so the test body
        // never runs against a half-built rig.
        if (HasFatalFailure()) return;
        InstallCalibration();
    }
    void TearDown() override {
        // The sense errors set for the low-reading case are cleared so they cannot carry into the
        // next test, and the calibration services are detached before the rig is torn down.
        Sim::TheInstrument().SetHeaterSenseErrors({});
        SetCalibrationServices(nullptr);
        OlderTestRig::TearDown();
    }
    // Counts as heated when the power stage is on or the first analog output is more than 1 mV
    // from zero in either direction.
    static bool Heated() { return Sim::TheInstrument().Now().stageOn || std::fabs(Drive()) > 0.001; }
    static double Drive() { return Sim::TheInstrument().Now().analogOut[0]; }
};

TEST_P(OlderCalibrationEnd, TheLastStepAsksForTheReferenceStandardsWithTheHeaterSafe) {
    const bool lastReadsLow = GetParam();
    window_.SetTab(kTabCalibration);
    ASSERT_TRUE(gbCalib);
    // A predicate that is never true makes RunUntil run its full span of 2, letting the tab settle
    // before the steps are marked.
    RunUntil([] { return false; }, 2);
    // Steps 0, 3, 4 and 5 are marked done beforehand; step 1 is the one this press runs, and the
    // test expects it marked done at the end.
    for (int step : {0, 3, 4, 5}) gCalDone[size_t(step)] = true;
    std::optional<bool> heatedAtForm;
    // Notes the heater state only when the serial-number form appears; if that form never shows,
    // the optional stays empty and the assertion after the loop fails.
    prompt_.onPrompt = [&heatedAtForm](const SeenPrompt& p) {
        if (p.text == "frmTcCalSerialNum") heatedAtForm = Heated();
    };
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    window_.Calibration().SonicClickCalBtn_Click(1);
    for (short level = 1; level <= 5; ++level) {
        // While a level waits for the operator's meter entry, ILevel holds the negated level
        // number, so level 3 waits at -3.
        ASSERT_TRUE(RunUntil([level] { return gCalWork.ILevel == -level; }, 10)) << "level " << level;
        RunUntil([] { return false; }, 2);  // read
        if (level == 5) {
            ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
            ASSERT_GT(Drive(), 0.01) << "the last level drives the heater";
            // Applied only after the last level is already driving, so levels 1 to 4 always read
            // normally.
            if (lastReadsLow) Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 0.8, 0});
            RunUntil([] { return false; }, 2);
            // The operator name given here is the one the record must name at the end.
            prompt_.ExpectForm("frmTcCalSerialNum", QVariantMap{{"OperatorName", "Ann"}});
        }
        // The meter entry echoes the simulated heater current to three decimals, e.g. 0.25 A
        // becomes "0.250".
        view_.SetText(MeterEntry(1), QString::number(Sim::TheInstrument().Now().heaterAmps, 'f', 3));
        window_.Calibration().SonicClickCalBtn_Click(1);
        // Waits, up to a span of 3, for the calibration state to leave -2 before the next level is
        // awaited.
        RunUntil([] { return gCalibState != -2; }, 3);
    }
    RunUntil([] { return false; }, 2);
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_TRUE(heatedAtForm);
    EXPECT_FALSE(*heatedAtForm);
    EXPECT_TRUE(gCalDone[1]);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    QStringList record;
    TextFile::ReadLines(gCalFilePath, record);
    EXPECT_TRUE(record.contains("          Calibration Performed by: Ann"))
        << record.join("\n").toStdString();
}

// testing::Bool() runs the suite twice; the cases are named Read for false and ReadsLow for true.
INSTANTIATE_TEST_SUITE_P(LastLevel, OlderCalibrationEnd, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ReadsLow" : "Read");
                         });

}  // namespace
