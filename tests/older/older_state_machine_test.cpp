// The older program's test state machine and power loop: its test clock in whole seconds
// of the day, the power-up's move to heating, the loops of a repeating test, the batch
// steps of a PCM test, the heater limit's allowance, the ready state's power command and
// the idle chiller.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "core/model_constants.h"
#include "core/sound.h"
#include "instrument/chiller/serial_ports.h"
#include "older/test_clock_older.h"
#include "platform/serial_peer.h"
#include "sequencer/pcm_tests.h"
#include "sequencer/power_loop.h"
#include "sequencer/safety_checks.h"
#include "sequencer/start_gate.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/termination.h"
#include "sequencer/test_finish.h"
#include "sim/sim_chillers.h"
#include "tests/sequencer/start_finish_env.h"

namespace {

QDateTime At(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 3, 14), QTime(h, m, s, ms)); }
QDateTime NextDayAt(int h, int m, int s) { return QDateTime(QDate(2026, 3, 15), QTime(h, m, s)); }

// A test on a model-9100 instrument, the heater supply present so that the safety check
// of each tick finds nothing.
class OlderStateMachine : public StartFinishTest {
  protected:
    void SetUp() override {
        StartFinishTest::SetUp();
        SysParams[kSp_TesterModel] = 9100.0;
        ModGlobals::SetModelConstants();
        gVIReadings[1].fill(48);
    }
    VirtualClock& clock() { return boards_.clock; }
    void Tick() {
        modUtils::AbortErrorsDebounced(0, true);
        modControl::GateControl();
    }
    int32_t SecondOfDay() const { return int32_t(std::lround(boards_.clock.SecondsOfDay())); }
};

// ---- The test clock ------------------------------------------------------------------

TEST_F(OlderStateMachine, TheTestClockCountsWholeSecondsOfTheDayAcrossMidnight) {
    struct Case {
        const char* name;
        QDateTime start, now;
        int seconds;
        const char* minutes;
    };
    const Case cases[] = {
        {"in the day", At(10, 0, 0), At(10, 1, 30), 90, "1.5"},
        {"across midnight", At(23, 59, 50), NextDayAt(0, 0, 10), 20, "0.3"},
        {"a minute across midnight", At(23, 59, 30), NextDayAt(0, 0, 30), 60, "1.0"},
        {"started exactly at midnight", At(0, 0, 0), At(0, 0, 48), 48, "0.8"},
        {"a start on a half second goes to the even second", At(10, 0, 1, 500), At(10, 0, 31), 29, "0.5"},
    };
    gTestState = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock().SetNow(c.start);
        modUtils::ElapsedTime(true);
        clock().SetNow(c.now);
        EXPECT_EQ(modUtils::ElapsedSecondsOfTick(), c.seconds);
        EXPECT_EQ(modUtils::ElapsedTime(false), c.seconds);
        EXPECT_EQ(gElapsedMinText, c.minutes);
        EXPECT_EQ(window_.controls.Text(MainCtl::TimeKeeper), c.minutes);
    }
}

// The ready state stops the clock; initialisation keeps it stopped, and the duration box
// shows no time until the power-up ends.
TEST_F(OlderStateMachine, TheClockStandsFromTheReadyStateUntilThePowerUpEnds) {
    clock().SetNow(At(10, 0, 0));
    modUtils::ElapsedTime(true);
    clock().Advance(100 * 1000);
    gTestState = -2;
    Tick();
    EXPECT_EQ(gElapsedSec, 100) << "taken at the start of the tick";
    EXPECT_FALSE(gElapsedStart.has_value());
    Tick();
    EXPECT_EQ(gElapsedSec, 0);

    gTestState = -1;
    Tick();
    ASSERT_EQ(gTestState, 0);
    EXPECT_FALSE(gElapsedStart.has_value());
    clock().Advance(5000);
    Tick();
    EXPECT_EQ(gElapsedSec, 0);
    EXPECT_EQ(window_.controls.Text(MainCtl::TimeKeeper), "0.0");
}

