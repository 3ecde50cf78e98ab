// Each fault a heater step meets while it heats, on the simulated second-model instrument: the
// step ends telling the fault in its own words, with the heater safe, and keeps one error-log
// record holding what was measured. The record is written with the heater already safe: one
// that cannot be written is told at once, before the step's own message.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <string>
#include <tuple>

#include "instrument/pressure/contact_pressure.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using namespace HeaterSteps;

using Case = std::tuple<RecordedFault, Step>;

class HeaterStepRecords : public HeaterStepRig, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        SetUpOn(true);
        if (HasFatalFailure()) return;
        // The contact pressure at the kit's minimum, as the ready state leaves it.
        modUtils::SetPressureToKitLimit(false);
        for (int tick = 0; tick < 10; ++tick) Tick();
        // What the program had measured when the step told of its fault.
        prompt_.onPrompt = [this](const SeenPrompt& p) {
            if (p.kind != ExpectedPrompt::Message) return;
            told_.push_back({StageOn(), HeaterDrive(), gCalibState});
            if (p.text.startsWith(Fault().opening)) measured_ = MeasuredNow(ampsBeforeFault_);
        };
    }
    void TearDown() override {
        Fault().clear();
        HeaterStepRig::TearDown();
    }
    static const RecordedFault& Fault() { return std::get<0>(GetParam()); }
    static bool HeatedAndWaiting() {
        return StageOn() && HeaterDrive() > 0.1 && (gCalibState == 1 || gCalWork.ILevel == -1);
    }
    // The step heats and waits for the meter's reading.
    void Heat() {
        EnterTab();
        Tick();
        Press(std::get<1>(GetParam()));
        ASSERT_LE(TickUntil(&HeaterStepRecords::HeatedAndWaiting, 6), 5) << "the step heats";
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
        TickUntil([this] { return prompt_.AllAnswered(); }, 8);
        ASSERT_TRUE(prompt_.AllAnswered());
    }

    Measured measured_{};
    double ampsBeforeFault_ = 0;
};

TEST_P(HeaterStepRecords, TellTheFaultInItsOwnWordsAndRecordWhatWasMeasured) {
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

TEST_P(HeaterStepRecords, TheRecordIsWrittenWithTheHeaterSafe) {
    Heat();
    QDir().mkpath(gsLogPath + "ErrorLog.txt");
    prompt_.ExpectMsgBox("Error in ErrorLog: ", Vb::vbOK, Vb::vbCritical | Vb::vbOKOnly, QString());
    ExpectTheStepsMessage();
    InjectAndTell();
    ASSERT_EQ(told_.size(), 2u);
    for (const AtMessage& at : told_) {
        EXPECT_FALSE(at.stageOn);
        EXPECT_LT(std::fabs(at.drive), 0.001);
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return std::string(std::get<0>(info.param).name) + "In" + Name(std::get<1>(info.param)) + "Step";
}

INSTANTIATE_TEST_SUITE_P(Faults, HeaterStepRecords,
                         testing::Combine(testing::ValuesIn(RecordedFaults()),
                                          testing::Values(Step::Voltage, Step::Current)),
                         CaseName);

}  // namespace
