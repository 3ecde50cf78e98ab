// A crash during heating: the board layer's own crash writes, installed by the program's
// board start-up, reach the simulated instrument and are the last it takes, however the rest
// of the program stands: its heap locked by another thread, the instrument held by another
// thread, its main thread in the middle of a board write that outlasts the crash, or a board
// that refuses one of them.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <malloc.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "instrument/daq/mcc/cbw_backend.h"
#include "tests/instrument/boards_passed_on.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/crash_end.h"
#include "tests/support/heater_at_a_crash.h"
#include "tests/support/write_under_way_at_a_crash.h"

namespace {

using HeaterAtACrash::kHeating;
using HeaterAtACrash::Made;
using HeaterAtACrash::SleepMs;
using HeaterAtACrash::WriteThroughABadPointer;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::KilledBySignal;

// The thread waits in the kernel (its state in /proc is S). Read without allocating: the
// heap's lock may be held.
bool Sleeping(long thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", thread);
    const int file = open(path, O_RDONLY);
    if (file < 0) return false;
    char stat[512] = {};
    const ssize_t n = read(file, stat, sizeof stat - 1);
    close(file);
    const char* end = std::strrchr(stat, ')');
    return n > 0 && end && end[1] == ' ' && end[2] == 'S';
}

class HeaterAtACrashTest : public DasTest {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DasTest::SetUp();
    }
    // Heating after the program's own board start-up; a crash by `signal` is told `lateMs`
    // after it has gone on past the safe state.
    void Heat(int signal, long lateMs = 0) {
        StartBoards();
        SwitchTheHeaterOn();
        HeaterAtACrash::Tell("heating");
        HeaterAtACrash::TellAfterACrashBy(signal, lateMs);
    }
};

TEST_F(HeaterAtACrashTest, TheBoardStartUpsOwnCrashWritesReachTheInstrument) {
    struct Case {
        const char* name;
        int signal;
        void (*cause)();
    };
    const Case cases[] = {
        {"a raise on the main thread", SIGSEGV, [] { raise(SIGSEGV); }},
        {"abort()", SIGABRT, [] { std::abort(); }},
        {"a system call refused", SIGSYS, [] { raise(SIGSYS); }},
        {"a bad pointer on another thread", SIGSEGV,
         [] {
             std::thread(&WriteThroughABadPointer).detach();
             for (;;) pause();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                Heat(c.signal);
                c.cause();
            },
            KilledBySignal(c.signal), HasSubstr(std::string(kHeating) + Made(Signals::Name(c.signal))));
    }
}

// The C library found its heap damaged and aborts inside malloc, another thread holding the
// heap's lock: the safe state allocates nothing, so it does not wait on that lock. (The heap
// of the sanitizer build is the sanitizer's own: there the lock is not in the way.)
TEST_F(HeaterAtACrashTest, TheHeapLockedByAnotherThreadDoesNotHoldTheSafeStateUp) {
    if (kSanitizerTakesCrashes) GTEST_SKIP() << "the sanitizer's heap takes no such lock";
    // Every allocation takes the heap's lock (no per-thread cache in front of it).
    setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    EXPECT_EXIT(
        {
            Heat(SIGABRT);
            static std::atomic<long> holder{0};
            std::thread([] {
                holder = syscall(SYS_gettid);
                // malloc_stats() writes to stderr holding the heap's lock: a stderr that takes
                // nothing keeps it held.
                int full[2];
                if (pipe(full) != 0) return;
                fcntl(full[1], F_SETFL, O_NONBLOCK);
                while (write(full[1], "x", 1) == 1) {
                }
                fcntl(full[1], F_SETFL, 0);
                stderr = fdopen(full[1], "w");
                setvbuf(stderr, nullptr, _IONBF, 0);
                malloc_stats();
            }).detach();
            while (holder == 0 || !Sleeping(holder)) sched_yield();
            raise(SIGABRT);
        },
        KilledBySignal(SIGABRT), HasSubstr(Made("SIGABRT")));
    unsetenv("GLIBC_TUNABLES");
}

