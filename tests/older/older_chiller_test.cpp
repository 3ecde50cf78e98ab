// The older program's chiller switching: commands only when forced or when the protocol
// last switched the chiller otherwise, and the switching judged by the coolant flow.
#include <gtest/gtest.h>

#include "older/chiller_older.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/chiller_rig.h"

namespace {

using Sim::ChillerModel;

// Adds a count of the on/off commands to the chiller rig, so a test can tell a switch that was
// sent from one that was not.
class OlderChiller : public ChillerRig {
  protected:
    // The on/off commands the chiller received.
    static int OnOffCommands(Sim::SimChiller& chiller) {
        int n = 0;
        // Each received frame that begins with "SO" counts as one on/off command, whichever way it
        // switches; all other frames are ignored.
        for (const QByteArray& frame : chiller.Received())
            if (frame.startsWith("SO")) ++n;
        return n;
    }
};

TEST_F(OlderChiller, SwitchingOnTwiceWithoutForceSendsOneCommand) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
    EXPECT_TRUE(modChiller::SwitchChiller(true));
    EXPECT_TRUE(chiller.Now().on);
    EXPECT_EQ(OnOffCommands(chiller), 1);
    // The chiller is already on, so an unforced second call sends nothing; passing true as the
    // second argument sends the command regardless.
    EXPECT_TRUE(modChiller::SwitchChiller(true));
    EXPECT_EQ(OnOffCommands(chiller), 1) << "already on: nothing sent";
    EXPECT_TRUE(modChiller::SwitchChiller(true, true));
    EXPECT_EQ(OnOffCommands(chiller), 2) << "forced: sent again";
    EXPECT_TRUE(modChiller::SwitchChiller(false));
    EXPECT_FALSE(chiller.Now().on);
    EXPECT_EQ(OnOffCommands(chiller), 3);
}

TEST_F(OlderChiller, UnderManualControlFlowingCoolantNeedsNoPrompt) {
    // With chiller control at 0 and the flow switch set, only gbNoFlow decides the result: flowing
    // coolant succeeds with no prompt.
    SysParams[kSp_ChillerControl] = 0.0;
    SysParams[kSp_NoFlowSensorSwitch] = 1.0;
    gbNoFlow = false;  // the coolant flows
    EXPECT_TRUE(modUtils::SetChillerOnOff(true));
    gbNoFlow = true;
    // Without flow, the call shows frmChillerOnOff with OnOffStatus true and still fails.
    operatorPrompt.ExpectForm("frmChillerOnOff");
    EXPECT_FALSE(modUtils::SetChillerOnOff(true)) << "still no flow after the prompt";
    ASSERT_TRUE(operatorPrompt.AllAnswered());
    ASSERT_FALSE(operatorPrompt.Seen().empty());
    EXPECT_EQ(operatorPrompt.Seen()[0].args.value("OnOffStatus").toBool(), true);
}

TEST_F(OlderChiller, APcmTestLeavesTheChillerAloneAtTestStartUnlessCalibrating) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
    gbPCMTest = true;
    modChiller::ChillerOnAtTestStart(0);
    EXPECT_FALSE(chiller.Now().on);
    EXPECT_EQ(gChillerOffTime, -1);
    // In calibration mode the same call clears gbPCMTest and switches the chiller on.
    gbCalib = true;
    modChiller::ChillerOnAtTestStart(0);
    EXPECT_FALSE(gbPCMTest) << "calibration mode drops the PCM choice";
    EXPECT_TRUE(chiller.Now().on);
    gbCalib = false;
}

}  // namespace
