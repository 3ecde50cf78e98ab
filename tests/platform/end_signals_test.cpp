// The system's requests to end the program: the heater made safe before anything else, the
// ordered end once, and a further request ending the program at once by the signal.
#include "platform/end_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/program_end.h"
#include "platform/signals.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

class EndSignalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // As a program started in the foreground: none of them ignored.
        for (int s : kEndSignals) std::signal(s, SIG_DFL);
        SetSafeStateHook([this] { order.push_back("safe state"); });
    }
    void TearDown() override {
        EndSignals::StopWatching();
        SetSafeStateHook(nullptr);
        for (int s : kEndSignals) std::signal(s, SIG_DFL);
    }
    void Watch() {
        EndSignals::Watch(
            [this](int signal) { order.push_back(std::string("ordered end ") + Signals::Name(signal)); });
    }
    std::vector<std::string> order;
};

TEST_F(EndSignalsTest, EachRequestMakesTheHeaterSafeThenRunsTheOrderedEndOnce) {
    for (int s : kEndSignals) {
        SCOPED_TRACE(Signals::Name(s));
        order.clear();
        Watch();
        ASSERT_EQ(raise(s), 0);  // the process lives on: the handler only notes it
        EXPECT_TRUE(order.empty()) << "nothing runs inside the signal handler";
        EndSignals::HandlePending();
        EXPECT_EQ(order,
                  (std::vector<std::string>{"safe state", std::string("ordered end ") + Signals::Name(s)}));
        EndSignals::HandlePending();
        EXPECT_EQ(order.size(), 2u) << "handled once";
        EndSignals::StopWatching();
    }
}

TEST_F(EndSignalsTest, TheEventLoopHandsTheRequestOn) {
    Watch();
    ASSERT_EQ(raise(SIGTERM), 0);
    for (int i = 0; i < 20 && order.size() < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(order, (std::vector<std::string>{"safe state", "ordered end SIGTERM"}));
}

TEST_F(EndSignalsTest, WithoutAnOrderedEndTheProgramEndsWithTheHeaterSafe) {
    EndRecorder ended;
    EndSignals::Watch(nullptr);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);
    EXPECT_EQ(ended.calls, 1);
    EXPECT_EQ(ended.lastCode, 0);
    ASSERT_FALSE(order.empty());
    EXPECT_THAT(order, ::testing::Each(std::string("safe state")));
}

// nohup, or a background job of a script: the hang-up and Ctrl+C stay ignored; a kill does
// not, even one the program was started ignoring (the system's end must find the heater safe).
TEST_F(EndSignalsTest, HangUpAndInterruptStartedIgnoredStayIgnored) {
    for (int s : kEndSignals) std::signal(s, SIG_IGN);
    Watch();
    ASSERT_EQ(raise(SIGHUP), 0);
    ASSERT_EQ(raise(SIGINT), 0);
    EndSignals::HandlePending();
    EXPECT_TRUE(order.empty());
    ASSERT_EQ(raise(SIGTERM), 0);
    EndSignals::HandlePending();
    EXPECT_EQ(order, (std::vector<std::string>{"safe state", "ordered end SIGTERM"}));
}

TEST_F(EndSignalsTest, StoppingRestoresTheHandlersTheProgramStartedWith) {
    std::signal(SIGHUP, SIG_IGN);
    Watch();
    EndSignals::StopWatching();
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// The ends at once run in a process of their own.
class EndSignalsDeathTest : public EndSignalsTest {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EndSignalsTest::SetUp();
        SetSafeStateHook([] { std::fputs("safe state\n", stderr); });
    }
};

// Once the first request's moment has passed (half a second), a second request is deliberate.
TEST_F(EndSignalsDeathTest, ASecondRequestDuringTheOrderedEndEndsTheProgramAtOnce) {
    for (int second : kEndSignals) {
        SCOPED_TRACE(Signals::Name(second));
        EXPECT_EXIT(
            {
                EndSignals::Watch([second](int) {
                    std::fputs("ordered end\n", stderr);
                    std::this_thread::sleep_for(std::chrono::milliseconds(600));
                    raise(second);  // the operator or the system asks again
                    std::fputs("ran on\n", stderr);
                    std::exit(0);
                });
                raise(SIGTERM);
                EndSignals::HandlePending();
            },
            ::testing::KilledBySignal(second),
            AllOf(HasSubstr("safe state\nordered end\n"), Not(HasSubstr("ran on"))));
    }
}

