// The heater power loop and the equilibrium test on the sequencer's globals, with the
// simulated boards behind the heater drive.
#include "sequencer/power_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/vb_format.h"
#include "sequencer/equilibrium.h"
#include "sequencer/power_law.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/das_test_env.h"

using namespace modControl;

namespace {

class PowerLoopTest : public DasTest {
  protected:
    void SetUp() override {
        DasTest::SetUp();
        ResetPowerLoopGlobals();
        ResetReadSetProcessingGlobals();
    }
    void SetCore(float tc1, float target) {
        for (int row = 0; row <= 5; ++row) gReadings[1][row] = tc1;
        gTc1Target = target;
        gTslope = target - tc1;
    }
    FakeTestData data_;
};

void SetBatch(const QStringList& values) {
    for (int i = 0; i < values.size(); ++i) SysParams[kSp_Batch + i] = values[i];
}

}  // namespace

// The starting power of state 1: fixed for a baseline, the smaller of the ceiling and
// 300 W from 10 K below the target at a first step, otherwise scaled from the last
// test. The first step of a batch is its first usable entry.
TEST_F(PowerLoopTest, StartingPowerOfState1) {
    struct Case {
        const char* name;
        int model;
        bool baseline;
        bool pcm;
        float tslope;
        short batchIndex;  // -1: no batch
        float expected;
    };
    const Case cases[] = {
        {"BaselineFirstLine", 9121, true, false, 30, -1, 300},
        {"BaselineSecondLine", 9221, true, false, 30, -1, 500},
        // The ceiling in the first minute: (145 - 15 - Tc1) / 0.25 with Tc1 = 83 - gTslope.
        {"TenKelvinStartsAtCeiling", 9121, false, false, 10, -1, 228},
        {"BelowTenKelvinLastPower", 9121, false, false, 9.99f, -1, 50},
        {"PcmStartsAtCeiling", 9121, false, true, 5, -1, 208},
        {"FirstUsableBatchEntryAtCeiling", 9121, false, false, 12, 1, 236},
        {"FirstUsableBatchEntryCloseLastPower", 9121, false, false, 5, 1, 50},
        {"SecondBatchStepScaled", 9121, false, false, 12, 2, 50 * (40 - 10) / (20 - 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpInstrumentParams(c.model);
        ResetPowerLoopGlobals();
        ResetStateMachineGlobals();  // the core history the ceiling reads
        gMinTestTemp = 10;
        gChillerSetPt = 10;
        data_.lastTestPower = 50;
        gbBaseLineTest = c.baseline;
        gbPCMTest = c.pcm;
        gbTempBatch = c.batchIndex >= 0;
        SysParams[kSp_BatchType] = 1.0;
        SetBatch({"5", "20", "40", "0", "0", "0"});
        gBatchIndex = std::max<short>(c.batchIndex, 0);
        SetCore(83 - c.tslope, 83);
        gPowerLoop.integral = 77;
        gTestState = 1;
        PwrAdjPID(false);
        EXPECT_FLOAT_EQ(gPowerCmd, c.expected);
        EXPECT_FALSE(gPowerLoop.linearControl);
        EXPECT_EQ(gPowerHistRows, 0);
    }
}

// Ready clears the command and the per-test flags; final averaging holds the command
// and keeps the history going.
TEST_F(PowerLoopTest, ReadyClearsAndFinalAveragingHolds) {
    SetCore(80, 83);
    gPowerCmd = 150;
    gPowerLoop.integral = 40;
    gPowerLoop.initialiseDone = gPowerLoop.correctionDone = true;
    gElapsedSec = 600;
    gTestState = 4;
    PwrAdjPID(false);
    EXPECT_FLOAT_EQ(gPowerCmd, 150);
    EXPECT_EQ(gPowerHistRows, 1);
    EXPECT_FLOAT_EQ(gPowerHistory[1][3], 150);

    gTestState = -2;
    PwrAdjPID(false);
    EXPECT_FLOAT_EQ(gPowerCmd, 0);
    EXPECT_FLOAT_EQ(gPowerLoop.integral, 0);
    EXPECT_FALSE(gPowerLoop.initialiseDone);
    EXPECT_FALSE(gPowerLoop.correctionDone);
}

// The final averaging holds the median of the equilibrium search's commands, which the law's
// ticks in state 3 record and no other state's: a core reading that swings the last command
// of the search is not held.
TEST_F(PowerLoopTest, FinalAveragingHoldsTheSearchsMedianCommand) {
    gElapsedSec = 600;
    gTestState = 2;
    gPowerLoop.linearControl = gPowerLoop.linearLogged = true;
    gPowerLoop.previousPower = gPowerCmd = 50;
    gPowerLoop.integral = 25;
    SetCore(83.5f, 83);  // heating: its command is no part of the search
    PwrAdjPID(false);
    const float heating = gPowerCmd;

    gTestState = 3;
    std::vector<float> commands;
    for (float core : {83.02f, 82.98f, 83.01f, 82.97f, 83.03f, 83.0f, 82.9f}) {  // ends reading low
        SetCore(core, 83);
        PwrAdjPID(false);
        commands.push_back(gPowerCmd);
    }
    const float last = gPowerCmd;
    std::vector<float> sorted = commands;
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2];
    ASSERT_GT(last - median, 0.5f) << "the last command swings high with its low reading";
    commands.insert(commands.begin(), heating);
    std::sort(commands.begin(), commands.end());
    ASSERT_NE(median, (commands[3] + commands[4]) / 2) << "the heating tick's command would move it";

    gTestState = 4;
    HoldPowerForAveraging();
    EXPECT_FLOAT_EQ(gPowerCmd, median);
    EXPECT_FLOAT_EQ(gPowerLoop.previousPower, median);
    SetCore(82.9f, 83);
    PwrAdjPID(false);
    EXPECT_FLOAT_EQ(gPowerCmd, median) << "held through the averaging";
}

// Every road that commands heater power stays within the ceiling of its moment and on the floor:
// a test's start, a batch step's start scaled from a last test at the model's maximum, the law
// while heating and while waiting for the chiller, the equilibrium search's halving toward a
// command from before the ceiling fell, and the power held through the averaging from a search
// under a higher ceiling (the core cooler) or below the floor. A stack of 1 K/W from the core to
// the coolant at 10 °C keeps every ceiling at 135 W, under the 300 W the roads would command; on a
// stack of 0.3 K/W a batch step just begun is held under its own state's ceiling (the margin of a
// core still rising), lower than the search's.
TEST_F(PowerLoopTest, EveryPowerStaysWithinTheCeilingOfItsMoment) {
    struct Road {
        const char* name;
        short state;
        bool linear;
        float tslope;        // K below the target
        float command;       // before the tick: the law's last, or every command of the search
        bool floor = false;  // the road would command less than the floor
        float netR = 1;      // K/W from the core to the coolant
    };
    const Road roads[] = {
        {"TestStart", 1, false, 12, 0},
        {"BatchStepStartOnALowResistance", 1, false, 5, 0, false, 0.3f},
        {"PcmStart", 1, false, 5, 0},
        {"BatchStepStart", 1, false, 5, 0},
        {"HeatingBeforeTheLaw", 2, false, 12, 300},
        {"HeatingUnderTheLaw", 2, true, 0.5f, 300},
        {"WaitingForTheChiller", 20, true, 0.5f, 300},
        {"SearchHalvingTowardAnOldCommand", 3, true, 0, 300},
        {"AveragingAboveTheCeiling", 4, true, 0, 300},
        {"AveragingUnderTheFloor", 4, true, 0, 1, true},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        SetUpInstrumentParams(9121);
        ResetPowerLoopGlobals();
        ResetStateMachineGlobals();  // the core history the ceiling reads
        gChillerSetPt = 10;
        data_.lastTestPower = 300;
        gbPCMTest = std::string(r.name) == "PcmStart";
        gbTempBatch = std::string(r.name).rfind("BatchStepStart", 0) == 0;
        SysParams[kSp_BatchType] = 1.0;
        SetBatch({"50", "60", "0", "0", "0", "0"});
        gBatchIndex = gbTempBatch ? 1 : 0;
        SetCore(85 - r.tslope, 85);
        gNetRTotal = r.netR;
        gTestState = r.state;
        gElapsedSec = 600;
        gPowerLoop.correctionDone = true;  // no look at the sample temperature in this tick
        gPowerLoop.linearControl = gPowerLoop.linearLogged = r.linear;
        gPowerCmd = gPowerLoop.previousPower = r.command;
        // The law's own command (2 W per K·s of integral) over the ceiling; in the search under it,
        // its halving toward the old command over it.
        gPowerLoop.integral = r.state == 3 ? 30 : 100;
        if (r.state == 4) {
            gPowerLoop.searchCommands.Clear();
            for (int i = 0; i < 10; ++i) gPowerLoop.searchCommands.Add(r.command);
            HoldPowerForAveraging();
        } else {
            PwrAdjPID(false);
        }
        const float ceiling = CeilingOfState(r.state == 4 ? 3 : r.state, gPowerLoop.linearControl);
        ASSERT_LT(ceiling, 250);
        EXPECT_GE(gPowerCmd, PowerLaw::kMinPower);
        EXPECT_LE(gPowerCmd, ceiling);
        EXPECT_FLOAT_EQ(gPowerCmd, r.floor ? PowerLaw::kMinPower : ceiling);
        if (r.state >= 2) {
            EXPECT_FLOAT_EQ(gPowerLoop.previousPower, gPowerCmd);
        }
        gbPCMTest = gbTempBatch = false;
        gNetRTotal = 0;
    }
}

// The initialising call re-bases the integral once per test.
TEST_F(PowerLoopTest, InitialiseOncePerTest) {
    SetCore(80, 83);
    gPowerCmd = 150;
    gTestState = 2;
    PwrAdjPID(true);
    EXPECT_FLOAT_EQ(gPowerLoop.integral, (150 - 30 * 3) / 2.0f);
    SetCore(70, 83);
    PwrAdjPID(true);
    EXPECT_FLOAT_EQ(gPowerLoop.integral, (150 - 30 * 3) / 2.0f);
    EXPECT_FLOAT_EQ(gPowerCmd, 150);
}

// Stage 2 below 10 K: the law takes over without a jump, and the start is logged.
TEST_F(PowerLoopTest, LinearControlStartsInStage2) {
    SetCore(75, 83);
    gPowerCmd = 200;
    gPowerLoop.previousPower = 200;
    gElapsedSec = 20;
    gStateTicks[2 + 5] = 16;  // 20 s
    gTestState = 2;
    PwrAdjPID(false);
    EXPECT_TRUE(gPowerLoop.linearControl);
    EXPECT_TRUE(gPowerLoop.linearLogged);
    EXPECT_NEAR(gPowerCmd, 200, 1e-3);
    EXPECT_EQ(gPowerHistRows, 1);
    const QByteArray log = ReadBytes(gsLogPath + "TestLog.txt");
    EXPECT_TRUE(log.contains("Starting Linear Control in TestState 2")) << log.toStdString();
}

// Core or computed heater temperature over its limit ends the test before anything
// else, with the heater drive at 0 and the operator told why.
TEST_F(PowerLoopTest, OverTemperatureEndsTheTest) {
    struct Case {
        const char* name;
        float tc1;
        float power;
        bool baseline;
        const char* text;
    };
    const Case cases[] = {
        {"Core", 100.01f, 0, false,
         "Error: Core temperature exceeds maximum limit!\r\nTest has been aborted!"},
        {"ComputedTj", 90, 220.1f, false,
         "Error: Computed Tj temperature exceeds maximum limit!\r\nTest has been aborted!"},
        {"Baseline", 100.01f, 0, true,
         "Error: Core temperature exceeds maximum limit!\r\nPossible cause: failing to use water droplet or "
         "bad head alignment in Baseline Test.\r\nTest has been aborted!"},
    };
    StartBoards();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbBaseLineTest = c.baseline;
        SetCore(c.tc1, 83);
        gPowerReadings[2] = c.power;
        gPowerCmd = 150;
        gCurrentCmd = 3;
        gTestState = 3;
        prompt_.ExpectMsgBox(c.text, Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");
        PwrAdjPID(false);
        ASSERT_TRUE(prompt_.AllAnswered());
        ASSERT_FALSE(prompt_.Seen().empty());
        EXPECT_EQ(prompt_.Seen().back().text.toStdString(), c.text);
        EXPECT_EQ(gTestState, -2);
        EXPECT_FLOAT_EQ(gPowerCmd, 150);  // the loop did not run
        EXPECT_EQ(gDasState.aout[0], 0.0f);
    }
}

TEST_F(PowerLoopTest, AtTheLimitsIsNoOverTemperature) {
    SetCore(100, 83);         // core 4-mean exactly at 100
    gPowerReadings[2] = 180;  // Tj = 0.25 x 180 + 100 = 145 exactly
    EXPECT_FALSE(TjOverLimit());
    EXPECT_FALSE(Tc1OverLimit());
    EXPECT_FALSE(OverTempAbort());
}

// The core limit is on the mean of the last four Tc1 readings, not on the latest or a
// longer mean; the computed heater temperature is on the latest reading.
TEST_F(PowerLoopTest, TheCoreLimitTakesTheFourReadingMeanAndTjTheLatest) {
    gPowerReadings[2] = 180;  // Tj = 0.25 x 180 + Tc1
    SetCore(100.5f, 83);
    gReadings[1][2] = 99.9f;
    EXPECT_FALSE(Tc1OverLimit()) << "every other row is over";
    SetCore(99, 83);
    gReadings[1][2] = 100.01f;
    EXPECT_TRUE(Tc1OverLimit()) << "only the four-reading mean is over";

    SetCore(90, 83);
    gReadings[1][0] = 100;
    EXPECT_FALSE(TjOverLimit()) << "145 exactly";
    gReadings[1][0] = 100.1f;
    EXPECT_TRUE(TjOverLimit()) << "the latest reading is over";
    SetCore(100.1f, 83);
    gReadings[1][0] = 100;
    EXPECT_FALSE(TjOverLimit()) << "only the means are over";
}

// An error inside the loop ends the program with the loop's message.
TEST_F(PowerLoopTest, ErrorInTheLoopEndsTheProgram) {
    SetCore(std::numeric_limits<float>::quiet_NaN(), 83);
    gPowerLoop.linearControl = gPowerLoop.linearLogged = true;
    gTestState = 3;
    prompt_.ExpectMsgBox("Error in PwrAdjPID: Overflow");
    EXPECT_THROW(PwrAdjPID(false), ProgramEnded);
    EXPECT_EQ(end_.calls, 1);
}

// The correction of the heater current: none below 3 W or within 0.02 %, else 90 %
// of the current step that meets the command, written to the heater drive.
TEST_F(PowerLoopTest, AdjustICommandCorrectsTheCurrent) {
    struct Case {
        const char* name;
        float power, measured, expectedCurrent;
    };
    const Case cases[] = {
        {"BelowThreeWatts", 2.9f, 0, 3},
        {"WithinOneTenThousandth", 100, 99.99f, 3},
        {"FirstLine", 100, 90, 3 + 0.9f * 10 / 50},
    };
    StartBoards();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTestState = 3;
        gVIReadings[1][3] = 50;
        gVIReadings[2][3] = 2;
        gCurrentCmd = 3;
        float power = c.power;
        float measured = c.measured;
        AdjustICommand(power, measured);
        EXPECT_FLOAT_EQ(gCurrentCmd, c.expectedCurrent);
    }
}

