// Each call of the board failing in turn while a heater calibration step drives the heater
// on the simulated instrument: when the first message appears, the heater power stage is
// off, the current command 0 and the drive at 0 V, and the step has ended; afterwards the
// heater stays off, the operator has been told once and the error log has the record. A
// failure the board cannot be run past ends the program; after the others acquisition
// runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/calibration/calibration_rig.h"

namespace {

constexpr int kDead = DEVNOTRESPONDING;
const QString kDeadText = QStringLiteral("USB device is not responding.");

class CalibrationBoardFault;

enum class Step { Voltage, Current };

struct StepFaultCase {
    const char* name;
    std::function<void(CalibrationBoardFault&)> inject;  // the failure, and what meets it
    QString message;
    QString title;
    bool endsProgram;
    bool voltageStep = true;  // the voltage step makes the call (it reads no input line)
};

void PrintTo(const StepFaultCase& c, std::ostream* os) { *os << c.name; }

class CalibrationBoardFault : public CalibrationRig,
                              public testing::WithParamInterface<std::tuple<StepFaultCase, Step>> {
  public:
    // The operator enters the meter's reading and presses CAL: the step drives its next
    // current.
    void EnterAndPress() {
        const Step step = std::get<1>(GetParam());
        Type(step == Step::Voltage ? 0 : 1, step == Step::Voltage ? TrueVolts() : TrueAmps());
        Tab().SonicClickCalBtn_Click(step == Step::Voltage ? 0 : 1);
    }

  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        if (std::get<1>(GetParam()) != Step::Voltage) return;
        UseSecondModelLine();  // it reads its heater voltage at 9 A
    }

    struct AtMessage {
        bool stageOn;
        float currentCmd;
        double drive;
        short calibState;
    };
    static AtMessage Now() { return {StageOn(), gCurrentCmd, HeaterDrive(), gCalibState}; }

    ScopedCbwFaults faults_;
};

const std::vector<StepFaultCase>& StepFaultCases() {
    static const std::vector<StepFaultCase> cases = {
        {"ScanStart", [](CalibrationBoardFault&) { CbwFaults::FailNext(CbwCall::AInScan, kDead); },
         "Error in SetupSeqReads, cbAinScan:" + kDeadText, QString(), true},
        {"StatusQuery", [](CalibrationBoardFault&) { CbwFaults::FailNext(CbwCall::GetStatus, kDead); },
         "Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details", QString(), false},
        {"StatusQueryDuringTheScan",
         [](CalibrationBoardFault&) { CbwFaults::FailNext(CbwCall::GetStatus, kDead, 1, -1, 2); },
         "Error in cbGetStatus, GetSampleData:" + kDeadText, QString(), false},
        {"ScanStall", [](CalibrationBoardFault&) { CbwFaults::SetScanStalls(true); },
         "Sampling not done after 1.425 seconds", "Error: WaitSampling", true},
        // The write of the next current and its three retries fail.
        {"AnalogOutput",
         [](CalibrationBoardFault& t) {
             CbwFaults::FailNext(CbwCall::AOut, kDead, 4);
             t.EnterAndPress();
         },
         "Error in WriteAnalogLine:" + kDeadText, QString(), false},
        {"DigitalInput", [](CalibrationBoardFault&) { CbwFaults::FailNext(CbwCall::DBitIn, kDead); },
         "Error from cbDBitIn, DinLineState", QString(), true, false},
        {"DigitalOutput", [](CalibrationBoardFault&) { CbwFaults::FailNext(CbwCall::DBitOut, kDead); },
         "Error from cbDBitOut, SetDoutLine", QString(), false},
    };
    return cases;
}

// Each case in each step that makes its call.
std::vector<std::tuple<StepFaultCase, Step>> StepFaults() {
    std::vector<std::tuple<StepFaultCase, Step>> faults;
    for (const StepFaultCase& c : StepFaultCases()) {
        if (c.voltageStep) faults.emplace_back(c, Step::Voltage);
        faults.emplace_back(c, Step::Current);
    }
    return faults;
}

TEST_P(CalibrationBoardFault, TheHeaterIsOffAndTheStepOverBeforeTheOperatorIsTold) {
    const StepFaultCase& c = std::get<0>(GetParam());
    const Step step = std::get<1>(GetParam());
    EnterTab();
    Tick();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(step == Step::Voltage ? 0 : 1);
    for (int tick = 0; tick < 3; ++tick) Tick();
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_TRUE(StageOn()) << "the step drives the heater";
    ASSERT_GT(HeaterDrive(), 1.0);

    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt&) { atMessages.push_back(Now()); };
    if (c.title.isEmpty())
        prompt_.ExpectMsgBox(c.message);
    else
        prompt_.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbOKOnly, c.title);
    bool ended = false;
    try {
        c.inject(*this);
        TickUntil([this] { return prompt_.AllAnswered(); }, 20);
    } catch (const ProgramEnded&) {
        ended = true;
    }
    CbwFaults::Clear();
    ASSERT_FALSE(atMessages.empty()) << "no message";
    const AtMessage& first = atMessages.front();
    EXPECT_FALSE(first.stageOn);
    EXPECT_EQ(first.currentCmd, 0.0f);
    EXPECT_LT(std::fabs(first.drive), 0.001);
    EXPECT_EQ(first.calibState, 10);
    EXPECT_EQ(ended, c.endsProgram);
    if (!ended) {
        for (int tick = 0; tick < 5; ++tick) Tick();
        EXPECT_TRUE(Acquiring());
        EXPECT_EQ(gCalibState, 10);
    }
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(gCurrentCmd, 0.0f);
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(atMessages.size(), 1u);
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(c.message.section(":", 0, 0).toLatin1()));
}