// A terminal window closed under the program sends SIGHUP twice within milliseconds, a logout
// or a system shutdown SIGTERM and SIGHUP: one request, named by the first, before the ordered
// end starts and while it runs.
TEST_F(EndSignalsDeathTest, RequestsWithinAMomentOfEachOtherAreOneRequest) {
    const std::pair<int, int> bursts[] = {
        {SIGHUP, SIGHUP}, {SIGTERM, SIGHUP}, {SIGHUP, SIGTERM}, {SIGINT, SIGTERM}, {SIGTERM, SIGINT}};
    for (const auto& [first, second] : bursts) {
        SCOPED_TRACE(std::string(Signals::Name(first)) + " then " + Signals::Name(second));
        EXPECT_EXIT(
            {
                EndSignals::Watch([second](int signal) {
                    std::fprintf(stderr, "ordered end %s\n", Signals::Name(signal));
                    raise(second);
                    std::fputs("ran on\n", stderr);
                    std::exit(0);
                });
                raise(first);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                raise(second);
                EndSignals::HandlePending();
            },
            ::testing::ExitedWithCode(0),
            HasSubstr(std::string("safe state\nordered end ") + Signals::Name(first) + "\nran on\n"));
    }
}

// Two requests more than a moment apart, both before the ordered end could start.
TEST_F(EndSignalsDeathTest, TwoRequestsBeforeTheOrderedEndCouldStartEndTheProgramAtOnceWithTheHeaterSafe) {
    EXPECT_EXIT(
        {
            EndSignals::Watch([](int) {
                std::fputs("ordered end\n", stderr);
                std::exit(0);
            });
            raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            raise(SIGINT);
            EndSignals::HandlePending();
            std::fputs("ran on\n", stderr);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM),
        AllOf(HasSubstr("safe state"), Not(HasSubstr("ordered end")), Not(HasSubstr("ran on"))));
}

}  // namespace

// An exit that bypasses the program's end (the windowing system's connection lost makes Qt
// call exit(1)) still makes the heater safe; the program's own end does so only once.
class SafeAtExitDeathTest : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SafeAtExitDeathTest, AnEndPastTheProgramsEndMakesTheHeaterSafe) {
    const auto safeState = [] {
        SetSafeStateHook([] { std::fputs("safe state\n", stderr); });
        MakeSafeAtExit();
    };
    const auto told = HasSubstr("safe state\nThe program ended without its ordered end");
    EXPECT_EXIT(
        {
            safeState();
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), told);
    EXPECT_EXIT(
        {
            safeState();
            // An exception that nothing catches ends in std::terminate.
            void (*thrower)() = [] { throw std::runtime_error("nothing catches this"); };
            [thrower]() noexcept { thrower(); }();
        },
        ::testing::KilledBySignal(SIGABRT), told);
    EXPECT_EXIT(
        {
            safeState();
            qFatal("a fatal Qt message");
        },
        ::testing::KilledBySignal(SIGABRT), AllOf(told, HasSubstr("a fatal Qt message")));
}

// Only a fatal message ends the program: a warning leaves the heater as the test drives it.
TEST_F(SafeAtExitDeathTest, AQtMessageThatIsNotFatalLeavesTheHeaterAlone) {
    EXPECT_EXIT(
        {
            SetSafeStateHook([] { std::fputs("safe state\n", stderr); });
            MakeSafeAtExit();
            qWarning("a Qt warning");
            qCritical("a Qt critical message");
            std::fputs("ran on\n", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("a Qt critical message\nran on"), Not(HasSubstr("safe state"))));
}

TEST_F(SafeAtExitDeathTest, TheProgramsOwnEndMakesTheHeaterSafeOnce) {
    EXPECT_EXIT(
        {
            SetSafeStateHook([] { std::fputs("safe state\n", stderr); });
            MakeSafeAtExit();
            ResetEndHandler();
            EndProgram(0);
        },
        ::testing::ExitedWithCode(0),
        AllOf(HasSubstr("safe state"), Not(::testing::ContainsRegex("safe state.*safe state")),
              Not(HasSubstr("without its ordered end"))));
}

// Before the board layer is up (the display lost during start-up) nothing can drive the
// heater: an end says nothing of its safe state; a crash says only that the program crashed.
TEST_F(SafeAtExitDeathTest, BeforeTheBoardLayerIsUpNoEndSpeaksOfASafeState) {
    EXPECT_EXIT(
        {
            SetSafeStateHook(nullptr);
            MakeSafeAtExit();
            std::fputs("no board yet\n", stderr);
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), ::testing::Eq(std::string("no board yet\n")));
    EXPECT_EXIT(
        {
            SetSafeStateHook(nullptr);
            SetCrashSafeState(nullptr);
            MakeSafeAtExit();
            raise(SIGILL);  // a signal no sanitizer takes: nothing follows the line
        },
        ::testing::KilledBySignal(SIGILL), ::testing::Eq(std::string("The program crashed (SIGILL).\n")));
}
