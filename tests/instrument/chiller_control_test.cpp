// Switching the chiller and choosing, checking and applying its set point.
#include "core/data_services.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/instrument/set_point_limits.h"

namespace {

using Sim::ChillerModel;

// These are frames matched against what the simulated chiller received: the switch-on command and
// the set-point request. Only their presence is checked.
const QByteArray kThermoflexOn = Hex("CA00018101017B");
const QByteArray kRequestSetPt = Hex("CA000170008E");

// The hooks capture this, so a test can set laterBatchStep and coolantFlows after construction and
// the code under test reads their values at call time.
class ChillerControl : public ChillerRig {
  protected:
    ChillerControl() {
        ChillerControlHooks hooks;
        hooks.terminateTest = [this](bool v) { terminated.append(v); };
        hooks.laterBatchStep = [this] { return laterBatchStep; };
        hooks.coolantFlows = [this] { return coolantFlows; };
        SetChillerControlHooks(hooks);
    }
    // A value of 0 makes the code consult the flow switch, whose reading is coolantFlows.
    void FitFlowSwitch() { SysParams[kSp_NoFlowSensorSwitch] = 0.0; }
    // The box text carries the floor, and the given answer is queued for it.
    void ExpectFloorQuestion(int floor, int answer) {
        operatorPrompt.ExpectMsgBox(
            QString::fromUtf8("The lab-ambient humidity is limiting the minimum chiller setpoint to %1°C")
                .arg(floor),
            answer, Vb::vbYesNo, "Environment-Humidity Limiting Chiller Setpoint");
    }

    // There is one entry for each test termination, holding the argument it was called with.
    QList<bool> terminated;
    bool laterBatchStep = false;
    bool coolantFlows = false;
};

// ---- Switching ----------------------------------------------------------------------------------

// With the flow switch showing flow nothing is sent to switch on, but the set point is
// still applied.
TEST_F(ChillerControl, FlowSwitchAgreeingSendsNoOnButAppliesTheSetPoint) {
    // The switch already shows flow, so no switch-on frame is sent. The set point is still
    // requested and then written.
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    FitFlowSwitch();
    coolantFlows = true;
    EXPECT_TRUE(modChiller::SwitchChiller(true));
    EXPECT_FALSE(chiller.Received().contains(kThermoflexOn));
    EXPECT_EQ(chiller.Received(), (QList<QByteArray>{kRequestSetPt, Hex("CA0001F0020"
                                                                        "0B458")}));
    EXPECT_EQ(gChillerSetPt, 18);  // the default, nothing applied before
    EXPECT_EQ(gChillerOnState, 1);
}

// Under serial control, switching off shows the chiller-on button and marks the state -1 with an
// off time of -1. Switching on hides the button and marks the state 1.
TEST_F(ChillerControl, SerialSwitchingShowsTheChillerOnButtonOnlyWhenOff) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
    gChillerSetPt = 18;
    EXPECT_TRUE(modChiller::SwitchChiller(false));
    EXPECT_TRUE(window.controls.Visible(MainCtl::SonicClickChillerOnBtn));
    EXPECT_EQ(gChillerOffTime, -1);
    EXPECT_EQ(gChillerOnState, -1);
    EXPECT_TRUE(modChiller::SwitchChiller(true));
    EXPECT_FALSE(window.controls.Visible(MainCtl::SonicClickChillerOnBtn));
    EXPECT_TRUE(chiller.Now().on);
    EXPECT_EQ(gChillerOnState, 1);
}

// Without a chiller type the switch fails, and the state falls to 0, unknown.
TEST_F(ChillerControl, SerialSwitchingWithoutAChillerTypeFails) {
    gChillerType = -1;
    gChillerOnState = 1;
    EXPECT_FALSE(modChiller::SwitchChiller(false));
    EXPECT_EQ(gChillerOnState, 0);
}

// Each case gives the recorded state before the call, the state asked for, whether a fitted flow
// switch already shows that state, and whether the operator form should appear.
struct ManualCase {
    const char* name;
    short stateBefore;
    bool on;
    bool flowSwitchAgrees;
    bool asked;
};

