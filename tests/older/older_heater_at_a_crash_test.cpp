// A crash during heating on the older models: the module layer's own crash writes, installed by
// the program's board start-up, reach the simulated instrument: the drive at 0 V, the power
// stage and the heaters line off; they are the last it takes, a write of the program's under
// way at the crash included.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>

#include "instrument/daq/dt/dt_module.h"
#include "tests/older/older_test_env.h"
#include "tests/support/heater_at_a_crash.h"

namespace {

using HeaterAtACrash::SleepMs;
using ::testing::HasSubstr;

class OlderHeaterAtACrash : public OlderDasTest {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        OlderDasTest::SetUp();
    }
    // Heating after the program's own board start-up: the power stage (A, B, A off), the
    // heaters line, the drive at 4 V; a crash by `signal` is told `lateMs` after it has gone
    // on past the safe state.
    void Heat(int signal, long lateMs = 0) {
        StartModule();
        modDasCalls::SetDoutLine(0, true);
        modDasCalls::SetDoutLine(1, true);
        modDasCalls::SetDoutLine(0, false);
        modDasCalls::SetDoutLine(3, true);
        modDasCalls::WriteAnalogLine(0, 4.0f);
        HeaterAtACrash::Tell("heating");
        HeaterAtACrash::TellAfterACrashBy(signal, lateMs);
    }
};

TEST_F(OlderHeaterAtACrash, TheBoardStartUpsOwnCrashWritesReachTheInstrument) {
    struct Case {
        const char* name;
        int signal;
        void (*cause)();
    };
    const Case cases[] = {
        {"a raise", SIGSEGV, [] { raise(SIGSEGV); }},
        {"abort()", SIGABRT, [] { std::abort(); }},
        {"a system call refused", SIGSYS, [] { raise(SIGSYS); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                Heat(c.signal);
                c.cause();
            },
            ::testing::KilledBySignal(c.signal),
            HasSubstr(std::string(HeaterAtACrash::kHeating) + HeaterAtACrash::Made(Signals::Name(c.signal))));
    }
}

// The module over a slow USB link: a drive write above 0 V takes `driveMs`, a port write with
// the heaters line on `lineMs`.
class SlowModule final : public DtBackend {
  public:
    SlowModule(long driveMs, long lineMs) : module_(DtBackendInUse()), driveMs_(driveMs), lineMs_(lineMs) {
        SetDtBackend(this);
    }
    ~SlowModule() override { SetDtBackend(module_); }

    void SetAnalogOut(int channel, double volts) override {
        if (channel == 0 && volts > 0) SleepMs(driveMs_);
        module_->SetAnalogOut(channel, volts);
    }
    void WriteDigitalPort(unsigned value) override {
        if (value & 8) SleepMs(lineMs_);
        module_->WriteDigitalPort(value);
    }
    QStringList BoardNames() override { return module_->BoardNames(); }
    double SampleVolts(int channel) override { return module_->SampleVolts(channel); }
    unsigned ReadDigitalPort() override { return module_->ReadDigitalPort(); }
    int TakeErrorEvent() override { return module_->TakeErrorEvent(); }

  private:
    DtBackend* module_;
    long driveMs_, lineMs_;
};

// Another thread crashes while the main thread drives the heater over a slow link: a write
// under way lands, however long it takes, before the safe state's last writes, and once the
// safe state has begun the main thread writes the module no more.
TEST_F(OlderHeaterAtACrash, AWriteUnderWayAtTheCrashLandsBeforeTheSafeStatesLastWrites) {
    struct Case {
        const char* name;
        long driveMs, lineMs;
        void (*drive)(int i);
    };
    const Case cases[] = {
        {"drive writes of 30 ms", 30, 0, [](int i) { modDasCalls::WriteAnalogLine(0, i % 2 ? 4.0f : 4.1f); }},
        {"a drive write of 400 ms", 400, 0,
         [](int i) { modDasCalls::WriteAnalogLine(0, i % 2 ? 4.0f : 4.1f); }},
        // Off, then on again, then nothing more: the line holds whichever write landed last.
        {"a heaters-line write of 400 ms", 0, 400,
         [](int i) {
             if (i < 2)
                 modDasCalls::SetDoutLine(3, i == 1);
             else
                 for (;;) pause();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                // Told well after a late write would have landed.
                Heat(SIGSEGV, 500);
                static std::optional<SlowModule> slow;
                slow.emplace(c.driveMs, c.lineMs);
                std::thread([] {
                    SleepMs(50);
                    *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1;
                }).detach();
                for (int i = 0;; ++i) c.drive(i);
            },
            ::testing::KilledBySignal(SIGSEGV), HasSubstr(HeaterAtACrash::Made("SIGSEGV")));
    }
}

}  // namespace
