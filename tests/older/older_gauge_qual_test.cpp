// The older program's gauge qualification sequence: the grid of points it steps through,
// one report row a point in the data folder's "9100QualData.xls", and a set point the
// chiller refuses, which is told and leaves the point going on.
#include <gtest/gtest.h>

#include <QFile>

#include "core/folders.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "instrument/pressure/contact_pressure.h"
#include "older/gauge_qual_older.h"
#include "platform/text_file.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/chiller_rig.h"

namespace {

class OlderGaugeQual : public ChillerRig {
  protected:
    OlderGaugeQual() {
        ChillerControlHooks hooks;
        hooks.terminateTest = [this](bool) { ++terminated; };
        SetChillerControlHooks(hooks);
        // A model 9100's head and pressure kit.
        SysParams[kSp_TesterModel] = 9100.0;
        SysParams[kSp_TestSampleArea] = 1.327;
        SysParams[kSp_CylinderArea] = 3.142;
        ModGlobals::SetModelConstants();
        gPressKit = 1;
        gsDataFolder = modFileUtils::DataRootFolder() + "/Tests/";
        QDir().mkpath(gsDataFolder);
        modControl::ResetGaugeQual();
    }
    ~OlderGaugeQual() override {
        modControl::ResetGaugeQual();
        gTestState = 0;
    }
    QStringList ReportLines() const {
        return QString::fromLatin1(ReadBytes(gsDataFolder + "9100QualData.xls"))
            .split("\r\n", Qt::SkipEmptyParts);
    }
    // Points of one pass: each starts in state -1 or after the row of the one before.
    int RunSequence() {
        int points = 0;
        gTestState = -1;
        modControl::GaugeQualTest();
        while (gTestState == 3 && points < 1000) {
            ++points;
            gTestState = 5;  // the point measured
            modControl::GaugeQualTest();
        }
        return points;
    }
    int terminated = 0;
};

TEST_F(OlderGaugeQual, EachPointOfTheGridAddsItsRowToTheFolderReport) {
    Chiller(Sim::ChillerModel::PolyScience);
    short maximum = 0, minimum = 0, increment = 0;
    modUtils::PressKitLimits(maximum, minimum, increment);
    const short step = static_cast<short>(2 * modUtils::PressKitMinimum(increment));
    const int pressures = std::min<int>(40, maximum / step);
    ASSERT_GT(pressures, 0);

    const int points = RunSequence();
    EXPECT_EQ(points, 3 * pressures) << "three Tc1 targets at one set point";
    EXPECT_EQ(gTestState, -2);
    EXPECT_TRUE(Logged("TestLog.txt", "GaugeQualTest: "));
    QStringList lines = ReportLines();
    ASSERT_EQ(lines.size(), 1 + points);
    EXPECT_EQ(lines[0], "Set Pt\tTc1Target\tTc1\tTc2\tContact Pressure\tThicknesses");
    // Pressures innermost, then the Tc1 targets.
    EXPECT_TRUE(lines[1].startsWith(QString("35\t100\t")));
    EXPECT_TRUE(lines[pressures + 1].startsWith(QString("35\t150\t")));
    EXPECT_EQ(lines[1].split('\t').value(4), QString::number(step));
    EXPECT_EQ(lines[2].split('\t').value(4), QString::number(2 * step));

    // A second run in the same folder adds its rows under the same header.
    EXPECT_EQ(RunSequence(), points);
    lines = ReportLines();
    EXPECT_EQ(lines.size(), 1 + 2 * points);
    EXPECT_EQ(lines.filter("Set Pt").size(), 1);
}

TEST_F(OlderGaugeQual, ARefusedSetPointIsToldAndThePointGoesOn) {
    Chiller(Sim::ChillerModel::PolyScience);
    SysParams[kSp_ChillerFixedTemp] = 1.0;  // the default set point only ...
    ambient.dewPoint = 30;                  // ... which the room's dew point forbids
    gChillerSetPt = 25;
    operatorPrompt.ExpectForm("frmGeneralMessage");
    operatorPrompt.ExpectMsgBox("Chiller Setpoint Problem.");
    gTestState = -1;
    modControl::GaugeQualTest();
    EXPECT_TRUE(operatorPrompt.AllAnswered());
    EXPECT_EQ(gTestState, 3) << "the point is measured all the same";
    // The grid's 100 °C lies past the 9100's core limit (90 °C): the target stays 5 K under it.
    EXPECT_EQ(gTc1Target, 85);
}

}  // namespace