// Heating starts with heater voltage above 1 V, a current command above 0.001 A and the
// clock stopped; the move starts the clock.
TEST_F(OlderStateMachine, ThePowerUpMovesToHeatingOnlyWithTheClockStopped) {
    struct Case {
        const char* name;
        float volts, current;
        bool clockRunning, moves;
    };
    const Case cases[] = {
        {"all three hold", 1.5f, 0.01f, false, true},
        {"voltage at 1 V", 1.0f, 0.01f, false, false},
        {"current command at 0.001 A", 1.5f, 0.001f, false, false},
        {"clock running", 1.5f, 0.01f, true, false},
    };
    clock().SetNow(At(14, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTestState = 1;
        gVIReadings[1][0] = c.volts;
        gCurrentCmd = c.current;
        modUtils::ResetElapsedTime();
        if (c.clockRunning) gElapsedStart = SecondOfDay() - 30;
        Tick();
        EXPECT_EQ(gTestState, c.moves ? 2 : 1);
        if (c.moves) {
            ASSERT_TRUE(gElapsedStart.has_value());
            EXPECT_EQ(*gElapsedStart, SecondOfDay()) << "started at the move";
        }
    }
}

// Heating that ends by its time limit leaves the Tc1 target as it was for the search.
TEST_F(OlderStateMachine, HeatingEndedByItsTimeLimitKeepsTheTc1Target) {
    clock().SetNow(At(11, 0, 0));
    gElapsedStart = SecondOfDay() - 601;  // an odd second: no power history row yet
    TempComd = 50;
    gTc1Target = 80;
    gTestState = 2;
    gStage2Limit = 300;
    gCyclePeriod = 1;
    gStateTicks[2 + 5] = 400;
    gPowerLoop.correctionDone = true;  // the sample temperature was corrected at 180 s
    Tick();
    EXPECT_EQ(gTestState, 3);
    EXPECT_EQ(gTc1Target, 80);
}

// ---- Power loop ----------------------------------------------------------------------

// The first model line's limit (145 °C, 0.25 K/W, at most 300 W) leaves an allowance below
// the heater limit that depends only on the time in the state, in every state.
TEST_F(OlderStateMachine, TheHeaterLimitAllowanceFollowsTheTimeInAnyState) {
    struct Case {
        short state;
        int seconds;
        float allowance;
    };
    const Case cases[] = {
        {1, 30, 10}, {2, 30, 10}, {3, 30, 10}, {20, 75, 5}, {3, 75, 5}, {4, 90, 0}, {5, 120, 0},
    };
    gCyclePeriod = 1;
    gNetRTotal = 0;
    gTc1Target = 50;
    gReadings[1][0] = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " at " << c.seconds << " s");
        gTestState = c.state;
        gStateTicks.fill(0);
        gStateTicks[size_t((c.state > 10 ? c.state / 10 : c.state) + 5)] = c.seconds;
        const float power = modControl::MaxHeaterPower(false);
        EXPECT_NEAR(gConst[15] - gReadings[1][0] - power * gConst[20], c.allowance, 1e-3);
    }
}

// The history holds five Tc1 readings: the rise over them raises the allowance.
TEST_F(OlderStateMachine, TheAllowanceIsRaisedToTheTc1RiseOverFiveReadings) {
    gCyclePeriod = 1;
    gNetRTotal = 0;
    gTc1Target = 50;
    gTestState = 4;
    gStateTicks[4 + 5] = 120;
    gReadings[1][0] = 100;
    modControl::UpdateTempHistories(true);
    for (int i = 1; i <= 7; ++i) {
        gReadings[1][0] = 100.0f + float(i);
        modControl::UpdateTempHistories(false);
    }
    EXPECT_EQ(gCoreTempHistory[4], 103.0f);
    EXPECT_EQ(gCoreTempHistory[5], 0.0f) << "only five readings kept";
    const float power = modControl::MaxHeaterPower(false);
    EXPECT_NEAR(gConst[15] - gReadings[1][0] - power * gConst[20], 4.0f, 1e-3);
}

// The ready state clears the integral and the per-test flags, so a second test corrects
// its sample temperature as the first did, but the last command stays in view.
TEST_F(OlderStateMachine, TheReadyStateKeepsTheLastPowerCommand) {
    gTestState = -2;
    gPowerCmd = 450;
    gPowerLoop.integral = 12;
    gPowerLoop.correctionDone = gPowerLoop.initialiseDone = true;
    modControl::PwrAdjPID(false);
    EXPECT_EQ(gPowerCmd, 450);
    EXPECT_EQ(gPowerLoop.integral, 0);
    EXPECT_FALSE(gPowerLoop.correctionDone);
    EXPECT_FALSE(gPowerLoop.initialiseDone);
}

// ---- Repeating tests and batches -----------------------------------------------------

