// An output of the older models' module that refuses every write, for good, on the
// simulated model-9100 instrument. An analog output the module will not take ends the
// program once the heater is safe and the fault logged. A digital port that refuses ends
// the test with the drive at 0 V and asks the operator to switch the instrument off (the
// port holds the heater lines as they were); every Start is refused with a message naming
// the port until it answers again, and then a test runs.
#include <gtest/gtest.h>

#include <cmath>

#include "calibration/calibration_steps.h"
#include "instrument/pressure/contact_pressure.h"
#include "tests/older/older_test_rig.h"

namespace {

const QString kNotConfigured = Dt::ErrorText(Dt::kErrNotConfigured);

class OlderDeadOutput : public OlderTestRig {
  protected:
    void TearDown() override {
        Dt::TheFaults() = Dt::Faults();
        OlderTestRig::TearDown();
    }
    struct AtMessage {
        bool stageOn;
        double drive;
        short testState;
        QString text;
    };
    static AtMessage Now(const SeenPrompt& p) {
        const auto now = Sim::TheInstrument().Now();
        return {now.stageOn, now.analogOut[0], gTestState, p.text};
    }
    static QStringList TestLog() {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        return lines;
    }
};

// Each analog output, dead for good: the heater is safe, the test over and the fault in
// both logs before the operator reads the message; then the program ends.
class OlderDeadAnalogOutput : public OlderDeadOutput, public testing::WithParamInterface<int> {};

TEST_P(OlderDeadAnalogOutput, EndsTheProgramWithTheHeaterSafe) {
    const int channel = GetParam();
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 2; }));
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) { atMessages.push_back(Now(p)); };
    const QString message = "Error in WriteAnalogLine: " + kNotConfigured;
    prompt_.ExpectMsgBox(message, Vb::vbOK, Vb::vbOKOnly, QString());
    Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, -1, channel};
    bool ended = false;
    try {
        if (channel == 1) modUtils::SetContactPressure(30);  // the operator changes the pressure
        RunUntil([this] { return prompt_.AllAnswered(); }, 600);
    } catch (const ProgramEnded&) {
        ended = true;
    }
    ASSERT_TRUE(ended) << "the program went on";
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_EQ(atMessages[0].testState, -2);
    if (channel == 1) {
        EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    }
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(TestLog().filter(message).size(), 1);
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(message.toLatin1()));
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderDeadAnalogOutput, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "HeaterDrive" : "Regulator";
                         });

TEST_F(OlderDeadOutput, ADigitalPortThatNeverAnswersKeepsEveryStartRefusedUntilItAnswers) {
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 2; }));
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) { atMessages.push_back(Now(p)); };
    const QString message = "Error in SetDoutLine: " + kNotConfigured;
    prompt_.ExpectMsgBox(message, Vb::vbOK, Vb::vbOKOnly, QString());
    Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, -1};
    ASSERT_TRUE(RunUntil([this] { return prompt_.AllAnswered(); }, 30));
    ASSERT_EQ(atMessages.size(), 1u);
    // The port holds the stage as it was: the drive is at 0 V, the test over, and the
    // operator is asked to switch the instrument off.
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0.0);
    EXPECT_EQ(atMessages[0].testState, -2);
    EXPECT_TRUE(atMessages[0].text.contains("switch the Conduvant off now!"));
    EXPECT_EQ(TestLog().filter(message).size(), 1);

    // The ready state goes on and tells nothing more.
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(atMessages.size(), 1u);
    EXPECT_EQ(end_.calls, 0);

    // Each Start tries the port again and is refused, naming it; the drive stays at 0 V.
    for (int attempt = 0; attempt < 2; ++attempt) {
        prompt_.ExpectMsgBox("The heater cannot be switched on", Vb::vbOK, Vb::vbExclamation,
                             "Heater Output Error");
        window_.StartStop().SonicClickStartBtn_Click();  // refused before any question
        RunUntil([] { return false; }, 10);
        ASSERT_TRUE(prompt_.AllAnswered()) << "attempt " << attempt;
        EXPECT_TRUE(atMessages.back().text.contains("the digital output port"));
        EXPECT_EQ(gTestState, -2);
        EXPECT_LT(std::fabs(Sim::TheInstrument().Now().analogOut[0]), 0.001);
        EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0.0);
    }

    // The port answers again: the retry puts the stage off, and a test runs.
    Dt::TheFaults().digitalOut = {};
    PressStart();
    RunUntil([] { return false; }, 1);
    ASSERT_TRUE(RunUntil([] { return gTestState == 2; }, 3600));
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
    EXPECT_GT(Sim::TheInstrument().Now().heaterAmps, 0.1);
}

// The port dies for good while the current calibration drives the heater: the step ends
// with the drive at 0 V and one message asking for the instrument to be switched off;
// entering the tab again and pressing the step's button are each refused, naming the port,
// until it answers; then the step heats again.
class OlderCalibrationDeadPort : public OlderDeadOutput {
  protected:
    void SetUp() override {
        OlderDeadOutput::SetUp();
        InstallCalibration();
    }
    void TearDown() override {
        SetCalibrationServices(nullptr);
        OlderDeadOutput::TearDown();
    }
    void EnterCalibrationTab() {
        window_.SetTab(kTabTest);
        window_.SetTab(kTabCalibration);
        RunUntil([] { return false; }, 2);
    }
    bool StageOnWithin(int seconds) {
        bool on = false;
        RunUntil(
            [&on] {
                on = on || Sim::TheInstrument().Now().stageOn;
                return false;
            },
            seconds);
        return on;
    }
};

TEST_F(OlderCalibrationDeadPort, EndsTheStepAndKeepsTheHeaterStepsRefusedUntilItAnswers) {
    StartCurrentCalibration();
    if (HasFatalFailure()) return;

    std::vector<std::pair<AtMessage, short>> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message) atMessages.emplace_back(Now(p), gCalibState);
    };
    const QString message = "Error in SetDoutLine: " + kNotConfigured;
    prompt_.ExpectMsgBox(message, Vb::vbOK, Vb::vbOKOnly, QString());
    Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, -1};
    ASSERT_TRUE(RunUntil([this] { return prompt_.AllAnswered(); }, 20));
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_LT(std::fabs(atMessages[0].first.drive), 0.001);
    EXPECT_TRUE(atMessages[0].first.text.contains("switch the Conduvant off now!"));
    EXPECT_EQ(atMessages[0].second, 10);
    RunUntil([] { return false; }, 5);
    EXPECT_EQ(atMessages.size(), 1u) << "told once";
    EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0.0);

    prompt_.ExpectMsgBox("The heater cannot be switched on");
    EnterCalibrationTab();
    prompt_.ExpectMsgBox("The heater cannot be switched on");
    window_.Calibration().SonicClickCalBtn_Click(1);
    RunUntil([] { return false; }, 5);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 3u);
    for (size_t i = 1; i < atMessages.size(); ++i)
        EXPECT_TRUE(atMessages[i].first.text.contains("the digital output port"));
    EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0.0);
    EXPECT_EQ(end_.calls, 0);

    Dt::TheFaults().digitalOut = {};
    EnterCalibrationTab();
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn) << "the port took the safe state again";
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    window_.Calibration().SonicClickCalBtn_Click(1);
    EXPECT_TRUE(StageOnWithin(10));
    EXPECT_TRUE(prompt_.AllAnswered());
}

}  // namespace
