#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cmath>

#include "platform/clock.h"
#include "platform/program_end.h"
#include "platform/system_clock.h"
#include "tests/support/test_env.h"

TEST(VirtualClock, DoEventsMovesTimeAndRunsListeners) {
    VirtualClock vc(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    ScopedClock use(&vc);
    qint64 seen = 0;
    vc.AddListener([&](qint64 ms) { seen += ms; });
    vc.SetStepMs(500);
    AppClock().DoEvents();
    AppClock().DoEvents();
    AppClock().DoEvents();
    EXPECT_EQ(seen, 1500);
    EXPECT_EQ(AppClock().MonotonicMs(), 1500);
    // Past midnight the seconds of the day start again; the monotonic count does not.
    EXPECT_NEAR(AppClock().SecondsOfDay(), 0.5, 1e-9);
    EXPECT_EQ(AppClock().Now().date(), QDate(2026, 3, 2));
}

TEST(ProgramEnd, RunsSafeStateHookBeforeEnding) {
    EndRecorder ended;
    std::vector<QString> order;
    SetSafeStateHook([&] {
        order.push_back("heater off");
        throw std::runtime_error("board gone");  // ignored: the ending goes on
    });
    EXPECT_THROW(EndProgram(3, "fatal"), ProgramEnded);
    SetSafeStateHook(nullptr);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(ended.calls, 1);
    EXPECT_EQ(ended.lastCode, 3);
    EXPECT_EQ(ended.lastReason, "fatal");
}

// A fatal message waits with the heater safe, and the program then ends with it.
TEST(ProgramEnd, AFatalMessageFindsTheHeaterSafe) {
    for (const bool ends : {false, true}) {
        SCOPED_TRACE(ends ? "EndProgramWithMessage" : "ShowFatalMessage");
        EndRecorder ended;
        ScriptedPrompt prompt;
        int safeStates = 0;
        SetSafeStateHook([&] { ++safeStates; });
        prompt.ExpectMsgBox("Session aborted.", Vb::vbOK, Vb::vbCritical, "Fault");
        int safeAtMessage = -1;
        prompt.onPrompt = [&](const SeenPrompt&) { safeAtMessage = safeStates; };
        if (ends)
            EXPECT_THROW(EndProgramWithMessage("Session aborted.", Vb::vbCritical, "Fault", 2), ProgramEnded);
        else
            ShowFatalMessage("Session aborted.", Vb::vbCritical, "Fault");
        SetSafeStateHook(nullptr);
        EXPECT_GE(safeAtMessage, 1) << "the message waits with the heater safe";
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ended.calls, ends ? 1 : 0);
        if (ends) {
            EXPECT_EQ(ended.lastCode, 2);
        }
    }
}

// A safe state that fails in a way that ends the program again runs once: it does not call
// itself without end.
TEST(ProgramEnd, ASafeStateThatEndsTheProgramAgainRunsOnce) {
    EndRecorder ended;
    int safeStates = 0;
    SetSafeStateHook([&] {
        if (++safeStates < 5) EndProgram(4, "the board failed while the heater went off");
    });
    EXPECT_THROW(EndProgram(3, "fatal"), ProgramEnded);
    SetSafeStateHook(nullptr);
    EXPECT_EQ(safeStates, 1);
    EXPECT_EQ(ended.lastCode, 3);
}

// The sped-up clock of the simulated instrument: N program seconds a wall second, for the
// monotonic count, the date and the seconds of the day alike, counted from its start.
TEST(ScaledClock, RunsSpeedProgramSecondsAWallSecond) {
    for (const int speed : {1, 7, 60}) {
        SCOPED_TRACE(speed);
        const auto ofDay = [](double s) { return std::fmod(s, 86400); };
        qint64 wallMs = 5000;  // the source's count at the start is no program time
        ScaledClock clock(
            speed, [&] { return wallMs; }, QDateTime(QDate(2026, 3, 1), QTime(23, 59, 0)));
        EXPECT_EQ(clock.Speed(), speed);
        EXPECT_EQ(clock.MonotonicMs(), 0);
        wallMs += 1000;
        EXPECT_EQ(clock.MonotonicMs(), speed * 1000);
        EXPECT_NEAR(clock.SecondsOfDay(), ofDay(23 * 3600 + 59 * 60 + speed), 1e-9);
        wallMs += 59000;  // a wall minute: N program minutes, past midnight
        EXPECT_EQ(clock.Now(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 0)).addSecs(60 * speed));
        EXPECT_NEAR(clock.SecondsOfDay(), ofDay(23 * 3600 + 59 * 60 + 60.0 * speed), 1e-9);
    }
}

