// An abort ends its tick's road in the older program too, on the simulated model 9100:
// the over-temperature guard in the last tick of a PCM bake or of heating leaves the test
// ended, and a core stepping over its limit is told once. The operator is told with the
// heater safe; the ticks go on in the ready state, the heater stays safe and the test log
// records no state but the end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "core/utils.h"
#include "older/das_calls_older.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/over_temperature_faults.h"

namespace {

class OlderAbortRoad : public OlderTestRig {
  public:
    void TearDown() override {
        OverTemperature::Heal();
        OlderTestRig::TearDown();
    }

    void StartWithoutBaseline() {
        prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        gbStartRequest = true;
    }
    // A PCM test (melt temperature 60 °C, five minutes of bake) up to the last tick of its
    // bake: the next tick ends it.
    void ReachTheLastTickOfTheBake() {
        gbPCMTest = true;
        gPCMMeltTemp = 60;
        gPCMMeltMinutes = 5;
        prompt_.AllowModeless("frmResistWaitForTemp");
        StartWithoutBaseline();
        RunUntil([] { return gPCMBakeDeadline != 0 && modUtils::TimeLeft(gPCMBakeDeadline) < 0; }, 3600);
        ASSERT_TRUE(gbPCMBaking);
        ASSERT_EQ(gTestState, 2);
        ASSERT_FALSE(chiller_.Now().on) << "the bake runs with the chiller off";
    }
    // A test up to its heating's last tick: the next one reaches the time limit.
    void ReachTheEndOfHeating() {
        StartWithoutBaseline();
        RunUntil([] { return gTestState == 2 && TimeInState(2) > gStage2Limit; });
        ASSERT_EQ(gTestState, 2);
    }
    // A test heating past its first 150 s.
    void ReachHeating() {
        StartWithoutBaseline();
        RunUntil([] { return gTestState == 2 && gElapsedSec > 150; });
        ASSERT_EQ(gTestState, 2);
    }

    static bool StageOn() { return Sim::TheInstrument().Now().stageOn; }
    static double HeaterDrive() { return Sim::TheInstrument().Now().analogOut[0]; }
    QStringList TestLogLines() const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        return lines;
    }
};

struct OlderAbortCase {
    const char* name;
    std::function<void(OlderAbortRoad&)> reach;  // up to the tick before the fault
    std::function<void()> fault;                 // in place for the next tick
    QString message;                             // the one message
    std::function<void()> heal;                  // run while the message waits (nothing lasts)
    bool bake = false;                           // the abort ends a PCM bake
};

void PrintTo(const OlderAbortCase& c, std::ostream* os) { *os << c.name; }

class OlderAbortInATick : public OlderAbortRoad, public testing::WithParamInterface<OlderAbortCase> {};

TEST_P(OlderAbortInATick, EndsTheTestForGood) {
    const OlderAbortCase& c = GetParam();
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
    RunUntil([this] { return prompt_.AllAnswered(); }, 600);
    ASSERT_TRUE(prompt_.AllAnswered()) << "the fault never met";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].stageOn);
    EXPECT_LT(std::fabs(told[0].drive), 0.001);
    EXPECT_EQ(told[0].state, -2);
    if (c.bake) EXPECT_FALSE(chiller_.Now().on) << "the bake's end switched the chiller on";

    // Half a minute of the ready state: a further message fails the scripted prompts.
    std::set<short> states;
    bool heated = false;
    RunUntil(
        [&] {
            states.insert(gTestState);
            heated = heated || StageOn() || std::fabs(HeaterDrive()) > 0.001;
            return false;
        },
        30);
    EXPECT_EQ(states, std::set<short>{-2});
    EXPECT_FALSE(heated);
    EXPECT_TRUE(TheDtControls().AD.Running()) << "the ticks go on";
    for (const QString& line : TestLogLines().mid(told[0].logLines).filter("Teststate changed from"))
        EXPECT_TRUE(line.contains("to -2")) << line.toStdString();
}

const OlderAbortCase kCases[] = {
    // The core reads far above its limits from the bake's last tick on.
    {.name = "CoreHotInTheLastTickOfTheBake",
     .reach = [](OlderAbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!",
     .bake = true},
    // Only the computed heater temperature passes its limit, in that tick alone.
    {.name = "TjAloneInTheLastTickOfTheBake",
     .reach = [](OlderAbortRoad& r) { r.ReachTheLastTickOfTheBake(); },
     .fault = [] { OverTemperature::HeaterCurrentReadsHigh(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!",
     .heal = &OverTemperature::Heal,
     .bake = true},
    // The over-temperature guard in the tick in which heating reaches its time limit.
    {.name = "CoreHotWhenHeatingReachesItsTimeLimit",
     .reach = [](OlderAbortRoad& r) { r.ReachTheEndOfHeating(); },
     .fault = [] { OverTemperature::CoreReads(160); },
     .message = "Test has been aborted!"},
    // The computed heater temperature first, then, as its mean follows, the core itself:
    // one event.
    {.name = "CoreSteppingOverItsLimit",
     .reach = [](OlderAbortRoad& r) { r.ReachHeating(); },
     .fault = [] { OverTemperature::CoreStepsOverItsLimit(); },
     .message = "Error: Computed Tj temperature exceeds maximum limit!"},
};

INSTANTIATE_TEST_SUITE_P(Faults, OlderAbortInATick, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OlderAbortCase>& info) { return info.param.name; });

}  // namespace
