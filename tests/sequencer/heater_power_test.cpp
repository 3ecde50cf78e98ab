#include "sequencer/heater_power.h"

#include <gtest/gtest.h>

#include "core/data_services.h"
#include "tests/sequencer/heater_rig.h"

using modUtils::HeaterPowerOnOff;
using modUtils::SetHeatersLine;
using modUtils::StatusLamp;

// ---- The rules as values ----------------------------------------------------------

struct HeatersLineCase {
    const char* name;
    bool requested;
    float powerCmd;
    short testState;
    bool expected;
};

TEST(HeatersLineState, FollowsTheRequestOnlyWithinThePowerLimitAndOutsideTheReadyState) {
    const HeatersLineCase cases[] = {
        {"on at 400 W keeps it", true, 400.0f, 2, true},
        {"on at 401 W forces it off", true, 401.0f, 2, false},
        {"on just above 400 W forces it off", true, 400.01f, 2, false},
        {"on in the ready state forces it off", true, 0.0f, -2, false},
        {"on while initialising", true, 0.0f, -1, true},
        {"off stays off", false, 100.0f, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modUtils::HeatersLineState(c.requested, c.powerCmd, c.testState), c.expected) << c.name;
}

struct LampCase {
    const char* name;
    modUtils::LampInputs in;
    bool lampLine;
    bool labelVisible;
    std::optional<int> boxColour;
};

TEST(StatusLampCues, LampLabelAndSurfaceBoxByPhase) {
    using In = modUtils::LampInputs;
    // lampOn, off, testState, boxTicked, baseline, surface, evalNeeded, grade, calDue
    const LampCase cases[] = {
        {"test, on phase: lamp lit, all current", In{true, false, 2}, true, false, 0},
        {"test, off phase: lamp dark, box untouched", In{false, false, 2}, false, false, std::nullopt},
        {"test, put out", In{false, true, 2}, false, false, std::nullopt},
        {"ready, on phase: lamp dark", In{true, false, -2}, false, false, 0},
        {"evaluation needed in a normal test shows the label", In{true, false, 2, false, false, false, -1},
         true, true, 0},
        {"evaluation needed in a baseline test", In{true, false, 2, false, true, false, -1}, true, false, 0},
        {"evaluation needed in a surface test", In{true, false, 2, false, false, true, -1}, true, false, 0},
        {"grade B shows the label", In{true, false, 2, false, true, false, 0, 1}, true, true, 0},
        {"calibration due shows the label", In{true, false, -2, false, false, false, 0, 0, 1}, false, true,
         0},
        {"ready, evaluation needed, box unticked: red", In{true, false, -2, false, false, false, -1}, false,
         true, 255},
        {"ready, evaluation needed, box ticked: black", In{true, false, -2, true, false, false, -1}, false,
         true, 0},
        {"ready, off phase with the cue: black, label hidden",
         In{false, false, -2, false, false, false, -1, 2, 1}, false, false, 0},
    };
    for (const auto& c : cases) {
        const modUtils::LampCues cues = modUtils::StatusLampCues(c.in);
        EXPECT_EQ(cues.lampLine, c.lampLine) << c.name;
        EXPECT_EQ(cues.outOfCalibVisible, c.labelVisible) << c.name;
        EXPECT_EQ(cues.surfaceBoxColour, c.boxColour) << c.name;
    }
}

// ---- On the simulated instrument -----------------------------------------------------

using HeaterPower = HeaterRig;

TEST_F(HeaterPower, SwitchingOnPulsesLine3AroundLine4) {
    gTestState = -1;
    const qint64 start = clock.MonotonicMs();
    ASSERT_TRUE(HeaterPowerOnOff(true));
    const std::vector<LineChange> seen = Changes(start);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (LineChange{0, 3, true}));
    EXPECT_EQ(seen[1].line, 4);
    EXPECT_TRUE(seen[1].level);
    EXPECT_EQ(seen[2].line, 3);
    EXPECT_FALSE(seen[2].level);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].ms - seen[i - 1].ms, 100) << "step " << i;
        EXPECT_LT(seen[i].ms - seen[i - 1].ms, 150) << "step " << i;
    }
    EXPECT_GE(clock.MonotonicMs() - start - seen.back().ms, 300);  // 0.1 s and then 0.2 s
    EXPECT_TRUE(gbHeaterPower);
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
}

TEST_F(HeaterPower, SwitchingOffDropsLine4ThenTheHeatersLineThenTheLamp) {
    RunningTestWithStageOn();
    SetHeatersLine(true, false);
    StatusLamp(false);
    ASSERT_TRUE(Level(Sim::kHeatersLine));
    ASSERT_TRUE(Level(Sim::kLamp));
    gTestState = -2;
    const qint64 start = clock.MonotonicMs();
    ForgetChanges();
    ASSERT_TRUE(HeaterPowerOnOff(false));
    const std::vector<LineChange> seen = Changes(start);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (LineChange{0, 4, false}));
    EXPECT_EQ(seen[1].line, 6);
    EXPECT_EQ(seen[2].line, 5);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_FALSE(seen[i].level);
        EXPECT_GE(seen[i].ms - seen[i - 1].ms, 100) << "step " << i;
        EXPECT_LT(seen[i].ms - seen[i - 1].ms, 150) << "step " << i;
    }
    EXPECT_FALSE(gbHeaterPower);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(TestLogLines("Heaters turned OFF").size(), 1);
}