// The system's clocks as after a suspend of the machine ten minutes long: only the boot clock
// has gone on through it.
std::atomic<qint64> gSuspendedMs{0};
int ReadAfterASuspend(clockid_t id, timespec* now) {
    const int rc = clock_gettime(id, now);
    if (id == CLOCK_BOOTTIME) now->tv_sec += time_t(gSuspendedMs / 1000);
    return rc;
}

// A machine suspended during a test had its heater driven all along: the real clock, and the
// sped-up clock's wall, count the suspend, so the heater watch and every wait count it too.
TEST(RealClock, CountsASuspendOfTheMachine) {
    SetSystemClockReader(&ReadAfterASuspend);
    RealClock real;
    ScaledClock sped(60);
    const qint64 realBefore = real.MonotonicMs();
    const qint64 realWallBefore = real.WallMs();
    const qint64 spedWallBefore = sped.WallMs();
    gSuspendedMs = 600 * 1000;
    EXPECT_GE(real.MonotonicMs() - realBefore, 600 * 1000);
    EXPECT_GE(real.WallMs() - realWallBefore, 600 * 1000);
    EXPECT_GE(sped.WallMs() - spedWallBefore, 600 * 1000);
    SetSystemClockReader(nullptr);
    gSuspendedMs = 0;
}

// A wait on a device ends when the program's clock has counted its time; on the sped-up
// clock only once the wall has counted it too, up to the floor.
TEST(Deadline, OnASpedUpClockAlsoWaitsForTheWallUpToTheFloor) {
    struct Case {
        int speed;
        qint64 statedMs;
        qint64 wallMsToPass;  // wall time from the start at which it has passed
    };
    const Case cases[] = {
        {1, 1000, 1000},     {60, 1000, 1000}, {60, 100, 100}, {60, 5000, Deadline::kWallFloorMs},
        {60, 600000, 10000},  // ten program minutes: the program's clock counts longer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.statedMs << " ms");
        qint64 wallMs = 0;
        ScaledClock clock(c.speed, [&] { return wallMs; });
        const Deadline deadline(c.statedMs, clock);
        wallMs = c.wallMsToPass - 1;
        EXPECT_FALSE(deadline.Passed());
        wallMs = c.wallMsToPass;
        EXPECT_TRUE(deadline.Passed());
    }
}

// The virtual clock of the tests counts no wall time of its own: its time is all there is.
TEST(Deadline, OnTheVirtualClockPassesWithItsTime) {
    VirtualClock clock;
    const Deadline deadline(1000, clock);
    clock.Advance(999);
    EXPECT_FALSE(deadline.Passed());
    clock.Advance(1);
    EXPECT_TRUE(deadline.Passed());
}

// A wait with events let in sleeps in the event loop until it is due: what falls due
// meanwhile runs, and the wait lasts its time, on the wall for the sped-up clock too.
TEST(DoEventsUntil, SleepsInTheEventLoopUntilDue) {
    ASSERT_TRUE(QCoreApplication::instance());
    RealClock real;
    ScaledClock sped(60);
    struct Case {
        Clock& clock;
        qint64 programMs, wallMs;
    } const cases[] = {{real, 120, 120}, {sped, 60 * 120, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock.Speed());
        bool ran = false;
        QTimer::singleShot(20, [&ran] { ran = true; });
        QElapsedTimer wall;
        wall.start();
        const qint64 until = c.clock.MonotonicMs() + c.programMs;
        c.clock.DoEventsUntil(until);
        EXPECT_TRUE(ran);
        EXPECT_GE(c.clock.MonotonicMs(), until);
        EXPECT_GE(wall.elapsed(), c.wallMs - 1);
    }
}

// The virtual clock moves on step by step, each step a DoEvents with its listeners.
TEST(DoEventsUntil, TheVirtualClockStepsThroughDoEvents) {
    VirtualClock clock;
    clock.DoEventsUntil(1000);
    EXPECT_EQ(clock.MonotonicMs(), 1000);
    EXPECT_EQ(clock.DoEventsCalls(), 100);
}
