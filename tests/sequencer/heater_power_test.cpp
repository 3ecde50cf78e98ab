/*
 * Checks the heater output procedures in two layers. The pure rules, HeatersLineState and
 * StatusLampCues, are checked as tables of values. The switching procedures run on HeaterRig,
 * which records each change of the stage, heaters and lamp lines with its virtual-clock time, so
 * the order and spacing of steps can be checked. The switch-off paths are parameterised and
 * compared with the board-call log captured through CbwFaults, including a refused line write. The
 * door sensor, logging the heaters line only on a change, the lamp's blink and the ready-state
 * calibration cues close the file.
 */
#include "sequencer/heater_power.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <ostream>

#include "core/data_services.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "instrument/pressure/contact_pressure.h"
#include "sequencer/termination.h"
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

// The cases pin the edges of the rule: 400 W keeps the line but 400.01 W forces it off, and the
// ready state -2 forces it off while initialising (-1) still follows the request.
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
    // std::nullopt means the phase sets no colour at all, which differs from 0 (black) or 255
    // (red).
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
    // One StatusLampCues call per case is checked on all three cues, so a change to any single cue
    // rule fails here.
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
    // Change times are taken relative to this instant, so the first change must fall at 0 ms.
    const qint64 start = clock.MonotonicMs();
    ASSERT_TRUE(HeaterPowerOnOff(true));
    const std::vector<LineChange> seen = Changes(start);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (LineChange{0, 3, true}));
    EXPECT_EQ(seen[1].line, 4);
    EXPECT_TRUE(seen[1].level);
    EXPECT_EQ(seen[2].line, 3);
    EXPECT_FALSE(seen[2].level);
    // Each gap must be at least 100 ms and under 150 ms, so a missing or doubled wait fails the
    // test.
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].ms - seen[i - 1].ms, 100) << "step " << i;
        EXPECT_LT(seen[i].ms - seen[i - 1].ms, 150) << "step " << i;
    }
    // After the last line change the procedure still waits at least 300 ms before it returns.
    EXPECT_GE(clock.MonotonicMs() - start - seen.back().ms, 300);  // 0.1 s and then 0.2 s
    EXPECT_TRUE(gbHeaterPower);
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
}

TEST_F(HeaterPower, SwitchingOffDropsLine4ThenTheHeatersLineThenTheLamp) {
    // The stage, the heaters line and the lit lamp are all set up first, so the switch-off has all
    // three to drop.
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

// Every switch-off of the heater writes the board layer's one table of safe writes in its order:
// the drive to 0 V, then the stage's hold line, the heater enable, the stage's pre-charge line and
// the enable's complement (a line already at its safe level is not written again); a test's end
// leaves the stage to the ready state. The stage's relay is given its 0.1 s before the heater
// enable follows, the drive gone to 0 V before any relay.
struct SwitchOffRoad {
    const char* name;
    std::function<void()> off;
    QStringList writes;  // "drive <volts>", "line <n> <level>" of the heater's outputs
    bool stage;          // the power stage switched off, a relay step before the heater enable
};
void PrintTo(const SwitchOffRoad& r, std::ostream* os) { *os << r.name; }

class HeaterSwitchOff : public HeaterRig, public testing::WithParamInterface<SwitchOffRoad> {
  protected:
    // A test heating: the power stage on, the heaters line on, the drive at 2 A.
    void HeaterDrivenInATest() {
        RunningTestWithStageOn();
        SetHeatersLine(true, false);
        float amps = 2.0f;
        modUtils::WriteAnalogCommand(amps, 0);
        // The drive must really be on here, or the check that the switch-off undoes it would pass
        // without doing anything.
        ASSERT_TRUE(modDasCalls::HeaterDriven());
    }
};

TEST_P(HeaterSwitchOff, WritesTheTableOfSafeWritesInItsOrder) {
    const SwitchOffRoad& road = GetParam();
    HeaterDrivenInATest();
    CbwFaults::KeepLog();
    CbwFaults::Clear();
    // From here on, the board-call log and the line records cover only the switch-off.
    ForgetChanges();
    const qint64 start = clock.MonotonicMs();
    road.off();
    QStringList writes;
    for (const QString& call : CbwFaults::Log()) {
        const QStringList a = call.split(' ');
        // The drive is the cbAOut on channel 0, and its count is turned back into volts.
        if (a[0] == "cbAOut" && a[2] == "0")
            writes << "drive " + QString::number(CountsToVolts(a[4].toInt()));
        if (a[0] == "cbDBitOut" && a[1] == "0" && a[3] != "5") writes << "line " + a[3] + " " + a[4];
    }
    CbwFaults::DropLog();
    EXPECT_EQ(writes, road.writes);
    EXPECT_FALSE(modDasCalls::HeaterDriven());
    EXPECT_EQ(Sim::TheInstrument().Now().stageOn, !road.stage);
    const std::vector<LineChange> seen = Changes(start);
    // Returns when the line first changed, or -1 if it never changed.
    const auto at = [&seen](int line) {
        for (const LineChange& c : seen)
            if (c.line == line) return c.ms;
        return qint64(-1);
    };
    ASSERT_GE(at(6), 0) << "the heater enable stayed on";
    if (road.stage) {
        EXPECT_EQ(at(4), 0) << "the hold line at once after the drive";
        EXPECT_GE(at(6) - at(4), 100) << "the stage's relay step";
    } else {
        EXPECT_EQ(at(6), 0);
    }
    EXPECT_EQ(TestLogLines("Heaters turned OFF").size(), 1);
}

// A line write of the switch-off that the board refuses is told, as any refused output is: in
// the test log and to the operator, the heater made safe before the message.
TEST_P(HeaterSwitchOff, ARefusedLineWriteIsTold) {
    const SwitchOffRoad& road = GetParam();
    HeaterDrivenInATest();
    ScopedCbwFaults faults;
    // Only the next DBitOut on the heaters line fails, so the other writes of the switch-off still
    // go through.
    CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, 1, -1, 0, Sim::kHeatersLine);
    bool safeAtMessage = false;
    // Records whether, when the message appears, the heaters line is already low and the drive is
    // under 0.01 V.
    operatorPrompt.onPrompt = [&safeAtMessage](const SeenPrompt&) {
        safeAtMessage = !Level(Sim::kHeatersLine) && Sim::TheInstrument().Now().analogOut[0] < 0.01;
    };
    operatorPrompt.ExpectMsgBox("Error from cbDBitOut, SetDoutLine");
    road.off();
    EXPECT_TRUE(operatorPrompt.AllAnswered()) << "the refused write was not told";
    EXPECT_TRUE(safeAtMessage);
    EXPECT_EQ(TestLogLines("Error from cbDBitOut, SetDoutLine").size(), 1);
    EXPECT_FALSE(Level(Sim::kHeatersLine));
    EXPECT_FALSE(modDasCalls::HeaterDriven());
}

