// The heater watch's check and its thread. A tick is held too long once it has been held
// the watch's limit on the program's clock and on the wall alike: on the tests' virtual clock
// the two are one count, so a slow or loaded machine never sets it off; at 60 times the speed
// a device's wait, which takes up to 2 s of the wall however short it is in the program's
// time, does not either, while a write that stalls does, as it does at the real speed. The
// thread looks by itself, on the wall's time, and ends when told.
#include "instrument/daq/heater_watch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "instrument/daq/tick_mark.h"
#include "platform/clock.h"
#include "tests/support/test_env.h"

namespace {

using HeaterWatch::kLimitMs;

struct HeldCase {
    const char* name;
    int64_t programMs;  // held so long on the program's clock
    int64_t wallMs;     // and on the wall
    bool tooLong;
};

const HeldCase kHeldCases[] = {
    // The virtual clock: one count for both.
    {"JustShortOfTheLimit", kLimitMs - 1, kLimitMs - 1, false},
    {"AtTheLimit", kLimitMs, kLimitMs, true},
    // A pressure batch's next step, the longest wait made on purpose inside a heated tick.
    {"APressureBatchsNextStep", 5630, 5630, false},
    // At 60 times the speed: a device's reply wait of 2 s of the wall is two minutes of the
    // program's.
    {"ADevicesWallFloorAtSixtyTimes", 2000 * 60, 2000, false},
    {"TheBatchsStepAtSixtyTimes", 5630, 5630 / 60 + 1, false},
    {"AStalledWriteAtSixtyTimes", kLimitMs * 60, kLimitMs, true},
    // The wall alone moving (a clock stopped) is no held tick.
    {"TheWallAlone", 0, 60 * 1000, false},
};

class HeldTooLong : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldTooLong, OnTheProgramsClockAndOnTheWallAlike) {
    const HeldCase& c = GetParam();
    const Moment since{1000000, 500000};
    EXPECT_EQ(HeaterWatch::HeldTooLong(since, {since.programMs + c.programMs, since.wallMs + c.wallMs}),
              c.tooLong);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldTooLong, testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Waits, on the real wall, until done() holds or a minute has passed.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60 * 1000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// The program's clock at the real speed, its wall in the test's hands; the boards not set up,
// so the watch's writes go nowhere.
class HeaterWatchThread : public testing::Test {
  protected:
    void TearDown() override { HeaterWatch::Stop(); }
    std::atomic<qint64> wallMs_{0};
    ScaledClock clock_{1, [this] { return wallMs_.load(); }};
    ScopedClock useClock_{&clock_};
};

TEST_F(HeaterWatchThread, HoldsTheHeaterOnceATickIsHeldPastTheLimitWithTheHeaterDriven) {
    HeaterWatch::NoteHeaterDriven(true);
    HeaterWatch::Start();
    HeaterWatch::Start();  // once is enough
    {
        const TickMark tick;
        wallMs_ = kLimitMs;
        EXPECT_TRUE(WaitFor(&HeaterWatch::Holding)) << "the watch did not look";
    }
    HeaterWatch::Stop();
    HeaterWatch::Stop();
}

TEST_F(HeaterWatchThread, LooksAgainOnceStartedAgain) {
    HeaterWatch::Start();
    HeaterWatch::Stop();
    HeaterWatch::NoteHeaterDriven(true);
    HeaterWatch::Start();
    const TickMark tick;
    wallMs_ = kLimitMs;
    EXPECT_TRUE(WaitFor(&HeaterWatch::Holding));
}

// Without the heater driven, or outside a tick, nothing is held however long.
TEST(HeaterWatchLook, NeedsATickAndTheHeaterDriven) {
    VirtualClock clock;
    const ScopedClock useClock(&clock);
    HeaterWatch::NoteHeaterDriven(false);
    {
        const TickMark tick;
        clock.Advance(10 * kLimitMs);
        EXPECT_FALSE(HeaterWatch::Look());
    }
    HeaterWatch::NoteHeaterDriven(true);
    clock.Advance(10 * kLimitMs);
    EXPECT_FALSE(HeaterWatch::Look());
    {
        // Counted from the later of the tick's start and the heater's switch-on.
        const TickMark tick;
        HeaterWatch::NoteHeaterDriven(false);
        clock.Advance(kLimitMs);
        HeaterWatch::NoteHeaterDriven(true);
        clock.Advance(kLimitMs - 1);
        EXPECT_FALSE(HeaterWatch::Look());
        clock.Advance(1);
        EXPECT_TRUE(HeaterWatch::Look());
        EXPECT_TRUE(HeaterWatch::Holding());
    }
}

// A tick run inside the held one (a wait that lets events in) returns first: the operator is
// told, and the test ended, only once the held tick itself has returned, so nothing of the
// ended test runs after the message.
TEST(HeaterWatchTell, WaitsForTheHeldTickNotATickInsideIt) {
    const TempDataRoot data;  // the logs the message is written to
    VirtualClock clock;
    const ScopedClock useClock(&clock);
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox("with the heater on: the heater was switched off after", Vb::vbOK, Vb::vbExclamation,
                        QStringLiteral("Heater Watch Abort"));
    HeaterWatch::NoteHeaterDriven(true);
    {
        const TickMark held;
        clock.Advance(kLimitMs);
        ASSERT_TRUE(HeaterWatch::Look());
        { const TickMark inside; }
        HeaterWatch::AfterTick();
        EXPECT_TRUE(prompt.Seen().empty()) << "told inside the held tick";
        EXPECT_TRUE(HeaterWatch::Holding());
    }
    HeaterWatch::AfterTick();
    EXPECT_EQ(prompt.Seen().size(), 1u);
    EXPECT_FALSE(HeaterWatch::Holding());
}

}  // namespace
