// A crash during heating: the board layer's own crash writes reach the simulated instrument
// before the process ends by the crash, however the rest of the program stands: its heap
// locked by another thread, or its main thread driving the heater on.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "instrument/daq/mcc/cbw_backend.h"
#include "platform/program_end.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/crash_end.h"

namespace {

using ::testing::HasSubstr;

// The instrument's heater as a signal handler can tell it: the drive, the power stage, and
// the heater enable, the stage's hold and pre-charge lines and the enable's complement.
void TellHeater(const char* when) {
    Sim::Instrument& instrument = Sim::TheInstrument();
    const Sim::Instrument::State now = instrument.Now();
    char line[128];
    const int n =
        std::snprintf(line, sizeof line, "%s: drive %.1f V, stage %s, lines 3467 %d%d%d%d\n", when,
                      std::fabs(now.analogOut[0]), now.stageOn ? "on" : "off", instrument.AuxLineLevel(3),
                      instrument.AuxLineLevel(4), instrument.AuxLineLevel(6), instrument.AuxLineLevel(7));
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(n));
}

void SleepMs(long ms) {
    timespec left = {0, ms * 1000 * 1000};
    while (nanosleep(&left, &left) != 0) {
    }
}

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

constexpr const char* kSafe = "safe state: drive 0.0 V, stage off, lines 3467 0001\n";

class HeaterAtACrash : public DasTest {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DasTest::SetUp();
    }
    // Heating, with the nets of the program in place; the layer's crash writes, then what
    // reached the instrument, told (`settle`: after that long).
    void Heat() {
        const rlimit noCoreFile = {0, 0};
        setrlimit(RLIMIT_CORE, &noCoreFile);
        StartBoards();
        SwitchTheHeaterOn();
        TellHeater("heating");
        ResetEndHandler();
        SetCrashSafeState([] {
            const bool taken = modDasCalls::HeaterSafeStateAtCrash();
            SleepMs(sSettleMs);
            TellHeater("safe state");
            return taken;
        });
        MakeSafeAtExit();
    }
    static inline long sSettleMs = 0;
};

TEST_F(HeaterAtACrash, TheBoardLayersSafeStateReachesTheInstrumentBeforeTheProcessEnds) {
    EXPECT_EXIT(
        {
            Heat();
            raise(SIGSEGV);
        },
        EndedByCrash(SIGSEGV),
        HasSubstr(std::string("heating: drive 4.0 V, stage on, lines 3467 0110\n") + kSafe +
                  "The program crashed (SIGSEGV): the heater was put in its safe state.\n"));
}

// The C library found its heap damaged and aborts inside malloc, another thread holding the
// heap's lock: the safe state allocates nothing, so it does not wait on that lock. (The heap
// of the sanitizer build is the sanitizer's own: there the lock is not in the way.)
TEST_F(HeaterAtACrash, TheHeapLockedByAnotherThreadDoesNotHoldTheSafeStateUp) {
    if (kSanitizerTakesCrashes) GTEST_SKIP() << "the sanitizer's heap takes no such lock";
    // Every allocation takes the heap's lock (no per-thread cache in front of it).
    setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    EXPECT_EXIT(
        {
            Heat();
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
        ::testing::KilledBySignal(SIGABRT),
        HasSubstr(std::string(kSafe) +
                  "The program crashed (SIGABRT): the heater was put in its safe state.\n"));
    unsetenv("GLIBC_TUNABLES");
}

// The simulated boards, with each drive write above 0 V taking 30 ms, as a slow USB link.
class SlowDriveBoards final : public CbwBackend {
  public:
    SlowDriveBoards() : boards_(CbwBackendInUse()) { SetCbwBackend(this); }
    ~SlowDriveBoards() override { SetCbwBackend(boards_); }

    int AOut(int boardNum, int chan, int range, unsigned short dataValue) override {
        if (chan == 0 && dataValue > 32768) SleepMs(30);
        return boards_->AOut(boardNum, chan, range, dataValue);
    }
    int GetBoardName(int b, char* name) override { return boards_->GetBoardName(b, name); }
    int GetConfig(int t, int b, int d, int i, int* v) override { return boards_->GetConfig(t, b, d, i, v); }
    int SetConfig(int t, int b, int d, int i, int v) override { return boards_->SetConfig(t, b, d, i, v); }
    HGLOBAL WinBufAlloc(int n) override { return boards_->WinBufAlloc(n); }
    int WinBufFree(HGLOBAL h) override { return boards_->WinBufFree(h); }
    int WinBufToArray(HGLOBAL h, unsigned short* a, int f, int n) override {
        return boards_->WinBufToArray(h, a, f, n);
    }
    int AInScan(int b, int lo, int hi, int n, int* rate, int range, HGLOBAL h, int o) override {
        return boards_->AInScan(b, lo, hi, n, rate, range, h, o);
    }
    int GetIOStatus(int b, short* s, int* c, int* i, int f) override {
        return boards_->GetIOStatus(b, s, c, i, f);
    }
    int StopIOBackground(int b, int f) override { return boards_->StopIOBackground(b, f); }
    int ToEngUnits(int b, int r, unsigned short d, float* v) override {
        return boards_->ToEngUnits(b, r, d, v);
    }
    int FromEngUnits(int b, int r, float v, unsigned short* d) override {
        return boards_->FromEngUnits(b, r, v, d);
    }
    int DConfigPort(int b, int p, int d) override { return boards_->DConfigPort(b, p, d); }
    int DConfigBit(int b, int p, int n, int d) override { return boards_->DConfigBit(b, p, n, d); }
    int DBitOut(int b, int p, int n, unsigned short v) override { return boards_->DBitOut(b, p, n, v); }
    int DBitIn(int b, int p, int n, unsigned short* v) override { return boards_->DBitIn(b, p, n, v); }
    int DIn(int b, int p, unsigned short* v) override { return boards_->DIn(b, p, v); }

  private:
    CbwBackend* boards_;
};

// Another thread crashes while the main thread drives the heater: a drive write under way
// lands before the safe state's, and once the safe state has begun the main thread writes
// the board no more.
TEST_F(HeaterAtACrash, AfterAnotherThreadsCrashTheMainThreadWritesTheBoardNoMore) {
    EXPECT_EXIT(
        {
            sSettleMs = 100;
            Heat();
            static SlowDriveBoards slow;
            std::thread([] {
                SleepMs(50);
                *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1;
            }).detach();
            for (int i = 0;; ++i) modDasCalls::WriteAnalogLine(0, i % 2 ? 4.0f : 4.1f);
        },
        EndedByCrash(SIGSEGV),
        HasSubstr(std::string(kSafe) +
                  "The program crashed (SIGSEGV): the heater was put in its safe state.\n"));
}

}  // namespace
