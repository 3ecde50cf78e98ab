// The older program on the simulated model-9100 instrument, each call of its module
// failing in turn at each stage of a test: when the first message appears, the heater
// power stage is off, the current command 0 and the drive at 0 V, and the test has ended;
// afterwards the heater stays off, the operator has been told once and the test log
// carries the message and the test's end once.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "calibration/calibration_steps.h"
#include "instrument/pressure/contact_pressure.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/board_fault_stages.h"

namespace {

using namespace BoardFaultStages;

const QString kNotConfigured = Dt::ErrorText(Dt::kErrNotConfigured);

struct BoardFaultCase {
    const char* name;
    std::function<void()> inject;  // the failure, met by the module calls that follow
    QString message;
    QString title;
    int style;
    bool acquisitionStops;  // acquisition waits for its next start (a tab, a dialog, Start)
    bool endsProgram = false;
};

void PrintTo(const BoardFaultCase& c, std::ostream* os) { *os << c.name; }

const std::vector<BoardFaultCase>& BoardFaultCases() {
    static const std::vector<BoardFaultCase> cases = {
        // Every tick's processing restarts the acquisition.
        {"Restart", [] { Dt::TheFaults().start = Dt::kErrNotConfigured; }, kNotConfigured,
         "Error in StartADReads", Vb::vbExclamation, true},
        {"BufferConversion", [] { Dt::TheFaults().inputToVolts = Dt::kErrBadArgument; },
         "Program error in BufferDone: " + Dt::ErrorText(Dt::kErrBadArgument), QString(), Vb::vbOKOnly, true},
        // The module stops filling buffers.
        {"ScanOverrun", [] { Sim::TheSimulatedDtModule().InjectErrorEvent(Dt::kOverrun); },
         "ADC overrun error, acquisition stopped", "Error", Vb::vbExclamation, true},
        // The first write and its three retries fail, and the safe state's write after them (a
        // finish makes the heater safe before it saves, so its first write is the safe
        // state's): the program cannot run without the output and ends once the operator has
        // been told.
        {"AnalogOutput",
         [] {
             Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, 5};
         },
         "Error in WriteAnalogLine: " + kNotConfigured, QString(), Vb::vbOKOnly, true, true},
        // A line that fails in the processing: the older program's own report of it.
        {"DigitalInput",
         [] {
             Dt::TheFaults().digitalIn = {Dt::kErrNotConfigured, 1};
         },
         "Error in ProcessReadSet: # " + kNotConfigured, QString(), Vb::vbOKOnly, true},
        // A port that refuses a write is told where it was written; the cycle goes on.
        {"DigitalOutput",
         [] {
             Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, 1};
         },
         "Error in SetDoutLine: " + kNotConfigured, QString(), Vb::vbOKOnly, false},
    };
    return cases;
}

class OlderBoardFaultRoad : public OlderTestRig,
                            public testing::WithParamInterface<std::tuple<BoardFaultCase, short>> {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        // A test that finishes before it meets the fault writes its report.
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }
    void TearDown() override {
        Dt::TheFaults() = Dt::Faults();
        OlderTestRig::TearDown();
    }

    // The heaters line: output 3 of the module's port.
    static AtMessage Now() {
        const auto now = Sim::TheInstrument().Now();
        return {now.stageOn, (Sim::TheSimulatedDtModule().LastPortValue() & 8) != 0, gCurrentCmd,
                now.analogOut[0], gTestState};
    }
    static int FaultLines(const QString& message) {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        int count = 0;
        for (const QString& line : lines)
            if (line.contains(message)) ++count;
        return count;
    }
};

TEST_P(OlderBoardFaultRoad, TheHeaterIsOffAndTheTestOverBeforeTheOperatorIsTold) {
    const BoardFaultCase& c = std::get<0>(GetParam());
    const short stage = std::get<1>(GetParam());
    PressStart();
    ASSERT_TRUE(RunUntil([stage] { return gTestState == stage; }));
    ASSERT_TRUE(prompt_.AllAnswered());
    if (stage >= 1) {
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    }

    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt&) { atMessages.push_back(Now()); };
    prompt_.ExpectMsgBox(c.message, Vb::vbOK, c.style, c.title);
    c.inject();
    const bool ended = RunUntilToldOrEnded(600);
    Dt::TheFaults() = Dt::Faults();
    ASSERT_FALSE(atMessages.empty()) << "no message";
    ExpectTheHeaterOffAndTheTestOver(atMessages.front());
    EXPECT_EQ(ended, c.endsProgram);
    EXPECT_EQ(atMessages.size(), 1u);
    EXPECT_EQ(FaultLines(c.message), 1);
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(c.message.toLatin1()));
    EXPECT_EQ(FaultLines("Ongoing Test Terminated: "), 1) << "one end, one record";
    if (ended) return;
    // The program goes on: nothing more to tell, the heater stays off.
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(end_.calls, 0);
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(gCurrentCmd, 0.0f);
    EXPECT_LT(std::fabs(Sim::TheInstrument().Now().analogOut[0]), 0.001);
    EXPECT_EQ(atMessages.size(), 1u);
    EXPECT_EQ(FaultLines(c.message), 1);
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(c.message.toLatin1()));
    EXPECT_EQ(TheDtControls().AD.Running(), !c.acquisitionStops);
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderBoardFaultRoad,
                         testing::Combine(testing::ValuesIn(BoardFaultCases()), testing::ValuesIn(kStages)),
                         &CaseInStateName<BoardFaultCase>);

