// The state machine's own rules: the switch into stages 2 and 3, the test clock, the
// temperature histories and the idle switch-off of the chiller.
#include "sequencer/state_machine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

namespace {

class StateMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        modDasCalls::InitializeDAS();
        modFileUtils::SetFolderPaths();
        modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
    }
    QStringList LogLines() const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        return lines;
    }
    int Count(const QString& text) const {
        int n = 0;
        for (const QString& line : LogLines()) n += line.contains(text) ? 1 : 0;
        return n;
    }
    TempDataRoot root;
    FakeMainWindow window;
    ScriptedPrompt prompts;
    SimulatedBoards boards;  // the instrument, on its virtual clock
    VirtualClock& clock = boards.clock;
};

TEST_F(StateMachineTest, StageThreeIsRefusedBeforeTwoMinutesOfTestTime) {
    gTestState = 2;
    gStateTicks[2 + 5] = 40;
    gStateTicks[3 + 5] = 7;
    gElapsedSec = 119;
    modControl::SetForState23(true, 3);
    EXPECT_EQ(gTestState, 2);
    EXPECT_EQ(Count("SetForState23: "), 0);
    EXPECT_EQ(gStateTicks[3 + 5], 7);

    gElapsedSec = 120;
    gbBaseLineTest = true;  // the baseline returns before the search set-up
    modControl::SetForState23(true, 3);
    EXPECT_EQ(gTestState, 3);
    EXPECT_EQ(Count("SetForState23: "), 1);
    EXPECT_EQ(gStateTicks[3 + 5], 0);
    EXPECT_EQ(gStateTicks[2 + 5], 40);  // only from the new state up
    EXPECT_FLOAT_EQ(gConvergence, 15);

    // Only stages 2 and 3 are reached this way.
    modControl::SetForState23(false, 4);
    EXPECT_EQ(gTestState, 3);
}

TEST_F(StateMachineTest, TestClockRunsAcrossMidnightAndShowsMinutes) {
    clock.SetNow(QDateTime(QDate(2026, 3, 14), QTime(23, 58, 30)));
    gTestState = 3;
    EXPECT_EQ(modUtils::ElapsedTime(true), 0);
    EXPECT_EQ(gElapsedMinText, "0.0");
    clock.Advance(3 * 60 * 1000 + 500);
    EXPECT_EQ(modUtils::ElapsedTime(false), 180);
    EXPECT_EQ(gElapsedMinText, "3.0");
    EXPECT_EQ(window.controls.Text(MainCtl::TimeKeeper), "3.0");
}

TEST_F(StateMachineTest, BaseHistoryTakesOneValuePerSixtyTicksCoreHistoryEveryTick) {
    gReadings[3][5] = 30.0f;
    modControl::UpdateTempHistories(true);
    for (int tick = 1; tick <= 59; ++tick) {
        gReadings[1][0] = float(tick);
        modControl::UpdateTempHistories(false);
    }
    EXPECT_EQ(gBaseTempHistory[1], 0.0f);
    EXPECT_EQ(gCoreTempHistory[0], 59.0f);
    EXPECT_EQ(gCoreTempHistory[7], 52.0f);
    gReadings[3][5] = 31.0f;
    modControl::UpdateTempHistories(false);
    EXPECT_EQ(gBaseTempHistory[1], 31.0f);
    EXPECT_EQ(gBaseTempHistory[2], 0.0f);
}

TEST_F(StateMachineTest, ChillerIdleOffArmsTenMinutesAheadThenWaits) {
    clock.SetNow(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0)));
    gChillerOffTime = -1;
    modControl::ChillerIdleOff();
    EXPECT_EQ(gChillerOffTime, 36000 + 600);
    modControl::ChillerIdleOff();  // not due yet
    EXPECT_EQ(gChillerOffTime, 36600);
}

// Under a window that owns the instrument (the chiller test utility) the idle switch-off waits: no
// window asks for the chiller to be switched off and nothing is switched; once the window has closed,
// the next tick switches it off.
TEST_F(StateMachineTest, TheIdleSwitchOffWaitsWhileAWindowOwnsTheInstrument) {
    SysParams[kSp_ChillerControl] = 0.0;  // manual control: the operator is asked
    gChillerOnState = 1;
    gChillerOffTime = 1;  // long due
    {
        const modUtils::InstrumentOwner owner(QStringLiteral("Chiller Test Utility"));
        modControl::ChillerIdleOff();
        EXPECT_TRUE(prompts.Seen().empty()) << "asked to switch the chiller off under the utility";
        EXPECT_EQ(gChillerOffTime, 1);
        EXPECT_EQ(gChillerOnState, 1);
    }
    prompts.ExpectForm("frmChillerOnOff");
    modControl::ChillerIdleOff();
    EXPECT_TRUE(prompts.AllAnswered());
    EXPECT_EQ(gChillerOffTime, 0);
}

