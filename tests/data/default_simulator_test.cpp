// The simulated instrument as --simulate sets it up without a Simulator.ini: the stock
// model-9121 head with the worked example's sample, and the default thermocouple
// calibrator served beside the chiller. Outside a thermocouple calibration the
// calibrator's lead is on no input: a test measures the head, and a baseline's gate sees
// the head's own temperatures. The simulated operator takes the sample out for a baseline
// test and puts it back after; the gauge reads the heated head's expansion besides the
// sample, as the program's correction expects.
#include <gtest/gtest.h>

#include "core/data_services.h"
#include "core/folders.h"
#include "data/test_data_services.h"
#include "platform/profile.h"
#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/served_calibrator.h"

namespace {

class DefaultSimulator : public SimulatedTestRig {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        SetTestDataServices(&TheDataFileServices());
        ASSERT_TRUE(calibrator_.served) << "the default calibrator is served";
    }
    void TearDown() override {
        SetTestDataServices(nullptr);
        SimulatedTestRig::TearDown();
    }

    ServedCalibrator calibrator_;
};

// The worked example: the head's 0.025 K/W and the sample's 0.2 K/W between the surfaces.
TEST_F(DefaultSimulator, ATestWithoutBaselineMeasuresTheWorkedExample) {
    PressStart();
    TickUntil([] { return gTestState == 5; });
    ASSERT_EQ(gTestState, 5);
    EXPECT_NEAR(gFinalR, 0.225, 0.005 * 0.225);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// Its gate waits for the head near the chiller's 18 °C, where the head rests.
TEST_F(DefaultSimulator, ABaselineTestStartsHeating) {
    gbBaseLineTest = true;
    window_.SetText(MainCtl::DataFileCombo, "Base1");
    prompt_.AllowModeless("frmResistWaitForTemp");  // shown while the gate waits
    PressStart();
    const int ticks = TickUntil([] { return gTestState == 1; }, 3 * 3600);
    ASSERT_EQ(gTestState, 1);
    EXPECT_LT(ticks, 10 * 60) << "ticks before heating started";
}

// A baseline of the empty head, then samples measured against it, each in the program's
// own terms: its R and, with the thickness gauged, the data file's thickness and apparent
// conductivity.
TEST_F(DefaultSimulator, ABaselineOfTheEmptyHeadLetsEachSampleMeasureItself) {
    Sim::Instrument& sim = Sim::TheInstrument();
    RunBaselineTest("Base1");
    const QString baselineFile = modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt";
    ASSERT_EQ(Profile::SectionNames(baselineFile).size(), 6) << "every power point measured";
    const double headRA = sim.plantParams().r23Head * SysParamNum(kSp_TestSampleArea);
    EXPECT_NEAR(Vb::Val(modFileUtils::ReadIniValue(baselineFile, "Test #1", "RA")), headRA, 0.0005)
        << "the head's own RA: no sample was in it";
    EXPECT_NEAR(sim.Now().sampleResistance, 0.2, 1e-12) << "the sample is back in";

    Sim::SampleSpec material;
    material.conductivity = 3.0;
    material.thickness = 0.010;
    struct Case {
        const char* what;
        Sim::SampleSpec sample;
        bool gauged;
        double r, thickness, k;
    } const cases[] = {
        {"the worked example, its thickness typed in", Sim::SampleSpec(), false, 0.200, 0, 0},
        {"0.010 in of 3.0 W/m·K, its thickness gauged", material, true, material.ResistanceAt(0.010), 0.010,
         3.0},
    };
    prompt_.AllowModeless("frmResistWaitForTemp");  // the head cools from one test to the next
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.SetSample(c.sample);
        SysParams[kSp_ThicknessData] = c.gauged ? 1.0 : 0.0;
        window_.SetText(MainCtl::TextBoxThickness, "0.010");  // read only when typed in
        const QString name = QStringLiteral("Sample%1").arg(++n);
        RunSampleAgainstBaseline("Base1", name);
        ASSERT_EQ(gTestState, 5);
        EXPECT_NEAR(gFinalR, c.r, 0.005 * c.r);
        TickUntil([] { return gTestState == -2; });
        const QString dataFile = gsDataFolder + name + "_TIM.txt";
        const auto value = [&](const char* key) {
            return Vb::Val(modFileUtils::ReadIniValue(dataFile, "Test #1", key));
        };
        EXPECT_NEAR(value("R"), c.r, 0.005 * c.r);
        if (!c.gauged) continue;
        EXPECT_NEAR(value("Sample Thickness"), c.thickness, 0.0001) << "within the gauge's resolution";
        EXPECT_NEAR(gThickness, c.thickness, 0.01 * c.thickness);
        EXPECT_NEAR(value("Apparent Thermal Cond."), c.k, 0.01 * c.k);
    }
}

}  // namespace