// Each loop ends as a finished test: saved, contact pressure released, the finish sound,
// the state back to ready in the same tick. The ready state asks for the next start
// 900 s later and leaves the state to the start preparation.
TEST_F(OlderStateMachine, ARepeatingLoopEndsAsATestAndTheNextStartsAfterFifteenMinutes) {
    QDir().mkpath(gsAppPath + "Sounds");
    QFile wave(gsAppPath + "Sounds/TestFinished.wav");
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.close();
    QStringList played;
    modSound::SetSoundPlayer([&](const QString& path) { played << QFileInfo(path).fileName(); });
    window_.SetText(MainCtl::ContactPress, "100");
    clock().SetNow(At(10, 0, 0));
    gLoopCount = 1;
    RunningTest(5, 100);

    Tick();
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 1);
    EXPECT_TRUE(gbTerminatePending);
    EXPECT_EQ(played, QStringList{"TestFinished.wav"});
    EXPECT_NE(window_.Text(MainCtl::ContactPress), "100") << "released";
    EXPECT_EQ(calls_.Count("FormFileEnable"), 1);
    EXPECT_NEAR(gNextLoopTime, SecondOfDay() + 900, 1);
    modUtils::TerminateTest(false);  // as the read-set processing does in the same tick
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(gLoopCount, 1);

    clock().Advance(899 * 1000);
    Tick();
    EXPECT_FALSE(gbStartRequest);
    clock().Advance(2000);
    Tick();
    EXPECT_TRUE(gbStartRequest);
    EXPECT_EQ(gLoopCount, 2);
    EXPECT_EQ(gNextLoopTime, 0);
    EXPECT_EQ(gTestState, -2);
    modSound::SetSoundPlayer({});
}

// A PCM test's pressure step starts with the pre-heat again (chiller off, heater power
// stage and heaters line on, the bake armed, from -1); a normal test's goes on heating;
// a PCM step whose chiller cannot be switched off ends the test with the step kept.
TEST_F(OlderStateMachine, APcmPressureBatchStepBakesAgain) {
    struct Case {
        const char* name;
        bool pcm, coolantFlowing;
        short state;
        bool baking, ended;
    };
    const Case cases[] = {
        {"normal test", false, true, 2, false, false},
        {"PCM test", true, false, -1, true, false},
        {"PCM test, chiller cannot be switched off", true, true, -2, false, true},
    };
    gChillerType = -1;  // no serial chiller answers
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBatch(0, {"30", "50", "70", "0", "0", "0"});
        gBatchIndex = 0;
        gbTerminatePending = gbPCMBaking = false;
        gbPCMTest = c.pcm;
        Sim::TheInstrument().SetCoolantFlowing(c.coolantFlowing);  // what the flow switch shows
        gPCMBakeDeadline = 1234;
        RunningTest(5, 120);

        modControl::FinishCurrentTest();
        EXPECT_EQ(calls_.Count("WriteDataToFile"), 1) << "the step is saved";
        EXPECT_EQ(gTestState, c.state);
        EXPECT_EQ(gbPCMBaking, c.baking);
        EXPECT_EQ(gbTerminatePending, c.ended);
        EXPECT_EQ(gbPressBatch, !c.ended);
        EXPECT_EQ(gPCMBakeDeadline, c.pcm ? 0 : 1234) << "the bake time is disarmed for a new bake";
        if (c.baking) {
            EXPECT_TRUE(StageOn());
            EXPECT_TRUE(gbHeatersOn);
        }
        EXPECT_EQ(gBatchIndex, 1);
    }
    gbPCMTest = false;
}

// ---- Idle chiller --------------------------------------------------------------------

constexpr int kChillerPort = 3;

class OlderIdleChiller : public OlderStateMachine {
  protected:
    OlderIdleChiller()
        : factory_([this] {
              return std::make_unique<PeerSerialPort>(
                  [this](int port) -> SerialPeer* { return port == kChillerPort ? &chiller_ : nullptr; });
          }) {}
    void SetUp() override {
        OlderStateMachine::SetUp();
        frmPeripherals::ReleaseControls();  // the controls come from this test's factory
        gChillerComPort = kChillerPort;
        gChillerType = short(Sim::ChillerModel::MerlinM25);
    }
    void TearDown() override {
        frmPeripherals::ReleaseControls();
        ResetChillerControl();
        OlderStateMachine::TearDown();
    }
    Sim::SimChiller chiller_{Sim::ChillerModel::MerlinM25};

  private:
    ScopedSerialPortFactory factory_;
};

// Under a window that owns the instrument (the chiller test utility) the idle switch-off waits and
// the chiller runs on; once the window has closed, the next tick switches it off.
TEST_F(OlderIdleChiller, TheIdleSwitchOffWaitsWhileAWindowOwnsTheInstrument) {
    ASSERT_TRUE(modChiller::SwitchChiller(true));
    clock().SetNow(At(10, 0, 0));
    gChillerOffTime = -1;
    modControl::ChillerIdleOff();
    clock().Advance(901 * 1000);
    {
        const modUtils::InstrumentOwner owner(QStringLiteral("Chiller Test Utility"));
        modControl::ChillerIdleOff();
        EXPECT_TRUE(chiller_.Now().on) << "switched off under the utility";
        EXPECT_EQ(gChillerOffTime, 36900);
    }
    modControl::ChillerIdleOff();
    EXPECT_FALSE(chiller_.Now().on);
    EXPECT_EQ(gChillerOffTime, 0);
}

