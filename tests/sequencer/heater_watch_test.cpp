// The heater watch apart from the tick, in whole tests on the simulated instrument. A board
// call that stalls inside a tick with the heater driven has the heater safe from the look
// at which the tick has been held the watch's limit, while the call is still held; what the
// rest of the held tick asks (the stalled write landing late, the power loop) drives nothing;
// as the tick returns the test ends and the operator is told once, in the test log and the
// error log too. An operator away ten minutes while a window nobody foresaw waits inside a
// heated tick, the coolant stopped, finds the core never over its limit. The longest wait the
// program makes on purpose inside a heated tick, a pressure batch's next step, does not set
// the watch off.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "instrument/daq/mcc/cbw_counts.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/held_ticks.h"
#include "tests/support/over_temperature_faults.h"

namespace {

using namespace HeldTicks;

// A board call held inside the tick.
struct HeldCall {
    const char* name;
    CbwCall call;
    int channel;  // the output channel or line; -1: any
};
void PrintTo(const HeldCall& c, std::ostream* os) { *os << c.name; }

const HeldCall kHeldCalls[] = {
    // Every tick starts its block with it, before the state machine and the power loop run.
    {"TheScanStart", CbwCall::AInScan, -1},
    // The drive's own write, which lands after the watch's.
    {"TheHeaterDrive", CbwCall::AOut, 0},
};

class HeaterWatchRoad : public SimulatedTestRig {
  protected:
    void TearDown() override {
        SimulatedTestRig::TearDown();
        CbwFaults::Clear();
    }

    // A test heating in `state`, some ticks into it.
    void Heat(short state) {
        PressStart();
        TickUntil([state] { return gTestState == state; });
        ASSERT_EQ(gTestState, state);
        for (int tick = 0; tick < 5; ++tick) Tick();
        ASSERT_EQ(gTestState, state);
        ASSERT_TRUE(prompt_.AllAnswered());
        ASSERT_TRUE(StageOn());
    }

