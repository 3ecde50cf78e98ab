// The heater watch apart from the tick in the older program, on the simulated model-9100
// instrument whose module's buffers drive every tick. A write to the module held ten seconds
// inside a tick with the heater driven has the heater safe from the look at which the tick has
// been held the watch's limit, while the write is still held; what the rest of the held tick
// asks drives nothing; as the tick returns the test, or the heater step, ends and the operator
// is told once. An operator away ten minutes while a window nobody foresaw waits inside a
// heated tick, the coolant stopped, finds the core never over its limit. A pressure batch's
// next step, the longest wait the program makes on purpose inside a heated tick, does not set
// the watch off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "calibration/calibration_steps.h"
#include "core/calibration_services.h"
#include "sequencer/read_set_processing.h"
#include "sim/dt_module.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/held_ticks.h"
#include "tests/support/over_temperature_faults.h"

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

class OlderHeaterWatch : public OlderTestRig {
  protected:
    void TearDown() override {
        Dt::TheFaults() = Dt::Faults();
        OlderTestRig::TearDown();
    }

    // A test heating in `state`, some seconds into it.
    void Heat(short state) {
        PressStart();
        ASSERT_TRUE(RunUntil([state] { return gTestState == state; }));
        RunUntil([] { return false; }, 5);
        ASSERT_EQ(gTestState, state);
        ASSERT_TRUE(prompt_.AllAnswered());
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    }

    // What the outputs held as each tick's processing ended, inside the tick; `first` runs
    // as the processing begins.
    void LookAtEachTicksEnd(std::function<void()> first = nullptr) {
        modDasCalls::SetReadSetProcessor([this, first = std::move(first)] {
            if (first) first();
            modUtils::ProcessReadSet(gReadSet);
            atTickEnd_ = LookNow(instrument_.clock);
        });
    }

    // The chiller's bath reaches the head, or the coolant has stopped.
    void CoolantFlows(bool flows) {
        chiller_.SetCoolantSink([flows](double celsius, bool flowing) {
            Sim::TheInstrument().SetCoolantTemp(celsius);
            Sim::TheInstrument().SetCoolantFlowing(flows && flowing);
        });
        Sim::TheInstrument().SetCoolantFlowing(flows);
    }

    // The port values written from `from` on switch no heater line on: the power stage
    // (bits 0 and 1) and the heaters line (bit 3).
    static void ExpectNoHeaterLineWrittenFrom(size_t from) {
        const std::vector<int>& ports = Sim::TheSimulatedDtModule().PortWrites();
        for (size_t i = from; i < ports.size(); ++i) EXPECT_EQ(ports[i] & 11, 0) << "port " << ports[i];
    }

    std::optional<Look> atTickEnd_;
};

class OlderHeldWrite : public OlderHeaterWatch, public testing::WithParamInterface<HeldWrite> {};

