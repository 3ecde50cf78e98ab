// The requests to end the program from outside: the heater made safe before anything else,
// the ordered end once, a further request or a time limit ending the program at once through
// the crash's safe state, by the signal.
#include "platform/end_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/program_end.h"
#include "platform/signals.h"
#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "tests/platform/signal_child.h"
#include "tests/support/crash_end.h"
#include "tests/support/test_env.h"

namespace {

using SignalChild::Ended;
using SignalChild::EndRequests;
using SignalChild::kMade;
using SignalChild::SafeState;
using SignalChild::SleepMs;
using SignalChild::StartWithSafeState;
using SignalChild::Tell;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::KilledBySignal;
using ::testing::Not;

constexpr const char* kAskedAgain = "The program was asked again to end";
constexpr const char* kOutOfTime = "The program's ordered end did not finish in time";

// The moment requests arrive, as the tests set it: the burst is a matter of when the signals
// reach the program, never of how the scheduler runs the test's threads.
std::atomic<long long> gArrivalMs{1000};
long long ArrivalMs() { return gArrivalMs.load(); }
void ArrivalsOnTheTestsClock() {
    gArrivalMs = 1000;
    EndSignals::SetBurstClock(&ArrivalMs);
}

class EndSignalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // As a program started in the foreground: none of them ignored.
        for (int s : EndRequests()) SignalChild::StartWith(s, SIG_DFL);
        SetSafeStateHook([this] { order.push_back("safe state"); });
        ArrivalsOnTheTestsClock();
    }
    void TearDown() override {
        EndSignals::SetBurstClock(nullptr);
        EndSignals::StopWatching();
        SetSafeStateHook(nullptr);
        for (int s : EndRequests()) SignalChild::StartWith(s, SIG_DFL);
    }
    void Watch() {
        EndSignals::Watch(
            [this](int signal) { order.push_back(std::string("ordered end ") + Signals::Name(signal)); });
    }
    std::vector<std::string> order;
};

