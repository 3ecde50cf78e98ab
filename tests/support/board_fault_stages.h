#pragma once
// A board failure met at each stage of a test, as both programs' tables of them check it: when
// the first message shows, the heater is off and the test over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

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

}  // namespace BoardFaultStages