class ChillerManualSwitch : public ChillerControl, public ::testing::WithParamInterface<ManualCase> {};

// The operator is asked unless the chiller is known (or seen) to be in that state already.
TEST_P(ChillerManualSwitch, AsksOnlyWhenNeeded) {
    const ManualCase& c = GetParam();
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    SysParams[kSp_ChillerControl] = 0.0;
    gChillerOnState = c.stateBefore;
    if (c.flowSwitchAgrees) {
        FitFlowSwitch();
        // The flow switch shows the state asked for, so no question is needed.
        coolantFlows = c.on;
    }
    if (c.asked) operatorPrompt.ExpectForm("frmChillerOnOff");
    EXPECT_TRUE(modChiller::SwitchChiller(c.on));
    if (c.asked) {
        ASSERT_FALSE(operatorPrompt.Seen().empty());
        // The form is told which state the operator should set.
        EXPECT_EQ(operatorPrompt.Seen().back().args.value("OnOffStatus").toBool(), c.on);
    }
    EXPECT_EQ(gChillerOnState, c.on ? 1 : -1);
    EXPECT_FALSE(window.controls.Visible(MainCtl::SonicClickChillerOnBtn));
    EXPECT_TRUE(chiller.Received().isEmpty()) << "manual control sends nothing";
}

// The operator is asked when the state is unknown (0) or opposite to the one wanted, and no flow
// switch shows it.
const ManualCase kManual[] = {
    {"NeverSwitched", 0, false, false, true},
    {"AlreadyOff", -1, false, false, false},
    {"OnToOff", 1, false, false, true},
    {"AlreadyOn", 1, true, false, false},
    {"FlowSwitchShowsOff", 0, false, true, false},
    {"FlowSwitchShowsOn", 0, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(States, ChillerManualSwitch, ::testing::ValuesIn(kManual),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The set point --------------------------------------------------------------------------------

TEST_F(ChillerControl, ANewSetPointIsAppliedLoggedAndWaitedFor) {
    // Going from 18 to 20 writes the set point, switches the chiller on and logs the chiller and
    // set point. The pointer is busy while this happens.
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    gChillerSetPt = 18;
    EXPECT_TRUE(modUtils::ChillerSetOk(20));
    EXPECT_EQ(gChillerSetPt, 20);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 20);
    EXPECT_TRUE(chiller.Now().on);
    // The check made while switching on found 20 in place; the coolant still has to get there.
    EXPECT_TRUE(gbWaitingForChiller);
    EXPECT_TRUE(Logged("TestLog.txt", "Chiller: Thermofisher - Serial Connected"));
    EXPECT_TRUE(Logged("TestLog.txt", QString::fromUtf8("Set Pt.: 20°C")));
    EXPECT_EQ(operatorPrompt.pointerChanges, (std::vector<bool>{true, false})) << "busy while it is applied";
}

// Asking for the set point already in force ends the wait and sends and logs nothing.
TEST_F(ChillerControl, TheSetPointInForceSendsAndLogsNothing) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    gChillerSetPt = 20;
    gbWaitingForChiller = true;
    EXPECT_TRUE(modUtils::ChillerSetOk(20));
    EXPECT_FALSE(gbWaitingForChiller);
    EXPECT_TRUE(chiller.Received().isEmpty());
    EXPECT_FALSE(Logged("TestLog.txt", "Set Pt.:"));
}

// Demo mode reports success and leaves gChillerSetPt at the 0 it starts this test with.
TEST_F(ChillerControl, DemoModeDoesNothing) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    gbDemoMode = true;
    EXPECT_TRUE(modUtils::ChillerSetOk(25));
    EXPECT_EQ(gChillerSetPt, 0);
    EXPECT_TRUE(chiller.Received().isEmpty());
}

