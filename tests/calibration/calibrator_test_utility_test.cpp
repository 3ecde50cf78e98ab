// The calibrator test utility with simulated calibrators on the COM ports.
#include <gtest/gtest.h>

#include "calibration/calibrator_test.h"
#include "tests/instrument/tc_calibrator_rig.h"

namespace {

// The rig puts simulated calibrators on COM ports for the utility to find.
class CalibratorTestUtilityTest : public TcCalibratorRig {};

TEST_F(CalibratorTestUtilityTest, OpensWithAnEmptyStatusAndSendDisabled) {
    CalibratorTestUtility utility;
    // A message left from a search is cleared when the form activates, and 10 is the default
    // temperature.
    utility.WriteTcCalTextMsg("left from a search");
    utility.Form_Activate();
    EXPECT_TRUE(utility.controls().status.isEmpty());
    EXPECT_FALSE(utility.controls().sendEnabled);
    EXPECT_EQ(utility.controls().temperatureText, "10");
}

TEST_F(CalibratorTestUtilityTest, FindsTheCalibratorOfTheChosenTypeAndSendsItWholeDegrees) {
    // A Martel 8010 on COM 4, matching the chosen type, is the one the search should find.
    Sim::SimCalibrator& sim = Put(4, modTcComm::kTcCalMartel8010);
    gTcCalType = modTcComm::kTcCalMartel8010;
    CalibratorTestUtility utility;
    utility.Form_Activate();
    utility.SonicClickFindTCCalibratorBtn_Click();
    EXPECT_EQ(utility.TcCommPortNum, 4);
    EXPECT_TRUE(utility.controls().sendEnabled);
    EXPECT_TRUE(utility.controls().status.contains("found on COM Port #"))
        << utility.controls().status.toStdString();

    struct Case {
        const char* text;
        double sent;
    };
    // Text becomes whole degrees with halves going to the even number: 35.5 gives 36 and 34.5
    // gives 34. A leading number is read ("50 C" gives 50), text with none gives 0, and each send
    // still reports success.
    for (const Case& c : {Case{"35.5", 36}, Case{"34.5", 34}, Case{"50 C", 50}, Case{"abc", 0}}) {
        SCOPED_TRACE(c.text);
        utility.SonicClickSendTempBtn_Click(c.text);
        EXPECT_EQ(sim.Temperature(), c.sent);
        EXPECT_TRUE(utility.controls().sendEnabled);
        EXPECT_TRUE(utility.controls().status.startsWith("TC Calibrator command sent successfully: "));
    }
}

TEST_F(CalibratorTestUtilityTest, ACalibratorThatDoesNotAnswerLeavesSendDisabled) {
    // A calibrator that never replies leaves the port at 0 and Send disabled.
    Put(4, modTcComm::kTcCalAdditel221A).SetFault(Sim::CalibratorFault::NoReply);
    gTcCalType = modTcComm::kTcCalAdditel221A;
    CalibratorTestUtility utility;
    utility.Form_Activate();
    utility.SonicClickFindTCCalibratorBtn_Click();
    EXPECT_EQ(utility.TcCommPortNum, 0);
    EXPECT_FALSE(utility.controls().sendEnabled);
    EXPECT_TRUE(utility.controls().status.startsWith("Tc Calibrator not found on COM Ports "))
        << utility.controls().status.toStdString();
}

}  // namespace
