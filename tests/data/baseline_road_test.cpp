// A baseline and a sample on the simulated instrument with the program's own data
// files: the sample's test reads its baseline from the file the baseline test wrote.
#include <gtest/gtest.h>

#include <cmath>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/system_file.h"
#include "data/test_data_services.h"
#include "platform/profile.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

class BaselineRoad : public SimulatedTestRig {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        SetTestDataServices(&TheDataFileServices());
    }
    void TearDown() override {
        SetTestDataServices(nullptr);
        SimulatedTestRig::TearDown();
    }
};

TEST_F(BaselineRoad, ASampleMeasuredAgainstTheBaselineFileReportsItsOwnResistance) {
    Sim::Instrument& sim = Sim::TheInstrument();
    RunBaselineTest("Base1");
    const QString baselineFile = modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt";
    ASSERT_EQ(Profile::SectionNames(baselineFile).size(), 6) << "one section a power point";
    const float firstRA = float(Vb::Val(modFileUtils::ReadIniValue(baselineFile, "Test #1", "RA")));
    EXPECT_NEAR(firstRA, sim.plantParams().r23Head * SysParamNum(kSp_TestSampleArea), 0.0005)
        << "the head's own RA, as the file writes it with three decimals";
    EXPECT_EQ(modFileUtils::ReadIniValue(baselineFile, "Test #1", "Sample Temperature"), "-");

    // The sample, with that baseline chosen.
    RunSampleAgainstBaseline("Base1");
    ASSERT_EQ(gTestState, 5);
    EXPECT_FLOAT_EQ(gBaselineTable[1][1],
                    float(Vb::Val(modFileUtils::ReadIniValue(baselineFile, "Test #1", "Data String"))))
        << "the baseline's first point, from its data file";
    EXPECT_NEAR(gFinalR, 0.200, 0.005 * 0.200);
    const float accuracy = modUtils::KUncertainty(gFinalR, gPowerReadings[6]);
    EXPECT_GT(accuracy, 100 * std::fabs(gFinalR - 0.200) / 0.200) << "R " << gFinalR << " K/W";

    // The sample's result is saved with the baseline it was measured against.
    TickUntil([] { return gTestState == -2; });
    const QString dataFile = gsDataFolder + "Sample1_TIM.txt";
    EXPECT_EQ(modFileUtils::ReadIniValue(dataFile, "Test #1", "Baseline Data File"), "Base1");
    EXPECT_NEAR(Vb::Val(modFileUtils::ReadIniValue(dataFile, "Test #1", "R")), 0.200, 0.005 * 0.200);
}

}  // namespace