// The end of a PCM bake. Under serial control the chiller is switched on and the
// measurement starts afresh from -1 with the tick's test time at 0, or the test ends
// when the chiller does not answer. Under manual control the state goes to -1 and the
// operator is asked to switch the chiller on unless the coolant already flows; a
// chiller that stays off ends the test.
TEST_F(OlderIdleChiller, TheEndOfThePcmBakeStartsTheMeasurementOrEndsTheTest) {
    struct Case {
        const char* name;
        bool serialControl;
        bool answers;          // the serial chiller answers
        bool flowing;          // the coolant flows at the end of the bake
        bool operatorTurnsOn;  // the operator switches the chiller on when asked
        bool asked;
        short state;
        const char* record;   // nullptr: no state record
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"serial, no answer", true, false, false, false, false, -2, nullptr,
         "Abort PCM Test: Chiller is not responding"},
        {"serial, the chiller switches on", true, true, false, false, false, -1, "PCMbaking1: ", nullptr},
        {"manual, the coolant flows", false, true, true, false, false, -1, "PCMbaking2: ", nullptr},
        {"manual, the operator switches it on", false, true, false, true, true, -1, "PCMbaking2: ", nullptr},
        {"manual, the chiller stays off", false, true, false, false, true, -2, "PCMbaking2: ", nullptr},
    };
    clock().SetNow(At(10, 0, 0));
    gPCMMeltTemp = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysParams[kSp_ChillerControl] = c.serialControl ? 1.0 : 0.0;
        chiller_.SetFault(c.answers ? Sim::ChillerFault::None : Sim::ChillerFault::NoReply);
        Sim::TheInstrument().SetCoolantFlowing(c.flowing);
        gbPCMTest = gbPCMBaking = true;
        RunningTest(2, 200);
        modFileUtils::TestLog(modFileUtils::kTl_StateChange, "GateControl3: ");  // the move into heating
        for (size_t row = 0; row < 6; ++row) gReadings[2][row] = gReadings[3][row] = 70;
        gPCMBakeDeadline = SecondOfDay() - 2;
        const int records = LogLines().size();
        if (c.message) prompt_.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbOKOnly, "Chiller Error");
        if (c.asked) prompt_.ExpectForm("frmChillerOnOff");
        ASSERT_TRUE(modUtils::HeaterPowerOnOff(true)) << "the bake heats";
        bool stageOnAtMessage = false;
        prompt_.onPrompt = [&c, &stageOnAtMessage](const SeenPrompt& seen) {
            if (seen.kind == ExpectedPrompt::Message) stageOnAtMessage = Sim::TheInstrument().Now().stageOn;
            if (c.operatorTurnsOn) Sim::TheInstrument().SetCoolantFlowing(true);
        };

        modControl::PCMbaking();
        ASSERT_TRUE(prompt_.AllAnswered());
        EXPECT_FALSE(stageOnAtMessage) << "the message waits with the power stage on";
        EXPECT_EQ(gTestState, c.state);
        EXPECT_FALSE(gbPCMBaking);
        const QStringList added = LogLines().mid(records);
        if (c.record) {
            EXPECT_EQ(added.filter(c.record).size(), 1) << added.join("\n").toStdString();
        }
        if (c.serialControl && c.state == -1) {
            EXPECT_TRUE(chiller_.Now().on);
            EXPECT_EQ(gElapsedSec, 0) << "the test time starts afresh";
        }
        if (c.asked) {
            EXPECT_TRUE(prompt_.Seen().back().args.value("OnOffStatus").toBool()) << "asked to switch on";
        }
    }
    gbPCMTest = false;
}

TEST_F(OlderIdleChiller, AnIdleChillerIsSwitchedOffFifteenMinutesAfterTheTimerIsArmed) {
    ASSERT_TRUE(modChiller::SwitchChiller(true));
    window_.SetVisible(MainCtl::SonicClickChillerOnBtn, false);
    clock().SetNow(At(10, 0, 0));
    gChillerOffTime = -1;
    modControl::ChillerIdleOff();
    EXPECT_EQ(gChillerOffTime, 36000 + 900);
    clock().Advance(899 * 1000);
    modControl::ChillerIdleOff();
    EXPECT_TRUE(chiller_.Now().on);
    clock().Advance(2000);
    modControl::ChillerIdleOff();
    EXPECT_FALSE(chiller_.Now().on);
    EXPECT_EQ(gChillerOffTime, 0);
    EXPECT_TRUE(window_.controls.Visible(MainCtl::SonicClickChillerOnBtn));
}

}  // namespace