TEST_P(OlderHeldWrite, TheHeaterIsSafeWithinTheWatchsTimeAndTheTestEndsToldOnce) {
    const HeldWrite& w = GetParam();
    Heat(3);
    if (HasFatalFailure()) return;
    Sim::TheSimulatedDtModule().KeepPortWrites();
    std::vector<Look> looks;
    size_t portsAfterHold = 0;
    Dt::TheFaults().*w.during = {[this, &looks, &portsAfterHold] {
                                     looks = HoldFor(instrument_.clock, 10);
                                     portsAfterHold = Sim::TheSimulatedDtModule().PortWrites().size();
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
    ExpectNoHeaterLineWrittenFrom(portsAfterHold + (w.during == &Dt::Faults::duringDigitalOut ? 1 : 0));
    ASSERT_TRUE(atMessage) << "not told";
    EXPECT_EQ(atMessage->tickHeldMs, -1) << "told inside the tick";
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
}

INSTANTIATE_TEST_SUITE_P(Held, OlderHeldWrite, testing::ValuesIn(kHeldWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OlderHeaterWatch, AnOperatorAwayTenMinutesWithTheCoolantStoppedFindsTheCoreWatched) {
    Heat(3);
    if (HasFatalFailure()) return;
    Sim::TheSimulatedDtModule().KeepPortWrites();
    // A window nobody foresaw, asked inside the next tick with the heater driven, before the
    // state machine and the power loop run.
    prompt_.allowHeldHeatedTick = true;
    bool ask = true;
    LookAtEachTicksEnd([&ask] {
        if (std::exchange(ask, false)) MsgBox(QStringLiteral("Nobody foresaw this window."), Vb::vbOKOnly);
    });
    std::vector<Look> looks;
    size_t portsAtWindow = 0;
    prompt_.ExpectMsgBox("Nobody foresaw this window.");
    prompt_.onPrompt = [this, &looks, &portsAtWindow](const SeenPrompt& p) {
        if (!p.text.startsWith("Nobody")) return;
        portsAtWindow = Sim::TheSimulatedDtModule().PortWrites().size();
        // The coolant stops flowing through the head as the window shows.
        CoolantFlows(false);
        looks = HoldFor(instrument_.clock, 600);
        // Back at last, the operator starts the coolant again and answers.
        CoolantFlows(true);
    };
    ExpectTheMessage(prompt_);
    RunUntil([this] { return prompt_.AllAnswered(); }, 10);
    EXPECT_TRUE(prompt_.AllAnswered());

    ExpectSafeFromTheWatchsLimit(looks);
    double hottest = 0;
    for (const Look& l : looks) hottest = std::max(hottest, l.core);
    EXPECT_LT(hottest, OverTemperature::CoreLimit()) << "the core went over its limit unwatched";
    // The answer lets the tick go on: the power loop drives nothing.
    ASSERT_TRUE(atTickEnd_);
    EXPECT_TRUE(Safe(*atTickEnd_)) << "the answered window's tick drove the heater again";
    ExpectNoHeaterLineWrittenFrom(portsAtWindow);
    ExpectToldOnce(prompt_, 600, "Test has been aborted!");
    EXPECT_EQ(gTestState, -2);
}

// The heater steps on the second model line, which heats in the voltage step too.
class OlderHeaterWatchStep : public OlderHeaterWatch, public testing::WithParamInterface<Step> {
  protected:
    void SetUp() override {
        OlderHeaterWatch::SetUp();
        if (HasFatalFailure()) return;
        InstallCalibration();
        UseSecondModelLine();
    }
    void TearDown() override {
        SetCalibrationServices(nullptr);
        OlderHeaterWatch::TearDown();
    }
    static bool Heating() {
        return Sim::TheInstrument().Now().stageOn && Sim::TheInstrument().Now().analogOut[0] > 0.1;
    }
    void Press(Step step) {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        window_.Calibration().SonicClickCalBtn_Click(HeaterSteps::Button(step));
    }
};

TEST_P(OlderHeaterWatchStep, TheHeaterIsSafeWithinTheWatchsTimeAndTheStepEndsToldOnce) {
    const Step step = GetParam();
    window_.SetTab(kTabCalibration);
    ASSERT_TRUE(gbCalib);
    RunUntil([] { return false; }, 2);
    Press(step);
    ASSERT_TRUE(RunUntil(&OlderHeaterWatchStep::Heating, 10)) << "the step drives the heater";
    RunUntil([] { return false; }, 2);
    ASSERT_TRUE(prompt_.AllAnswered());

    // The port's write, which every tick makes, stalls.
    std::vector<Look> looks;
    Dt::TheFaults().duringDigitalOut = {[this, &looks] { looks = HoldFor(instrument_.clock, 10); }};
    ExpectTheMessage(prompt_);
    std::optional<Look> atMessage;
    short calibStateAtMessage = 0;
    prompt_.onPrompt = [this, &atMessage, &calibStateAtMessage](const SeenPrompt&) {
        atMessage = LookNow(instrument_.clock);
        calibStateAtMessage = gCalibState;
    };
    RunUntil([&looks, this] { return !looks.empty() && prompt_.AllAnswered(); }, 30);
    ASSERT_FALSE(looks.empty()) << "the write was not made";
    ExpectSafeFromTheWatchsLimit(looks);
    ASSERT_TRUE(atMessage) << "not told";
    EXPECT_EQ(atMessage->tickHeldMs, -1) << "told inside the tick";
    EXPECT_TRUE(Safe(*atMessage));
    EXPECT_EQ(calibStateAtMessage, 10) << "the step still runs";
    ExpectToldOnce(prompt_, 10, "The calibration step has been ended.");

    // Nothing heats afterwards, and the next press heats as after the step's own end.
    RunUntil([] { return false; }, 3);
    EXPECT_TRUE(Safe(LookNow(instrument_.clock)));
    EXPECT_EQ(gCalibState, 10);
    prompt_.onPrompt = nullptr;
    Press(step);
    EXPECT_TRUE(RunUntil(&OlderHeaterWatchStep::Heating, 10));
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(WatchMessages(prompt_).size(), 1u);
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