// A correction on top of a command at the model's maximum current drives no more than the
// maximum: the drive and the command stay at 6.8 A (1 V per A).
TEST_F(PowerLoopTest, AdjustICommandNeverDrivesBeyondTheMaximumCurrent) {
    StartBoards();
    gTestState = 3;
    gVIReadings[1][3] = 50;
    gVIReadings[2][3] = 6.8f;
    gCurrentCmd = 6.8f;
    modUtils::WriteAnalogCommand(gCurrentCmd, 0);
    float power = 450;
    float measured = 340;  // 2.06 A short at 50 V
    AdjustICommand(power, measured);
    EXPECT_FLOAT_EQ(gCurrentCmd, 6.8f);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 6.8, 0.001);
}

TEST_F(PowerLoopTest, FirstCurrentCommand) {
    gVIReadings[1][0] = 48;
    EXPECT_FLOAT_EQ(I_FrPower(240), 4);
    SetUpInstrumentParams(9221);
    EXPECT_FLOAT_EQ(I_FrPower(384), 8);
}

// Rows on even test seconds only; the power rule on every call.
TEST_F(PowerLoopTest, HistoryRowsOnEvenSecondsPowerRecordsOnEveryCall) {
    gPowerCmd = 107;
    gElapsedSec = 11;
    UpdatePowerHistory(false);
    EXPECT_EQ(gPowerHistRows, 0);
    EXPECT_FLOAT_EQ(gPowerLoop.lastLoggedPower, 107);
    EXPECT_FLOAT_EQ(gPowAve, 107);
    gElapsedSec = 12;
    gPowerCmd = 100;  // a change of exactly 7 % of the command: no record
    UpdatePowerHistory(false);
    EXPECT_EQ(gPowerHistRows, 1);
    EXPECT_FLOAT_EQ(gPowerHistory[1][1], 12);
    EXPECT_FLOAT_EQ(gPowerHistory[1][3], 100);
    EXPECT_FLOAT_EQ(gPowerLoop.lastLoggedPower, 107);
    UpdatePowerHistory(true);
    EXPECT_EQ(gPowerHistRows, 0);
    EXPECT_FLOAT_EQ(gPowerLoop.lastLoggedPower, 0);
    EXPECT_FLOAT_EQ(gPowerHistory[1][3], 0);
}

