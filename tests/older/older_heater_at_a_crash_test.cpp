// A crash during heating on the older models: the module layer's own crash writes, installed by
// the program's board start-up, reach the simulated instrument: the drive at 0 V, the power
// stage and the heaters line off; they are the last it takes, a write of the program's under
// way at the crash included.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "instrument/daq/dt/dt_module.h"
#include "tests/older/older_test_env.h"
#include "tests/support/heater_at_a_crash.h"
#include "tests/support/write_under_way_at_a_crash.h"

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

// Another thread crashes while the main thread drives the heater over a slow link.
TEST_F(OlderHeaterAtACrash, AWriteUnderWayAtTheCrashLandsBeforeTheSafeStatesLastWrites) {
    HeaterAtACrash::ExpectAWriteUnderWayAtTheCrashLandsBeforeTheSafeStatesLastWrites(
        {[this](int signal, long lateMs) { Heat(signal, lateMs); },
         [](long driveMs, long lineMs) {
             static std::optional<SlowModule> slow;
             slow.emplace(driveMs, lineMs);
         },
         3});
}

}  // namespace