// Another thread of the program holds the instrument for good (a thread stopped while the
// chiller's simulation had it): the crash's writes reach the outputs all the same, as a
// board's outputs would take them.
TEST_F(HeaterAtACrashTest, TheInstrumentHeldByAnotherThreadDoesNotHoldTheSafeStateUp) {
    EXPECT_EXIT(
        {
            Heat(SIGABRT);
            static std::atomic<bool> holding{false};
            // Thermocouple 1's source is asked with the instrument's lock held.
            Sim::TheInstrument().SetTcSource(1, []() -> std::optional<double> {
                holding = true;
                for (;;) pause();
            });
            std::thread([] { Sim::TheInstrument().ChannelVolts(3); }).detach();
            while (!holding) sched_yield();
            raise(SIGABRT);
        },
        KilledBySignal(SIGABRT), HasSubstr(Made("SIGABRT")));
}

// The simulated boards over a USB link: a drive write above 0 V takes `driveMs`, a write
// switching the heaters line on `lineMs`; the board refuses every write to the output
// `refused` (kDrive, or a digital line's number).
constexpr int kDrive = -2;
struct Link {
    long driveMs = 0;
    long lineMs = 0;
    int refused = -1;
};
class BoardsOverALink final : public BoardsPassedOn {
  public:
    explicit BoardsOverALink(Link link) : link_(link) {}

    int AOut(int boardNum, int chan, int range, unsigned short dataValue) override {
        if (chan == 0 && link_.refused == kDrive) return DEVNOTRESPONDING;
        if (chan == 0 && dataValue > 32768) SleepMs(link_.driveMs);
        return BoardsPassedOn::AOut(boardNum, chan, range, dataValue);
    }
    int DBitOut(int b, int p, int n, unsigned short v) override {
        if (n == link_.refused) return DEVNOTRESPONDING;
        if (n == 6 && v) SleepMs(link_.lineMs);
        return BoardsPassedOn::DBitOut(b, p, n, v);
    }

  private:
    Link link_;
};

// A board that refuses one of the crash's writes: the others are made all the same, and the
// crash does not say the heater is safe.
TEST_F(HeaterAtACrashTest, ABoardThatRefusesACrashWriteIsTold) {
    struct Case {
        const char* name;
        int refused;
        const char* after;  // what reached the instrument
    };
    const Case cases[] = {
        {"the drive", kDrive, "after the crash: drive 4.0 V, stage off, lines 3467 0001\n"},
        {"the stage's pre-charge line", 3, "after the crash: drive 0.0 V, stage off, lines 3467 0001\n"},
        {"the stage's hold line", 4, "after the crash: drive 0.0 V, stage on, lines 3467 0101\n"},
        {"the heaters line", 6, "after the crash: drive 0.0 V, stage off, lines 3467 0011\n"},
        {"the heaters line's complement", 7, "after the crash: drive 0.0 V, stage off, lines 3467 0000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                Heat(SIGABRT);
                static std::optional<BoardsOverALink> link;
                link.emplace(Link{0, 0, c.refused});
                raise(SIGABRT);
            },
            KilledBySignal(SIGABRT),
            HasSubstr(std::string(kHeating) +
                      "The program crashed (SIGABRT): a board did not take every write of the heater's safe "
                      "state.\n" +
                      c.after));
    }
}

// Another thread crashes while the main thread drives the heater over a slow link.
TEST_F(HeaterAtACrashTest, AWriteUnderWayAtTheCrashLandsBeforeTheSafeStatesLastWrites) {
    HeaterAtACrash::ExpectAWriteUnderWayAtTheCrashLandsBeforeTheSafeStatesLastWrites(
        {[this](int signal, long lateMs) { Heat(signal, lateMs); },
         [](long driveMs, long lineMs) {
             static std::optional<BoardsOverALink> slow;
             slow.emplace(Link{driveMs, lineMs});
         },
         6});
}

}  // namespace
