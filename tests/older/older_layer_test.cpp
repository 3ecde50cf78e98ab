// The older program's data-acquisition placeholder, linked with every object of the
// common library: it finds no module, drives nothing and reads what stops a test.
#include <gtest/gtest.h>

#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls.h"
#include "tests/support/test_env.h"

namespace {

TEST(OlderLayer, FindsNoModuleAndTicksNothing) {
    ScriptedPrompt prompt;  // nothing is asked of the operator
    EndRecorder end;
    modDasCalls::InitializeDAS();
    EXPECT_FALSE(modDasCalls::DasReady());
    int processed = 0;
    modDasCalls::SetReadSetProcessor([&processed] { ++processed; });
    TheAcquisitionTimer().Tick();
    modDasCalls::SetReadSetProcessor(nullptr);
    EXPECT_EQ(processed, 0) << "no module: no read set to process";
    TheAcquisitionTimer().SetEnabled(true);
    modDasCalls::FreeADBuffer();
    EXPECT_FALSE(TheAcquisitionTimer().Enabled());
    EXPECT_EQ(end.calls, 0);
}

TEST(OlderLayer, ReadsWhatStopsATest) {
    struct Case {
        int line;
        bool level;
        const char* meaning;
    };
    const Case cases[] = {{0, true, "hi-limit tripped"},
                          {1, false, "not clear of the hi-limit"},
                          {2, true, "coolant not flowing"}};
    for (const Case& c : cases) EXPECT_EQ(modDasCalls::DinLineState(c.line), c.level) << c.meaning;
}

}  // namespace