// The start waits, counting its ticks, while the Tc2 or the Tc3 4-reading mean is at
// or below 1 °C; then it powers up.
TEST_F(StateMachineTest, TheStartWaitsForTc2AndTc3AboveOneDegree) {
    FakeTestData data;        // the macro thickness check passes
    gVIReadings[1].fill(48);  // the heater supply is there: the safety check finds nothing
    gChillerSetPt = 18;
    gTc1Target = 83;
    struct Case {
        const char* name;
        float tc2, tc3;
        bool starts;
    };
    const Case cases[] = {
        {"Tc2AtOneDegree", 1.0f, 20, false},
        {"Tc3AtOneDegree", 20, 1.0f, false},
        {"Tc3BelowOneDegree", 20, 0, false},
        {"BothAboveOneDegree", 1.01f, 1.01f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int row = 0; row <= 5; ++row) {
            gReadings[1][size_t(row)] = 20;
            gReadings[2][size_t(row)] = c.tc2;
            gReadings[3][size_t(row)] = c.tc3;
        }
        gStateTicks.fill(0);
        gTestState = 0;
        modControl::GateControl();
        EXPECT_EQ(gTestState, c.starts ? 1 : 0);
        EXPECT_EQ(gStateTicks[0 + 5], c.starts ? 0 : 1) << "a waiting tick is counted";
    }
}

TEST_F(StateMachineTest, AStopRequestShowsTheTerminationDialogOnce) {
    gVIReadings[1].fill(48);  // the heater supply is there: the safety check finds nothing
    // With no test to stop (a Stop given as the test ended), the request asks nothing.
    gbStopRequest = true;
    modControl::GateControl();
    EXPECT_FALSE(gbStopRequest);
    EXPECT_TRUE(prompts.Seen().empty());

    // A repeating test waits for its next loop: there is a series to stop.
    gLoopCount = 1;
    gNextLoopTime = int32_t(AppClock().SecondsOfDay()) + 900;
    prompts.ExpectModeless("frmTerminateTest");
    gbStopRequest = true;
    modControl::GateControl();
    modControl::GateControl();  // still showing: nothing more
    EXPECT_TRUE(prompts.AllAnswered());

    // With the exit request set the machine shows nothing: the close has shown it.
    gbTermDialogShown = false;
    gbExitRequest = true;
    modControl::GateControl();
}

}  // namespace

namespace {

// A fault inside a tick ends the test and the program, with the heater off before
// the message shows.
TEST_F(StateMachineTest, AFaultInsideATickEndsTheTestThenTheProgramHeaterOffFirst) {
    EndRecorder ended;
    modDasCalls::SetDoutLine(3, true);
    modDasCalls::SetDoutLine(4, true);
    modDasCalls::SetDoutLine(3, false);
    modDasCalls::WriteAnalogLine(0, 4.0f);
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    bool heaterOffAtMessage = false;
    prompts.onPrompt = [&](const SeenPrompt&) {
        const auto now = Sim::TheInstrument().Now();
        heaterOffAtMessage = !now.stageOn && std::fabs(now.analogOut[0]) < 0.001;
    };
    prompts.ExpectMsgBox("Error in modControl.GateControl: \rOverflow @ gTestState=3");
    window.log().onCall = [](const RecordedCall& call) {
        if (call.name == "SetText" && call.args.startsWith("txtTslope")) throw OrvalisError(6, "Overflow");
    };
    gTestState = 3;
    EXPECT_THROW(modControl::GateControl(), ProgramEnded);
    EXPECT_TRUE(heaterOffAtMessage);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(ended.calls, 1);
    EXPECT_TRUE(prompts.AllAnswered());
}

}  // namespace

namespace {

// A finished baseline asks for the surface evaluation that follows it; a completed
// calibration asks for a baseline. The ready tick keeps the asked-for box ticked,
// the baseline's request first.
struct ReTickCase {
    bool baseline, surface;
    int baselineBox, surfaceBox;
};

class ReTickTest : public StateMachineTest, public ::testing::WithParamInterface<ReTickCase> {};

TEST_P(ReTickTest, TheReadyTickTicksTheRequestedTestKind) {
    const ReTickCase& c = GetParam();
    gbReTickBaseLine = c.baseline;
    gbReTickSurface = c.surface;
    gTestState = -2;
    modControl::GateControl();
    EXPECT_EQ(window.Value(MainCtl::BaseLineCheckBox), c.baselineBox);
    EXPECT_EQ(window.Value(MainCtl::SurfaceTestCheckBox), c.surfaceBox);
}

INSTANTIATE_TEST_SUITE_P(Requests, ReTickTest,
                         ::testing::Values(ReTickCase{false, false, 0, 0}, ReTickCase{true, false, 1, 0},
                                           ReTickCase{false, true, 0, 1}, ReTickCase{true, true, 1, 0}));

}  // namespace
