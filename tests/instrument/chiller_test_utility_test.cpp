// The chiller test utility: find, switch, send, read and leave.
#include "instrument/chiller/chiller_test_utility.h"

#include "tests/instrument/chiller_rig.h"

namespace {

using Sim::ChillerModel;

// The control flag is cleared before Form_Activate, as the main window does. onChanged records
// every status, so tests can check the interim probe messages and not only the last one.
class ChillerUtility : public ChillerRig {
  protected:
    ChillerUtility() {
        SysParams[kSp_ChillerControl] = 0.0;  // the main window clears the type and shows the utility
        utility.onChanged = [this] { statuses.append(utility.controls().status); };
        utility.Form_Activate();
    }
    const ChillerTestUtility::Controls& c() const { return utility.controls(); }
    // Serves a chiller on the port, then clears the port and type that Chiller() set. The utility
    // must therefore find it by searching.
    Sim::SimChiller& Place(ChillerModel model, int port) {
        Sim::SimChiller& chiller = Chiller(model, port);
        gChillerComPort = 0;
        gChillerType = -1;
        return chiller;
    }
    // This is the state after opening and after a failed find or switch: only Find Chiller and
    // Exit are usable.
    void ExpectSearchable() {
        EXPECT_EQ(c().actionCaption, "Find Chiller");
        EXPECT_TRUE(c().actionEnabled);
        EXPECT_TRUE(c().exitEnabled);
        EXPECT_FALSE(c().setPointControlsEnabled);
        EXPECT_FALSE(c().readEnabled);
        EXPECT_FALSE(c().sendEnabled);
    }

    ChillerTestUtility utility;
    QStringList statuses;
};

TEST_F(ChillerUtility, OpensSearchableWithTheSetPointControlsOff) {
    EXPECT_TRUE(gbChillerTestOpen);
    ExpectSearchable();
    // This matches the rig's default chiller temperature of 18.
    EXPECT_EQ(c().setPointText, "18");
    EXPECT_EQ(c().chillerTempText, "--");
    EXPECT_TRUE(c().status.isEmpty());
}

// Find, switch on, send, read, switch off and leave.
TEST_F(ChillerUtility, WorksAChillerItFound) {
    Sim::SimChiller& chiller = Place(ChillerModel::Thermoflex900, 3);
    // A port that never answers on COM1 is probed before the chiller on COM3, as the
    // Lytron-on-COM1 status shows.
    SilentPort(1);

    utility.SonicClickChillerActionBtn_Click();
    EXPECT_TRUE(statuses.contains("Searching for Chiller. Please wait..."));
    EXPECT_TRUE(statuses.contains("Searching for Lytron Chiller on COM1")) << "the search reports each probe";
    EXPECT_TRUE(statuses.contains("Searching for Thermo-Fischer Chiller on COM3"));
    EXPECT_EQ(c().status, "Thermoflex 900 Chiller found on COM port 3");
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
    EXPECT_EQ(c().actionCaption, "Chiller ON");
    EXPECT_TRUE(c().setPointControlsEnabled && c().readEnabled && c().sendEnabled);
    EXPECT_EQ(c().setPointMin, 10);
    EXPECT_EQ(c().setPointMax, 40);
    // Hex turns the text into raw bytes, to compare with what the simulated chiller received.
    EXPECT_TRUE(chiller.Received().contains(Hex("CA00018101007C"))) << "switched off once found";

    utility.SonicClickChillerActionBtn_Click();
    EXPECT_EQ(c().actionCaption, "Chiller OFF");
    EXPECT_TRUE(chiller.Now().on);
    EXPECT_TRUE(c().actionEnabled && c().exitEnabled);

    utility.UpDownSetpoint_Change(25);
    EXPECT_EQ(c().setPointText, "25");
    utility.SonicClickSendBtn_Click();
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 25);
    EXPECT_TRUE(c().sendEnabled);

    // The virtual clock jumps thirty minutes so the bath reaches the 25 set point before the read.
    clock.Advance(30 * 60 * 1000);  // the bath settles
    utility.SonicClickReadBtn_Click();
    EXPECT_EQ(c().chillerTempText, "25");
    EXPECT_TRUE(c().readEnabled);

    utility.SonicClickChillerActionBtn_Click();
    EXPECT_EQ(c().actionCaption, "Chiller ON");
    EXPECT_FALSE(chiller.Now().on);

    utility.SonicClickExitBtn_Click();
    EXPECT_TRUE(c().closed);
    EXPECT_FALSE(gbChillerTestOpen);
    // Leaving after a found chiller keeps the control flag at 1, and the chiller stays off.
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
    EXPECT_FALSE(chiller.Now().on);
}

