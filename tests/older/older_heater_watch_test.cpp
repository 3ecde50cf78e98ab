// The heater watch apart from the tick in the older program, on the simulated model-9100
// instrument whose module's buffers drive every tick. A write to the module held ten seconds
// inside a tick with the heater driven has the heater safe from the look at which the tick has
// been held the watch's limit, while the write is still held; what the rest of the held tick
// asks drives nothing; as the tick returns the test, or the heater step, ends, the operator is
// told once and the test's end recorded once. An operator away ten minutes while a window
// nobody foresaw waits inside a heated tick, the coolant stopped, finds the core never over its
// limit. A pressure batch's next step, the longest wait the program makes on purpose inside a
// heated tick, does not set the watch off.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "calibration/calibration_steps.h"
#include "core/calibration_services.h"
#include "older/das_calls_older.h"
#include "sim/dt_module.h"
#include "tests/older/older_heater_step_rig.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/heater_watch_cases.h"
#include "tests/support/held_ticks.h"

namespace {

using namespace HeldTicks;
using HeaterSteps::Step;

// A write to the module held inside the tick.
struct HeldWrite {
    const char* name;
    Dt::Faults::During Dt::Faults::*during;
    int channel;
};
void PrintTo(const HeldWrite& w, std::ostream* os) { *os << w.name; }

const HeldWrite kHeldWrites[] = {
    // Every tick writes the port with the status lamp, before the state machine and the
    // power loop run.
    {"ThePort", &Dt::Faults::duringDigitalOut, -1},
    // The drive's own write, which lands after the watch's.
    {"TheHeaterDrive", &Dt::Faults::duringAnalogOut, 0},
};

class OlderHeaterWatchRoad : public OlderTestRig {
  public:
    static constexpr int kSecondsToAnswer = 10;

    VirtualClock& Clock() { return instrument_.clock; }
    // The module's events wait while it runs: no buffer is processed.
    void HeldBetweenTicks(const std::function<void()>& held) {
        instrument_.held = true;
        held();
        instrument_.held = false;
    }
    static void StopAcquisition() { modDasCalls::StopADReads(); }
    static void StartAcquisition() { modDasCalls::StartADReads(); }

  protected:
    void TearDown() override {
        Dt::TheFaults() = Dt::Faults();
        OlderTestRig::TearDown();
    }

    // A test heating in `state`, some seconds into it; the port's writes kept from then on.
    void Heat(short state) {
        PressStart();
        ASSERT_TRUE(RunUntil([state] { return gTestState == state; }));
        RunUntil([] { return false; }, 5);
        ASSERT_EQ(gTestState, state);
        ASSERT_TRUE(prompt_.AllAnswered());
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
        Sim::TheSimulatedDtModule().KeepPortWrites();
    }