// One row: the figure is 220 and the mean is too high to be shown. A long settled history in stage 3
// converges after 15 calls.
TEST_F(PowerLoopTest, EquilibriumFromThePowerHistory) {
    gTestState = 3;
    gPowerReadings.fill(200);      // the sample-temperature check needs a heated sample
    EXPECT_FALSE(EquilibPcOk(4));  // no history yet
    EXPECT_FLOAT_EQ(gConvergenceHistory[0], 0);

    gPowerHistory[1] = {0, 10, 0, 200, 0, 50};
    gPowerHistRows = 1;
    EXPECT_FALSE(EquilibPcOk(4));
    EXPECT_FLOAT_EQ(gConvergenceHistory[0], 220);
    EXPECT_FLOAT_EQ(gConvergence, 220.0f / 15);  // the other slots were still 0
    EXPECT_EQ(window_.controls.Text(MainCtl::txtConvergence), " - ");

    for (int i = 1; i <= 400; ++i) gPowerHistory[i] = {0, float(2 * i), 0, 200, 0, 50};
    gPowerHistRows = 400;
    for (int call = 1; call < 15; ++call) EXPECT_FALSE(EquilibPcOk(4)) << call;
    EXPECT_TRUE(EquilibPcOk(4));
    EXPECT_LT(gConvergence, 1);
    EXPECT_EQ(window_.controls.Text(MainCtl::txtConvergence), Vb::Format(gConvergence, "0.00"));
}