// Nothing found: the not-found text, manual control, and Exit asks the operator to switch off.
TEST_F(ChillerUtility, FindingNothingStaysSearchable) {
    SilentPort(1);
    operatorPrompt.ExpectMsgBox("No response from the Chiller!");
    utility.SonicClickChillerActionBtn_Click();
    // The not-found status carries 45 trailing spaces and is compared exactly.
    EXPECT_EQ(c().status, "No Chiller found on any COM port." + QString(45, ' '));
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
    ExpectSearchable();

    // With nothing found, Exit shows the frmChillerOnOff form. It is expected in advance so the
    // scripted prompt answers it.
    operatorPrompt.ExpectForm("frmChillerOnOff");
    utility.SonicClickExitBtn_Click();
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
    EXPECT_FALSE(gbChillerTestOpen);
}

TEST_F(ChillerUtility, AChillerThatWillNotSwitchOffIsReported) {
    // Answers the search, then nothing more.
    ScriptedPeer device({ChillerWire::Frame(ChillerWire::kCmdStatus, QByteArray(5, 0))});
    peers[2] = &device;
    utility.SonicClickChillerActionBtn_Click();
    EXPECT_EQ(gChillerType, 1);
    EXPECT_EQ(c().status, "COMM Error: Chiller found but cannot be turned OFF");
    // The chiller was found, so the flag is 1 even though the utility goes back to searching.
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
    ExpectSearchable();
}

TEST_F(ChillerUtility, AFailedSwitchReturnsToSearching) {
    Sim::SimChiller& chiller = Place(ChillerModel::LytronKodiak, 2);
    utility.SonicClickChillerActionBtn_Click();
    ASSERT_EQ(c().actionCaption, "Chiller ON");
    // The fault is set after discovery, so the switch-on fails. The set point and temperature
    // texts fall back to 18 and "--".
    chiller.SetFault(Sim::ChillerFault::NoReply);
    utility.SonicClickChillerActionBtn_Click();
    EXPECT_EQ(c().status, "COMM Error: Trying to turn chiller ON");
    ExpectSearchable();
    EXPECT_EQ(c().setPointText, "18");
    EXPECT_EQ(c().chillerTempText, "--");
}

// The other controls are locked while the action button works.
TEST_F(ChillerUtility, TheButtonsAreLockedDuringTheSearch) {
    Place(ChillerModel::PolyScience, 1);
    bool lockedDuringSearch = false;
    bool seen = false;
    // seen makes only the first PolyScience probe status count. At that moment, both Exit and the
    // action button must be disabled.
    utility.onChanged = [&] {
        if (seen || !c().status.startsWith("Searching for PolyScience")) return;
        seen = true;
        lockedDuringSearch = !c().actionEnabled && !c().exitEnabled;
    };
    utility.SonicClickChillerActionBtn_Click();
    EXPECT_TRUE(lockedDuringSearch);
    EXPECT_EQ(c().status, "PolyScience Chiller found on COM port 1");
}

// Send records the set point it sent: the status line names it, and applying the set
// point held before the utility is not taken for a set point already in force.
TEST_F(ChillerUtility, SendRecordsTheSetPointItSent) {
    Sim::SimChiller& chiller = Place(ChillerModel::PolyScience, 2);
    // A set point held before the utility opens. After Send it becomes 25, so the later
    // ChillerSetOk(18) must really send 18 and not treat it as already in force.
    gChillerSetPt = 18;
    utility.SonicClickChillerActionBtn_Click();
    ASSERT_EQ(c().actionCaption, "Chiller ON");
    utility.UpDownSetpoint_Change(25);
    utility.SonicClickSendBtn_Click();
    EXPECT_EQ(gChillerSetPt, 25);
    EXPECT_EQ(window.StatusText(1), QString::fromUtf8("Chiller Set to 25°C"));
    EXPECT_TRUE(Logged("TestLog.txt", QString::fromUtf8("Chiller Set to 25°C")));
    utility.SonicClickExitBtn_Click();

    EXPECT_TRUE(modUtils::ChillerSetOk(18));
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 18);
}

TEST_F(ChillerUtility, EnableDisableItemsIgnoresOtherStates) {
    // State 7 is not handled: the controls must stay as state 3 left them.
    utility.EnableDisableItems(3);
    const ChillerTestUtility::Controls before = c();
    utility.EnableDisableItems(7);
    EXPECT_EQ(c().setPointControlsEnabled, before.setPointControlsEnabled);
    EXPECT_EQ(c().actionEnabled, before.actionEnabled);
}

}  // namespace