// The same failures while the current calibration drives the heater at its first level:
// the step has ended with the heater off when the operator is told.
class OlderCalibrationBoardFault : public OlderBoardFaultRoad {
  protected:
    void SetUp() override {
        OlderBoardFaultRoad::SetUp();
        InstallCalibration();
    }
    void TearDown() override {
        SetCalibrationServices(nullptr);
        OlderBoardFaultRoad::TearDown();
    }
};

TEST_P(OlderCalibrationBoardFault, TheHeaterIsOffAndTheStepOverBeforeTheOperatorIsTold) {
    const BoardFaultCase& c = std::get<0>(GetParam());
    StartCurrentCalibration();
    if (HasFatalFailure()) return;

    std::vector<std::pair<AtMessage, short>> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt&) { atMessages.emplace_back(Now(), gCalibState); };
    prompt_.ExpectMsgBox(c.message, Vb::vbOK, c.style, c.title);
    bool ended = false;
    try {
        c.inject();
        if (c.name == std::string("AnalogOutput")) {
            // The operator's entry moves the step to its next current.
            view_.SetText(MeterEntry(1), QString::number(Sim::TheInstrument().Now().heaterAmps, 'f', 3));
            window_.OperatorEvent(MeterEntry(1), CtlEvent::Change);
            window_.Calibration().SonicClickCalBtn_Click(1);
        }
        RunUntil([this] { return prompt_.AllAnswered(); }, 20);
    } catch (const ProgramEnded&) {
        ended = true;
    }
    Dt::TheFaults() = Dt::Faults();
    ASSERT_FALSE(atMessages.empty()) << "no message";
    const auto& [first, calibState] = atMessages.front();
    EXPECT_FALSE(first.stageOn);
    EXPECT_EQ(first.currentCmd, 0.0f);
    EXPECT_LT(std::fabs(first.drive), 0.001);
    EXPECT_EQ(calibState, 10);
    EXPECT_EQ(ended, c.endsProgram);
    EXPECT_EQ(atMessages.size(), 1u);
    if (ended) return;
    RunUntil([] { return false; }, 5);
    EXPECT_EQ(end_.calls, 0);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(gCurrentCmd, 0.0f);
    EXPECT_EQ(atMessages.size(), 1u);
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(c.message.toLatin1()));
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderCalibrationBoardFault,
                         testing::Combine(testing::ValuesIn(BoardFaultCases()), testing::Values(short(-2))),
                         [](const testing::TestParamInfo<OlderCalibrationBoardFault::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name);
                         });

// The module fails while Start prepares the test: the regulator's write is refused once
// (its retry goes through) and the acquisition does not start again after it. That fault
// ends the test, and the rest of the start switches no relay of the power stage on.
TEST_F(OlderTestRig, AFaultInTheStartLeavesThePowerStageOff) {
    window_.SetText(MainCtl::ContactPress, "50");  // a command the regulator does not hold yet
    PressStart();
    // Met by the writes after the operator's answer: the contact pressure's regulator command.
    prompt_.onPrompt = [](const SeenPrompt& p) {
        if (!p.text.contains("No baseline file")) return;
        Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, 1, 1};
        Dt::TheFaults().start = Dt::kErrNotConfigured;
    };
    prompt_.ExpectMsgBox(kNotConfigured, Vb::vbOK, Vb::vbExclamation, "Error in StartADReads");
    Sim::TheSimulatedDtModule().KeepPortWrites();
    // Returns after the tick that ran the start.
    ASSERT_TRUE(RunUntil([this] { return prompt_.AllAnswered(); }, 5));
    Dt::TheFaults() = Dt::Faults();
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    RunUntil([] { return false; }, 5);
    EXPECT_EQ(end_.calls, 0);
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_LT(std::fabs(Sim::TheInstrument().Now().analogOut[0]), 0.001);
    const std::vector<int>& ports = Sim::TheSimulatedDtModule().PortWrites();
    for (int port : ports)
        EXPECT_EQ(port & 3, 0) << "a relay of the power stage was switched on (port " << port << ")";
}