// Exactly 1.0 K between the base now and four minutes ago is a drifting base.
TEST_F(PowerLoopTest, BaseTempStability) {
    const QString status = "Base-temp. stability is preventing equilibrium.";
    gBaseTempHistory[1] = 31;
    gBaseTempHistory[5] = 30;
    EXPECT_FALSE(BaseTempIsStable());
    EXPECT_EQ(window_.StatusText(1), status);
    gBaseTempHistory[1] = 30.99f;
    EXPECT_TRUE(BaseTempIsStable());
    EXPECT_EQ(window_.StatusText(1), "");
}

// The figure is shown from stage 3 on while it is at most 14, in red above the
// standard limit; otherwise " - ".
TEST_F(PowerLoopTest, ConvergenceDisplay) {
    struct Case {
        const char* name;
        short testState;
        float stepTo;  // power of the newest rows, W
        bool shown;
        int colour;
    };
    const Case cases[] = {
        {"SettledInStage3", 3, 200, true, 0x000000},
        {"UnsettledInStage3", 3, 220, true, 0x0000FF},
        {"Stage2NotShown", 2, 200, false, 0x000000},
    };
    gPowerReadings.fill(200);  // the sample-temperature check needs a heated sample
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTestState = c.testState;
        for (int i = 1; i <= 400; ++i)
            gPowerHistory[i] = {0, float(2 * i), 0, i < 390 ? 200 : c.stepTo, 0, 50};
        gPowerHistRows = 400;
        for (int call = 0; call < 15; ++call) EquilibPcOk(4);
        const QString text = window_.controls.Text(MainCtl::txtConvergence);
        EXPECT_EQ(text, c.shown ? Vb::Format(gConvergence, "0.00") : " - ");
        EXPECT_EQ(window_.controls.ForeColor(MainCtl::txtConvergence), c.colour);
        if (c.shown) {
            EXPECT_LE(gConvergence, 14);
        }
    }
}

// After 180 s of stage 2 the sample-temperature correction runs once per test, not in
// a macro test or a bake.
TEST_F(PowerLoopTest, SampleTemperatureCorrectionAfterThreeMinutes) {
    struct Case {
        const char* name;
        int ticks;  // of 1.25 s in state 2
        bool macro, baking, expected;
    };
    const Case cases[] = {
        {"At180s", 144, false, false, false},
        {"After180s", 145, false, false, true},
        {"MacroTest", 145, true, false, false},
        {"PcmBake", 145, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPowerLoopGlobals();
        SetCore(80, 83);
        gPowerCmd = 150;
        gbMacroTest = c.macro;
        gbPCMBaking = c.baking;
        gStateTicks[2 + 5] = c.ticks;
        gTestState = 2;
        PwrAdjPID(false);
        EXPECT_EQ(gPowerLoop.correctionDone, c.expected);
    }
}
