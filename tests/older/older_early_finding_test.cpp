// The set-point search of the older program decides three minutes into heating on the estimate of
// that moment, which may be far from the sample's own. A finding on it that the command lies within
// 5 K of the reach of the sample (not reachable, yet not pegged) moves the chiller to the end of its
// range, and is looked at again every 90 s while it stands: once an estimate has settled in reach,
// the finding ends and the sample is measured at its command.
#include <gtest/gtest.h>

#include "instrument/ambient/ambient_sensor.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"

namespace {

class OlderEarlyFinding : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        // The report of a saved result needs the fonts and the logo.
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }
    QString Saved(const char* key) const {
        return modFileUtils::ReadIniValue(gsDataFolder + "Sample1_TIM.txt", "Test #1", key);
    }
};

// A sample of 3.0 K/W at 40 °C on the model 9100, inside the Range Estimator's 18 to 60 °C. Until
// the search three minutes into heating has looked, the head holds a sample of 1.37 K/W, whose
// estimate of that moment, taken while the power still falls, reads about 5 K/W; from then on the
// 3.0 K/W sample. Within 5 K of what the power law's normal power gives at the lowest set point, the
// command is well above what the heater's floor gives there: in reach, the chiller goes to its
// lowest set point at once and the sample is measured at its command.
TEST_F(OlderEarlyFinding, AnEarlyEstimateWithinTheFloorsReachMeasuresTheSampleAtItsCommand) {
    Sim::SampleSpec sample;
    sample.resistance = 1.37;
    Sim::TheInstrument().SetSample(sample);
    SysParams[kSp_SampleTemp] = 40.0;
    PressStart();
    bool started = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (gPowerLoop.correctionDone && sample.resistance != 3.0) {
                sample.resistance = 3.0;
                Sim::TheInstrument().SetSample(sample);
            }
            started = started || gTestState != -2;
            return started && gTestState == -2;
        },
        2 * 3600));
    EXPECT_TRUE(prompt_.AllAnswered());

    const QStringList log = TestLogLines();
    const QStringList searches = log.filter("TsAchievable Rs, Ts desired: ");
    ASSERT_EQ(searches.size(), 1) << log.join('\n').toStdString();
    const float early = float(Vb::Val(searches[0].section(": ", 1)));
    float tsMin = 0, watts = 0;
    modControl::GetTsW(modUtils::MinChillerSetPt(), early, tsMin, watts, false, true);
    ASSERT_TRUE(40 >= Vb::CInt(tsMin) && 40 <= tsMin + 5) << "not near the normal power's bound: " << early;
    // No finding out of reach: the chiller went to its lowest set point on the search.
    EXPECT_TRUE(log.filter("TsAchievable: TsDesired").isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(
        log.filter("AchieveSampleTemp NewSetPt: " + QString::number(modUtils::MinChillerSetPt())).size(), 1);
    ASSERT_FALSE(Saved("R").isEmpty()) << "no result saved";
    EXPECT_NEAR(Vb::Val(Saved("Sample Temperature")), 40, 2) << Saved("Sample Temperature").toStdString();
    const double truth = Sim::TheInstrument().plantParams().r23Head + 3.0;
    const double accuracy = Vb::Val(Saved("Accuracy Estimate"));
    EXPECT_NEAR(Vb::Val(Saved("R")), truth, accuracy / 100 * truth);
}

}  // namespace
