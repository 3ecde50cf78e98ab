#pragma once
// The set-point search's finding that a command is out of reach, alike in both programs, through
// the procedures the sequencer calls, on a rig whose sample has 40 K across it: it measures
// 10 K/W at 4 W through the stack (30 °C out of reach, the heater's floor holds the sample above it)
// and 0.8 K/W at 50 W (30 °C within reach).
// - A finding stands while the test goes on and is looked at again every 90 s of test time: on a
//   settled estimate the sample is held pegged, and once a settled estimate brings the command
//   within reach the sample is let go and heated again toward it.
// - A new command (a batch step's, a new test's) starts with no finding of the last command's: no
//   look of its own lets go of a sample it never held, and a sample it leaves short of its command
//   is told as short, not as out of reach.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/system_file.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"

namespace SetPointSearch {

constexpr float kHighRPower = 4;
constexpr float kLowRPower = 50;

// A look of the search at test second `sec`; true when it started heating again.
inline bool LookAt(int sec) {
    gElapsedSec = sec;
    return modControl::LookAgainAtReach();
}

// 30 °C found out of reach at test second 100, the test heating on (state 3), the chiller at setPt.
inline void FindThirtyOutOfReach(short setPt) {
    TempComd = 30;
    gChillerSetPt = setPt;
    gTestState = 3;
    gElapsedSec = 100;
    gPowerReadings.fill(kHighRPower);
    modControl::AchieveSampleTemp();
}

inline void CheckAFindingIsLookedAtAgainEvery90sWhileItStands(short setPt) {
    FindThirtyOutOfReach(setPt);
    const short found = gTsampPegged;
    EXPECT_FALSE(LookAt(189));
    EXPECT_EQ(gTsampPegged, found) << "looked at before 90 s";
    EXPECT_FALSE(LookAt(190));
    EXPECT_EQ(gTsampPegged, -1) << "the settled estimate did not hold the sample above its command";

    gPowerReadings.fill(kLowRPower);
    EXPECT_FALSE(LookAt(279));
    EXPECT_EQ(gTsampPegged, -1) << "looked at before 90 s";
    EXPECT_EQ(gTestState, 3);
    // The estimate moved since the last look: the decision stands until it has settled.
    EXPECT_FALSE(LookAt(280)) << "let go on an estimate not yet settled";
    EXPECT_EQ(gTsampPegged, -1);
    EXPECT_TRUE(LookAt(370)) << "the decision was not looked at again";
    EXPECT_EQ(gTsampPegged, 0);
    EXPECT_EQ(gTestState, 2) << "heating did not start again";
    EXPECT_EQ(gChillerSetPt, setPt);
    // Let go, nothing stands to be looked at.
    gTestState = 3;
    EXPECT_FALSE(LookAt(460));
    EXPECT_FALSE(LookAt(550));
    EXPECT_EQ(gTestState, 3);
}

// newCommand: within reach of the sample at 10 K/W with the chiller at setPt.
inline void CheckANewCommandStartsWithNoFinding(short setPt, short newCommand) {
    FindThirtyOutOfReach(setPt);
    LookAt(190);
    ASSERT_EQ(gTsampPegged, -1) << "30 °C was not decided out of reach";

    SysParams[kSp_SampleTemp] = double(newCommand);
    modControl::SetTempComd();
    ASSERT_EQ(TempComd, newCommand);
    EXPECT_EQ(gTsampPegged, 0);
    // Heating ended with the sample short of its command (5 °C under it, the command not set anew,
    // so no new finding is made), at once and after the looks that would end a finding kept.
    const auto toldShort = [] {
        const short command = TempComd;
        const short pegged = gTsampPegged;
        gTsampPegged = 1;
        TempComd = short(modControl::GetSampleTempText(0, false, false).toInt() + 5);
        const QString told = modControl::SampleTempLimitedText();
        EXPECT_TRUE(
            told.contains(QString::fromUtf8("had not come within 2 °C of its commanded temperature of %1 °C")
                              .arg(TempComd)))
            << told.toStdString();
        EXPECT_FALSE(told.contains("out of this sample's reach")) << told.toStdString();
        TempComd = command;
        gTsampPegged = pegged;
    };
    {
        SCOPED_TRACE("at once");
        toldShort();
    }
    gTestState = 3;
    gTc1Target = 70;
    EXPECT_FALSE(LookAt(280));
    EXPECT_FALSE(LookAt(370));
    EXPECT_EQ(gTestState, 3) << "a look of the last command's finding started heating again";
    EXPECT_FLOAT_EQ(gTc1Target, 70);
    SCOPED_TRACE("after the looks");
    toldShort();
}

}  // namespace SetPointSearch
