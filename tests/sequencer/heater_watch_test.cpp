// The heater watch apart from the tick, in whole tests on the simulated instrument. A board
// call that stalls inside a tick with the heater driven has the heater safe from the look at
// which the tick has been held the watch's limit, while the call is still held; what the rest
// of the held tick asks (the stalled write landing late, the power loop) drives nothing; as the
// tick returns the test ends and the operator is told once, in the test log and the error log
// too, and the test's end recorded once. An operator away ten minutes while a window nobody
// foresaw waits inside a heated tick, the coolant stopped, finds the core never over its limit.
// The longest wait the program makes on purpose inside a heated tick, a pressure batch's next
// step, does not set the watch off.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "instrument/daq/mcc/cbw_counts.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/heater_watch_cases.h"
#include "tests/support/held_ticks.h"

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

class HeaterWatchRig : public SimulatedTestRig {
  public:
    static constexpr int kSecondsToAnswer = 1;

    VirtualClock& Clock() { return boards_.clock; }
    bool RunUntilDone(const std::function<bool()>& done, int seconds) {
        TickUntil(done, seconds);
        return done();
    }
    // No tick runs but the rig's own.
    static void HeldBetweenTicks(const std::function<void()>& held) { held(); }
    static void StopAcquisition() { modDasCalls::StopADReads(); }
    static void StartAcquisition() { modDasCalls::StartADReads(); }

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

    static size_t WritesSoFar() { return size_t(CbwFaults::Log().size()); }
    // The writes that reached the board from log line `from` on drive nothing.
    static void ExpectNoHeaterDrivenFrom(size_t from) {
        static const QString zero = QString::number(CbwCounts::ToCounts(CbwCounts::Span(BIP10VOLTS), 0.0));
        static const QRegularExpression drive("^cbAOut \\d+ 0 \\d+ (\\d+)$");
        static const QRegularExpression line("^cbDBitOut \\d+ \\d+ ([346]) 1$");
        const QStringList log = CbwFaults::Log().mid(qsizetype(from));
        for (const QString& write : log) {
            const QRegularExpressionMatch d = drive.match(write);
            EXPECT_TRUE(!d.hasMatch() || d.captured(1) == zero) << write.toStdString();
            EXPECT_FALSE(line.match(write).hasMatch()) << write.toStdString();
        }
    }

    ScopedCbwFaults faults_;
};

using HeaterWatchRoad = HeldTicks::WatchTest<HeaterWatchRig>;

class HeldCallRoad : public HeaterWatchRoad, public testing::WithParamInterface<HeldCall> {};

TEST_P(HeldCallRoad, TheHeaterIsSafeWithinTheWatchsTimeAndTheTestEndsToldOnce) {
    const HeldCall& c = GetParam();
    Heat(3);
    if (HasFatalFailure()) return;
    std::vector<Look> looks;
    size_t logAtHold = 0;
    CbwFaults::DuringNext(
        c.call,
        [this, &looks, &logAtHold] {
            logAtHold = WritesSoFar();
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
    ExpectNoHeaterDrivenFrom(logAtHold);
    ASSERT_TRUE(atMessage) << "not told";
    EXPECT_FALSE(atMessage->inTick) << "told inside the tick";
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
    EXPECT_EQ(TestLogLines().filter("Ongoing Test Terminated: ").size(), 1) << "one end, one record";
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(kToldText.toLatin1()))
        << "no error-log record";
}

INSTANTIATE_TEST_SUITE_P(Held, HeldCallRoad, testing::ValuesIn(kHeldCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that switches the heater on, held in the driver past the watch's limit: the heater
// counts as driven from the moment the write is asked, so it is safe at the look at which the
// limit has passed since the switch-on, while the write is still held; whatever lands after
// drives nothing, and the test ends told once. The stage's hold line as Start switches the stage
// on (the drive at 0 V), the drive as the power loop first drives the stage.
const HeldCall kHeldSwitchOns[] = {
    {"TheStagesHoldLine", CbwCall::DBitOut, 4},
    {"TheDrive", CbwCall::AOut, 0},
};

class HeldSwitchOn : public HeaterWatchRoad, public testing::WithParamInterface<HeldCall> {};

TEST_P(HeldSwitchOn, TheHeaterIsSafeAtTheWatchsLimitFromTheSwitchOnAndTheTestEndsToldOnce) {
    const HeldCall& c = GetParam();
    static const QString zero = QString::number(CbwCounts::ToCounts(CbwCounts::Span(BIP10VOLTS), 0.0));
    bool held = false;
    int tookAtS = 0;  // seconds after the switch-on
    size_t logAtHold = 0;
    std::function<void()> holdTheSwitchOn;
    holdTheSwitchOn = [&] {
        // The write as asked (the log has it before the board does) and the heater before it.
        const QString asked = CbwFaults::Log().back();
        const bool on =
            c.call == CbwCall::DBitOut ? asked.endsWith(" 1") : asked.section(' ', 4) != zero && StageOn();
        if (!on || modDasCalls::HeaterDriven())
            return CbwFaults::DuringNext(c.call, holdTheSwitchOn, c.channel);
        held = true;
        logAtHold = WritesSoFar();
        for (int s = 1; s <= 10; ++s) {
            boards_.clock.Advance(1000);
            if (WatchLooks() && tookAtS == 0) tookAtS = s;
        }
    };
    CbwFaults::DuringNext(c.call, holdTheSwitchOn, c.channel);
    PressStart();
    ExpectTheMessage(prompt_);
    TickUntil([this, &held] { return held && prompt_.AllAnswered(); }, 600);
    ASSERT_TRUE(held) << "no switch-on was asked";
    EXPECT_EQ(tookAtS, HeaterWatch::kLimitMs / 1000) << "not safe at the watch's limit from the switch-on";
    ExpectNoHeaterDrivenFrom(logAtHold);
    EXPECT_FALSE(StageOn());
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    ExpectToldOnce(prompt_, 10, "Test has been aborted!");
    EXPECT_EQ(gTestState, -2);
}

INSTANTIATE_TEST_SUITE_P(Held, HeldSwitchOn, testing::ValuesIn(kHeldSwitchOns),
                         [](const auto& info) { return std::string(info.param.name); });

class HeldProgram : public HeaterWatchRoad, public testing::WithParamInterface<Hold> {};

TEST_P(HeldProgram, TheHeaterIsSafeWithinTheWatchsTimeTheTestEndsToldOnceAndTheReadingsGoOn) {
    CheckAHoldWithTheHeaterDriven(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldProgram,
                         testing::Values(Hold::BetweenTicks, Hold::AcquisitionStopped, Hold::Suspended),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_F(HeaterWatchRoad, AnOperatorAwayTenMinutesWithTheCoolantStoppedFindsTheCoreWatched) {
    CheckAnOperatorAwayTenMinutesWithTheCoolantStoppedFindsTheCoreWatched();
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