// With manual control and full operation, the operator form is handed the requested 24, which
// becomes the recorded set point.
TEST_F(ChillerControl, ManualControlAsksTheOperatorToSetIt) {
    SysParams[kSp_ChillerControl] = 0.0;
    gbFullOperation = true;
    gChillerSetPt = 18;
    operatorPrompt.ExpectForm("frmChillerSetPt");
    EXPECT_TRUE(modUtils::ChillerSetOk(24));
    ASSERT_FALSE(operatorPrompt.Seen().empty());
    EXPECT_EQ(operatorPrompt.Seen().back().args.value("SetPt").toInt(), 24);
    EXPECT_EQ(gChillerSetPt, 24);
    EXPECT_TRUE(Logged("TestLog.txt", "Chiller: unspecified manual chiller"));
}

// Limited operation at the ready state: no prompt, and the next request takes the default.
TEST_F(ChillerControl, LimitedOperationAtReadyLeavesNoSetPoint) {
    SysParams[kSp_ChillerControl] = 0.0;
    gbFullOperation = false;
    gChillerSetPt = 18;
    // The request is accepted without a form, and the recorded set point becomes 0.
    EXPECT_TRUE(modUtils::ChillerSetOk(24));
    EXPECT_EQ(gChillerSetPt, 0);
    gTestState = 0;
    operatorPrompt.ExpectForm("frmChillerSetPt");
    EXPECT_TRUE(modUtils::ChillerSetOk(24));
    ASSERT_FALSE(operatorPrompt.Seen().empty());
    // Once in state 0 the request brings the form, which offers the default of 18 rather than the
    // requested 24.
    EXPECT_EQ(operatorPrompt.Seen().back().args.value("SetPt").toInt(), 18);
}

// A default of 0 is read again from the parameters (21). With nothing applied yet, 21 goes to the
// chiller instead of the requested 30.
TEST_F(ChillerControl, TheDefaultComesFromTheParametersWhenUnset) {
    SysParams[kSp_ChillerDefaultTemp] = 21.0;
    gChillerDefaultSetPt = 0;
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
    EXPECT_TRUE(modUtils::ChillerSetOk(30));  // nothing applied yet: the default is used
    EXPECT_EQ(gChillerDefaultSetPt, 21);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 21);
}

// ---- The dew-point floor ----------------------------------------------------------------------

TEST_F(ChillerControl, BelowTheFloorBeforeHeatingTheOperatorMayTakeTheFloor) {
    // Before heating, a set point of 12 is below the floor of 16. A Yes applies 16 and logs that
    // the operator continued.
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    ambient.dewPoint = 14;  // floor 16
    gChillerSetPt = 18;
    gTestState = 0;
    ExpectFloorQuestion(16, Vb::vbYes);
    EXPECT_TRUE(modUtils::ChillerSetOk(12));
    EXPECT_EQ(gChillerSetPt, 16);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 16);
    EXPECT_TRUE(Logged("TestLog.txt", "ChillerSetOk: user continuing with set point limited by dewpoint"));
    EXPECT_TRUE(terminated.isEmpty());
}

// In state 1 a No refuses the call and ends the test once with false. The old 18 stays recorded
// and nothing is sent.
TEST_F(ChillerControl, BelowTheFloorTheOperatorMayEndTheTest) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    ambient.dewPoint = 14;
    gChillerSetPt = 18;
    gTestState = 1;
    ExpectFloorQuestion(16, Vb::vbNo);
    EXPECT_FALSE(modUtils::ChillerSetOk(12));
    EXPECT_EQ(terminated, QList<bool>{false});
    EXPECT_EQ(gChillerSetPt, 18);
    EXPECT_TRUE(chiller.Received().isEmpty());
    EXPECT_TRUE(Logged("TestLog.txt", "ChillerSetOk: user-abort: dew point violation"));
}

// In state 3 the floor of 16 is applied without a question.
TEST_F(ChillerControl, BelowTheFloorDuringTheEquilibriumSearchTakesTheFloorUnasked) {
    Chiller(ChillerModel::Thermoflex900);
    ambient.dewPoint = 14;
    gChillerSetPt = 18;
    gTestState = 3;
    EXPECT_TRUE(modUtils::ChillerSetOk(12));
    EXPECT_EQ(gChillerSetPt, 16);
}

