#pragma once
// A board failure met at each stage of a test, as both programs' tables of them check it: when
// the first message shows, the heater is off and the test over.
//
// A failure of the heaters line met by the head check at a test's start, which switches the line
// off (a PCM test's start switched it on for the bake), ends the test there, and it stays ended:
// told once, with the heater safe and the test over; in that tick and the 60 after it no step of
// the test runs (the test log records no state change but to the ready state), the stage stays
// off and the drive at 0 V. A line dead for good cannot be switched off: the message asks for
// the instrument to be switched off, and where the dead output holds the stage's lines too (the
// older module's one port) what counts is that no current flows.
//
// The road class of that check (a rig) provides: prompt_, StartAPcmTest() (the operator's
// Start), FailTheHeatersLineFromItsSwitchOff(times) (the line's writes fail from the next that
// switches it off; times < 0: for good), HeatersLineFault() (the message's start),
// kDeadLineHoldsTheStage, HeatersLineOn(), StageOn(), HeaterDrive(), TestLogLines() and
// RunUntilDone(done, seconds) (lets the program run until done() holds between two ticks or the
// seconds have passed).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "tests/support/test_env.h"

namespace BoardFaultStages {

// The test states a fault is met in.
inline constexpr short kStages[] = {-1, 0, 1, 2, 3, 4};

// What the heater does and what the program holds as the operator reads a message.
struct AtMessage {
    bool stageOn;
    bool heatersLine;
    float currentCmd;
    double drive;
    short testState;
};

inline void ExpectTheHeaterOffAndTheTestOver(const AtMessage& first) {
    EXPECT_FALSE(first.stageOn);
    EXPECT_FALSE(first.heatersLine);
    EXPECT_EQ(first.currentCmd, 0.0f);
    EXPECT_LT(std::fabs(first.drive), 0.001);
    EXPECT_EQ(first.testState, -2);
}

// "<case>InState<state>", a state below 0 as "Minus<n>".
template <class Case>
std::string CaseInStateName(const testing::TestParamInfo<std::tuple<Case, short>>& info) {
    const short stage = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "InState" + (stage < 0 ? "Minus" : "") +
           std::to_string(std::abs(stage));
}

// How the heaters line fails the head check.
struct HeadCheckCase {
    const char* name;
    int times;  // the line's writes that fail; < 0: every one
};
inline void PrintTo(const HeadCheckCase& c, std::ostream* os) { *os << c.name; }
inline std::string HeadCheckCaseName(const testing::TestParamInfo<HeadCheckCase>& info) {
    return info.param.name;
}

inline const HeadCheckCase kHeadCheckCases[] = {
    {"DeadLine", -1},
    {"LineFailingOnceThenWorking", 1},
};

template <class Road>
class FaultInTheHeadCheckTest : public Road, public testing::WithParamInterface<HeadCheckCase> {
  protected:
    void CheckTheTestStaysEnded() {
        const bool dead = this->GetParam().times < 0;
        this->StartAPcmTest();
        this->RunUntilDone([] { return gTestState == 0; }, 600);
        ASSERT_EQ(gTestState, 0);
        ASSERT_TRUE(this->HeatersLineOn()) << "the bake's start switched it on";
        ASSERT_TRUE(this->prompt_.AllAnswered());

        std::vector<AtMessage> told;
        QStringList texts;
        this->prompt_.onPrompt = [this, &told, &texts](const SeenPrompt& p) {
            told.push_back(
                {this->StageOn(), this->HeatersLineOn(), gCurrentCmd, this->HeaterDrive(), gTestState});
            texts << p.text;
        };
        this->prompt_.ExpectMsgBox(this->HeatersLineFault());
        const qsizetype logBefore = this->TestLogLines().size();
        this->FailTheHeatersLineFromItsSwitchOff(this->GetParam().times);
        // The tick of the start meets it.
        this->RunUntilDone([&told] { return !told.empty(); }, 5);
        ASSERT_TRUE(this->prompt_.AllAnswered()) << "the head check switched nothing";
        const auto powered = [this, dead] {
            return dead && Road::kDeadLineHoldsTheStage ? Sim::TheInstrument().Now().heaterAmps > 0.0
                                                        : this->StageOn();
        };
        std::set<short> states;
        bool heated = false;
        const auto look = [&] {
            states.insert(gTestState);
            heated = heated || powered() || std::fabs(this->HeaterDrive()) > 0.001;
            return false;
        };
        look();
        this->RunUntilDone(look, 60);
        look();

        ASSERT_EQ(told.size(), 1u);
        if (dead) {
            EXPECT_EQ(told[0].testState, -2);
            EXPECT_EQ(told[0].currentCmd, 0.0f);
            EXPECT_LT(std::fabs(told[0].drive), 0.001);
            if (!Road::kDeadLineHoldsTheStage) {
                EXPECT_FALSE(told[0].stageOn);
            }
            EXPECT_TRUE(texts[0].contains("switch the Conduvant off now!")) << texts[0].toStdString();
        } else {
            ExpectTheHeaterOffAndTheTestOver(told[0]);
        }
        EXPECT_EQ(states, std::set<short>{-2});
        EXPECT_FALSE(heated);
        for (const QString& line : this->TestLogLines().mid(logBefore).filter("Teststate changed from"))
            EXPECT_TRUE(line.contains("to -2")) << line.toStdString();
    }
};

}  // namespace BoardFaultStages
