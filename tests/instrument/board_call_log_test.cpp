// The board layer's call log belongs to the tests that ask for it (ScopedCbwFaults): while
// none does, the layer keeps no record of its calls, so a program left running for days
// holds its memory flat.
#include <gtest/gtest.h>

#include "tests/instrument/das_test_env.h"

namespace {

// The instrument on the simulated boards, the layer initialised, and no test asking for
// the call log.
class BoardCallLog : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        modDasCalls::InitializeDAS();
    }
    void TearDown() override {
        modDasCalls::ResetDasState();
        ResetCoreGlobals();
    }

    // Seconds of the program: a block of samples each, the status lamp blinking and the
    // regulator's command moving, as in a running test.
    void Run(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            modDasCalls::ReadCycle();
            modDasCalls::SetDoutLine(5, s % 2 == 0);
            modDasCalls::WriteAnalogLine(1, s % 2 == 0 ? 2.5f : 2.0f);
            boards_.clock.Advance(1000);
        }
    }
    static int Logged(const QString& call) { return int(CbwFaults::Log().filter(call + " ").size()); }

    TempDataRoot root_;
    FakeMainWindow window_;
    ScriptedPrompt prompt_;
    EndRecorder end_;
    SimulatedBoards boards_;
};

TEST_F(BoardCallLog, IsKeptOnlyWhileATestAsksForIt) {
    Run(600);
    EXPECT_TRUE(CbwFaults::Log().isEmpty()) << "ten minutes left " << CbwFaults::Log().size() << " records";

    {
        ScopedCbwFaults outer;
        Run(2);
        EXPECT_EQ(Logged("cbAInScan"), 2);
        EXPECT_EQ(Logged("cbDBitOut"), 2);
        EXPECT_EQ(Logged("cbAOut"), 2);
        {
            ScopedCbwFaults inner;  // starts afresh
            Run(1);
            EXPECT_EQ(Logged("cbAInScan"), 1);
        }
        Run(1);
        EXPECT_EQ(Logged("cbAInScan"), 1) << "kept until the last test that asked lets go";
    }

    Run(600);
    EXPECT_TRUE(CbwFaults::Log().isEmpty()) << "ten minutes left " << CbwFaults::Log().size() << " records";
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(end_.calls, 0);
}

}  // namespace
