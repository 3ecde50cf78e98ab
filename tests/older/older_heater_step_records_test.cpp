// Each fault the older program's heater step meets while it heats, on the simulated model-9201
// instrument with the contact pressure the ready state commands: the step ends telling the fault
// in its own words, with the heater safe, and keeps one error-log record holding what was
// measured. The record is written with the heater already safe: one that cannot be written is
// told at once, before the step's own message.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <string>
#include <tuple>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using namespace HeaterSteps;

using Case = std::tuple<RecordedFault, Step>;

class OlderHeaterStepRecords : public OlderTestRig, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        if (HasFatalFailure()) return;
        InstallCalibration();
        UseSecondModelLine();
        // What the heater and the program's readings were when the step told of its fault.
        prompt_.onPrompt = [this](const SeenPrompt& p) {
            if (p.kind != ExpectedPrompt::Message) return;
            told_.push_back({Sim::TheInstrument().Now().stageOn, Sim::TheInstrument().Now().analogOut[0]});
            if (p.text.startsWith(Fault().opening)) measured_ = MeasuredNow(ampsBeforeFault_);
        };
    }
    void TearDown() override {
        Fault().clear();
        SetCalibrationServices(nullptr);
        OlderTestRig::TearDown();
    }
    static const RecordedFault& Fault() { return std::get<0>(GetParam()); }
    static bool HeatedAndWaiting() {
        return Sim::TheInstrument().Now().stageOn && Sim::TheInstrument().Now().analogOut[0] > 0.1 &&
               (gCalibState == 1 || gCalWork.ILevel == -1);
    }
    // The step heats and waits for the meter's reading.
    void Heat() {
        window_.SetTab(kTabCalibration);
        ASSERT_TRUE(gbCalib);
        RunUntil([] { return false; }, 2);
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        window_.Calibration().SonicClickCalBtn_Click(Button(std::get<1>(GetParam())));
        ASSERT_TRUE(RunUntil(&OlderHeaterStepRecords::HeatedAndWaiting, 10)) << "the step heats";
        RunUntil([] { return false; }, 2);
        ASSERT_TRUE(prompt_.AllAnswered());
    }
    void ExpectTheStepsMessage() {
        if (Fault().stepsTitle)
            prompt_.ExpectMsgBox(Fault().opening, Vb::vbOK, Vb::vbOKOnly, Title(std::get<1>(GetParam())));
        else
            prompt_.ExpectMsgBox(Fault().opening, Vb::vbOK, Vb::vbExclamation, kOverTempTitle);
    }
    void InjectAndTell() {
        ampsBeforeFault_ = Sim::TheInstrument().Now().heaterAmps;
        Fault().inject();
        ASSERT_TRUE(RunUntil([this] { return prompt_.AllAnswered(); }, 10));
    }

    struct Heater {
        bool stageOn;
        double drive;
    };
    std::vector<Heater> told_;
    Measured measured_{};
    double ampsBeforeFault_ = 0;
};

TEST_P(OlderHeaterStepRecords, TellTheFaultInItsOwnWordsAndRecordWhatWasMeasured) {
    Heat();
    ExpectTheStepsMessage();
    InjectAndTell();
    EXPECT_EQ(prompt_.Seen().back().text.toStdString(), Fault().message(measured_).toStdString());
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_FALSE(told_[0].stageOn);
    EXPECT_LT(std::fabs(told_[0].drive), 0.001);
    EXPECT_EQ(gCalibState, 10);
    Fault().checkMeasured(measured_);
    const QByteArray errorLog = ReadBytes(gsLogPath + "ErrorLog.txt");
    EXPECT_EQ(RecordsStarting(errorLog, Fault().record(measured_)).size(), 1) << errorLog.toStdString();
}

TEST_P(OlderHeaterStepRecords, TheRecordIsWrittenWithTheHeaterSafe) {
    Heat();
    QDir().mkpath(gsLogPath + "ErrorLog.txt");
    prompt_.ExpectMsgBox("Error in ErrorLog: ", Vb::vbOK, Vb::vbCritical | Vb::vbOKOnly, QString());
    ExpectTheStepsMessage();
    InjectAndTell();
    ASSERT_EQ(told_.size(), 2u);
    for (const Heater& at : told_) {
        EXPECT_FALSE(at.stageOn);
        EXPECT_LT(std::fabs(at.drive), 0.001);
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return std::string(std::get<0>(info.param).name) + "In" + Name(std::get<1>(info.param)) + "Step";
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderHeaterStepRecords,
                         testing::Combine(testing::ValuesIn(RecordedFaults()),
                                          testing::Values(Step::Voltage, Step::Current)),
                         CaseName);

}  // namespace