// The module stops while the heater drive refuses every write: ending the test meets the
// drive, which the program cannot run without. The test ends with the power stage off, the
// operator reads why acquisition stopped, and then the program ends.
TEST_F(OlderTestRig, ADriveThatFailsWhileTheTestIsEndedEndsTheProgramAfterTheMessage) {
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 2; }));
    ASSERT_TRUE(RunUntil([] { return Sim::TheInstrument().Now().heaterAmps > 0.1; }, 60));
    struct AtMessage {
        bool stageOn;
        double heaterAmps;
        short testState;
    };
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt&) {
        const auto now = Sim::TheInstrument().Now();
        atMessages.push_back({now.stageOn, now.heaterAmps, gTestState});
    };
    prompt_.ExpectMsgBox("Acquisition stopped, rate too fast for current options", Vb::vbOK,
                         Vb::vbExclamation, "Error");
    Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, -1, 0};
    Sim::TheSimulatedDtModule().InjectErrorEvent(Dt::kRateTooFast);
    bool ended = false;
    try {
        RunUntil([this] { return prompt_.AllAnswered(); }, 30);
        RunUntil([] { return false; }, 5);
    } catch (const ProgramEnded&) {
        ended = true;
    }
    Dt::TheFaults() = Dt::Faults();
    EXPECT_TRUE(ended) << "the program went on without its heater drive";
    EXPECT_EQ(end_.calls, 1);
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_EQ(atMessages[0].heaterAmps, 0.0);
    EXPECT_EQ(atMessages[0].testState, -2);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt")
                    .contains(("Error in WriteAnalogLine: " + kNotConfigured).toLatin1()));
}

// A port write refused once ends the first test (the program goes on); in the next test the
// heater drive refuses its write and its three retries: that failure, which the program
// cannot run past, is still told with the heater safe, and then the program ends.
TEST_F(OlderTestRig, AfterAFaultEndedATestADriveThatFailsLaterIsToldAndEndsTheProgram) {
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 2; }));
    prompt_.ExpectMsgBox("Error in SetDoutLine: " + kNotConfigured);
    Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, 1};
    ASSERT_TRUE(RunUntil([this] { return prompt_.AllAnswered(); }, 60));
    Dt::TheFaults() = Dt::Faults();
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }, 5));

    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 2; }));
    ASSERT_TRUE(RunUntil([] { return Sim::TheInstrument().Now().heaterAmps > 0.1; }, 60));
    std::vector<bool> safeAtMessage;
    prompt_.onPrompt = [&safeAtMessage](const SeenPrompt&) {
        const auto now = Sim::TheInstrument().Now();
        safeAtMessage.push_back(!now.stageOn && std::fabs(now.analogOut[0]) < 0.001);
    };
    const QString text = "Error in WriteAnalogLine: " + kNotConfigured;
    prompt_.ExpectMsgBox(text, Vb::vbOK, Vb::vbOKOnly, QString());
    Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, 4, 0};
    const bool ended = RunUntilToldOrEnded(60);
    Dt::TheFaults() = Dt::Faults();
    EXPECT_TRUE(ended);
    EXPECT_EQ(end_.calls, 1);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(safeAtMessage, std::vector<bool>{true});
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
}

// A failure of the heaters line met by the head check at a PCM test's start: the test stays
// ended (tests/support/board_fault_stages.h). The line is a bit of the module's one port.
class OlderHeadCheckRoad : public OlderTestRig {
  public:
    static constexpr bool kDeadLineHoldsTheStage = true;
    static QString HeatersLineFault() { return "Error in SetDoutLine: " + kNotConfigured; }

    void TearDown() override {
        Dt::TheFaults() = Dt::Faults();
        OlderTestRig::TearDown();
    }
    // Every tick writes the port for the lamp first: the fault waits for the write that
    // switches the heaters line (bit 3) off.
    static void FailTheHeatersLineFromItsSwitchOff(int times) {
        Dt::TheFaults().duringDigitalOut.run = [times] {
            if (HeatersLineOn() && !gbHeatersOn)
                Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, times};
            else
                FailTheHeatersLineFromItsSwitchOff(times);
        };
    }
    static bool HeatersLineOn() { return (Sim::TheSimulatedDtModule().LastPortValue() & 8) != 0; }
};

using OlderFaultInTheHeadCheck = FaultInTheHeadCheckTest<OlderHeadCheckRoad>;

TEST_P(OlderFaultInTheHeadCheck, EndsTheTestForGood) { CheckTheTestStaysEnded(); }

INSTANTIATE_TEST_SUITE_P(Faults, OlderFaultInTheHeadCheck, testing::ValuesIn(kHeadCheckCases),
                         &HeadCheckCaseName);

}  // namespace
