// The simulated instrument as --simulate sets it up without a Simulator.ini: the stock
// model-9121 head with the worked example's sample, and the default thermocouple
// calibrator served beside the chiller. Outside a thermocouple calibration the
// calibrator's lead is on no input: a test measures the head, and a baseline's gate sees
// the head's own temperatures. The simulated operator takes the sample out for a baseline
// test and a surface test and puts it back after; the gauge reads the heated head's
// expansion besides the sample, as the program's correction expects.
#include <gtest/gtest.h>

#include "core/folders.h"
#include "data/surface_eval.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "tests/data/data_file_rig.h"
#include "tests/support/samples_after_baseline.h"
#include "tests/support/served_calibrator.h"

namespace {

class DefaultSimulator : public DataFileRig {
  protected:
    void SetUp() override {
        DataFileRig::SetUp();
        ASSERT_TRUE(calibrator_.served) << "the default calibrator is served";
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

// The surface test's instructions close the cleaned surfaces on a drop of silicone oil,
// with no sample between; the simulated operator follows them. The unworn head grades A
// whether a baseline's water-wetted contact is taken off or not, the evaluation is stored
// as done, and the sample goes back in for the next test.
TEST_F(DefaultSimulator, ASurfaceTestOfTheUnwornHeadGradesA) {
    Sim::Instrument& sim = Sim::TheInstrument();
    for (const bool afterBaseline : {false, true}) {
        SCOPED_TRACE(afterBaseline ? "after a baseline" : "without a baseline");
        prompt_.AllowModeless("frmResistWaitForTemp");  // the head cools from one test to the next
        if (afterBaseline) {
            RunBaselineTest("Base1");
            ASSERT_EQ(gTestState, -2);
            window_.ListAddItem(MainCtl::BaseLineCombo, "Base1");
            window_.SetListIndex(MainCtl::BaseLineCombo, window_.ListCount(MainCtl::BaseLineCombo) - 1);
        }
        // The operator ticks Surface Test and follows its instructions.
        gbBaseLineTest = false;
        gbSurfaceTest = true;
        SysParams[kSp_ThicknessData] = 1.0;
        window_.SetText(MainCtl::DataFileCombo, "SurfaceEvalTests");
        PressStart();
        prompt_.ExpectForm("frmSurfaceQualResults");
        double between = -1, thickness = -1;  // what the head held while the test heated
        bool finished = false;
        TickUntil([&] {
            if (gTestState == 2) {
                between = sim.Now().sampleResistance;
                thickness = sim.Now().thickness;
            }
            finished = finished || gTestState == 5;
            return finished && gTestState == -2;
        });
        ASSERT_TRUE(finished);
        EXPECT_EQ(thickness, 0) << "no sample in the head";
        EXPECT_GT(between, 0) << "the oil film between the surfaces";
        const double expected = afterBaseline ? between : sim.plantParams().r23Head + between;
        EXPECT_NEAR(gFinalR, expected, 0.001);

        const modFileUtils::SurfaceGrade grade = modFileUtils::GradeSurface(gFinalR);
        EXPECT_EQ(grade.gradeText, "Grade: A") << grade.message.toStdString();
        EXPECT_TRUE(prompt_.AllAnswered()) << "the results shown";
        EXPECT_EQ(prompt_.Seen().back().args.value("ForDataEval"), QVariant(true));
        QStringList history;
        ASSERT_TRUE(TextFile::ReadLines(modFileUtils::SurfaceEvalFilePath(true), history));
        EXPECT_TRUE(history.last().endsWith(",0")) << history.last().toStdString() << ": stored as grade A";
        EXPECT_EQ(gSurfaceEval[0], 0) << "the evaluation is done";
        EXPECT_NEAR(sim.Now().sampleResistance, 0.2, 1e-12) << "the sample is back in";
        gbSurfaceTest = false;
    }
}

}  // namespace