TEST_F(EndSignalsTest, EachRequestMakesTheHeaterSafeThenRunsTheOrderedEndOnce) {
    for (int s : EndRequests()) {
        SCOPED_TRACE(Signals::Name(s));
        order.clear();
        Watch();
        ASSERT_EQ(SignalChild::Raise(s), 0);  // the process lives on: the handler only notes it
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

// A request that comes while a failure's end shows what the operator has not read yet (a window
// kept from a tick before it) or its own message takes the ordered end, and the program still
// ends as that failure: its status, and its reason on stderr. Whatever shows, the heater was
// made safe before it.
struct FatalEndRoad {
    const char* name;
    std::function<void(const QString&)> road;
    bool ownMessage;  // it shows the failure's message after the kept windows
};
struct RequestMoment {
    FatalEndRoad road;
    bool atKeptWindow;  // else at the road's own message
};
void PrintTo(const RequestMoment& m, std::ostream* os) {
    *os << m.road.name << (m.atKeptWindow ? " at the kept window" : " at its message");
}

class RequestDuringAFatalEnd : public EndSignalsTest, public ::testing::WithParamInterface<RequestMoment> {};

TEST_P(RequestDuringAFatalEnd, EndsInOrderWithTheFailuresStatusAndReason) {
    const RequestMoment& m = GetParam();
    const QString text = QStringLiteral("Board/Subsystem not available.");
    const QString kept = QStringLiteral("Error in TestLog: the disk is full");
    EndRecorder ended;
    ScriptedPrompt prompt;
    // The ordered end, as the session's end ends the program.
    EndSignals::Watch([this](int signal) {
        order.push_back(std::string("ordered end ") + Signals::Name(signal));
        EndProgram(0, QStringLiteral("EndOrvalis"));
    });
    // Kept inside the last tick, to show once it had returned; not shown yet.
    {
        const TickMark tick;
        MsgBoxAfterTick(kept, Vb::vbOKOnly);
    }
    prompt.ExpectMsgBox(kept);
    if (!m.atKeptWindow) prompt.ExpectMsgBox(text);
    prompt.onPrompt = [this](const SeenPrompt& p) { order.push_back("shown: " + p.text.toStdString()); };
    const QString& requestAt = m.atKeptWindow ? kept : text;
    prompt.whileWaiting = [&requestAt](const SeenPrompt& p) {
        if (p.text != requestAt) return;
        ASSERT_EQ(raise(SIGTERM), 0);
        EndSignals::HandlePending();
    };
    testing::internal::CaptureStderr();
    EXPECT_THROW(m.road.road(text), ProgramEnded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "safe state");
    EXPECT_EQ(order[1], "shown: " + kept.toStdString()) << "the kept window shows first, the heater safe";
    EXPECT_THAT(order, ::testing::Contains(std::string("ordered end SIGTERM")));
    EXPECT_EQ(ended.calls, 1);
    EXPECT_EQ(ended.lastCode, 1);
    EXPECT_EQ(ended.lastReason.toStdString(), text.toStdString());
    EXPECT_THAT(err, HasSubstr(text.toStdString()));
}

const FatalEndRoad kFatalEndRoads[] = {
    {"EndProgramWithMessage", [](const QString& text) { EndProgramWithMessage(text, Vb::vbExclamation); },
     true},
    // The message, then the ordered shutdown (a chiller set point that cannot be held).
    {"ShowFatalMessage",
     [](const QString& text) {
         ShowFatalMessage(text, Vb::vbCritical);
         EndProgram(0, QStringLiteral("EndOrvalis"));
     },
     true},
    // A window of its own (the demo-mode warning when the board has no digital port).
    {"BeginFatalEnd",
     [](const QString& text) {
         BeginFatalEnd(1, text);
         MsgBox(text, Vb::vbOKOnly);
         EndProgram(1, text);
     },
     true},
    {"EndProgram", [](const QString& text) { EndProgram(1, text); }, false},
};

std::vector<RequestMoment> RequestMoments() {
    std::vector<RequestMoment> moments;
    for (const FatalEndRoad& r : kFatalEndRoads) {
        moments.push_back({r, true});
        if (r.ownMessage) moments.push_back({r, false});
    }
    return moments;
}

INSTANTIATE_TEST_SUITE_P(Roads, RequestDuringAFatalEnd, ::testing::ValuesIn(RequestMoments()),
                         [](const auto& info) {
                             return std::string(info.param.road.name) +
                                    (info.param.atKeptWindow ? "AtTheKeptWindow" : "AtItsMessage");
                         });

// nohup, or a background job of a script: the hang-up, Ctrl+C and the rest stay ignored; a
// kill does not, even one the program was started ignoring (the system's end must find the
// heater safe).
TEST_F(EndSignalsTest, RequestsStartedIgnoredStayIgnoredButAKill) {
    for (int s : EndRequests()) SignalChild::StartWith(s, SIG_IGN);
    Watch();
    for (int s : EndRequests()) {
        if (s == SIGTERM) continue;
        ASSERT_EQ(SignalChild::Raise(s), 0);
    }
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

// The ends at once run in a process of their own, which tells its heater's safe states.
using EndSignalsDeathTest = SignalChild::DeathTest;

// A logout sends SIGTERM and SIGHUP together; each may reach another thread at the same
// instant. One of them is the first request, the other the same request: the heater safe and
// the ordered end once, never again for the other (two firsts) and never the end at once (a
// repeat). Both arrive at one instant of the test's clock, where the test also decides how the
// two threads meet.

// The clock holds one thread's request, which has read the last request's moment by then,
// until the test lets it go.
std::atomic<long> gHeldThread{0};
int gHeld[2] = {-1, -1};
int gLetGo[2] = {-1, -1};
long long HoldingClock() {
    if (syscall(SYS_gettid) == gHeldThread.load()) {
        [[maybe_unused]] const ssize_t n = write(gHeld[1], "h", 1);
        char byte;
        while (read(gLetGo[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    return 1000;
}

// The scheduler holds one request's thread while the other request is decided and handled:
// the held one is still the same request.
TEST_F(EndSignalsDeathTest, ARequestHeldWhileTheOtherIsHandledIsTheSameRequest) {
    for (const auto& roles : {std::pair{SIGTERM, SIGHUP}, std::pair{SIGHUP, SIGTERM}}) {
        const int held = roles.first;
        const int other = roles.second;
        SCOPED_TRACE(std::string(Signals::Name(held)) + " held");
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                if (pipe(gHeld) != 0 || pipe(gLetGo) != 0) std::_Exit(3);
                EndSignals::SetBurstClock(&HoldingClock);
                EndSignals::Watch([](int signal) {
                    Tell("ordered end ");
                    Tell(Signals::Name(signal));
                    Tell("\n");
                });
                std::thread heldRequest([held] {
                    gHeldThread = syscall(SYS_gettid);
                    SignalChild::Raise(held);
                    [[maybe_unused]] const ssize_t n = write(gHeld[1], "d", 1);
                });
                char byte = 0;
                while (read(gHeld[0], &byte, 1) < 0 && errno == EINTR) {
                }
                if (byte != 'h') {
                    Tell("the request was decided without reading the clock\n");
                    std::_Exit(2);
                }
                SignalChild::Raise(other);
                EndSignals::HandlePending();
                [[maybe_unused]] const ssize_t n = write(gLetGo[1], "g", 1);
                heldRequest.join();
                EndSignals::HandlePending();
                Tell("ran on\n");
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0),
            HasSubstr(std::string("ordered safe state\nordered end ") + Signals::Name(other) + "\nran on\n"));
    }
}

// Both requests' handlers meet in the clock and leave it as the second comes: they are decided
// within a fraction of a microsecond of each other. The second would leave first, by the time
// the first takes to see it come: it leaves 0 to 15 turns of a short loop later, round by
// round, so that the two decisions cross at more offsets. A request decided without reading
// the clock lets the other go on as well.
std::atomic<int> gInTheClock{0};
std::atomic<int> gRaised{0};
std::atomic<int> gLag{0};
long long MeetingClock() {
    const int second = gInTheClock++;
    while (gInTheClock.load() + gRaised.load() < 2) {
    }
    for (int turn = 0; second && turn < gLag.load(); ++turn) gInTheClock.load();
    return 1000;
}

// Two requests decided at once, a few rounds. The rounds wait on the threads themselves, never
// for a time: each costs a few of the scheduler's turns, however busy the machine is.
TEST_F(EndSignalsDeathTest, TwoRequestsDecidedAtOnceOnTwoThreadsAreOneRequest) {
    EXPECT_EXIT(
        {
            constexpr int kRounds = 100;
            StartWithSafeState(&SafeState);
            static int safeStates;
            static int orderedEnds;
            SetSafeStateHook([] { ++safeStates; });
            EndSignals::SetBurstClock(&MeetingClock);
            std::atomic<int> round{-1};
            const auto request = [&round](int signal) {
                for (int r = 0; r < kRounds; ++r) {
                    while (round.load() < r) std::this_thread::yield();
                    SignalChild::Raise(signal);
                    ++gRaised;
                }
            };
            std::thread term(request, SIGTERM);
            std::thread hangUp(request, SIGHUP);
            for (int r = 0; r < kRounds; ++r) {
                safeStates = orderedEnds = 0;
                EndSignals::Watch([](int) { ++orderedEnds; });
                gInTheClock = 0;
                gRaised = 0;
                gLag = r % 16;
                round = r;
                while (gRaised.load() < 2) std::this_thread::yield();
                EndSignals::HandlePending();
                if (safeStates != 1 || orderedEnds != 1) {
                    std::fprintf(stderr, "round %d: %d safe states, %d ordered ends\n", r, safeStates,
                                 orderedEnds);
                    std::_Exit(1);
                }
                EndSignals::StopWatching();
            }
            term.join();
            hangUp.join();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Once the first request's moment has passed (half a second), a second request is deliberate:
// the crash's safe state, then the end by that request's signal.
TEST_F(EndSignalsDeathTest, ASecondRequestDuringTheOrderedEndEndsTheProgramAtOnce) {
    for (int second : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
        SCOPED_TRACE(Signals::Name(second));
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                static int sSecond;
                sSecond = second;
                EndSignals::Watch([](int) {
                    Tell("ordered end\n");
                    SleepMs(600);
                    raise(sSecond);  // the operator or the system asks again
                    Tell("ran on\n");
                    std::_Exit(0);
                });
                raise(SIGTERM);
                EndSignals::HandlePending();
            },
            KilledBySignal(second),
            AllOf(HasSubstr("ordered safe state\nordered end\ndrive 0 V, stage off\n" +
                            Ended(kAskedAgain, second, kMade)),
                  Not(HasSubstr("ran on"))));
    }
}

// A second request while the ordered end's own safe state hangs (a board write that never
// returns) or before the event loop could start the ordered end: the crash's safe state ends
// the program at once.
TEST_F(EndSignalsDeathTest, ASecondRequestBeforeTheHeaterIsSafeEndsTheProgramAtOnce) {
    struct Case {
        const char* name;
        bool safeStateHangs;
        std::string told;
    };
    const Case cases[] = {
        {"the ordered safe state hangs", true,
         "ordered safe state begun\ndrive 0 V, stage off\n" + Ended(kAskedAgain, SIGINT, kMade)},
        {"before the ordered end could start", false,
         "drive 0 V, stage off\n" + Ended(kAskedAgain, SIGINT, kMade)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                EndSignals::Watch([](int) {
                    Tell("ordered end\n");
                    std::_Exit(0);
                });
                if (c.safeStateHangs) {
                    // Asked again once the safe state has begun, past the first request's moment.
                    SignalChild::StartOnCue([] {
                        SleepMs(600);
                        kill(getpid(), SIGINT);
                    });
                    SetSafeStateHook([] {
                        Tell("ordered safe state begun\n");
                        SignalChild::GiveTheCue();
                        for (;;) pause();
                    });
                    raise(SIGTERM);
                } else {
                    raise(SIGTERM);
                    SleepMs(600);
                    raise(SIGINT);
                }
                EndSignals::HandlePending();
                Tell("ran on\n");
                std::_Exit(0);
            },
            KilledBySignal(SIGINT),
            AllOf(HasSubstr(c.told), Not(HasSubstr("ordered end")), Not(HasSubstr("ran on"))));
    }
}

// The README's limits: the heater safe within 10 s of the request, the program ended within 60 s.
TEST(EndSignalsTimeLimits, AreTenSecondsToTheSafeStateAndAMinuteToTheEnd) {
    const EndSignals::TimeLimits limits;
    EXPECT_EQ(limits.safeStateMs, 10000);
    EXPECT_EQ(limits.orderedEndMs, 60000);
}

// Nobody asks again: the ordered end has time limits of its own, past which the crash's safe
// state runs and the program ends by the request's signal. They count from the first request:
// the same request sent on and on (a burst, each within the moment of the last) puts them off
// no further.
TEST_F(EndSignalsDeathTest, TheOrderedEndHasTimeLimits) {
    struct Case {
        const char* name;
        EndSignals::TimeLimits limits;
        void (*safeState)();
        void (*orderedEnd)(int);
        bool handled;  // the event loop takes the request
        std::string told;
    };
    const Case cases[] = {
        {"the ordered safe state hangs",
         {2000, 60000},
         [] {
             Tell("ordered safe state begun\n");
             for (;;) pause();
         },
         [](int) { Tell("ordered end\n"); },
         true,
         "ordered safe state begun\ndrive 0 V, stage off\n" + Ended(kOutOfTime, SIGTERM, kMade)},
        {"the event loop never takes the request",
         {2000, 60000},
         [] { Tell("ordered safe state\n"); },
         [](int) { Tell("ordered end\n"); },
         false,
         "drive 0 V, stage off\n" + Ended(kOutOfTime, SIGTERM, kMade)},
        {"the rest of the ordered end hangs",
         {60000, 2000},
         [] { Tell("ordered safe state\n"); },
         [](int) {
             Tell("ordered end\n");
             for (;;) pause();
         },
         true,
         "ordered safe state\nordered end\ndrive 0 V, stage off\n" + Ended(kOutOfTime, SIGTERM, kMade)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                ArrivalsOnTheTestsClock();
                SetSafeStateHook(c.safeState);
                EndSignals::Watch(c.orderedEnd, c.limits);
                // Should no limit run out, the test fails instead of waiting for ever.
                std::thread([] {
                    SleepMs(30000);
                    Tell("no time limit ran out\n");
                    std::_Exit(9);
                }).detach();
                raise(SIGTERM);
                // The same request every 50 ms until the end, each arriving within the moment of
                // the last.
                std::thread([] {
                    for (;;) {
                        SleepMs(50);
                        gArrivalMs += 50;
                        raise(SIGHUP);
                    }
                }).detach();
                SleepMs(100);
                Tell("a moment after the request\n");
                if (c.handled) EndSignals::HandlePending();
                for (;;) pause();
            },
            KilledBySignal(SIGTERM), HasSubstr("a moment after the request\n" + c.told));
    }
}

// A terminal window closed under the program sends SIGHUP twice within milliseconds, a logout
// or a system shutdown SIGTERM and SIGHUP: one request, named by the first, before the ordered
// end starts and while it runs. The half second counts from the last request: three requests
// 300 ms apart are one.
TEST_F(EndSignalsDeathTest, RequestsWithinAMomentOfTheLastAreOneRequest) {
    struct Burst {
        std::vector<int> requests;
        long apartMs;
    };
    const Burst bursts[] = {
        {{SIGHUP, SIGHUP}, 10},
        {{SIGTERM, SIGHUP}, 10},
        {{SIGHUP, SIGTERM}, 10},
        {{SIGINT, SIGTERM}, 10},
        {{SIGTERM, SIGINT}, 10},
        {{SIGTERM, SIGUSR1}, 10},
        {{SIGTERM, SIGTERM, SIGTERM}, 300},
    };
    for (const Burst& b : bursts) {
        std::string name;
        for (int s : b.requests) name += std::string(Signals::Name(s)) + " ";
        SCOPED_TRACE(name + std::to_string(b.apartMs) + " ms apart");
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                ArrivalsOnTheTestsClock();
                static int sLast;
                sLast = b.requests.back();
                EndSignals::Watch([](int signal) {
                    Tell("ordered end ");
                    Tell(Signals::Name(signal));
                    Tell("\n");
                    raise(sLast);  // still within the moment
                    Tell("ran on\n");
                    std::_Exit(0);
                });
                for (size_t i = 0; i < b.requests.size(); ++i) {
                    if (i > 0) gArrivalMs += b.apartMs;
                    raise(b.requests[i]);
                }
                EndSignals::HandlePending();
            },
            ::testing::ExitedWithCode(0),
            HasSubstr(std::string("ordered safe state\nordered end ") + Signals::Name(b.requests.front()) +
                      "\nran on\n"));
    }
}

// A logout's SIGTERM and SIGHUP are one request when the second arrives less than half a second
// after the first, however late the program gets to handle them (a busy machine, the event loop
// held); half a second or more apart, the second is a request of its own and ends the program
// at once.
TEST_F(EndSignalsDeathTest, ALogoutsTwoSignalsAreOneRequestWhenTheyArriveWithinHalfASecond) {
    for (const long apartMs : {0L, 499L, 500L}) {
        SCOPED_TRACE(std::to_string(apartMs) + " ms apart");
        const bool one = apartMs < 500;
        const std::function<bool(int)> ends =
            one ? std::function<bool(int)>(::testing::ExitedWithCode(0)) : KilledBySignal(SIGHUP);
        EXPECT_EXIT(
            {
                StartWithSafeState(&SafeState);
                ArrivalsOnTheTestsClock();
                EndSignals::Watch([](int signal) {
                    Tell("ordered end ");
                    Tell(Signals::Name(signal));
                    Tell("\n");
                    std::_Exit(0);
                });
                raise(SIGTERM);
                gArrivalMs += apartMs;
                raise(SIGHUP);
                // The event loop gets to them ten seconds later.
                gArrivalMs += 10000;
                EndSignals::HandlePending();
            },
            ends,
            HasSubstr(one ? std::string("ordered safe state\nordered end SIGTERM\n")
                          : "drive 0 V, stage off\n" + Ended(kAskedAgain, SIGHUP, kMade)));
    }
}

// The ordered end crashes (a fault in a file write), and a request comes while the crash's
// safe state runs: the crash goes on its own road, the request waits or returns.
TEST_F(EndSignalsDeathTest, ACrashDuringTheOrderedEndTakesTheCrashsRoad) {
    EXPECT_EXIT(
        {
            SignalChild::SendTwiceOnCue(SIGTERM);
            StartWithSafeState([] {
                Tell("crash's safe state begun\n");
                SignalChild::CueTheSender();
                SignalChild::WaitTillSent();
                return SafeState();
            });
            EndSignals::Watch([](int) {
                Tell("ordered end\n");
                SleepMs(600);  // past the request's moment: a request now would be a second one
                raise(SIGSEGV);
            });
            raise(SIGTERM);
            EndSignals::HandlePending();
        },
        EndedByCrash(SIGSEGV),
        AllOf(HasSubstr("ordered safe state\nordered end\ncrash's safe state begun\ndrive 0 V, stage off\n" +
                        SignalChild::Crashed(SIGSEGV, kMade)),
              Not(HasSubstr(kAskedAgain))));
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
