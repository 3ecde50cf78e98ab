// A crash during heating on the older models: the module layer's own crash writes, installed by
// the program's board start-up, reach the simulated instrument: the drive at 0 V, the power
// stage and the heaters line off.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>

#include "tests/older/older_test_env.h"
#include "tests/support/heater_at_a_crash.h"

namespace {

using ::testing::HasSubstr;

class OlderHeaterAtACrash : public OlderDasTest {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        OlderDasTest::SetUp();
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                StartModule();
                // The power stage (A, B, A off), the heaters line, the drive at 4 V.
                modDasCalls::SetDoutLine(0, true);
                modDasCalls::SetDoutLine(1, true);
                modDasCalls::SetDoutLine(0, false);
                modDasCalls::SetDoutLine(3, true);
                modDasCalls::WriteAnalogLine(0, 4.0f);
                HeaterAtACrash::Tell("heating");
                HeaterAtACrash::TellAfterACrashBy(c.signal);
                c.cause();
            },
            ::testing::KilledBySignal(c.signal),
            HasSubstr(std::string(HeaterAtACrash::kHeating) + HeaterAtACrash::Made(Signals::Name(c.signal))));
    }
}

}  // namespace