    static size_t WritesSoFar() { return Sim::TheSimulatedDtModule().PortWrites().size(); }
    // The port values written from `from` on switch no heater line on: the power stage
    // (bits 0 and 1) and the heaters line (bit 3).
    static void ExpectNoHeaterDrivenFrom(size_t from) {
        const std::vector<int>& ports = Sim::TheSimulatedDtModule().PortWrites();
        for (size_t i = from; i < ports.size(); ++i) EXPECT_EQ(ports[i] & 11, 0) << "port " << ports[i];
    }
};

using OlderHeaterWatch = HeldTicks::WatchTest<OlderHeaterWatchRoad>;

class OlderHeldWrite : public OlderHeaterWatch, public testing::WithParamInterface<HeldWrite> {};

TEST_P(OlderHeldWrite, TheHeaterIsSafeWithinTheWatchsTimeAndTheTestEndsToldOnce) {
    const HeldWrite& w = GetParam();
    Heat(3);
    if (HasFatalFailure()) return;
    std::vector<Look> looks;
    size_t portsAfterHold = 0;
    Dt::TheFaults().*w.during = {[this, &looks, &portsAfterHold] {
                                     looks = HoldFor(instrument_.clock, 10);
                                     portsAfterHold = WritesSoFar();
                                 },
                                 w.channel};
    LookAtEachTicksEnd();
    ExpectTheMessage(prompt_);
    std::optional<Look> atMessage;
    prompt_.onPrompt = [this, &atMessage](const SeenPrompt&) { atMessage = LookNow(instrument_.clock); };
    RunUntil([&looks, this] { return !looks.empty() && prompt_.AllAnswered(); }, 60);
    ASSERT_FALSE(looks.empty()) << "the write was not made";

    ExpectSafeFromTheWatchsLimit(looks);
    EXPECT_TRUE(!atTickEnd_ || Safe(*atTickEnd_)) << "the held tick drove the heater again";
    // The held write lands late, as it was asked; nothing after it switches a heater line on.
    ExpectNoHeaterDrivenFrom(portsAfterHold + (w.during == &Dt::Faults::duringDigitalOut ? 1 : 0));
    ASSERT_TRUE(atMessage) << "not told";
    EXPECT_FALSE(atMessage->inTick) << "told inside the tick";
    EXPECT_TRUE(Safe(*atMessage));
    ExpectToldOnce(prompt_, 10, "Test has been aborted!");
    EXPECT_EQ(gTestState, -2);

    // The ready state goes on with the heater off and nothing more to tell.
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(gTestState, -2);
    EXPECT_TRUE(Safe(LookNow(instrument_.clock)));
    EXPECT_EQ(WatchMessages(prompt_).size(), 1u);
    QStringList log;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", log);
    EXPECT_EQ(log.filter(kToldText).size(), 1);
    EXPECT_EQ(log.filter("Ongoing Test Terminated: ").size(), 1) << "one end, one record";
}

INSTANTIATE_TEST_SUITE_P(Held, OlderHeldWrite, testing::ValuesIn(kHeldWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that switches the heater on, held in the module past the watch's limit: the heater
// counts as driven from the moment the write is asked, so it is safe at the look at which the
// limit has passed since the switch-on, while the write is still held; whatever lands after
// drives nothing, and the test ends told once. The port as Start switches the stage's first relay
// on (the drive at 0 V), the drive as the power loop first drives the stage.
struct HeldSwitchOn {
    const char* name;
    Dt::Faults::During Dt::Faults::*during;
    int channel;
    bool (*switchesOn)();  // asked inside the write, before the module has it
};
void PrintTo(const HeldSwitchOn& w, std::ostream* os) { *os << w.name; }

const HeldSwitchOn kHeldSwitchOns[] = {
    {"ThePortsHeaterBits", &Dt::Faults::duringDigitalOut, -1,
     [] { return (gDoutCache[0] || gDoutCache[1] || gDoutCache[3]) && !modDasCalls::HeaterDriven(); }},
    // A drive written is one that changes: with the stage on and nothing driven, it drives.
    {"TheHeaterDrive", &Dt::Faults::duringAnalogOut, 0,
     [] { return Sim::TheInstrument().Now().stageOn && !modDasCalls::HeaterDriven(); }},
};

class OlderHeldSwitchOn : public OlderHeaterWatch, public testing::WithParamInterface<HeldSwitchOn> {};

TEST_P(OlderHeldSwitchOn, TheHeaterIsSafeAtTheWatchsLimitFromTheSwitchOnAndTheTestEndsToldOnce) {
    const HeldSwitchOn& c = GetParam();
    bool held = false;
    int tookAtS = 0;  // seconds after the switch-on
    size_t portsAfterHold = 0;
    std::function<void()> holdTheSwitchOn;
    holdTheSwitchOn = [&] {
        if (!c.switchesOn()) {
            Dt::TheFaults().*c.during = {holdTheSwitchOn, c.channel};
            return;
        }
        held = true;
        Sim::TheSimulatedDtModule().KeepPortWrites();
        for (int s = 1; s <= 10; ++s) {
            instrument_.clock.Advance(1000);
            if (WatchLooks() && tookAtS == 0) tookAtS = s;
        }
        portsAfterHold = WritesSoFar();
    };
    Dt::TheFaults().*c.during = {holdTheSwitchOn, c.channel};
    PressStart();
    ExpectTheMessage(prompt_);
    RunUntil([this, &held] { return held && prompt_.AllAnswered(); }, 600);
    ASSERT_TRUE(held) << "no switch-on was asked";
    EXPECT_EQ(tookAtS, HeaterWatch::kLimitMs / 1000) << "not safe at the watch's limit from the switch-on";
    // The held write lands late, as it was asked; nothing after it switches a heater line on.
    ExpectNoHeaterDrivenFrom(portsAfterHold + (c.during == &Dt::Faults::duringDigitalOut ? 1 : 0));
    EXPECT_TRUE(Safe(LookNow(instrument_.clock)));
    ExpectToldOnce(prompt_, 10, "Test has been aborted!");
    EXPECT_EQ(gTestState, -2);
}

INSTANTIATE_TEST_SUITE_P(Held, OlderHeldSwitchOn, testing::ValuesIn(kHeldSwitchOns),
                         [](const auto& info) { return std::string(info.param.name); });

class OlderHeldProgram : public OlderHeaterWatch, public testing::WithParamInterface<Hold> {};

TEST_P(OlderHeldProgram, TheHeaterIsSafeWithinTheWatchsTimeTheTestEndsToldOnceAndTheReadingsGoOn) {
    CheckAHoldWithTheHeaterDriven(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Holds, OlderHeldProgram,
                         testing::Values(Hold::BetweenTicks, Hold::AcquisitionStopped, Hold::Suspended),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_F(OlderHeaterWatch, AnOperatorAwayTenMinutesWithTheCoolantStoppedFindsTheCoreWatched) {
    CheckAnOperatorAwayTenMinutesWithTheCoolantStoppedFindsTheCoreWatched();
}

// The heater steps on the second model line, which heats in the voltage step too.
class OlderHeaterWatchStepRoad : public OlderHeaterStepRig<OlderHeaterWatchRoad> {
  public:
    static constexpr int kSecondsToTell = 30;
    static constexpr int kSecondsToHeatAgain = 10;

    // The port's write, which every tick makes, stalls.
    static void HoldNextTick(std::function<void()> hold) {
        Dt::TheFaults().duringDigitalOut = {std::move(hold)};
    }
};

using OlderHeaterWatchStep = HeldTicks::StepTest<OlderHeaterWatchStepRoad>;

TEST_P(OlderHeaterWatchStep, TheHeaterIsSafeWithinTheWatchsTimeAndTheStepEndsToldOnce) {
    CheckTheHeaterIsSafeWithinTheWatchsTimeAndTheStepEndsToldOnce();
}

INSTANTIATE_TEST_SUITE_P(Steps, OlderHeaterWatchStep, testing::Values(Step::Voltage, Step::Current),
                         [](const auto& info) { return HeaterSteps::Name(info.param); });

// A pressure batch's next step waits 4.5 s for the regulator inside the tick that finishes
// the step, heating on: the longest wait the program makes on purpose inside a heated tick.
TEST_F(OlderHeaterWatch, APressureBatchsNextStepDoesNotSetItOff) {
    SysParams[kSp_BatchType] = 0.0;
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QStringLiteral("0");
    SysParams[kSp_Batch] = QStringLiteral("30");
    SysParams[kSp_Batch + 1] = QStringLiteral("60");
    window_.SetValue(MainCtl::BatchCheck, 1);  // the operator ticks the batch box
    ASSERT_TRUE(gbPressBatch);
    prompt_.AllowModeless("frmResistWaitForTemp");
    // What each step's report needs: the fonts and the logo.
    InstallFonts(root_.appDir());
    WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    const WatchEverySecond watch(instrument_.clock);
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 1; }));
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }, 6 * 3600));
    QStringList log;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", log);
    EXPECT_EQ(log.filter("FinishCurrentTest: ").size(), 1);
    EXPECT_GT(watch.Looks(), 600);
    EXPECT_EQ(watch.MadeSafe(), 0);
    EXPECT_TRUE(WatchMessages(prompt_).empty());
}

}  // namespace