    // What the outputs held as each tick's processing ended, inside the tick; `first` runs
    // as the processing begins.
    void LookAtEachTicksEnd(std::function<void()> first = nullptr) {
        modDasCalls::SetReadSetProcessor([this, first = std::move(first)] {
            if (first) first();
            modUtils::ProcessReadSet(gReadSet);
            atTickEnd_ = LookNow(boards_.clock);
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

    // The writes that reached the board from log line `from` on drive nothing.
    static void ExpectNoDriveWrittenFrom(int from) {
        static const QString zero = QString::number(CbwCounts::ToCounts(CbwCounts::Span(BIP10VOLTS), 0.0));
        static const QRegularExpression drive("^cbAOut \\d+ 0 \\d+ (\\d+)$");
        static const QRegularExpression line("^cbDBitOut \\d+ \\d+ ([346]) 1$");
        const QStringList log = CbwFaults::Log().mid(from);
        for (const QString& write : log) {
            const QRegularExpressionMatch d = drive.match(write);
            EXPECT_TRUE(!d.hasMatch() || d.captured(1) == zero) << write.toStdString();
            EXPECT_FALSE(line.match(write).hasMatch()) << write.toStdString();
        }
    }

    ScopedCbwFaults faults_;
    std::optional<Look> atTickEnd_;
};

class HeldCallRoad : public HeaterWatchRoad, public testing::WithParamInterface<HeldCall> {};

TEST_P(HeldCallRoad, TheHeaterIsSafeWithinTheWatchsTimeAndTheTestEndsToldOnce) {
    const HeldCall& c = GetParam();
    Heat(3);
    if (HasFatalFailure()) return;
    std::vector<Look> looks;
    int logAtHold = -1;
    CbwFaults::DuringNext(
        c.call,
        [this, &looks, &logAtHold] {
            logAtHold = int(CbwFaults::Log().size());
            looks = HoldFor(boards_.clock, 10);
        },
        c.channel);
    LookAtEachTicksEnd();
    ExpectTheMessage(prompt_);
    std::optional<Look> atMessage;
    prompt_.onPrompt = [this, &atMessage](const SeenPrompt&) { atMessage = LookNow(boards_.clock); };
    TickUntil([&looks] { return !looks.empty(); }, 30);
    ASSERT_FALSE(looks.empty()) << "the call was not made";

    ExpectSafeFromTheWatchsLimit(looks);
    // A block taken after the hold is not processed; one under way goes on without driving.
    EXPECT_TRUE(!atTickEnd_ || Safe(*atTickEnd_)) << "the held tick drove the heater again";
    ExpectNoDriveWrittenFrom(logAtHold);
    ASSERT_TRUE(atMessage) << "not told";
    EXPECT_EQ(atMessage->tickHeldMs, -1) << "told inside the tick";
    EXPECT_TRUE(Safe(*atMessage));
    ExpectToldOnce(prompt_, 10, "Test has been aborted!");
    EXPECT_EQ(gTestState, -2);

    // The ready state goes on with the heater off and nothing more to tell.
    for (int tick = 0; tick < 10; ++tick) Tick();
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(StageOn());
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(WatchMessages(prompt_).size(), 1u);
    EXPECT_EQ(TestLogLines().filter(kToldText).size(), 1);
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(kToldText.toLatin1()))
        << "no error-log record";
}

INSTANTIATE_TEST_SUITE_P(Held, HeldCallRoad, testing::ValuesIn(kHeldCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeaterWatchRoad, AnOperatorAwayTenMinutesWithTheCoolantStoppedFindsTheCoreWatched) {
    Heat(3);
    if (HasFatalFailure()) return;
    // A window nobody foresaw, asked inside the next tick with the heater driven, before the
    // state machine and the power loop run.
    prompt_.allowHeldHeatedTick = true;
    bool ask = true;
    LookAtEachTicksEnd([&ask] {
        if (std::exchange(ask, false)) MsgBox(QStringLiteral("Nobody foresaw this window."), Vb::vbOKOnly);
    });
    std::vector<Look> looks;
    int logAtWindow = -1;
    prompt_.ExpectMsgBox("Nobody foresaw this window.");
    prompt_.onPrompt = [this, &looks, &logAtWindow](const SeenPrompt& p) {
        if (!p.text.startsWith("Nobody")) return;
        logAtWindow = int(CbwFaults::Log().size());
        // The coolant stops flowing through the head as the window shows.
        CoolantFlows(false);
        looks = HoldFor(boards_.clock, 600);
        // Back at last, the operator starts the coolant again and answers.
        CoolantFlows(true);
    };
    ExpectTheMessage(prompt_);
    Tick();
    EXPECT_TRUE(prompt_.AllAnswered());

    ExpectSafeFromTheWatchsLimit(looks);
    double hottest = 0;
    for (const Look& l : looks) hottest = std::max(hottest, l.core);
    EXPECT_LT(hottest, OverTemperature::CoreLimit()) << "the core went over its limit unwatched";
    // The answer lets the tick go on: the power loop drives nothing.
    ASSERT_TRUE(atTickEnd_);
    EXPECT_TRUE(Safe(*atTickEnd_)) << "the answered window's tick drove the heater again";
    ExpectNoDriveWrittenFrom(logAtWindow);
    ExpectToldOnce(prompt_, 600, "Test has been aborted!");
    EXPECT_EQ(gTestState, -2);
}

// A pressure batch's next step waits 4.5 s for the regulator inside the tick that finishes
// the step, heating on: the longest wait the program makes on purpose inside a heated tick.
TEST_F(HeaterWatchRoad, APressureBatchsNextStepDoesNotSetItOff) {
    SysParams[kSp_BatchType] = 0.0;
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(i < 3 ? "30" : "0");
    SysParams[kSp_Batch + 1] = QStringLiteral("60");
    SysParams[kSp_Batch + 2] = QStringLiteral("90");
    gbPressBatch = true;
    prompt_.AllowModeless("frmResistWaitForTemp");
    const WatchEverySecond watch(boards_.clock);
    PressStart();
    TickUntil([] { return gTestState == 1; });
    TickUntil([] { return gTestState == -2; }, 6 * 3600);
    EXPECT_EQ(data_.results.size(), 3u);
    EXPECT_EQ(TestLogLines().filter("FinishCurrentTest: ").size(), 2);
    EXPECT_GT(watch.Looks(), 600);
    EXPECT_EQ(watch.MadeSafe(), 0);
    EXPECT_TRUE(WatchMessages(prompt_).empty());
}

}  // namespace