const SwitchOffRoad kSwitchOffRoads[] = {
    {"TestEnd", [] { modUtils::TerminateTest(true); }, {"drive 0", "line 6 0", "line 7 1"}, false},
    {"PowerStageOff", [] { HeaterPowerOnOff(false); }, {"drive 0", "line 4 0", "line 6 0", "line 7 1"}, true},
};
INSTANTIATE_TEST_SUITE_P(Roads, HeaterSwitchOff, testing::ValuesIn(kSwitchOffRoads),
                         [](const testing::TestParamInfo<SwitchOffRoad>& info) { return info.param.name; });

TEST_F(HeaterPower, AnUnlatchedDoorRefusesSwitchingOnAndLeavesTheStageLines) {
    SysParams[kSp_EnclosureSensor] = 1.0;
    // The sensor parameter has to be set before InitializeDAS, or the door's board is not found.
    modDasCalls::InitializeDAS();  // finds the door's board
    Sim::Faults faults;
    faults.doorOpen = true;
    Sim::TheInstrument().SetFaults(faults);
    gTestState = -2;  // in the ready state the refusal shows no dialog
    ForgetChanges();
    EXPECT_FALSE(HeaterPowerOnOff(true));
    // A refusal writes no line at all, not even one that is later undone.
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
        // Each case first forces the line to lineBefore at 0 W in state 2, so it starts from a
        // known level without the 400 W limit or the ready state getting in the way.
        gTestState = 2;
        gPowerCmd = 0;
        SetHeatersLine(c.lineBefore, true);
        ASSERT_EQ(Level(Sim::kHeatersLine), c.lineBefore) << c.name;
        // Records are counted before and after the call, so only the records of this case count.
        const int onBefore = TestLogLines("Heaters turned ON").size();
        const int offBefore = TestLogLines("Heaters turned OFF").size();
        gPowerCmd = c.powerCmd;
        gTestState = c.testState;
        // For example, "on at 401 W with the line on": 401 W forces the line off, which is a
        // change, so one OFF record is written. With the line already off nothing changes and
        // nothing is logged.
        SetHeatersLine(c.request, c.force);
        EXPECT_EQ(Level(Sim::kHeatersLine), c.lineAfter) << c.name;
        EXPECT_EQ(Level(Sim::kHeatersLineNot), !c.lineAfter) << c.name;
        EXPECT_EQ(gbHeatersOn, c.lineAfter) << c.name;
        const int on = TestLogLines("Heaters turned ON").size() - onBefore;
        const int off = TestLogLines("Heaters turned OFF").size() - offBefore;
        if (!c.logged) {
            EXPECT_EQ(on + off, 0) << c.name;
        } else {
            // The ending of the expected text decides which of the two counts must be 1.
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
        // A true argument puts the lamp out, as the last steps show. Each phase starts from that,
        // so in state 2 the first false tick lights the lamp.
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
    // Evaluation is needed (-1) and the surface box is unticked, so the first ready tick shows the
    // label and colours the box red (255).
    gSurfaceEval = {-1, 0};
    window.controls.SetValue(MainCtl::SurfaceTestCheckBox, 0);
    StatusLamp(false);
    EXPECT_TRUE(window.controls.Visible(MainCtl::LblOutOfCalib));
    EXPECT_TRUE(window.log().Strings().contains("SetForeColor(SurfaceTestCheckBox, 255)"));
    // The log is cleared so the next check sees only the second tick, which hides the label and
    // turns the box black while the lamp stays dark.
    window.log().Clear();
    StatusLamp(false);
    EXPECT_FALSE(window.controls.Visible(MainCtl::LblOutOfCalib));
    EXPECT_TRUE(window.log().Strings().contains("SetForeColor(SurfaceTestCheckBox, 0)"));
    EXPECT_FALSE(Level(Sim::kLamp));
}
