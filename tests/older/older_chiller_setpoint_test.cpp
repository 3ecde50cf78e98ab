// The older program's chiller set points: the fixed set-point option, the dew-point floor
// told rather than asked, and the chiller test utility, which leaves the chiller running.
#include <gtest/gtest.h>

#include "instrument/chiller/chiller_test_utility.h"
#include "older/chiller_older.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/instrument/set_point_limits.h"

namespace {

using Sim::ChillerModel;

class OlderSetPoint : public ChillerRig {
  protected:
    OlderSetPoint() {
        ChillerControlHooks hooks;
        hooks.terminateTest = [this](bool quiet) { terminated.append(quiet); };
        hooks.laterBatchStep = [] { return true; };  // the older program never asks
        SetChillerControlHooks(hooks);
        gTestState = 3;
    }
    ~OlderSetPoint() override { gTestState = 0; }

    static int Frames(Sim::SimChiller& chiller, const char* start) {
        int n = 0;
        for (const QByteArray& frame : chiller.Received())
            if (frame.startsWith(start)) ++n;
        return n;
    }
    QString Message(size_t i) const { return operatorPrompt.Seen().at(i).args.value("message").toString(); }
    QString Title(size_t i) const { return operatorPrompt.Seen().at(i).args.value("title").toString(); }

    QList<bool> terminated;
};

// Under the fixed option only the default set point (18) is ever applied; one already in
// force ends the call, and a default below the dew-point floor ends the test.
TEST_F(OlderSetPoint, FixedSetPoint) {
    struct Case {
        const char* name;
        short inForce, requested;
        double dewPoint;
        bool result;
        short after;
        bool sent, fixedLine, ended;
    };
    const Case cases[] = {
        {"DefaultInForceOtherRequest", 18, 25, 5, true, 18, false, true, false},
        {"DefaultInForceSameRequest", 18, 18, 5, true, 18, false, false, false},
        {"DefaultApplied", 25, 30, 5, true, 18, true, false, false},
        {"DefaultBelowTheFloor", 25, 30, 17, false, 25, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
        QFile::remove(gsLogPath + "TestLog.txt");
        modFileUtils::ResetTestLogState();  // each case's chiller notice is a first one
        terminated.clear();
        SysParams[kSp_ChillerFixedTemp] = 1.0;
        ambient.dewPoint = c.dewPoint;
        gChillerSetPt = c.inForce;
        if (c.ended) operatorPrompt.ExpectForm("frmGeneralMessage");
        EXPECT_EQ(modUtils::ChillerSetOk(c.requested), c.result);
        EXPECT_TRUE(operatorPrompt.AllAnswered());
        EXPECT_EQ(gChillerSetPt, c.after);
        EXPECT_EQ(Frames(chiller, "SS18.0") == 1, c.sent);
        EXPECT_EQ(Logged("TestLog.txt",
                         "ChillerSetOk: aborting set pt. adjust due to FIXED set pt. control option"),
                  c.fixedLine);
        EXPECT_EQ(!terminated.isEmpty(), c.ended);
        EXPECT_EQ(Logged("TestLog.txt", "ChillerSetOk: aborting fixed set pt. test: dewpoint violation"),
                  c.ended);
    }
    // The operator is told why, without a choice.
    EXPECT_EQ(Message(0), QString::fromUtf8(
                              "The lab-ambient humidity is limiting the minimum chiller setpoint to 19°C.  "
                              "Your setup selections include mandatory chiller set points that conflict with "
                              "this setpoint limit.  Therefore, testing cannot proceed."));
    EXPECT_EQ(Title(0), "Excessive Environment-Humidity");
}

// Outside the fixed option the floor is only told, in every test state, and the test goes
// on at the floor.
TEST_F(OlderSetPoint, BelowTheFloorTheTestGoesOnAtTheFloor) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
    ambient.dewPoint = 14;
    gChillerSetPt = 20;
    for (const short state : {short(3), short(-1)}) {
        SCOPED_TRACE(state);
        gTestState = state;
        gChillerSetPt = 20;
        operatorPrompt.ExpectForm("frmGeneralMessage");
        EXPECT_TRUE(modUtils::ChillerSetOk(12));
        EXPECT_EQ(gChillerSetPt, 16);
        EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 16);
    }
    EXPECT_EQ(Message(0),
              QString::fromUtf8("The lab-ambient humidity is limiting the minimum chiller setpoint to 16°C"));
    EXPECT_TRUE(terminated.isEmpty());
    EXPECT_TRUE(Logged("TestLog.txt", "ChillerSetOk: user continuing with set point limited by dewpoint"));
}