// The fixed set point is checked twice (by the outer call and by the check the switch-on
// makes). A "No" the second time ends the test; it is no broken serial link, so the
// control stays serial and the set point in force stays recorded.
TEST_F(ChillerControl, FixedSetPointRefusedOnTheSecondQuestionIsNoLinkFailure) {
    // The fixed set point is the default of 12, below the floor of 16, whatever set point is
    // requested. Both the outer check and the switch-on check ask the question.
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    SysParams[kSp_ChillerFixedTemp] = 1.0;
    gChillerDefaultSetPt = 12;
    ambient.dewPoint = 14;
    gChillerSetPt = 18;
    gTestState = 0;
    ExpectFloorQuestion(16, Vb::vbYes);
    ExpectFloorQuestion(16, Vb::vbNo);
    EXPECT_FALSE(modUtils::ChillerSetOk(25));
    EXPECT_EQ(terminated, QList<bool>{false});
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
    EXPECT_EQ(gChillerSetPt, 18);
    EXPECT_FALSE(gbWaitingForChiller);
    EXPECT_FALSE(chiller.Received().contains(Hex("CA0001F00200A0AC"))) << "16 °C was not sent";
    EXPECT_TRUE(Logged("TestLog.txt", "ChillerSetOk: aborting fixed set pt. test: dewpoint violation"));
}

// A Yes to both questions runs the fixed set point at the floor of 16.
TEST_F(ChillerControl, FixedSetPointAcceptedTwiceRunsAtTheFloor) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    SysParams[kSp_ChillerFixedTemp] = 1.0;
    gChillerDefaultSetPt = 12;
    ambient.dewPoint = 14;
    gChillerSetPt = 18;
    gTestState = 0;
    ExpectFloorQuestion(16, Vb::vbYes);
    ExpectFloorQuestion(16, Vb::vbYes);
    EXPECT_TRUE(modUtils::ChillerSetOk(25));
    EXPECT_EQ(gChillerSetPt, 16);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 16);
}

// After the first batch step the fixed set point is neither checked nor sent.
TEST_F(ChillerControl, FixedSetPointIsLeftAloneAfterTheFirstBatchStep) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    SysParams[kSp_ChillerFixedTemp] = 1.0;
    laterBatchStep = true;
    gChillerSetPt = 18;
    EXPECT_TRUE(modUtils::ChillerSetOk(25));
    EXPECT_EQ(gChillerSetPt, 18);
    EXPECT_TRUE(chiller.Received().isEmpty());
}

// The macro's 12 is used instead of the requested 20, raised to the floor of 16, and the core
// target is moved down by the same 4, from 80 to 76.
TEST_F(ChillerControl, AMacroTestBelowTheFloorMovesItsTargetsAndRuns) {
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    gbMacroTest = true;
    gMacroParams.fill(QVariant());
    gMacroParams[7] = 80.0;  // CoreTargetTemp
    gMacroParams[8] = 12.0;  // ChillerSetPt
    ambient.dewPoint = 14;
    gChillerSetPt = 18;
    gTestState = 0;
    EXPECT_TRUE(modUtils::ChillerSetOk(20));
    EXPECT_DOUBLE_EQ(gMacroParams[7].toDouble(), 76);
    EXPECT_DOUBLE_EQ(gMacroParams[8].toDouble(), 16);
    EXPECT_EQ(gChillerSetPt, 16);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 16);
    EXPECT_TRUE(
        Logged("TestLog.txt",
               QString::fromUtf8("Macro test adjusting Tc1Target temp for chiller set point Delta of 4°C")));
    // The global flag is reset so later tests do not run as macro tests.
    gbMacroTest = false;
}

// A macro set point of "0" falls back to the default of 18 instead of the requested 30.
TEST_F(ChillerControl, AMacroWithoutSetPointTakesTheDefault) {
    Chiller(ChillerModel::Thermoflex900);
    gbMacroTest = true;
    gMacroParams.fill(QVariant());
    gMacroParams[8] = QStringLiteral("0");
    gChillerSetPt = 20;
    EXPECT_TRUE(modUtils::ChillerSetOk(30));
    EXPECT_EQ(gChillerSetPt, 18);
    gbMacroTest = false;
}

