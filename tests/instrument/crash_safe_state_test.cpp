// A crash during heating: the board layer's own safe state reaches the simulated instrument
// before the process ends by the crash's signal.
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>

#include "platform/program_end.h"
#include "tests/instrument/das_test_env.h"

namespace {

// The instrument's heater as a signal handler can tell it.
void TellHeater(const char* when) {
    const Sim::Instrument::State now = Sim::TheInstrument().Now();
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s: drive %.1f V, stage %s\n", when,
                                std::fabs(now.analogOut[0]), now.stageOn ? "on" : "off");
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(n));
}

class HeaterAtACrash : public DasTest {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DasTest::SetUp();
    }
    // Heating, with the nets of the program in place; the layer's hook tells what reached
    // the instrument.
    void Heat() {
        const rlimit noCoreFile = {0, 0};
        setrlimit(RLIMIT_CORE, &noCoreFile);
        StartBoards();
        SwitchTheHeaterOn();
        TellHeater("heating");
        ResetEndHandler();
        SetSafeStateHook([] {
            modDasCalls::HeaterSafeState();
            TellHeater("safe state");
        });
        MakeSafeAtExit();
    }
};

TEST_F(HeaterAtACrash, TheBoardLayersSafeStateReachesTheInstrumentBeforeTheProcessEnds) {
    EXPECT_EXIT(
        {
            Heat();
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV),
        ::testing::HasSubstr("heating: drive 4.0 V, stage on\nsafe state: drive 0.0 V, stage off\n"
                             "The program crashed (SIGSEGV): the heater was put in its safe state.\n"));
}

}  // namespace