TEST_F(HeaterPower, AnUnlatchedDoorRefusesSwitchingOnAndLeavesTheStageLines) {
    SysParams[kSp_EnclosureSensor] = 1.0;
    modDasCalls::InitializeDAS();  // finds the door's board
    Sim::Faults faults;
    faults.doorOpen = true;
    Sim::TheInstrument().SetFaults(faults);
    gTestState = -2;  // in the ready state the refusal shows no dialog
    ForgetChanges();
    EXPECT_FALSE(HeaterPowerOnOff(true));
    EXPECT_TRUE(Changes().empty());
    EXPECT_FALSE(Level(Sim::kStageA));
    EXPECT_FALSE(Level(Sim::kStageB));
    EXPECT_FALSE(gbHeaterPower);
}

TEST_F(HeaterPower, ALatchedDoorLetsTheStageOn) {
    SysParams[kSp_EnclosureSensor] = 1.0;
    modDasCalls::InitializeDAS();
    gTestState = -1;
    EXPECT_TRUE(HeaterPowerOnOff(true));
    EXPECT_TRUE(Level(Sim::kStageB));
    EXPECT_TRUE(gbHeaterPower);
}

struct SetHeatersCase {
    const char* name;
    bool lineBefore;
    bool request;
    bool force;
    float powerCmd;
    short testState;
    bool lineAfter;
    const char* logged;  // nullptr: no heaters record
};

TEST_F(HeaterPower, HeatersLineWritesAndLogsOnlyOnAChange) {
    const SetHeatersCase cases[] = {
        {"on at 400 W", false, true, false, 400.0f, 2, true, "Heaters turned ON"},
        {"on at 401 W with the line on", true, true, false, 401.0f, 2, false, "Heaters turned OFF"},
        {"on at 401 W with the line off", false, true, false, 401.0f, 2, false, nullptr},
        {"off, not forced, already off", false, false, false, 0.0f, 2, false, nullptr},
        {"off, forced, already off", false, false, true, 0.0f, 2, false, nullptr},
        {"on in the ready state", false, true, true, 0.0f, -2, false, nullptr},
        {"on, forced, already on", true, true, true, 100.0f, 2, true, nullptr},
    };
    for (const auto& c : cases) {
        gTestState = 2;
        gPowerCmd = 0;
        SetHeatersLine(c.lineBefore, true);
        ASSERT_EQ(Level(Sim::kHeatersLine), c.lineBefore) << c.name;
        const int onBefore = TestLogLines("Heaters turned ON").size();
        const int offBefore = TestLogLines("Heaters turned OFF").size();
        gPowerCmd = c.powerCmd;
        gTestState = c.testState;
        SetHeatersLine(c.request, c.force);
        EXPECT_EQ(Level(Sim::kHeatersLine), c.lineAfter) << c.name;
        EXPECT_EQ(Level(Sim::kHeatersLineNot), !c.lineAfter) << c.name;
        EXPECT_EQ(gbHeatersOn, c.lineAfter) << c.name;
        const int on = TestLogLines("Heaters turned ON").size() - onBefore;
        const int off = TestLogLines("Heaters turned OFF").size() - offBefore;
        if (!c.logged) {
            EXPECT_EQ(on + off, 0) << c.name;
        } else {
            EXPECT_EQ(on, QString(c.logged).endsWith("ON") ? 1 : 0) << c.name;
            EXPECT_EQ(off, QString(c.logged).endsWith("OFF") ? 1 : 0) << c.name;
        }
    }
}

TEST_F(HeaterPower, TheLampBlinksEverySecondTickInATestAndStaysDarkWhenReady) {
    struct Phase {
        short testState;
        std::vector<bool> lit;  // line 5 after each tick
    };
    const Phase phases[] = {{2, {true, false, true, false}}, {-2, {false, false, false, false}}};
    for (const Phase& p : phases) {
        gTestState = p.testState;
        StatusLamp(true);
        for (size_t tick = 0; tick < p.lit.size(); ++tick) {
            StatusLamp(false);
            EXPECT_EQ(Level(Sim::kLamp), p.lit[tick]) << "state " << p.testState << " tick " << tick;
        }
    }
    gTestState = 2;
    StatusLamp(false);
    ASSERT_TRUE(Level(Sim::kLamp));
    StatusLamp(true);
    EXPECT_FALSE(Level(Sim::kLamp));
}

TEST_F(HeaterPower, TheReadyStateBlinksTheCalibrationCuesOnTheWindow) {
    gTestState = -2;
    gSurfaceEval = {-1, 0};
    window.controls.SetValue(MainCtl::SurfaceTestCheckBox, 0);
    StatusLamp(false);
    EXPECT_TRUE(window.controls.Visible(MainCtl::LblOutOfCalib));
    EXPECT_TRUE(window.log().Strings().contains("SetForeColor(SurfaceTestCheckBox, 255)"));
    window.log().Clear();
    StatusLamp(false);
    EXPECT_FALSE(window.controls.Visible(MainCtl::LblOutOfCalib));
    EXPECT_TRUE(window.log().Strings().contains("SetForeColor(SurfaceTestCheckBox, 0)"));
    EXPECT_FALSE(Level(Sim::kLamp));
}
