// Whole tests of the older program on the simulated model-9100 instrument, each tick
// raised by the module's buffer-done event: the result, and what the finished test
// leaves in its data file, spreadsheet and report.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/globals.h"
#include "platform/profile.h"
#include "sequencer/results.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "instrument/pressure/contact_pressure.h"

namespace {

class OlderEndToEnd : public OlderTestRig {};

// Without a baseline the program measures the whole path between the two test surfaces:
// the head's own part and the sample.
TEST_F(OlderEndToEnd, AFinishedTestReportsTheResistanceBetweenTheTestSurfaces) {
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 5; }));
    Sim::Instrument& sim = Sim::TheInstrument();
    const double path = sim.plantParams().r23Head + sim.Now().sampleResistance;
    EXPECT_NEAR(gFinalR, path, 0.005 * path);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// A baseline of the same head without a sample, then the sample measured against the
// baseline file that test wrote: what is left is the sample's own resistance.
TEST_F(OlderEndToEnd, ASampleMeasuredAgainstABaselineReportsItsOwnResistance) {
    RunBaselineTest("Base1");
    const QString baselineFile = modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt";
    ASSERT_EQ(Profile::SectionNames(baselineFile).size(), 6) << "one section a power point";

    RunSampleAgainstBaseline("Base1");
    ASSERT_EQ(gTestState, 5);
    const double sample = Sim::TheInstrument().Now().sampleResistance;
    EXPECT_NEAR(gFinalR, sample, 0.005 * sample);
    EXPECT_TRUE(prompt_.AllAnswered());
}

}  // namespace
namespace {
TEST_F(OlderEndToEnd, Debug) {
    for (int i = 0; i < 8; ++i) {
        RunUntil([] { return false; }, 1);
        auto n = Sim::TheInstrument().Now();
        printf("t=%lld cmd=%g meas=%g psi=%g ao0=%g ao1=%g state=%d kit=%d\n", (long long)instrument_.clock.MonotonicMs(), gPressCmd, gPressMeas, n.regulatorPsi, n.analogOut[0], n.analogOut[1], gTestState, gPressKit);
    }
    prompt_.onPrompt = [](const SeenPrompt& p){ printf("prompt %s\n", qPrintable(p.text)); };
    printf("start enabled %d folder %s file %s req %d\n", window_.Enabled(MainCtl::SonicClickStartBtn), qPrintable(gsDataFolder), qPrintable(gsDataFilePath), gbStartRequest);
    PressStart();
    printf("req %d baseidx %d count %d\n", gbStartRequest, window_.ListIndex(MainCtl::BaseLineCombo), window_.ListCount(MainCtl::BaseLineCombo));
    for (int i = 0; i < 8; ++i) {
        RunUntil([] { return false; }, 1);
        auto n = Sim::TheInstrument().Now();
        printf("t=%lld cmd=%g meas=%g psi=%g ao0=%g ao1=%g state=%d\n", (long long)instrument_.clock.MonotonicMs(), gPressCmd, gPressMeas, n.regulatorPsi, n.analogOut[0], n.analogOut[1], gTestState);
    }
}
}
