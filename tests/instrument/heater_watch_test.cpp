// The heater watch's check and its thread. The heater driven with no tick returned for 8 s, on
// the program's clock and on the wall alike, is too long: on the tests' virtual clock the two
// are one count, so a slow or loaded machine never sets it off; at 60 times the speed a
// device's wait, which takes up to 2 s of the wall however short it is in the program's time,
// does not either, while a write that stalls does, as it does at the real speed. It is
// counted from the later of the last tick's return and the heater's switch-on, whether a tick
// is under way or not. The thread looks by itself, on the wall's time, and ends when told.
#include "instrument/daq/heater_watch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "instrument/daq/das_calls.h"
#include "platform/clock.h"
#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "tests/support/test_env.h"

namespace {

struct HeldCase {
    const char* name;
    int64_t programMs;  // held so long on the program's clock
    int64_t wallMs;     // and on the wall
    bool tooLong;
};

// The limit the README gives the operator: 8 s.
const HeldCase kHeldCases[] = {
    // The virtual clock: one count for both.
    {"JustShortOfEightSeconds", 7999, 7999, false},
    {"AtEightSeconds", 8000, 8000, true},
    // At 60 times the speed: a device's reply wait of 2 s of the wall is two minutes of the
    // program's.
    {"ADevicesWallFloorAtSixtyTimes", 2000 * 60, 2000, false},
    {"AStalledWriteAtSixtyTimes", 8000 * 60, 8000, true},
    {"JustShortOnTheWallAtSixtyTimes", 8000 * 60, 7999, false},
    // The wall alone moving (a clock stopped) is no hold.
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

TEST_F(HeaterWatchThread, HoldsTheHeaterOnceItIsDrivenPastTheLimitWithNoTickReturned) {
    HeaterWatch::NoteHeaterDriven(true);
    HeaterWatch::Start();
    HeaterWatch::Start();  // once is enough
    wallMs_ = 8000;
    EXPECT_TRUE(WaitFor(&HeaterWatch::Holding)) << "the watch did not look";
    HeaterWatch::Stop();
    HeaterWatch::Stop();
}

TEST_F(HeaterWatchThread, LooksAgainOnceStartedAgain) {
    HeaterWatch::Start();
    HeaterWatch::Stop();
    HeaterWatch::NoteHeaterDriven(true);
    HeaterWatch::Start();
    wallMs_ = 8000;
    EXPECT_TRUE(WaitFor(&HeaterWatch::Holding));
}

// The thread looks four times a second of the wall, as the README tells the operator: each of
// its waits is a quarter second, so the heater is safe within a quarter second past the limit.
// Here the wall moves on by each wait the thread makes, and by nothing else.
TEST_F(HeaterWatchThread, LooksEveryQuarterSecondOfTheWall) {
    EXPECT_EQ(HeaterWatch::kLookIntervalMs, 250);
    std::mutex mutex;
    std::vector<int64_t> waits;
    std::optional<int64_t> heldAtMs;
    HeaterWatch::SetLookWait([this, &mutex, &waits, &heldAtMs](std::chrono::milliseconds interval) {
        {
            const std::lock_guard lock(mutex);
            if (HeaterWatch::Holding() && !heldAtMs) heldAtMs = wallMs_.load();
            if (heldAtMs) return std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waits.push_back(interval.count());
        }
        wallMs_ += interval.count();
    });
    HeaterWatch::NoteHeaterDriven(true);
    HeaterWatch::Start();
    EXPECT_TRUE(WaitFor(&HeaterWatch::Holding)) << "the watch did not look";
    HeaterWatch::Stop();
    HeaterWatch::SetLookWait(nullptr);
    const std::lock_guard lock(mutex);
    ASSERT_TRUE(heldAtMs);
    EXPECT_EQ(*heldAtMs, HeaterWatch::kLimitMs) << "not at the first look past the limit";
    EXPECT_EQ(waits.size(), size_t(HeaterWatch::kLimitMs / 250));
    for (const int64_t w : waits) EXPECT_EQ(w, HeaterWatch::kLookIntervalMs);
}

class HeaterWatchLook : public testing::Test {
  protected:
    VirtualClock clock_;
    ScopedClock useClock_{&clock_};
};

// Without the heater driven nothing is held however long; driven, the count runs from the
// later of the last tick's return and the switch-on, a tick under way or not.
TEST_F(HeaterWatchLook, CountsFromTheLastTickReturnedOrTheSwitchOnWhicheverCameLater) {
    HeaterWatch::NoteHeaterDriven(false);
    clock_.Advance(60000);
    EXPECT_FALSE(HeaterWatch::Look());

    { const TickMark tick; }
    clock_.Advance(5000);
    HeaterWatch::NoteHeaterDriven(true);
    clock_.Advance(7999);
    EXPECT_FALSE(HeaterWatch::Look()) << "counted from the tick's return, not the switch-on";
    { const TickMark tick; }
    clock_.Advance(7999);
    EXPECT_FALSE(HeaterWatch::Look()) << "counted from the switch-on, not the tick's return";
    {
        // A tick held: no return since the last.
        const TickMark held;
        clock_.Advance(1);
        EXPECT_TRUE(HeaterWatch::Look());
        EXPECT_TRUE(HeaterWatch::Holding());
    }
}

TEST_F(HeaterWatchLook, TheProgramHeldBetweenTicksIsHeldAlike) {
    HeaterWatch::NoteHeaterDriven(true);
    { const TickMark tick; }
    clock_.Advance(8000);
    EXPECT_TRUE(HeaterWatch::Look());
}

// A machine suspended with the heater driven: the first tick after it finds the time the
// heater was left, before the watch's thread has looked.
TEST_F(HeaterWatchLook, ATickAfterASuspendFindsItBeforeTheWatchLooks) {
    HeaterWatch::NoteHeaterDriven(true);
    { const TickMark tick; }
    clock_.Advance(20 * 60 * 1000);
    {
        const TickMark tick;
        HeaterWatch::AtTickStart();
        EXPECT_TRUE(HeaterWatch::Holding());
    }
}

// The hold ends, and the operator is told, only as the held tick itself ends; the message waits
// outside the tick, and the ticks may go on under it.
TEST_F(HeaterWatchLook, TheHoldEndsAsTheHeldTickEndsAndTheMessageWaitsOutsideIt) {
    const TempDataRoot data;  // the logs the message is written to
    ScriptedPrompt prompt;
    HeaterWatch::NoteHeaterDriven(true);
    {
        const TickMark held;
        clock_.Advance(8000);
        ASSERT_TRUE(HeaterWatch::Look());
        {
            // A tick inside the held one (a wait that lets events in) ends first.
            const TickMark inside;
            HeaterWatch::AtTickEnd();
            EXPECT_TRUE(HeaterWatch::Holding());
        }
        HeaterWatch::AtTickEnd();
        EXPECT_FALSE(HeaterWatch::Holding());
        RunPostedCalls();
        EXPECT_TRUE(prompt.Seen().empty()) << "told inside the tick";
    }
    prompt.ExpectMsgBox("with the heater on: the heater was switched off after 8 seconds.", Vb::vbOK,
                        Vb::vbExclamation, QStringLiteral("Heater Watch Abort"));
    RunPostedCalls();
    EXPECT_TRUE(prompt.AllAnswered());
}

// A board failure told in the same tick takes nothing from the watch: its message is told too,
// once the tick has returned.
TEST_F(HeaterWatchLook, IsToldEvenWhenABoardFailureWasToldInTheSameTick) {
    const TempDataRoot data;
    ScriptedPrompt prompt;
    HeaterWatch::NoteHeaterDriven(true);
    {
        const TickMark held;
        const modDasCalls::BoardCall call;
        clock_.Advance(8000);
        ASSERT_TRUE(HeaterWatch::Look());
        prompt.ExpectMsgBox("A board failure");
        modDasCalls::ReportBoardFault(QStringLiteral("A board failure"));
        HeaterWatch::AtTickEnd();
    }
    prompt.ExpectMsgBox("with the heater on: the heater was switched off after 8 seconds.", Vb::vbOK,
                        Vb::vbExclamation, QStringLiteral("Heater Watch Abort"));
    RunPostedCalls();
    EXPECT_TRUE(prompt.AllAnswered());
}

// On a sped-up clock the message tells the wall's seconds too.
TEST(HeaterWatchText, OnASpedUpClockTellsTheRealTimeToo) {
    const TempDataRoot data;
    std::atomic<qint64> wallMs{0};
    ScaledClock clock(60, [&wallMs] { return wallMs.load(); });
    const ScopedClock useClock(&clock);
    ScriptedPrompt prompt;
    HeaterWatch::NoteHeaterDriven(true);
    {
        const TickMark held;
        wallMs = 8000;
        ASSERT_TRUE(HeaterWatch::Look());
        wallMs = 10000;
        HeaterWatch::AtTickEnd();
    }
    prompt.ExpectMsgBox(
        "The program was held up for 600 seconds (10 seconds of real time) with the heater on: the "
        "heater was switched off after 480 seconds (8 seconds of real time).");
    RunPostedCalls();
    EXPECT_TRUE(prompt.AllAnswered());
}

}  // namespace
