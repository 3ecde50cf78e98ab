// Temperature targets: the network arithmetic from tables, and the procedures on the
// sequencer's globals.
#include "sequencer/targets.h"

#include <QFile>
#include <functional>
#include <map>
#include <vector>

#include "core/data_services.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/errors.h"
#include "sequencer/pcm_tests.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/target_math.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/set_point_search_cases.h"

using namespace TargetMath;

namespace {

class TargetsTest : public DasTest {
  protected:
    void SetUp() override {
        DasTest::SetUp();
        ResetChillerControl();
        ResetTargetGlobals();
        SysParams[kSp_ChillerFixedTemp] = 0.0;
        gChillerDefaultSetPt = 20;
        gConst[13] = 90;
        // A test under way: 200 W through the stack, so the results have something to work on.
        for (int row = 0; row <= 5; ++row) {
            gReadings[1][size_t(row)] = 80;
            gReadings[2][size_t(row)] = 70;
            gReadings[3][size_t(row)] = 30;
        }
        gPowerReadings.fill(200);
    }
    void TearDown() override {
        gbBaseLineTest = gbSurfaceTest = gbMacroTest = gbTempBatch = false;
        gTsampPegged = 0;
        TempComd = 0;
        ResetChillerControl();
        DasTest::TearDown();
    }
};

// On the set-point search's rig of 40 K across the sample (tests/support/set_point_search_cases.h),
// the core's limit at 120 °C: at 4 W a command of 74 °C is out of reach above with the chiller's
// set points up to 35 °C, and below with those up to 30 °C. At 12 W the search lowers the set
// point of 20 °C for 42 °C.
constexpr short kTurningCommand = 74;
constexpr float kTurningWatts = 4;
constexpr short kMovedSetPtCommand = 42;
constexpr float kMovedSetPtWatts = 12;

// A network whose terms are easy to follow: total 0.325, core to sample 0.16, heater
// to sample 0.21, sample to coolant 0.165.
Network Example() { return NetworkFor(0.04f, 0.075f, 0.2f, 0.01f, 0.05f); }

}  // namespace

// The initial target is twice the command less the set point plus one, held 5 K below
// the Tc1 limit.
TEST(TargetMathTest, InitialTargetRuleAndLimit) {
    struct Case {
        short tempComd, setPt;
        float tc1Max, expected;
    };
    const Case cases[] = {{50, 18, 90, 83}, {60, 18, 90, 85}, {40, 10, 120, 71}, {0, 18, 90, -17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempComd);
        EXPECT_FLOAT_EQ(LimitTarget(RuleN(c.tempComd, c.setPt), c.tc1Max), c.expected);
    }
}

TEST(TargetMathTest, NetworkTermsAddUp) {
    const Network n = Example();
    EXPECT_FLOAT_EQ(n.total, 0.325f);
    EXPECT_FLOAT_EQ(n.coreToSample, 0.16f);
    EXPECT_FLOAT_EQ(n.heaterToSample, 0.21f);
    EXPECT_FLOAT_EQ(n.sampleToCoolant, 0.165f);
    EXPECT_FLOAT_EQ(n.coreToSample + n.sampleToCoolant, n.total);
    EXPECT_FLOAT_EQ(n.ratio, 0.165f / 0.16f);
}