INSTANTIATE_TEST_SUITE_P(Faults, CalibrationBoardFault, testing::ValuesIn(StepFaults()),
                         [](const testing::TestParamInfo<CalibrationBoardFault::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "In" +
                                    (std::get<1>(info.param) == Step::Voltage ? "Voltage" : "Current") +
                                    "Step";
                         });

// An output dead for good while a heater step drives the heater: the step ends with the
// heater safe and one message; entering the tab again and pressing the step's button each
// try the output and are refused with a message naming it, the power stage never closing;
// once the output answers the step heats again.
struct DeadOutputCase {
    const char* name;
    CbwCall call;
    int channel;
    QString message;
    QString output;
};
void PrintTo(const DeadOutputCase& c, std::ostream* os) { *os << c.name; }

class CalibrationDeadOutput : public CalibrationRig,
                              public testing::WithParamInterface<std::tuple<DeadOutputCase, Step>> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        if (std::get<1>(GetParam()) == Step::Voltage) UseSecondModelLine();
    }
    int Button() const { return std::get<1>(GetParam()) == Step::Voltage ? 0 : 1; }
    bool StageClosesWithin(int ticks) {
        bool closed = false;
        for (int tick = 0; tick < ticks; ++tick) {
            Tick();
            closed = closed || StageOn();
        }
        return closed;
    }
    ScopedCbwFaults faults_;
};

const DeadOutputCase kDeadOutputs[] = {
    {"HeaterDrive", CbwCall::AOut, 0, "Error in WriteAnalogLine:" + kDeadText,
     "analog output 0 (heater drive)"},
    {"LampLine", CbwCall::DBitOut, 5, "Error from cbDBitOut, SetDoutLine", "digital line 5 (status lamp)"},
};

TEST_P(CalibrationDeadOutput, TheStepEndsSafeAndEveryNewPressIsRefusedUntilItAnswers) {
    const DeadOutputCase& c = std::get<0>(GetParam());
    const Step step = std::get<1>(GetParam());
    EnterTab();
    Tick();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(Button());
    for (int tick = 0; tick < 3; ++tick) Tick();
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_TRUE(StageOn());

    struct AtMessage {
        bool stageOn;
        double amps;
        short calibState;
        QString text;
    };
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message)
            atMessages.push_back({StageOn(), Sim::TheInstrument().Now().heaterAmps, gCalibState, p.text});
    };
    prompt_.ExpectMsgBox(c.message);
    CbwFaults::FailNext(c.call, kDead, -1, -1, 0, c.channel);
    if (c.call == CbwCall::AOut) {
        // The operator's entry moves the step to its next current.
        Type(Button(), step == Step::Voltage ? TrueVolts() : TrueAmps());
        Tab().SonicClickCalBtn_Click(Button());
    }
    TickUntil([this] { return prompt_.AllAnswered(); }, 20);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(atMessages[0].amps, 0.001);
    EXPECT_EQ(atMessages[0].calibState, 10);
    EXPECT_FALSE(StageClosesWithin(5));
    EXPECT_EQ(atMessages.size(), 1u) << "told once";

    // The step's buttons wait for the tab to be entered again. Entering it switches the
    // stage on, and so does the step: each tries the output again and is refused, naming it.
    w_.SetTab(kTabTest);
    prompt_.ExpectMsgBox("The heater cannot be switched on");
    EnterTab();
    EXPECT_FALSE(StageClosesWithin(2));
    prompt_.ExpectMsgBox("The heater cannot be switched on");
    Tab().SonicClickCalBtn_Click(Button());
    EXPECT_FALSE(StageClosesWithin(5));
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 3u);
    for (size_t i = 1; i < atMessages.size(); ++i) {
        EXPECT_TRUE(atMessages[i].text.contains(c.output)) << atMessages[i].text.toStdString();
        EXPECT_FALSE(atMessages[i].stageOn);
    }
    EXPECT_EQ(gCalibState, 10);

    // The output answers again: the step heats.
    CbwFaults::Heal(c.call);
    w_.SetTab(kTabTest);
    EnterTab();
    Tick();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(Button());
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(StageOn());
    EXPECT_GT(Sim::TheInstrument().Now().heaterAmps, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Faults, CalibrationDeadOutput,
                         testing::Combine(testing::ValuesIn(kDeadOutputs),
                                          testing::Values(Step::Voltage, Step::Current)),
                         [](const testing::TestParamInfo<CalibrationDeadOutput::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "In" +
                                    (std::get<1>(info.param) == Step::Voltage ? "Voltage" : "Current") +
                                    "Step";
                         });

