// Faults that never clear, on the simulated instrument. An output of the board that
// refuses every write: the test that meets it ends with the heater safe and one message; the
// ready state tells nothing more; every later Start tries the output again and is refused,
// with a message naming the output, without the power stage ever closing; once the output
// answers again a test runs. A core that stays above its limit: nothing drives the heater
// after the abort, and it is told once.
#include <gtest/gtest.h>

#include <cmath>

#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

constexpr int kDead = DEVNOTRESPONDING;
const QString kDeadText = QStringLiteral("USB device is not responding.");
const QString kRefusal = QStringLiteral("The heater cannot be switched on");

struct DeadOutputCase {
    const char* name;
    CbwCall call;
    int channel;              // analog channel or digital line
    bool metWhileHeating;     // dies in state 2; otherwise before Start
    QString message;          // the message of the test that meets it
    QString output;           // how the refusal names it
    bool stageStuck = false;  // the dead lines hold the power stage on: no current is what counts
};

void PrintTo(const DeadOutputCase& c, std::ostream* os) { *os << c.name; }

const DeadOutputCase kCases[] = {
    {"HeaterDrive", CbwCall::AOut, 0, true, "Error in WriteAnalogLine:" + kDeadText,
     "analog output 0 (heater drive)"},
    {"Regulator", CbwCall::AOut, 1, false, "Error in WriteAnalogLine:" + kDeadText,
     "analog output 1 (pressure regulator)"},
    {"StagePulseLine", CbwCall::DBitOut, 3, false, "Error from cbDBitOut, SetDoutLine",
     "digital line 3 (heater power stage A)"},
    {"StageHoldLine", CbwCall::DBitOut, 4, false, "Error from cbDBitOut, SetDoutLine",
     "digital line 4 (heater power stage B)"},
    {"LampLine", CbwCall::DBitOut, 5, true, "Error from cbDBitOut, SetDoutLine",
     "digital line 5 (status lamp)"},
    // Every line of the port at once, while the stage is on: one failure, one message,
    // which asks for the instrument to be switched off.
    {"EveryDigitalLine", CbwCall::DBitOut, -1, true,
     "Error from cbDBitOut, SetDoutLine\r\nThe heater could not be switched off: switch the Conduvant off "
     "now!",
     "digital line 4 (heater power stage B)", true},
};

class DeadOutputRig : public SimulatedTestRig {
  protected:
    struct AtMessage {
        bool stageOn;
        double heaterAmps;
        short testState;
        QString text;
    };
    static AtMessage Now(const SeenPrompt& p) {
        return {StageOn(), Sim::TheInstrument().Now().heaterAmps, gTestState, p.text};
    }
    void Kill(const DeadOutputCase& c) { CbwFaults::FailNext(c.call, kDead, -1, -1, 0, c.channel); }
    // Ticks while the stage is watched: true when it closed at any of them (when the lines
    // hold it on, when current flowed).
    bool StageClosesWithin(int ticks, bool stuck = false) {
        bool closed = false;
        for (int tick = 0; tick < ticks; ++tick) {
            Tick();
            closed = closed || (stuck ? Sim::TheInstrument().Now().heaterAmps > 0.001 : StageOn());
        }
        return closed;
    }

    ScopedCbwFaults faults_;
};

class DeadOutput : public DeadOutputRig, public testing::WithParamInterface<DeadOutputCase> {};

TEST_P(DeadOutput, KeepsTheHeaterOffUntilItAnswersAgain) {
    const DeadOutputCase& c = GetParam();
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message) atMessages.push_back(Now(p));
    };

    // The test that meets it.
    if (!c.metWhileHeating) Kill(c);
    PressStart();
    prompt_.ExpectMsgBox(c.message);
    if (c.metWhileHeating) {
        ASSERT_LT(TickUntil([] { return gTestState == 2; }), 3 * 3600);
        ASSERT_TRUE(StageOn());
        Kill(c);
    }
    TickUntil([this] { return prompt_.AllAnswered(); }, 600);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 2u) << "the baseline warning, then the fault";
    const AtMessage& told = atMessages.back();
    EXPECT_EQ(told.text, c.message);
    EXPECT_EQ(told.stageOn, c.stageStuck);
    EXPECT_LT(told.heaterAmps, 0.001);
    if (!(c.call == CbwCall::AOut && c.channel == 0)) {
        EXPECT_LT(std::fabs(HeaterDrive()), 0.001) << "the drive at 0 V";
    }
    EXPECT_EQ(told.testState, -2);

    // The ready state with the output still dead: nothing more to tell, nothing heats.
    EXPECT_FALSE(StageClosesWithin(10, c.stageStuck));
    EXPECT_EQ(atMessages.size(), 2u);
    EXPECT_EQ(gTestState, -2);

    // Each Start tries it again and is refused, naming it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        prompt_.ExpectMsgBox(kRefusal, Vb::vbOK, Vb::vbExclamation, "Heater Output Error");
        gbStartRequest = true;
        EXPECT_FALSE(StageClosesWithin(10, c.stageStuck));
        ASSERT_TRUE(prompt_.AllAnswered()) << "attempt " << attempt;
        EXPECT_TRUE(atMessages.back().text.contains(c.output)) << atMessages.back().text.toStdString();
        EXPECT_EQ(atMessages.back().stageOn, c.stageStuck);
        EXPECT_EQ(gTestState, -2);
    }
    EXPECT_EQ(atMessages.size(), 4u) << "one message per attempt";
    EXPECT_EQ(TestLogLines().filter(kRefusal).size(), 2);

    // The output answers again: a test runs.
    CbwFaults::Heal(c.call);
    PressStart();
    ASSERT_LT(TickUntil([] { return gTestState == 2; }, 3600), 3600);
    EXPECT_TRUE(StageOn());
    EXPECT_GT(Sim::TheInstrument().Now().heaterAmps, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Faults, DeadOutput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DeadOutputCase>& info) { return info.param.name; });