// 3 K across the sample, at least 10 W and at most the heater's maximum; no resistance
// is an error.
TEST(TargetMathTest, PowerForR) {
    struct Case {
        float r, expected;
    };
    const Case cases[] = {{1, 10}, {0.1f, 30}, {0.3f, 10}, {0.001f, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_FLOAT_EQ(PowerForR(c.r, 300), c.expected);
    }
    EXPECT_THROW(PowerForR(0, 300), OrvalisError);
}

// With the heater at its limit Tc1 sits 5 K below its limit for both the temperature and
// the power; the power and heater-temperature limits lower both.
TEST(TargetMathTest, SampleTemperatureAndPowerAtASetPoint) {
    struct Case {
        const char* name;
        bool atMax;
        HeaterLimits lim;
        float ts, w;
    };
    const float tsFree = (20 + 85 * (0.165f / 0.16f)) / (0.165f / 0.16f + 1);
    const float wHeater = (80 - tsFree) / 0.21f;
    const Case cases[] = {
        {"Normal", false, {90, 300, 150}, 20 + 0.165f * 50, 50},
        {"AtLimit", true, {90, 300, 150}, tsFree, (85 - tsFree) / 0.16f},
        {"PowerLimited", true, {90, 100, 150}, 20 + 0.165f * 100, 100},
        {"HeaterLimited", true, {90, 300, 80}, 20 + 0.165f * wHeater, wHeater},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TsW t = TsWAt(20, Example(), c.atMax, 50, c.lim);
        EXPECT_NEAR(t.ts, c.ts, 1e-3);
        EXPECT_NEAR(t.w, c.w, 1e-3);
    }
    // The power limit never raises the sample temperature.
    EXPECT_LE(TsWAt(20, Example(), true, 50, {90, 300, 80}).ts, tsFree);
}

// A sample pegged above its command: the core temperature its command needs (total /
// sample-to-coolant times the command's distance from the set point), whether the floor's (5 W:
// 1.625 K above the set point) lies below it (the floor can reach the command: measured there)
// or above it (the power held at the floor keeps the sample as low as it can be). Only a network
// that gives the command none takes the floor's.
TEST(TargetMathTest, PeggedAboveTargetIsTheCommandsCoreTemperature) {
    const float gain = 0.325f / 0.165f;
    EXPECT_FLOAT_EQ(PeggedAboveTarget(25, 20, Example(), 5), 20 + 5 * gain);
    EXPECT_FLOAT_EQ(PeggedAboveTarget(20.5f, 20, Example(), 5), 20 + 0.5f * gain);
    EXPECT_FLOAT_EQ(PeggedAboveTarget(15, 20, Example(), 5), 20 - 5 * gain);
    // No sample and r20 equal to a contact: nothing from the sample's middle to the coolant.
    EXPECT_NEAR(PeggedAboveTarget(25, 20, NetworkFor(0.04f, 0.01f, 0, 0.01f, 0.05f), 5), 20 + 5 * 0.06f,
                1e-4);
}

// The target moves only once Tc1 is within 1 K of it and by more than 0.1 K; the move is
// total / sample-to-coolant times what the sample lacks, limited.
TEST(TargetMathTest, TargetCorrection) {
    struct Case {
        const char* name;
        float tc1, dT;
        std::optional<float> expected;
    };
    const float gain = 0.325f / 0.165f;
    const Case cases[] = {
        {"Within1K", 69.5f, 2, 70 + gain * 2},
        {"Below", 70.5f, -3, 70 - gain * 3},
        {"Tc1Away", 69, 2, std::nullopt},
        {"SmallChange", 70, 0.05f, std::nullopt},
        {"Limited", 70, 20, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = CorrectedTarget(70, c.tc1, c.dT, Example(), 90);
        ASSERT_EQ(d.has_value(), c.expected.has_value());
        if (d) {
            EXPECT_NEAR(*d, *c.expected, 1e-4);
        }
    }
}

// A plant where the heater at its limit puts the sample 30 K above the set point, the
// normal power 5 K, its floor 2.5 K, and the power at set point sp is sp W; set points 5 .. 25.
TEST(TargetMathTest, SetPointSearch) {
    struct Case {
        const char* name;
        short desired, setPt, defaultSetPt;
        bool fixed;
        float maxUncertaintyPower;  // the uncertainty is 10 % above this power, else 0
        SearchResult expected;
    };
    const Case cases[] = {
        // Reach runs from 8 (the floor at min 5: 7.5, rounded) to 50 (max 25 + 30 - 5, excluded).
        {"NearTsMax", 53, 15, 15, false, 100, {false, 0, 0, true}},
        {"AboveTsMax", 56, 15, 15, false, 100, {false, 0, 1, true}},
        {"WithinTheNormalPowersMargin", 13, 15, 15, false, 100, {true, 5, 0, false}},
        {"BetweenTheFloorAndTheNormalPower", 9, 5, 5, false, 100, {true, 5, 0, false}},
        {"AtTheFloor", 8, 15, 15, false, 100, {true, 5, 0, false}},
        {"BelowTheFloor", 7, 15, 15, false, 100, {false, 0, -1, false}},
        {"FixedGivesDefault", 56, 15, 18, true, 100, {false, 18, 1, true}},
        {"FixedDefaultInUse", 56, 15, 15, true, 100, {false, 0, 1, true}},
        {"InReach", 40, 15, 15, false, 100, {true, 0, 0, false}},
        {"Raise", 47, 10, 5, false, 100, {true, 23, 0, false}},
        {"RaiseNeverAboveMax", 49, 10, 5, false, 100, {true, 25, 0, false}},
        {"RaiseToHigherDefault", 47, 10, 24, false, 100, {true, 24, 0, false}},
        {"Lower", 25, 22, 20, false, 100, {true, 14, 0, false}},
        {"LowerUntilUncertaintySmall", 25, 22, 20, false, 12, {true, 12, 0, false}},
        {"LowerNeverBelowMin", 25, 22, 20, false, 1, {true, 5, 0, false}},
        {"LowerToDefault", 25, 22, 8, false, 100, {true, 8, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchInputs in{c.desired, c.setPt, 25, 5, c.defaultSetPt, c.fixed};
        const auto tsw = [](short sp, HeaterAt heater) {
            const float above[] = {30, 5, 2.5f};  // Max, Normal, Floor
            return TsW{sp + above[int(heater)], float(sp)};
        };
        const auto uncertainty = [&c](float w) { return w > c.maxUncertaintyPower ? 10.0f : 0.0f; };
        const SearchResult r = SearchSetPt(in, tsw, uncertainty);
        EXPECT_EQ(r.reachable, c.expected.reachable);
        EXPECT_EQ(r.newSetPt, c.expected.newSetPt);
        EXPECT_EQ(r.pegged, c.expected.pegged);
        if (!r.reachable) {
            EXPECT_EQ(r.beyondMax, c.expected.beyondMax);
        }
    }
}

// Baseline and surface tests command 0 and 35 °C with the chiller at 18 °C; other tests
// take the sample temperature or the batch step and leave the chiller alone.
TEST_F(TargetsTest, CommandedSampleTemperature) {
    struct Case {
        const char* name;
        bool baseline, surface, batch;
        short tempComd, setPt;
    };
    const Case cases[] = {
        {"Baseline", true, false, false, 0, 18},
        {"Surface", false, true, false, 35, 18},
        {"SampleTemp", false, false, false, 50, 12},
        {"BatchStep", false, false, true, 70, 12},
    };
    SysParams[kSp_SampleTemp] = 50.0;
    SysParams[kSp_Batch + 1] = QStringLiteral("70");
    SysParams[kSp_ChillerControl] = 0.0;  // manual: the operator is asked to set it
    gTestState = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbBaseLineTest = c.baseline;
        gbSurfaceTest = c.surface;
        gbTempBatch = c.batch;
        gBatchIndex = 1;
        gChillerSetPt = 12;
        gTsampPegged = 1;
        if (c.baseline || c.surface) prompt_.ExpectForm("frmChillerSetPt");
        modControl::SetTempComd();
        EXPECT_EQ(TempComd, c.tempComd);
        EXPECT_EQ(gChillerSetPt, c.setPt);
        EXPECT_EQ(gTsampPegged, 0);
    }
}

// The initial target follows the rule at the set point in force; a baseline leaves it.
TEST_F(TargetsTest, InitialTarget) {
    struct Case {
        const char* name;
        bool baseline;
        short tempComd;
        float expected;
    };
    const Case cases[] = {{"Rule", false, 50, 83}, {"Limited", false, 60, 85}, {"Baseline", true, 50, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbBaseLineTest = c.baseline;
        gChillerSetPt = 18;
        TempComd = c.tempComd;
        gTc1Target = -1;
        modControl::SetInitTc1TargetTemp();
        EXPECT_FLOAT_EQ(gTc1Target, c.expected);
    }
}

// Every road to the core's target passes the one limit, 5 K below the model's Tc1 limit, however
// far past it the road's own rule or the estimate of the moment would put it: a sample pegged
// above with a transient estimate of a few mK/W once asked for 3 / R watts through the stack.
TEST_F(TargetsTest, EveryTargetIsLimited) {
    struct Case {
        const char* name;
        float tc1Max;
        std::function<void()> road;
    };
    const auto pegged = [](short flag, const std::function<void()>& step) {
        return [flag, step] {
            TempComd = 25;
            gReadings[2].fill(30.2f);  // 0.2 K across the sample at 200 W
            gTsampPegged = flag;
            step();
        };
    };
    const Case cases[] = {
        {"InitialRule", 90,
         [] {
             TempComd = 60;
             modControl::SetInitTc1TargetTemp();
         }},
        {"InitialPcmBake", 90,
         [] {
             gbPCMBaking = gbSecondModel = true;
             gPCMMeltTemp = 80;
             modControl::SetInitTc1TargetTemp();
         }},
        {"PeggedBelow", 90, pegged(1, modControl::NewTc1TargetTemp)},
        {"PeggedAbove", 40, pegged(-1, modControl::NewTc1TargetTemp)},
        {"PeggedAboveAsHeatingEnds", 40, pegged(-1, modControl::NewTargetAfterHeating)},
        {"Correction", 90,
         [] {
             TempComd = 200;
             gTc1Target = 80;  // Tc1 reads 80
             modControl::NewTc1TargetTemp();
         }},
        {"SetPointOfTheSearch", 90,
         [this] {
             SysParams[kSp_ChillerFixedTemp] = 1.0;
             SysParams[kSp_ChillerControl] = 0.0;  // manual: the operator is asked to set it
             prompt_.ExpectForm("frmChillerSetPt");
             gTestState = -1;
             TempComd = 500;
             modControl::AchieveSampleTemp();
         }},
        {"PcmRamp", 90,
         [] {
             gbPCMBaking = true;
             gPCMMeltTemp = 200;  // the stack below its melt: the ramp steps up
             gPCMRampTime = 1;
             gElapsedSec = 1000;
             gTc1Target = 84;
             modControl::PcmRampTc1Target(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gConst[13] = c.tc1Max;
        gChillerSetPt = 18;
        gTc1Target = 0;
        c.road();
        EXPECT_LE(gTc1Target, c.tc1Max - 5);
        EXPECT_GT(gTc1Target, gChillerSetPt) << "no target at all";
        gbPCMBaking = gbSecondModel = false;
        gTsampPegged = 0;
        gReadings[2].fill(70);
    }
    EXPECT_TRUE(prompt_.AllAnswered());
}

// A finding "out of reach", pegged or near a bound, stands until an estimate has settled: the
// search looks again every 90 s of test time, holds a sample pegged only once the estimate has held
// still between two looks, and lets it go only the same way. A new command starts without it.
TEST_F(TargetsTest, AFindingOutOfReachIsDecidedOnlyOnASettledEstimate) {
    SysParams[kSp_ChillerMin] = 10.0;
    SysParams[kSp_ChillerMax] = 35.0;
    gChillerSetPt = 10;
    gTestState = 3;
    // 40 K across the sample: at 8 W some 5 K/W, which the heater's 5 W floor holds above 20 °C with
    // the coolant at 10 °C (pegged above); at 200 W some 0.2 K/W, 20 °C in reach. Whatever the
    // estimate, the hottest sample the heater gives at the highest set point is some 60 °C: 57 °C
    // lies within 5 K of that bound.
    struct Step {
        const char* name;
        float watts;
        short pegged;
        bool letGo;
    };
    struct Finding {
        const char* name;
        double command;
        float watts;  // the estimate of the search three minutes into heating
        std::vector<Step> looks;
        const char* looked;  // what a look logged
    };
    const Finding findings[] = {
        {"Pegged",
         20,
         8,
         {{"Settled", 8, -1, false}, {"MovedIntoReach", 200, -1, false}, {"SettledInReach", 200, 0, true}},
         "TsAchievable: TsDesired 20C at Rs 0."},
        {"NearTheBound",
         57,
         30,
         {{"Settled", 30, 0, false}, {"Moved", 200, 0, false}, {"SettledNearTheBound", 200, 0, false}},
         "TsAchievable: TsDesired 57C at Rs 1."},
    };
    for (const Finding& f : findings) {
        SCOPED_TRACE(f.name);
        SysParams[kSp_SampleTemp] = f.command;
        modControl::SetTempComd();
        gPowerReadings.fill(f.watts);
        gElapsedSec = 200;
        modControl::AchieveSampleTemp();
        EXPECT_EQ(gTsampPegged, 0) << "held pegged on the first estimate";
        for (const Step& step : f.looks) {
            SCOPED_TRACE(step.name);
            gPowerReadings.fill(step.watts);
            gElapsedSec += 89;
            EXPECT_FALSE(modControl::LookAgainAtReach());
            gElapsedSec += 1;
            gTestState = 3;
            EXPECT_EQ(modControl::LookAgainAtReach(), step.letGo);
            EXPECT_EQ(gTsampPegged, step.pegged);
            EXPECT_EQ(gTestState, step.letGo ? 2 : 3);
        }
        EXPECT_TRUE(ReadBytes(gsLogPath + "TestLog.txt").contains(f.looked)) << "no look logged";
        QFile::remove(gsLogPath + "TestLog.txt");
    }
    // The last finding went with its command.
    modControl::SetTempComd();
    gPowerReadings.fill(20);
    gElapsedSec += 90;
    EXPECT_FALSE(modControl::LookAgainAtReach());
    gElapsedSec += 90;
    EXPECT_FALSE(modControl::LookAgainAtReach());
    EXPECT_EQ(gTsampPegged, 0);
}

// A macro test keeps its target: the correction does nothing, even when pegged.
TEST_F(TargetsTest, MacroTestKeepsItsTarget) {
    for (const bool macro : {true, false}) {
        SCOPED_TRACE(macro);
        gbMacroTest = macro;
        gTsampPegged = 1;
        gTc1Target = 50;
        modControl::NewTc1TargetTemp();
        EXPECT_FLOAT_EQ(gTc1Target, macro ? 50 : 85);
    }
}

// Without a sample resistance the normal power is a division by zero, reported by the
// procedure that asked for it.
TEST_F(TargetsTest, NoResistanceTakesTheErrorPath) {
    EXPECT_FLOAT_EQ(modControl::PowerForR(1), 10);
    // Nothing measured yet: the measured resistance cannot be had either.
    ResetReadSetProcessingGlobals();
    prompt_.ExpectMsgBox("Error in modControl.CalcFinalR: ");
    EXPECT_THROW(modControl::PowerForR(0), OrvalisError);
    prompt_.ExpectMsgBox("Error in modControl.CalcFinalR: ");
    prompt_.ExpectMsgBox("Error in modControl.CalcFinalR: ");
    prompt_.ExpectMsgBox("Error in modControl.GetTsW: ");
    float ts = -1, w = -1;
    modControl::GetTsW(18, 0, ts, w, false, false);
    EXPECT_FLOAT_EQ(ts, -1);
    EXPECT_FLOAT_EQ(w, -1);
}

// The set-point search's findings (tests/support/set_point_search_cases.h), at the set point in
// force of 20 °C: the new command 50 °C is within reach of the sample at 10 K/W.
TEST_F(TargetsTest, AFindingOutOfReachIsLookedAtAgainEvery90sWhileItStands) {
    SetPointSearch::CheckAFindingIsLookedAtAgainEvery90sWhileItStands(20);
}

TEST_F(TargetsTest, ANewCommandStartsWithNoFinding) {
    SetPointSearch::CheckANewCommandStartsWithNoFinding(20, 50);
}

// A decided finding whose settled estimate puts the command out of reach at the other bound (here
// the chiller's highest set point changed between two looks) takes that bound's target, as the next
// correction of a sample pegged there sets it: a sample held below its command (the core at its
// limit) and then found held above it is no longer heated at the limit, nor one found below it
// left at the floor's temperature.
TEST_F(TargetsTest, AFindingThatTurnsToTheOtherBoundTakesItsTarget) {
    SysParams[kSp_ChillerMin] = 10.0;
    gConst[13] = 120;
    struct Case {
        const char* name;
        double chillerMax, turnedChillerMax;
        short pegged, turned;
    };
    const Case cases[] = {
        {"BelowToAbove", 30, 35, 1, -1},
        {"AboveToBelow", 35, 30, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysParams[kSp_ChillerMax] = c.chillerMax;
        modControl::SetTempComd();
        TempComd = kTurningCommand;
        gChillerSetPt = 35;
        gTestState = 3;
        gElapsedSec = 100;
        gPowerReadings.fill(kTurningWatts);
        modControl::AchieveSampleTemp();
        SetPointSearch::LookAt(190);
        ASSERT_EQ(gTsampPegged, c.pegged) << "not decided at the first bound";
        const float first = gTc1Target;
        SysParams[kSp_ChillerMax] = c.turnedChillerMax;
        SetPointSearch::LookAt(280);
        ASSERT_EQ(gTsampPegged, c.turned) << "not turned to the other bound";
        const float turned = gTc1Target;
        modControl::NewTc1TargetTemp();
        EXPECT_NE(gTc1Target, first) << "the bounds' targets alike";
        EXPECT_FLOAT_EQ(turned, gTc1Target) << "the target of the bound it turned from kept";
    }
    SysParams[kSp_ChillerMax] = 35.0;
}

// The search's set point goes to the chiller, which may keep another: under the fixed set-point
// option it keeps its default. The target follows the set point in force.
TEST_F(TargetsTest, TheTargetAfterASearchSetPointFollowsTheOneTheChillerKeeps) {
    SysParams[kSp_ChillerMin] = 10.0;
    SysParams[kSp_ChillerMax] = 35.0;
    SysParams[kSp_ChillerFixedTemp] = 1.0;
    gChillerDefaultSetPt = 20;
    gChillerSetPt = 20;
    TempComd = kMovedSetPtCommand;
    gTestState = 3;
    gElapsedSec = 100;
    gPowerReadings.fill(kMovedSetPtWatts);
    short searched = 0;
    ASSERT_TRUE(modControl::TsAchievable(modControl::CalcFinalR(false), TempComd, searched));
    ASSERT_NE(searched, 0) << "the search moves no set point";
    ASSERT_NE(searched, 20);
    modControl::AchieveSampleTemp();
    EXPECT_EQ(gChillerSetPt, 20) << "the fixed set point was not kept";
    EXPECT_FLOAT_EQ(gTc1Target, LimitTarget(RuleN(TempComd, 20), gConst[13]))
        << "the target worked on the set point asked, " << searched;
}