// Applying a set point switches the chiller on only when it is not on already.
TEST_F(OlderSetPoint, ApplyingSetPointsSwitchesOnOnce) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
    EXPECT_TRUE(modUtils::ChillerSetOk(20));
    EXPECT_TRUE(modUtils::ChillerSetOk(25));
    EXPECT_EQ(Frames(chiller, "SO"), 1);
    EXPECT_TRUE(chiller.Now().on);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 25);
}

class OlderChillerUtility : public ChillerRig {
  protected:
    OlderChillerUtility() { utility.Form_Activate(); }
    const ChillerTestUtility::Controls& c() const { return utility.controls(); }
    static int OffCommands(Sim::SimChiller& chiller) {
        int n = 0;
        for (const QByteArray& frame : chiller.Received())
            if (frame.startsWith("SO0")) ++n;
        return n;
    }
    ChillerTestUtility utility;
};

// The search switches a found chiller off even when it was last switched off; Exit leaves
// it running at 18 °C, and neither records the control mode.
TEST_F(OlderChillerUtility, LeavingItLeavesTheChillerRunningAt18) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience, 1);
    ASSERT_TRUE(modChiller::SwitchChiller(false));
    const int offBefore = OffCommands(chiller);
    SysParams[kSp_ChillerControl] = 1.0;
    utility.SonicClickChillerActionBtn_Click();
    EXPECT_EQ(c().status, "PolyScience Chiller found on COM port 1");
    EXPECT_EQ(OffCommands(chiller), offBefore + 1) << "forced";
    ASSERT_EQ(c().actionCaption, "Chiller ON");

    utility.SonicClickChillerActionBtn_Click();
    EXPECT_TRUE(chiller.Now().on);
    utility.UpDownSetpoint_Change(25);
    utility.SonicClickSendBtn_Click();
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 25);

    SysParams[kSp_ChillerControl] = 1.0;
    utility.SonicClickExitBtn_Click();
    EXPECT_TRUE(c().closed);
    EXPECT_FALSE(gbChillerTestOpen);
    EXPECT_TRUE(chiller.Now().on);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 18);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
}

// A found chiller leaves the control mode as the setup has it.
TEST_F(OlderChillerUtility, TheSearchRecordsNoControlMode) {
    SysParams[kSp_ChillerControl] = 0.0;
    Chiller(ChillerModel::PolyScience, 1);
    utility.SonicClickChillerActionBtn_Click();
    EXPECT_EQ(c().status, "PolyScience Chiller found on COM port 1");
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
}

// The status line outlives the reset of the set-point controls.
TEST_F(OlderChillerUtility, ResettingTheSetPointControlsKeepsTheStatus) {
    SysParams[kSp_ChillerControl] = 1.0;
    Chiller(ChillerModel::PolyScience, 1);
    utility.SonicClickChillerActionBtn_Click();
    utility.UpDownSetpoint_Change(25);
    utility.EnableSetPointControls(false);
    EXPECT_EQ(c().status, "PolyScience Chiller found on COM port 1");
    EXPECT_EQ(c().setPointText, "18");
    EXPECT_EQ(c().chillerTempText, "--");
}

}  // namespace

// ChillerMin..ChillerMax over the ambient readings: the table's test is in
// set_point_limits.h, run on this program's roads.
