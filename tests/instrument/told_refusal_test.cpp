// An output that refuses its writes is told to the operator once; met again in a later
// test or calibration step (one that started while it still refused, or after a while it
// answered for), it ends that one too, with the heater safe, though nothing more is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/utils.h"
#include "tests/instrument/das_test_env.h"

using namespace modDasCalls;

namespace {

constexpr int kDead = DEVNOTRESPONDING;
const QString kDeadText = QStringLiteral("USB device is not responding.");

struct RefusalCase {
    const char* name;
    CbwCall call;
    int channel;
    std::function<void(int)> write;  // the running test's n-th write to the output
    QString message;
    std::function<void()> other;  // a write to another output of the same kind
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase kCases[] = {
    {"StatusLamp", CbwCall::DBitOut, 5, [](int) { SetDoutLine(5, true); },
     "Error from cbDBitOut, SetDoutLine", [] { SetDoutLine(6, false); }},
    {"Regulator", CbwCall::AOut, 1, [](int n) { WriteAnalogLine(1, 2.0f + 0.25f * float(n)); },
     "Error in WriteAnalogLine:" + kDeadText, [] { WriteAnalogLine(0, 3.5f); }},
    {"HeaterDrive", CbwCall::AOut, 0, [](int n) { WriteAnalogLine(0, 3.0f - 0.25f * float(n)); },
     "Error in WriteAnalogLine:" + kDeadText, [] { WriteAnalogLine(1, 2.0f); }},
};

// The layer with a running test or step that its board-fault hook ends, as the sequencer's
// does: the heater's state is noted at each ending.
class ToldRefusal : public DasTest, public testing::WithParamInterface<RefusalCase> {
  protected:
    void SetUp() override {
        DasTest::SetUp();
        StartBoards();
        modUtils::SetFaultEndsRunningTest([this] {
            if (!running_) return;  // nothing to end
            running_ = false;
            safeAtEnd_.push_back(HeaterSafe());
            if (alsoMeets_) alsoMeets_();
        });
    }
    void TearDown() override {
        modUtils::SetFaultEndsRunningTest(nullptr);
        DasTest::TearDown();
    }

    // A test starts with the heater on.
    void StartHeating() {
        running_ = true;
        SwitchTheHeaterOn();
    }
    // No current can flow: the stage and the heaters line off, and the drive at 0 V
    // unless the drive itself is the output that refuses.
    bool HeaterSafe() const {
        Sim::Instrument& sim = Sim::TheInstrument();
        const bool driveDead = GetParam().call == CbwCall::AOut && GetParam().channel == 0;
        return !sim.Now().stageOn && !sim.AuxLineLevel(4) && !sim.AuxLineLevel(6) &&
               (driveDead || std::fabs(sim.Now().analogOut[0]) < 0.001);
    }
    void Refuse(const RefusalCase& c) { CbwFaults::FailNext(c.call, kDead, -1, -1, 0, c.channel); }
    void Write() { GetParam().write(writes_++); }
    // A heating test writes to the output that refuses for good: the refusal is told.
    void HeatAndMeetTheRefusal(const RefusalCase& c) {
        StartHeating();
        EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
        Refuse(c);
        prompt_.ExpectMsgBox(c.message);
        Write();
        EXPECT_TRUE(prompt_.AllAnswered());
    }

    bool running_ = false;
    int writes_ = 0;
    std::vector<bool> safeAtEnd_;
    std::function<void()> alsoMeets_;
};

TEST_P(ToldRefusal, EndsEveryTestThatMeetsIt) {
    const RefusalCase& c = GetParam();
    HeatAndMeetTheRefusal(c);
    EXPECT_FALSE(running_) << "the first test was not ended";
    ASSERT_EQ(safeAtEnd_.size(), 1u);
    EXPECT_TRUE(safeAtEnd_[0]);
    EXPECT_EQ(RefusingOutputs().size(), 1);

    // Another test or step runs while the output still refuses: the next write to it ends
    // that one too, the heater safe, with nothing more shown.
    StartHeating();
    Write();
    EXPECT_FALSE(running_) << "the second test was not ended";
    ASSERT_EQ(safeAtEnd_.size(), 2u);
    EXPECT_TRUE(safeAtEnd_[1]);
    EXPECT_TRUE(HeaterSafe());

    // It answers for a while and refuses again in a third: told again, and ended.
    CbwFaults::Heal(c.call);
    ASSERT_TRUE(RetryRefusingOutputs());
    HeatAndMeetTheRefusal(c);
    EXPECT_FALSE(running_) << "the third test was not ended";
    ASSERT_EQ(safeAtEnd_.size(), 3u);
    EXPECT_TRUE(safeAtEnd_[2]);
    EXPECT_EQ(end_.calls, 0);
}

// Ending the second test meets a failure the program cannot run past: the program ends,
// the heater safe.
TEST_P(ToldRefusal, AFailureThatMustEndTheProgramWhileEndingTheNextTestEndsIt) {
    const RefusalCase& c = GetParam();
    HeatAndMeetTheRefusal(c);

    StartHeating();
    alsoMeets_ = [] { EndOnBoardFault(QStringLiteral("Error from cbDBitOut-2, SetDoutLine")); };
    EXPECT_THROW(Write(), ProgramEnded);
    EXPECT_EQ(end_.calls, 1);
    ASSERT_EQ(safeAtEnd_.size(), 2u);
    EXPECT_TRUE(safeAtEnd_[1]);
    EXPECT_TRUE(HeaterSafe());
}

// The whole board refuses: another output that fails as this one did is the same fault,
// told once; the test that meets it still ends.
TEST_P(ToldRefusal, AnotherOutputFailingTheSameWayIsNotToldAgain) {
    const RefusalCase& c = GetParam();
    StartHeating();
    CbwFaults::FailNext(c.call, kDead, -1);
    prompt_.ExpectMsgBox(c.message);
    Write();
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_FALSE(running_);

    running_ = true;  // a test or step that runs on the dead board
    c.other();
    EXPECT_EQ(prompt_.Seen().size(), 1u) << "one failure of the board, one message";
    EXPECT_FALSE(running_) << "the test was not ended";
    EXPECT_EQ(end_.calls, 0);
}

// After a test was ended by the refusal, a failure that the program cannot run past is
// told, the heater safe, and ends the program.
TEST_P(ToldRefusal, AFailureThatMustEndTheProgramLaterIsToldAndEndsIt) {
    const RefusalCase& c = GetParam();
    HeatAndMeetTheRefusal(c);
    CbwFaults::Heal(c.call);
    ASSERT_TRUE(RetryRefusingOutputs());

    StartHeating();
    std::vector<bool> safeAtMessage;
    prompt_.onPrompt = [this, &safeAtMessage](const SeenPrompt&) { safeAtMessage.push_back(HeaterSafe()); };
    CbwFaults::FailNext(CbwCall::DBitIn, kDead);
    prompt_.ExpectMsgBox("Error from cbDBitIn, DinLineState");
    EXPECT_THROW(DinLineState(0), ProgramEnded);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(safeAtMessage, std::vector<bool>{true});
    EXPECT_FALSE(running_) << "the second test was not ended";
    EXPECT_TRUE(HeaterSafe());
}

INSTANTIATE_TEST_SUITE_P(Outputs, ToldRefusal, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
