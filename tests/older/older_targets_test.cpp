// The older program's temperature targets and estimates: baseline tests at the default
// set point, a pegged sample moving the chiller to the end of its range, the set-point search's
// findings, quiet target corrections, the thickness reset and the channel noise.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "core/main_window.h"
#include "older/targets_older.h"
#include "older/test_init_older.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"
#include "sequencer/thickness_adjustment.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/older/older_test_env.h"
#include "tests/support/set_point_search_cases.h"

namespace {

class OlderTargets : public ChillerRig {
  protected:
    OlderTargets() {
        SetUpOlderParams();
        SysParams[kSp_ChillerMin] = 10.0;
        SysParams[kSp_ChillerMax] = 40.0;
        SysParams[kSp_ChillerFixedTemp] = 0.0;
        SysParams[kSp_ChillerControl] = 0.0;  // manual: the operator is asked for a set point
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;
        SysParams[kSp_SampleTemp] = 50.0;
        ambient.valid = false;  // the floor is ChillerMin
        gChillerDefaultSetPt = 20;
        gTestState = -1;
        // A test under way: 200 W through the stack.
        for (size_t row = 0; row <= 5; ++row) {
            gReadings[1][row] = 80;
            gReadings[2][row] = 70;
            gReadings[3][row] = 30;
        }
        gPowerReadings.fill(200);
    }
    ~OlderTargets() override {
        gbBaseLineTest = gbSurfaceTest = gbMacroTest = gbTempBatch = false;
        gTsampPegged = 0;
        TempComd = 0;
        ResetCoreGlobals();
    }
    QStringList TestLog() const { return LogLines("TestLog.txt"); }
    void ClearTestLog() const { QFile::remove(gsLogPath + "TestLog.txt"); }
};

// A baseline test commands 0 °C with the chiller at the default set point; the surface box
// means nothing to the older program, which has no surface test.
TEST_F(OlderTargets, CommandedSampleTemperature) {
    struct Case {
        const char* name;
        bool baseline, surface;
        short tempComd, setPt;
    };
    const Case cases[] = {
        {"Baseline", true, false, 0, 20},
        {"SurfaceBox", false, true, 50, 12},
        {"SampleTemp", false, false, 50, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbBaseLineTest = c.baseline;
        gbSurfaceTest = c.surface;
        gChillerSetPt = 12;
        gTsampPegged = 1;
        if (c.baseline) operatorPrompt.ExpectForm("frmChillerSetPt");
        modControl::SetTempComd();
        EXPECT_TRUE(operatorPrompt.AllAnswered());
        EXPECT_EQ(TempComd, c.tempComd);
        EXPECT_EQ(gChillerSetPt, c.setPt);
        EXPECT_EQ(gTsampPegged, 0);
    }
    EXPECT_EQ(operatorPrompt.Seen().at(0).args.value("SetPt").toInt(), 20);
}

// Out of reach the chiller goes to the end of its range (or, under the fixed option, to
// the default set point); a set point already in force is no change.
TEST_F(OlderTargets, OutOfReachMovesTheChillerToTheEndOfItsRange) {
    struct Case {
        const char* name;
        bool fixed;
        short tsDesired, setPtInForce, expected;
        const char* log;
    };
    const char* above = "TsAchievable: TsDesired > TsMax (Sample temp pegged lower then desired)";
    const char* below = "TsAchievable: TsDesired < TsMin (Sample temp pegged higher than desired)";
    const char* fixed = "TsAchievable: Sample temp pegged due to user-selected FIXED chiller set pt. option";
    const Case cases[] = {
        {"AboveReach", false, 500, 18, 40, above},   {"AboveReachAtMax", false, 500, 40, 0, above},
        {"BelowReach", false, -100, 18, 10, below},  {"BelowReachAtMin", false, -100, 10, 0, below},
        {"FixedAbove", true, 500, 18, 20, fixed},    {"FixedBelow", true, -100, 30, 20, fixed},
        {"FixedAtDefault", true, 500, 20, 0, fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTestLog();
        SysParams[kSp_ChillerFixedTemp] = c.fixed ? 1.0 : 0.0;
        gChillerSetPt = c.setPtInForce;
        short newSetPt = -1;
        EXPECT_FALSE(modControl::TsAchievable(0.2f, c.tsDesired, newSetPt));
        EXPECT_EQ(newSetPt, c.expected);
        const QStringList log = TestLog();
        EXPECT_TRUE(log.filter(c.log).size() == 1) << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter("Reset Chiller to").isEmpty());
    }
}

// The pegged texts of the older program.
TEST(OlderPeggedText, ByDirection) {
    EXPECT_EQ(modControl::PeggedSampleText(1),
              "Sample pegged-low: sample temperature < commanded sample temperature.");
    EXPECT_EQ(modControl::PeggedSampleText(-1),
              "Sample pegged-hi: sample temperature > commanded sample temperature.");
}

// A correction that leaves the target where it is (Tc1 not yet at its target) writes no
// line about it.
TEST_F(OlderTargets, AKeptTargetLeavesNoTrace) {
    TempComd = 50;
    gTc1Target = 85;  // Tc1 reads 80
    ClearTestLog();
    modControl::NewTc1TargetTemp();
    EXPECT_FLOAT_EQ(gTc1Target, 85);
    const QString log = TestLog().join('\n');
    EXPECT_FALSE(log.contains("NewTc1Target")) << log.toStdString();
    EXPECT_FALSE(log.contains("DelSampTemp"));
    EXPECT_FALSE(log.contains("SampTemp from"));
}

// A reset keeps the correction in use until the first update after it.
TEST_F(OlderTargets, ThicknessResetKeepsTheCorrection) {
    SysParams[kSp_GaugeNullTemp] = 22.0;
    gPowerCmd = 0;
    modUtils::SetThickTempAdj(true);
    clock.Advance(61 * 1000);
    modUtils::SetThickTempAdj(false);
    const float kept = gThickTempAdj;
    ASSERT_NE(kept, 0) << "70 °C against 22 °C gives a correction";
    modUtils::SetThickTempAdj(true);
    EXPECT_FLOAT_EQ(gThickTempAdj, kept);
    clock.Advance(400);
    modUtils::SetThickTempAdj(true);  // the Test tab entered again within the second
    EXPECT_FLOAT_EQ(gThickTempAdj, kept);
    // The first update after the reset starts from an empty history.
    gReadings[2][4] = 22;
    clock.Advance(1000);
    modUtils::SetThickTempAdj(false);
    EXPECT_FLOAT_EQ(gThickTempAdj, 0);
}

// The rms deviation over scans 1..n; scan 0 carries nothing.
TEST(OlderChannelNoise, OverTheScansFromOne) {
    struct Case {
        const char* name;
        std::vector<float> readings;
        float mean, expected;
    };
    const Case cases[] = {
        {"OneToFour", {1, 2, 3, 4}, 2.5f, std::sqrt(1.25f)},
        {"Flat", {3, 3, 3}, 3, 0},
        {"AgainstAnotherMean", {1, 1}, 0, 1},
        {"Empty", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadSet set;
        set.Reset(int(c.readings.size()));
        set(4, 0) = 100;  // never a scan
        for (size_t i = 0; i < c.readings.size(); ++i) set(4, int(i) + 1) = c.readings[i];
        modUtils::ChannelMeans means{};
        means[4] = c.mean;
        EXPECT_FLOAT_EQ(modUtils::ChannelNoise(set, means, 4), c.expected);
    }
}

// The set-point search's findings (tests/support/set_point_search_cases.h), with the chiller at
// the low end of its range, where a sample held above its command leaves it: the new command
// 45 °C is within reach of the sample at 10 K/W there.
TEST_F(OlderTargets, AFindingOutOfReachIsLookedAtAgainEvery90sWhileItStands) {
    SetPointSearch::CheckAFindingIsLookedAtAgainEvery90sWhileItStands(10);
    EXPECT_TRUE(operatorPrompt.AllAnswered());
}

TEST_F(OlderTargets, ANewCommandStartsWithNoFinding) {
    SetPointSearch::CheckANewCommandStartsWithNoFinding(10, 45);
    EXPECT_TRUE(operatorPrompt.AllAnswered());
}

}  // namespace