// The check made while switching on reads the dew point again. A floor raised since the
// outer check is the set point applied, and a dew point that wavers between readings
// does not nest the checks without end.
TEST_F(ChillerControl, AFloorRaisedWhileSwitchingOnIsApplied) {
    // Odd reads give 14 (floor 16) and even reads give 15 (floor 17). The outer check sees 14 and
    // the switch-on check sees 15, so 17 is applied. Exactly two reads show the checks did not
    // nest again.
    class WaveringAmbient : public FixedAmbient {
      public:
        double GetDewPt() override { return (++reads % 2) ? 14 : 15; }
        int reads = 0;
    } wavering;
    modUtils::SetAmbientSensorPort(&wavering);
    Sim::SimChiller& chiller = Chiller(ChillerModel::Thermoflex900);
    gChillerSetPt = 18;
    gTestState = 3;
    EXPECT_TRUE(modUtils::ChillerSetOk(10));
    EXPECT_EQ(gChillerSetPt, 17);
    EXPECT_DOUBLE_EQ(chiller.Now().setPoint, 17);
    EXPECT_EQ(wavering.reads, 2);
    EXPECT_TRUE(gbWaitingForChiller);
    // The rig's fixed ambient is put back so that later tests do not read this local sensor.
    modUtils::SetAmbientSensorPort(&ambient);
}

// ---- Limits and names ------------------------------------------------------------------------

TEST(ChillerLimits, ByModel) {
    // Types 0 and 2 allow 10 to 35, and types 1 and 3 allow 10 to 40. An unknown type, -1 or 4,
    // gives 0 for both limits.
    struct {
        short type;
        short max, min;
    } cases[] = {{0, 35, 10}, {1, 40, 10}, {2, 35, 10}, {3, 40, 10}, {-1, 0, 0}, {4, 0, 0}};
    for (const auto& c : cases) {
        gChillerType = c.type;
        EXPECT_EQ(modChiller::ChillerSetPtLimit(true), c.max) << c.type;
        EXPECT_EQ(modChiller::ChillerSetPtLimit(false), c.min) << c.type;
    }
    // The chiller type is global, so it is reset for later tests.
    gChillerType = -1;
}

// For type 3, control values 1 and 2 both read as serial. Type -1 reads as an unspecified manual
// chiller whatever the control.
TEST(ChillerNames, ByModelAndControl) {
    struct {
        short type;
        double control;
        const char* text;
    } cases[] = {{0, 1, "Thermofisher - Serial Connected"}, {1, 0, "Thermofisher - Manual"},
                 {2, 1, "Lytron - Serial Connected"},       {3, 0, "Polyscience - Manual"},
                 {3, 2, "Polyscience - Serial Connected"},  {-1, 1, "unspecified manual chiller"}};
    for (const auto& c : cases) {
        gChillerType = c.type;
        SysParams[kSp_ChillerControl] = c.control;
        EXPECT_EQ(modUtils::ChillerDescription(), c.text);
    }
    gChillerType = -1;
}

// The protocols' own rule: under manual control they send nothing unless the chiller
// test utility is working the chiller.
TEST_F(ChillerControl, ManualControlSendsNoOnOffUnlessTheUtilityIsOpen) {
    // Under manual control the switch-on command reports success but sends nothing. Once the
    // chiller test utility is open it sends "SO1\r".
    Sim::SimChiller& chiller = Chiller(ChillerModel::PolyScience);
    SysParams[kSp_ChillerControl] = 0.0;
    EXPECT_TRUE(modChiller::ChillerOnPolyScienceOk(true));
    EXPECT_TRUE(chiller.Received().isEmpty());
    gbChillerTestOpen = true;
    EXPECT_TRUE(modChiller::ChillerOnPolyScienceOk(true));
    EXPECT_EQ(chiller.Received(), QList<QByteArray>{"SO1\r"});
}

}  // namespace

// ChillerMin..ChillerMax over the ambient readings: the table's test is in
// set_point_limits.h, run on this program's roads.