// The stage's hold line dies while the stage is on: the test runs on until the ready
// state switches the stage off, which the line refuses. The drive goes to 0 V, so no
// current flows, and the message asks the operator to switch the instrument off.
using DeadOutputAtTheEnd = DeadOutputRig;

TEST_F(DeadOutputAtTheEnd, AStageThatCannotBeSwitchedOffAsksForTheInstrumentOff) {
    PressStart();
    ASSERT_LT(TickUntil([] { return gTestState == 2; }), 3 * 3600);
    CbwFaults::FailNext(CbwCall::DBitOut, kDead, -1, -1, 0, 4);
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) { atMessages.push_back(Now(p)); };
    prompt_.ExpectMsgBox("Error from cbDBitOut, SetDoutLine");
    TickUntil([this] { return prompt_.AllAnswered(); }, 3 * 3600);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_TRUE(atMessages[0].stageOn) << "the line holds the stage";
    EXPECT_LT(atMessages[0].heaterAmps, 0.001);
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(atMessages[0].testState, -2);
    EXPECT_TRUE(atMessages[0].text.contains("switch the Conduvant off now!"))
        << atMessages[0].text.toStdString();
}

// After an over-temperature abort nothing drives the heater again in the test that ended,
// and the core that stays hot is told once.
class OverTemperatureAbort : public SimulatedTestRig {
  protected:
    void TearDown() override {
        Sim::TheInstrument().SetTcSource(1, nullptr);
        SimulatedTestRig::TearDown();
    }
    // Counts of every write to the heater drive since the faults' log was cleared.
    static std::vector<int> DriveWrites() {
        std::vector<int> counts;
        for (const QString& line : CbwFaults::Log()) {
            const QStringList f = line.split(' ');
            if (f.size() == 5 && f[0] == "cbAOut" && f[2] == "0") counts.push_back(f[4].toInt());
        }
        return counts;
    }
    static int ZeroVoltCounts() {
        unsigned short counts = 0;
        cbFromEngUnits(0, BIP10VOLTS, 0.0f, &counts);
        return counts;
    }
    ScopedCbwFaults faults_;
};

TEST_F(OverTemperatureAbort, NothingDrivesTheHeaterAfterTheSafeStateAndTheCoreIsToldOnce) {
    PressStart();
    ASSERT_LT(TickUntil([] { return gTestState == 2; }), 3 * 3600);
    TickUntil([] { return false; }, 30);
    ASSERT_GT(HeaterDrive(), 1.0);

    // The drive no longer follows its command (the current reads three times what it
    // should), and the core reads far above its limit from now on.
    Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 3, 0});
    Sim::TheInstrument().SetTcSource(1, [] { return std::optional<double>(160.0); });
    size_t writesAtMessage = 0;
    bool safeAtMessage = false;
    prompt_.onPrompt = [&](const SeenPrompt&) {
        writesAtMessage = DriveWrites().size();
        safeAtMessage = !StageOn() && std::fabs(HeaterDrive()) < 0.001 && gCurrentCmd == 0;
        Sim::TheInstrument().SetHeaterSenseErrors({});  // only the tick of the abort reads it
    };
    prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");
    TickUntil([this] { return prompt_.AllAnswered(); }, 10);
    ASSERT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(safeAtMessage);

    // 40 ticks in the ready state with the core still hot: no further drive write, no
    // further message.
    for (int tick = 0; tick < 40; ++tick) Tick();
    const std::vector<int> writes = DriveWrites();
    ASSERT_GE(writes.size(), writesAtMessage);
    for (size_t i = writesAtMessage; i < writes.size(); ++i)
        EXPECT_EQ(writes[i], ZeroVoltCounts()) << "write " << i << " after the abort";
    for (const int counts : writes) EXPECT_GE(counts, ZeroVoltCounts()) << "a negative current command";
    EXPECT_EQ(gCurrentCmd, 0.0f);
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(TestLogLines().filter("Computed Tj temperature exceeds maximum limit!").size() +
                  TestLogLines().filter("Core temperature exceeds maximum limit!").size(),
              1)
        << "the message's text is in the test log once";

    // Cooled, and hot again: told again.
    Sim::TheInstrument().SetTcSource(1, nullptr);
    for (int tick = 0; tick < 5; ++tick) Tick();
    Sim::TheInstrument().SetTcSource(1, [] { return std::optional<double>(160.0); });
    prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");
    for (int tick = 0; tick < 10; ++tick) Tick();
    EXPECT_TRUE(prompt_.AllAnswered());
}

// A start with the core above its limit ends in its first state: the rest of that state
// runs no further, so the test never moves on from the ready state it was put back to.
TEST_F(OverTemperatureAbort, AStartWithTheCoreAboveItsLimitGoesNoFurther) {
    Sim::TheInstrument().SetTcSource(1, [] { return std::optional<double>(160.0); });
    prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");
    for (int tick = 0; tick < 6; ++tick) Tick();  // told once in the ready state
    ASSERT_TRUE(prompt_.AllAnswered());
    PressStart();
    prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");
    std::vector<short> states;
    for (int tick = 0; tick < 10; ++tick) {
        Tick();
        states.push_back(gTestState);
    }
    EXPECT_TRUE(prompt_.AllAnswered());
    for (const short state : states) EXPECT_LT(state, 0) << "the test went past its first state";
    EXPECT_EQ(states.back(), -2);
    EXPECT_TRUE(TestLogLines().filter("GateControl1: ").isEmpty()) << "the test moved on after its abort";
    EXPECT_FALSE(StageOn());
}

}  // namespace
