// Each call of the board failing in turn, at each stage of a test on the simulated
// instrument: when the first message appears, the heater power stage is off, the current
// command 0 and the drive at 0 V, and the test has ended; afterwards the heater stays off,
// the operator has been told once and the test log carries the message and the test's end
// once. A failure the board cannot be run past ends the program; the others end the test.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <tuple>

#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/board_fault_stages.h"

namespace {

using namespace BoardFaultStages;

constexpr int kDead = DEVNOTRESPONDING;
const QString kDeadText = QStringLiteral("USB device is not responding.");

struct BoardFaultCase {
    const char* name;
    std::function<void()> inject;  // the failure, met by the board calls that follow
    QString message;
    QString title;
    bool endsProgram;
};

void PrintTo(const BoardFaultCase& c, std::ostream* os) { *os << c.name; }

const std::vector<BoardFaultCase>& BoardFaultCases() {
    static const std::vector<BoardFaultCase> cases = {
        // Every tick restarts the acquisition with a new scan.
        {"ScanStart", [] { CbwFaults::FailNext(CbwCall::AInScan, kDead); },
         "Error in SetupSeqReads, cbAinScan:" + kDeadText, QString(), true},
        {"StatusQuery", [] { CbwFaults::FailNext(CbwCall::GetStatus, kDead); },
         "Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details", QString(), false},
        // The query while the block is acquired, after the two that find no scan left running.
        {"StatusQueryDuringTheScan", [] { CbwFaults::FailNext(CbwCall::GetStatus, kDead, 1, -1, 2); },
         "Error in cbGetStatus, GetSampleData:" + kDeadText, QString(), false},
        {"ScanStall", [] { CbwFaults::SetScanStalls(true); }, "Sampling not done after 1.425 seconds",
         "Error: WaitSampling", true},
        // The first write and its three retries fail, and the safe state's write after them: a
        // finish makes the heater safe before it saves, so its first write is the safe state's.
        {"AnalogOutput", [] { CbwFaults::FailNext(CbwCall::AOut, kDead, 5); },
         "Error in WriteAnalogLine:" + kDeadText, QString(), false},
        {"DigitalInput", [] { CbwFaults::FailNext(CbwCall::DBitIn, kDead); },
         "Error from cbDBitIn, DinLineState", QString(), true},
        {"DigitalOutput", [] { CbwFaults::FailNext(CbwCall::DBitOut, kDead); },
         "Error from cbDBitOut, SetDoutLine", QString(), false},
    };
    return cases;
}

class BoardFaultRoad : public SimulatedTestRig,
                       public testing::WithParamInterface<std::tuple<BoardFaultCase, short>> {
  protected:
    static AtMessage Now() {
        return {StageOn(), Sim::TheInstrument().AuxLineLevel(Sim::kHeatersLine), gCurrentCmd, HeaterDrive(),
                gTestState};
    }

    int FaultLines(const QString& message) const {
        int lines = 0;
        for (const QString& line : TestLogLines())
            if (line.contains(message)) ++lines;
        return lines;
    }

    ScopedCbwFaults faults_;
};

TEST_P(BoardFaultRoad, TheHeaterIsOffAndTheTestOverBeforeTheOperatorIsTold) {
    const BoardFaultCase& c = std::get<0>(GetParam());
    const short stage = std::get<1>(GetParam());
    PressStart();
    TickUntil([stage] { return gTestState == stage; }, 3 * 3600);
    ASSERT_EQ(gTestState, stage);
    ASSERT_TRUE(prompt_.AllAnswered());
    if (stage >= 1) {
        ASSERT_TRUE(StageOn());
    }

    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt&) { atMessages.push_back(Now()); };
    if (c.title.isEmpty())
        prompt_.ExpectMsgBox(c.message);
    else
        prompt_.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbOKOnly, c.title);
    c.inject();
    bool ended = false;
    try {
        TickUntil([this] { return prompt_.AllAnswered(); }, 600);
    } catch (const ProgramEnded&) {
        ended = true;
    }
    CbwFaults::Clear();
    ASSERT_FALSE(atMessages.empty()) << "no message";
    ExpectTheHeaterOffAndTheTestOver(atMessages.front());
    EXPECT_EQ(ended, c.endsProgram);
    EXPECT_EQ(end_.calls, c.endsProgram ? 1 : 0);
    if (!ended) {
        // The ready state goes on with the heater off and nothing more to tell.
        for (int tick = 0; tick < 10; ++tick) Tick();
        EXPECT_EQ(gTestState, -2);
    }
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(gCurrentCmd, 0.0f);
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(atMessages.size(), 1u);
    EXPECT_EQ(FaultLines(c.message), 1);
    EXPECT_EQ(FaultLines("Ongoing Test Terminated: "), 1) << "one end, one record";
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(c.message.section(':', 0, 0).toLatin1()))
        << "the error log has its record";
}

INSTANTIATE_TEST_SUITE_P(Faults, BoardFaultRoad,
                         testing::Combine(testing::ValuesIn(BoardFaultCases()), testing::ValuesIn(kStages)),
                         &CaseInStateName<BoardFaultCase>);

// A failed regulator write while Start prepares the test ends it: the rest of the start
// switches no relay of the power stage on, so the stage stays off into the ready state.
class BoardFaultInTheStart : public SimulatedTestRig {
  protected:
    ScopedCbwFaults faults_;
};

TEST_F(BoardFaultInTheStart, TheEndingTestsStartLeavesTheStageOff) {
    PressStart();
    // Met by the writes after the operator's answer: the contact pressure's regulator command.
    prompt_.onPrompt = [](const SeenPrompt& p) {
        if (p.text.contains("No baseline file")) CbwFaults::FailNext(CbwCall::AOut, kDead, 4);
    };
    prompt_.ExpectMsgBox("Error in WriteAnalogLine:" + kDeadText);
    Tick();
    EXPECT_TRUE(prompt_.AllAnswered());
    // The regulator's channel took the failed write and its retries.
    EXPECT_GE(CbwFaults::Log().filter(QRegularExpression("^cbAOut 0 1 ")).size(), 4)
        << CbwFaults::Log().join("\n").toStdString();
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(StageOn());
    for (int tick = 0; tick < 5; ++tick) Tick();
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(StageOn());
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_TRUE(CbwFaults::Log().filter(QRegularExpression("^cbDBitOut 0 1 [34] 1$")).isEmpty())
        << "a relay of the power stage was switched on";
}

// A failure of the heaters line met by the head check at a PCM test's start: the test stays
// ended (tests/support/board_fault_stages.h).
class HeadCheckRoad : public SimulatedTestRig {
  public:
    static constexpr bool kDeadLineHoldsTheStage = false;
    static QString HeatersLineFault() { return QStringLiteral("Error from cbDBitOut, SetDoutLine"); }

    // The start's tick writes no other value to the line before the head check's.
    static void FailTheHeatersLineFromItsSwitchOff(int times) {
        CbwFaults::FailNext(CbwCall::DBitOut, kDead, times, -1, 0, Sim::kHeatersLine);
    }
    static bool HeatersLineOn() { return Sim::TheInstrument().AuxLineLevel(Sim::kHeatersLine); }

  private:
    ScopedCbwFaults faults_;
};

using FaultInTheHeadCheck = FaultInTheHeadCheckTest<HeadCheckRoad>;

TEST_P(FaultInTheHeadCheck, EndsTheTestForGood) { CheckTheTestStaysEnded(); }

INSTANTIATE_TEST_SUITE_P(Faults, FaultInTheHeadCheck, testing::ValuesIn(kHeadCheckCases), &HeadCheckCaseName);

}  // namespace
