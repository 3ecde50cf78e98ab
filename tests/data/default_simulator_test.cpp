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
#include "tests/support/samples_after_baseline.h"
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
    ExpectBaselineOfTheEmptyHead("Base1");

    prompt_.AllowModeless("frmResistWaitForTemp");  // the head cools from one test to the next
    int n = 0;
    for (const SampleAfterBaseline& c : SamplesAfterBaseline()) {
        SCOPED_TRACE(c.what);
        sim.SetSample(c.sample);
        SysParams[kSp_ThicknessData] = c.gauged ? 1.0 : 0.0;
        window_.SetText(MainCtl::TextBoxThickness, "0.010");  // read only when typed in
        const QString name = QStringLiteral("Sample%1").arg(++n);
        RunSampleAgainstBaseline("Base1", name);
        ASSERT_EQ(gTestState, 5);
        TickUntil([] { return gTestState == -2; });
        ExpectSampleResult(c, gsDataFolder + name + "_TIM.txt");
    }
}

}  // namespace