// A relay line of the power stage refuses its writes for good: the heater step cannot switch
// the stage on, and stops. Nothing drives the heater from its press on; the board's failure
// is told with the heater safe and the step over; a later press is refused, naming the line;
// and the step itself, started by the step machine without the button's check, refuses to
// go on, naming it too, and no longer runs, whether it switches on at once or once the head
// has cooled.
struct StageLineCase {
    const char* name;
    int line;
    QString output;
};
void PrintTo(const StageLineCase& c, std::ostream* os) { *os << c.name; }

const StageLineCase kStageLines[] = {
    {"StageA", 3, "digital line 3 (heater power stage A)"},
    {"StageB", 4, "digital line 4 (heater power stage B)"},
};

class CalibrationStageRefused : public CalibrationRig,
                                public testing::WithParamInterface<std::tuple<StageLineCase, Step, bool>> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        if (std::get<1>(GetParam()) == Step::Voltage) UseSecondModelLine();
        boards_.clock.AddListener([this](qint64) {
            if (!watching_) return;
            stageClosed_ = stageClosed_ || StageOn();
            drive_ = std::max(drive_, std::fabs(HeaterDrive()));
        });
    }
    void TearDown() override {
        watching_ = false;
        CalibrationRig::TearDown();
    }
    int Button() const { return std::get<1>(GetParam()) == Step::Voltage ? 0 : 1; }
    short StepState() const { return std::get<1>(GetParam()) == Step::Voltage ? 1 : 2; }

    bool watching_ = false;
    bool stageClosed_ = false;
    double drive_ = 0;
    ScopedCbwFaults faults_;
};

TEST_P(CalibrationStageRefused, TheStepStopsWithoutDrivingTheHeater) {
    const StageLineCase& c = std::get<0>(GetParam());
    EnterTab();
    Tick();
    struct AtMessage {
        bool stageOn;
        double drive;
        short calibState;
        QString text;
    };
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message)
            atMessages.push_back({StageOn(), HeaterDrive(), gCalibState, p.text});
    };
    CbwFaults::FailNext(CbwCall::DBitOut, kDead, -1, -1, 0, c.line);
    watching_ = true;

    // The press: the board refuses the switch-on.
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    prompt_.ExpectMsgBox("Error from cbDBitOut, SetDoutLine");
    Tab().SonicClickCalBtn_Click(Button());
    TickUntil([this] { return prompt_.AllAnswered(); }, 5);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    EXPECT_EQ(atMessages[0].calibState, 10);
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_EQ(gCalibState, 10);

    // A later press is refused, naming the line.
    prompt_.ExpectMsgBox("The heater cannot be switched on");
    Tab().SonicClickCalBtn_Click(Button());
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_EQ(gCalibState, 10);

    // The step itself, found started by the tick, refuses to go on without its stage.
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    gCalibState = StepState();
    if (std::get<2>(GetParam())) {
        prompt_.AllowModeless("frmResistWaitForTemp");
        for (int tick = 0; tick < 2; ++tick) {
            gChillerSetPt = 0;  // the head is warm against the gate's target
            Tick();
        }
        ASSERT_EQ(gCalibState, StepState()) << "the step waits for the head";
        gChillerSetPt = 18;
    }
    prompt_.ExpectMsgBox("The heater cannot be switched on");
    Tick();
    EXPECT_EQ(gCalibState, 10) << "the step runs on without its stage";
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 3u);
    for (size_t i = 1; i < atMessages.size(); ++i) {
        EXPECT_TRUE(atMessages[i].text.contains(c.output)) << atMessages[i].text.toStdString();
        EXPECT_FALSE(atMessages[i].stageOn);
    }
    watching_ = false;
    EXPECT_FALSE(stageClosed_);
    EXPECT_LT(drive_, 0.001) << "a drive was written for a stage that stayed open";
}

INSTANTIATE_TEST_SUITE_P(Lines, CalibrationStageRefused,
                         testing::Combine(testing::ValuesIn(kStageLines),
                                          testing::Values(Step::Voltage, Step::Current), testing::Bool()),
                         [](const testing::TestParamInfo<CalibrationStageRefused::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "In" +
                                    (std::get<1>(info.param) == Step::Voltage ? "Voltage" : "Current") +
                                    "Step" + (std::get<2>(info.param) ? "AfterTheHeadCooled" : "");
                         });

}  // namespace
