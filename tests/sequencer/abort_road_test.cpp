// An abort ends its tick's road, on the simulated instrument: whatever ends a running test
// (the over-temperature guard, a board fault), nothing in the same tick restarts it, moves
// it to another state, ends its bake or drives the heater. The operator is told once,
// with the heater safe; the ticks go on in the ready state, the heater stays safe and the
// test log records no state but the end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/utils.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/over_temperature_faults.h"

namespace {

constexpr int kOneWrite = 4;  // an analog write and the board layer's three tries again

class AbortRoad : public SimulatedTestRig {
  public:
    void TearDown() override {
        OverTemperature::Heal();
        SimulatedTestRig::TearDown();
    }

    // A PCM test (melt temperature 60 °C, five minutes of bake) up to the last tick of its
    // bake: the next tick ends it.
    void ReachTheLastTickOfTheBake() {
        SysParams[kSp_SampleTemp] = 50.0;
        gbPCMTest = true;
        gPCMMeltTemp = 60;
        gPCMMeltMinutes = 5;
        prompt_.AllowModeless("frmResistWaitForTemp");
        PressStart();
        TickUntil([] { return gPCMBakeDeadline != 0 && modUtils::TimeLeft(gPCMBakeDeadline) < 0; }, 3600);
        ASSERT_TRUE(gbPCMBaking);
        ASSERT_EQ(gTestState, 2);
        ASSERT_FALSE(chiller_.Now().on) << "the bake runs with the chiller off";
    }
    // A test up to its heating's last tick: the next one reaches the time limit.
    void ReachTheEndOfHeating() {
        PressStart();
        TickUntil([] { return gTestState == 2 && TimeInState(2) > gStage2Limit; });
        ASSERT_EQ(gTestState, 2);
    }
    // A test started, up to its first tick in state.
    void ReachState(short state) {
        PressStart();
        TickUntilState(state);
    }
    void TickUntilState(short state) {
        TickUntil([state] { return gTestState == state; }, 600);
        ASSERT_EQ(gTestState, state);
    }
    // A test heating past its first 150 s, the chiller's first wait over.
    void ReachHeating() {
        PressStart();
        TickUntil([] { return gTestState == 2 && gElapsedSec > 150; });
        ASSERT_EQ(gTestState, 2);
    }

    // The coolant off its bath's temperature by kelvin (0: back to it).
    void ShiftCoolantBy(double kelvin) {
        Sim::TheInstrument().SetCoolantTemp(chiller_.Now().bathTemp + kelvin);
    }

  private:
    ScopedCbwFaults faults_;
};

struct AbortCase {
    const char* name;
    std::function<void(AbortRoad&)> reach;  // up to the tick before the fault
    std::function<void()> fault;            // in place for the next tick
    QString message;                        // the one message
    std::function<void()> heal;             // run while the message waits (nothing lasts)
    bool bake = false;                      // the abort ends a PCM bake
};

void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class AbortInATick : public AbortRoad, public testing::WithParamInterface<AbortCase> {};

TEST_P(AbortInATick, EndsTheTestForGood) {
    const AbortCase& c = GetParam();
    c.reach(*this);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_NE(gTestState, -2);

    struct AtMessage {
        bool stageOn;
        double drive;
        short state;
        qsizetype logLines;  // the test log's lines, the message's own the last
    };
    std::vector<AtMessage> told;
    prompt_.onPrompt = [this, &told, &c](const SeenPrompt&) {
        told.push_back({StageOn(), HeaterDrive(), gTestState, TestLogLines().size()});
        if (c.heal) c.heal();
    };
    prompt_.ExpectMsgBox(c.message);
    c.fault();
    TickUntil([this] { return prompt_.AllAnswered(); }, 600);
    ASSERT_TRUE(prompt_.AllAnswered()) << "the fault never met";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].stageOn);
    EXPECT_LT(std::fabs(told[0].drive), 0.001);
    EXPECT_EQ(told[0].state, -2);
    if (c.bake) EXPECT_FALSE(chiller_.Now().on) << "the bake's end switched the chiller on";

    // The ready state: a further message fails the scripted prompts.
    std::vector<short> states;
    bool heated = false;
    for (int tick = 0; tick < 30; ++tick) {
        Tick();
        states.push_back(gTestState);
        heated = heated || StageOn() || std::fabs(HeaterDrive()) > 0.001;
    }
    EXPECT_EQ(states, std::vector<short>(30, -2));
    EXPECT_FALSE(heated);
    EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "the ticks go on";
    for (const QString& line : TestLogLines().mid(told[0].logLines).filter("Teststate changed from"))
        EXPECT_TRUE(line.contains("to -2")) << line.toStdString();
}

const AbortCase kCases[] = {
    // The core reads far above its limits from the bake's last tick on.
    {.name = "CoreHotInTheLastTickOfTheBake",
     .reach = [](AbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .bake = true},
    // Only the computed heater temperature passes its limit, in that tick alone.
    {.name = "TjAloneInTheLastTickOfTheBake",
     .reach = [](AbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::HeaterCurrentReadsHigh(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!",
     .heal = &OverTemperature::Heal,
     .bake = true},
    // The drive refuses its 0 at the end of the bake.
    {.name = "DriveRefusedAtTheEndOfTheBake",
     .reach = [](AbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, kOneWrite, -1, 0, 0); },
     .message = "Error in WriteAnalogLine:",
     .bake = true},
    // The over-temperature guard in the tick in which heating reaches its time limit.
    {.name = "CoreHotWhenHeatingReachesItsTimeLimit",
     .reach = [](AbortRoad& r) { r.ReachTheEndOfHeating(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    // The initialising tick's first drive write is refused.
    {.name = "DriveRefusedWhenTheTestInitialises",
     .reach = [](AbortRoad& r) { r.ReachState(-1); },
     .fault = [] { CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, kOneWrite, -1, 0, 0); },
     .message = "Error in WriteAnalogLine:"},
    // The heaters line refuses to come on for a cold coolant, as heating starts to wait.
    {.name = "HeatersLineRefusedWhenHeatingWaitsForTheChiller",
     .reach = [](AbortRoad& r) { r.ReachState(1); },
     .fault = [] { CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, 1, -1, 0, Sim::kHeatersLine); },
     .message = "Error from cbDBitOut, SetDoutLine"},
    // The heaters line refuses to go off as the coolant comes back into its band.
    {.name = "HeatersLineRefusedWhenTheChillerIsReady",
     .reach =
         [](AbortRoad& r) {
             r.ReachHeating();
             r.ShiftCoolantBy(-20);
             r.TickUntilState(20);
             r.ShiftCoolantBy(0);
         },
     .fault = [] { CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, 1, -1, 0, Sim::kHeatersLine); },
     .message = "Error from cbDBitOut, SetDoutLine"},
    // A core stepping over its limit in heating: the computed heater temperature first,
    // then, as its four-reading mean follows, the core itself; one event.
    {.name = "CoreSteppingOverItsLimit",
     .reach = [](AbortRoad& r) { r.ReachHeating(); },
     .fault = [] { OverTemperature::CoreStepsOverItsLimit(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!"},
};

INSTANTIATE_TEST_SUITE_P(Faults, AbortInATick, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AbortCase>& info) { return info.param.name; });

}  // namespace
