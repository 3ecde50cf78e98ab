// The Calibration tab on the simulated instrument: entering it, the CAL buttons and
// which presses they take, the How To texts, Quit, failed steps, leaving and entering
// the tab in the middle of a step, and the end of a complete calibration.
#include <gtest/gtest.h>

#include <functional>

#include "calibration/heater_vi_cal.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/sequencer/crossed_chiller_limits.h"

namespace {

// Adds to the whole-calibration rig a helper that takes the current step to its first level:
// heater on, level set, meter reading not yet entered.
class CalibrationTabTest : public CalibrationRig {
  protected:
    // The current step up to its first level, set and waiting for the meter reading.
    void CurrentLevelSet() {
        // Answering the clean-surfaces form with true lets the current step go on; the form shows
        // on the next tick, not at the press.
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(1);
        // The first tick shows the prompt, runs the checks and turns the heater on; the second
        // sets the first level.
        Tick();
        Tick();
        // An ILevel of -1 is the set level waiting for the meter reading; the stage on and a
        // positive drive show the heater is really working.
        ASSERT_EQ(gCalWork.ILevel, -1);
        ASSERT_TRUE(StageOn());
        ASSERT_GT(HeaterDrive(), 0.0);
    }
};

TEST_F(CalibrationTabTest, EnteringPutsTheInstrumentIntoCalibrationMode) {
    // The entry gets text before entering so the test can show that entering clears it.
    view_.SetText(MeterEntry(0), "12");
    EnterTab();
    // State 10 is where every test here finds the step machine when no step runs; test state 0
    // replaces the -2 the rig set.
    EXPECT_EQ(gCalibState, 10);
    EXPECT_EQ(gTestState, 0);
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(HeaterDrive(), 0.0);
    EXPECT_TRUE(Acquiring());
    EXPECT_EQ(view_.Text(MainCtl::txtMsg),
              "CAUTION: Turn Conduvant OFF when connecting or unconnecting\r\n"
              "the top-cover or rear-panel calibration connectors.");
    // While calibrating, each of the five tabs but Calibration is disabled.
    for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(view_.TabEnabled(tab), tab == kTabCalibration) << tab;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(view_.Text(CalButton(i)), "CAL") << i;
        EXPECT_TRUE(view_.Enabled(CalButton(i))) << i;
    }
    // CAL button 2 is enabled but hidden, and How To 3 is hidden as well; a press on button 2
    // starts nothing, as the press cases show.
    EXPECT_FALSE(view_.Visible(CalButton(2)));
    EXPECT_FALSE(view_.Visible(HowToButton(3)));
    EXPECT_EQ(view_.Text(MeterEntry(0)), "");
    EXPECT_FALSE(view_.Locked(MeterEntry(0)));
    EXPECT_TRUE(view_.Locked(MeterEntry(1)));
    EXPECT_TRUE(view_.Enabled(MainCtl::SonicClickStopCalibBtn));
    EXPECT_FALSE(view_.Enabled(MainCtl::SonicClickCalibTabHelpBtn));
    EXPECT_TRUE(Tab().CalButtonsReady());
    // The data boxes fill only on a tick, not on entering.
    Tick();
    EXPECT_FALSE(view_.Text(CalDataBox(0)).isEmpty()) << "the readings show on the tab";
    EXPECT_TRUE(prompt_.AllAnswered());
}

// Each case sets the model line, the done flag, the power and the starting state, then presses one
// button and checks the state after it. For example, the current button takes state 2 to -2 and -2
// back to 2, while the first model line leaves a voltage press at state 1 where it is.
TEST_F(CalibrationTabTest, CalButtonsTakeOnlyThePressesTheirStepExpects) {
    struct Case {
        const char* name;
        int index;
        short state;
        bool secondModel;
        bool done;
        bool powered;
        short after;
    } const cases[] = {
        {"voltage starts", 0, 10, false, false, true, 1},
        {"first line: a second voltage press is ignored", 0, 1, false, false, true, 1},
        {"second line: the second voltage press", 0, 1, true, false, true, -1},
        {"current starts", 1, 10, false, false, true, 2},
        {"current: the press at a set level", 1, 2, false, false, true, -2},
        {"current: a press while the entry is checked starts the level over", 1, -2, false, false, true, 2},
        {"a done button", 0, 10, false, true, true, 10},
        {"an unpowered instrument", 1, 10, false, false, false, 10},
        {"during a thermocouple step", 1, 4, false, false, true, 4},
        {"the hidden gauge button", 2, 10, false, false, true, 10},
    };
    EnterTab();
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no done steps except the one it marks.
        gbSecondModel = c.secondModel;
        gCalDone.fill(false);
        gCalDone[size_t(c.index)] = c.done;
        gCalibState = 10;
        // A tick at state 10 refreshes the readings to those of a powered instrument before a case
        // that needs no power overwrites them.
        Tick();  // the readings of a powered instrument
        gCalibState = c.state;
        if (!c.powered) {
            // Setting these readings is enough for the press to refuse with the no-AC-power
            // message below.
            for (int tc = 1; tc <= 3; ++tc) gReadings[size_t(tc)][1] = 1;
            prompt_.ExpectMsgBox("The Conduvant does not seem to be plugged into AC power.");
        }
        Tab().SonicClickCalBtn_Click(c.index);
        EXPECT_EQ(gCalibState, c.after);
        EXPECT_TRUE(Acquiring());
        EXPECT_TRUE(prompt_.AllAnswered());
        // Undoing the case's changes and the greying a started step leaves gives the next case
        // idle, enabled buttons.
        gbSecondModel = false;
        gCalibState = 10;
        Tab().GrayOutOtherCalBtns(0, false);
    }
}

// A parameter file whose chiller limits hold no set point (tests/sequencer/
// crossed_chiller_limits.h) keeps both heater steps from starting: one message naming the
// limits, nothing heats and the chiller is left alone; put right, the limits let the
// current step heat.
TEST_F(CalibrationTabTest, UnsoundChillerLimitsKeepTheHeaterStepsFromStarting) {
    EnterTab();
    Tick();
    // The set point is kept so the test can show at the end that the refused steps never touched
    // the chiller.
    const short setPt = gChillerSetPt;
    for (const CrossedChillerLimits::Case& c : CrossedChillerLimits::kCases) {
        // Only the limit cases of the Test kind are used here.
        if (c.kind != CrossedChillerLimits::Kind::Test) continue;
        CrossedChillerLimits::Hold(c);
        for (int index : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (index == 0 ? ", voltage" : ", current"));
            bool stageOnAtMessage = true;
            // Starting at true means a message that never shows also fails the check on the stage.
            prompt_.onPrompt = [&stageOnAtMessage](const SeenPrompt&) { stageOnAtMessage = StageOn(); };
            prompt_.ExpectMsgBox(QString::fromUtf8(c.named), Vb::vbOK, Vb::vbExclamation,
                                 CrossedChillerLimits::kTitle);
            Tab().SonicClickCalBtn_Click(index);
            bool heated = false;
            // Five ticks give a step that did start time to turn the stage on or drive the heater.
            for (int tick = 0; tick < 5; ++tick) {
                Tick();
                heated = heated || StageOn() || HeaterDrive() > 0.001;
            }
            ASSERT_TRUE(prompt_.AllAnswered());
            EXPECT_FALSE(stageOnAtMessage);
            EXPECT_FALSE(heated);
            EXPECT_EQ(gCalibState, 10) << "no step started";
            EXPECT_TRUE(Acquiring());
        }
    }
    // The chiller set point is unchanged after every refused press.
    EXPECT_EQ(gChillerSetPt, setPt);
    prompt_.onPrompt = nullptr;

    // With limits of 10 and 35 the current step gets past its checks and reaches a set level.
    SysParams[kSp_ChillerMin] = 10.0;
    SysParams[kSp_ChillerMax] = 35.0;
    CurrentLevelSet();
}

TEST_F(CalibrationTabTest, AStartedStepGreysTheOtherButtons) {
    EnterTab();
    Tick();
    // No clean-surfaces form is expected because the test only looks at the buttons before the
    // next tick would show it.
    Tab().SonicClickCalBtn_Click(1);
    EXPECT_EQ(gCalibState, 2);
    // Only the pressed button stays enabled; CalButtonsReady turns false with it.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(view_.Enabled(CalButton(i)), i == 1) << i;
    EXPECT_FALSE(Tab().CalButtonsReady());
    // The thermocouple test tool refuses while any step runs.
    prompt_.ExpectMsgBox("TC Calibrator Testing is not available during other calibration procedures...");
    Tab().SonicClickTCCalTestBtn_Click();
    EXPECT_TRUE(prompt_.AllAnswered());
}

// Before a calibrator has been found, a thermocouple press asks for its type first; a
// cancel starts no step, the pressed button stays active and the others greyed.
TEST_F(CalibrationTabTest, AThermocouplePressAsksForTheCalibratorTypeFirst) {
    // A cancel leaves state 10 and the pressed button enabled. A found type of 0 leads to the
    // search message at state 4, and type 4 reaches state 4 with the message left empty.
    struct Case {
        bool cancelled;
        short type;
        short state;
        const char* message;
    } const cases[] = {
        {true, 0, 10, ""}, {false, 0, 4, " ... searching for Tc Calibrator ..."}, {false, 4, 4, ""}};
    EnterTab();
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cancelled " << c.cancelled << ", type " << c.type);
        // Clearing the message first makes each case's message its own.
        Tab().WriteCalTextMsg(QString());
        gbTcCalFound = false;
        // gbUserAbort is how the answered form's cancel reaches the press.
        gbUserAbort = c.cancelled;
        gTcCalType = c.type;
        prompt_.ExpectForm("frmTcCalType");
        Tab().SonicClickCalBtn_Click(4);
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(gCalibState, c.state);
        EXPECT_EQ(view_.Text(MainCtl::txtMsg), c.message);
        EXPECT_EQ(view_.Enabled(CalButton(4)), c.cancelled);
        for (int i : {0, 1, 3, 5}) EXPECT_FALSE(view_.Enabled(CalButton(i))) << i;
        EXPECT_TRUE(Acquiring());
        if (!c.cancelled) {
            // A started thermocouple step begins on channel 2 at step 0.
            EXPECT_EQ(gTcCalChannel, 2);
            EXPECT_EQ(gTcCalStep, 0);
        }
        gCalibState = 10;
        // Greying is undone so the next case finds button 4 enabled again.
        Tab().GrayOutOtherCalBtns(0, false);
    }
}

// Each How To text is split at CR-LF and counted; row 3, whose How To button is hidden, gives a
// single empty line.
TEST_F(CalibrationTabTest, HowToFillsTheMessageBoxWithTheRowsInstructions) {
    struct Case {
        int index;
        const char* firstLine;
        int lines;
    } const cases[] = {{1, "Voltage Calibration: ", 6},
                       {2, "Current Calibration:", 10},
                       {4, "Thermocouple Calibration:", 9},
                       {3, "", 1}};
    EnterTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Tab().SonicClickHowToBtn_Click(c.index);
        const QStringList lines = view_.Text(MainCtl::txtMsg).split("\r\n");
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.first(), c.firstLine);
        EXPECT_TRUE(Tab().mbHowToDisplayed);
    }
}

// Every way a step fails or is quit leaves the heater off, its drive at 0 and the
// tick running, with the step machine idle.
TEST_F(CalibrationTabTest, AFailedOrQuitStepLeavesTheHeaterOffAndAcquisitionRunning) {
    // Each case runs after entering the tab and one tick, then gets one more tick to wind down
    // before the checks.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"quit answered No while a current level is set",
         [this] {
             CurrentLevelSet();
             prompt_.ExpectMsgBox("Not all calibration steps have been completed!", Vb::vbNo,
                                  Vb::vbYesNo | Vb::vbExclamation, "Incomplete Calibration Alert");
             Tab().SonicClickStopCalibBtn_Click();
         }},
        {"clean surfaces cancelled",
         [this] {
             prompt_.ExpectForm("frmCalCleanTestFaces", false);
             Tab().SonicClickCalBtn_Click(1);
             Tick();
         }},
        {"no current entered",
         [this] {
             CurrentLevelSet();
             Tab().SonicClickCalBtn_Click(1);
             // The box is expected only after the press because the missing entry is found on the
             // next tick.
             prompt_.ExpectMsgBox("You must first enter the measured current (0.1 x mV reading).");
             Tick();
         }},
        {"current adjustment refused: no error box",
         [this] {
             // A 6% current sense error is larger than the step will adjust for; the refusal
             // brings no message box.
             SenseErrors(1.0, 1.06);
             CurrentLevelSet();
             Tick();
             Type(1, TrueAmps());
             Tab().SonicClickCalBtn_Click(1);
             Tick();
         }},
        {"voltage adjustment refused",
         [this] {
             // The same 6% error on the voltage side makes the voltage step refuse.
             SenseErrors(1.06, 1.0);
             Tick();
             Type(0, TrueVolts());
             Tab().SonicClickCalBtn_Click(0);
             Tick();
         }},
        {"no voltage entered",
         [this] {
             Tab().SonicClickCalBtn_Click(0);
             prompt_.ExpectMsgBox("First enter the measured voltage under 'Actual'!");
             Tick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sense errors are cleared before each case so one case's errors don't carry into the
        // next.
        SenseErrors(1.0, 1.0);
        EnterTab();
        Tick();
        c.run();
        Tick();
        EXPECT_EQ(gCalibState, 10);
        EXPECT_FALSE(StageOn());
        EXPECT_EQ(HeaterDrive(), 0.0);
        EXPECT_TRUE(Acquiring());
        EXPECT_FALSE(gCalDone[0] || gCalDone[1]);
        EXPECT_TRUE(prompt_.AllAnswered());
        // The buttons are ready for another try.
        EXPECT_TRUE(view_.Enabled(CalButton(0)));
        EXPECT_TRUE(view_.Enabled(CalButton(1)));
        EXPECT_EQ(view_.Tab(), kTabCalibration);
        // Going to the Test tab ends the visit, so the next case enters the tab anew.
        w_.SetTab(kTabTest);
    }
}

// Leaving the tab in the middle of a step ends it with the heater off; a level-1 current
// adjustment that was saved is recorded. Coming back starts a new visit.
TEST_F(CalibrationTabTest, LeavingAndEnteringTheTabMidStep) {
    // Each case leaves for the named tab after its step; recorded tells whether the record file
    // must hold lines by then.
    struct Case {
        const char* name;
        std::function<void()> step;
        int leaveTo;
        bool recorded;
    };
    const Case cases[] = {
        {"idle, to the Test tab", [] {}, kTabTest, false},
        {"current level set, to the Test tab", [this] { CurrentLevelSet(); }, kTabTest, false},
        {"current level set, to the Plotting tab", [this] { CurrentLevelSet(); }, kTabPlotting, false},
        {"current adjusted at level 1, to the Test tab",
         [this] {
             // A 2% current error is small enough to be adjusted; after the adjustment ILevel
             // reads -2.
             SenseErrors(1.0, 1.02);
             CurrentLevelSet();
             Tick();
             Type(1, TrueAmps());
             Tab().SonicClickCalBtn_Click(1);
             Tick();
             Tick();
             ASSERT_EQ(gCalWork.ILevel, -2);
         },
         kTabTest, true},
        {"voltage done, to the Test tab",
         [this] {
             Type(0, TrueVolts());
             Tab().SonicClickCalBtn_Click(0);
             Tick();
             ASSERT_TRUE(gCalDone[0]);
         },
         kTabTest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SenseErrors(1.0, 1.0);
        EnterTab();
        Tick();
        c.step();
        // The sense scale is taken before leaving so the test can show that leaving changes no
        // scale.
        const float scale = gscale[kGs_ISense];
        w_.SetTab(c.leaveTo);
        EXPECT_EQ(view_.Tab(), c.leaveTo);
        EXPECT_EQ(gCalibState, 10);
        EXPECT_FALSE(StageOn());
        EXPECT_EQ(HeaterDrive(), 0.0);
        // gbCalib stays set when leaving for a tab other than Test, and acquisition then stays
        // off.
        EXPECT_EQ(gbCalib, c.leaveTo != kTabTest);
        EXPECT_EQ(Acquiring(), c.leaveTo == kTabTest) << "the Test tab restarts acquisition";
        EXPECT_EQ(gscale[kGs_ISense], scale) << "leaving changes no scale";
        // The record file has lines only when a level-1 adjustment was saved or the voltage step
        // finished.
        EXPECT_EQ(RecordLines().isEmpty(), !c.recorded);
        Tick();
        EXPECT_FALSE(StageOn());

        EnterTab();
        // Entering again clears the record path and the done flags, and sets the level back to 0.
        EXPECT_TRUE(gCalFilePath.isEmpty()) << "the next line starts a new record";
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(gCalDone[size_t(i)]);
            EXPECT_EQ(view_.Text(CalButton(i)), "CAL");
        }
        EXPECT_EQ(gCalWork.ILevel, 0);
        EXPECT_TRUE(Acquiring());
        EXPECT_TRUE(prompt_.AllAnswered());
        w_.SetTab(kTabTest);
    }
}

// Answering Yes greys all CAL buttons, shows Stopped, empties the data boxes and enables every tab
// and the RuderOz button. It also stops acquisition until a tab restarts it and sets
// gbTerminatePending.
TEST_F(CalibrationTabTest, QuitAnsweredYesStopsTheCalibration) {
    EnterTab();
    Tick();
    prompt_.ExpectMsgBox("Not all calibration steps have been completed!", Vb::vbYes);
    Tab().SonicClickStopCalibBtn_Click();
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(view_.Enabled(CalButton(i))) << i;
    EXPECT_EQ(view_.Text(MainCtl::TestStatus1), "Stopped");
    EXPECT_EQ(view_.Text(CalDataBox(0)), "");
    EXPECT_FALSE(view_.Enabled(MainCtl::SonicClickStopCalibBtn));
    EXPECT_TRUE(view_.Enabled(MainCtl::SonicClickCalibTabHelpBtn));
    EXPECT_TRUE(view_.Enabled(MainCtl::CmdRuderOz));
    for (int tab = 0; tab < 5; ++tab) EXPECT_TRUE(view_.TabEnabled(tab)) << tab;
    EXPECT_FALSE(Acquiring()) << "until the next tab restarts it";
    EXPECT_FALSE(StageOn());
    EXPECT_TRUE(gbTerminatePending);
}

TEST_F(CalibrationTabTest, ACompleteCalibrationEndsOnTheNextIdleTick) {
    // An old date makes the change to today visible.
    SysParams[kSp_CalibrationDate] = QStringLiteral("01-01-2020");
    EnterTab();
    Tick();
    // A 1% voltage gain error is taken on the next tick so the voltage step has something to
    // adjust.
    SenseErrors(1.01, 1.0);
    Tick();
    // With the other shown steps marked done, the voltage step is the last one left.
    for (int i : {1, 3, 4, 5}) gCalDone[size_t(i)] = true;
    // The serial-number form is answered with an operator name for the record's standards.
    prompt_.ExpectForm("frmTcCalSerialNum", QVariantMap{{"OperatorName", "A. Operator"}});
    Type(0, TrueVolts());
    Tab().SonicClickCalBtn_Click(0);
    Tick();  // the voltage step: its block is the last, and the standards are asked for
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(RecordLines().contains("          *** Calibration Complete and Successful ***"));
    Tick();  // idle again: the calibration is complete
    // The stored date, the status bar and the date field all use the MM-dd-yyyy form.
    const QString today = AppClock().Now().toString("MM-dd-yyyy");
    EXPECT_EQ(SysParamText(kSp_CalibrationDate), today);
    EXPECT_EQ(view_.StatusText(1), "Date of Last System Calibration: " + today);
    EXPECT_EQ(view_.Text(MainCtl::TxtCalibrationDateFld), today);
    EXPECT_TRUE(view_.Text(MainCtl::txtMsg).startsWith("Calibration complete!!\r\n"));
    for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(view_.Text(CalButton(i)), "DONE") << i;
    for (int tab = 0; tab < 5; ++tab) EXPECT_TRUE(view_.TabEnabled(tab)) << tab;
    EXPECT_FALSE(view_.Enabled(MainCtl::SonicClickStopCalibBtn));
    EXPECT_TRUE(gbReTickBaseLine);
    EXPECT_FALSE(StageOn());
}

// Each tool button is pressed in a state where it can only refuse. The browse button finds no
// calibration data, type 4 has no protocol, the Psykra test opens its form, and RuderOz refuses
// while calibrating.
TEST_F(CalibrationTabTest, TheToolButtonsTellWhatTheyCannotDo) {
    EnterTab();
    prompt_.ExpectMsgBox("No Calibration Data found for this Instrument!");
    Tab().SonicClickBrowseBtn_Click();
    gbTcCalFound = true;
    gTcCalType = 4;
    prompt_.ExpectMsgBox("No communication protocol available this type of Tc calibrator", Vb::vbOK,
                         Vb::vbOKOnly, "Invalid Tc Calibrator Type");
    Tab().SonicClickTCCalTestBtn_Click();
    prompt_.ExpectForm("frmPsykraTest");
    Tab().SonicClickPsykraTestBtn_Click();
    prompt_.ExpectMsgBox("RuderOz is only available when Calibration procedures are stopped!");
    Tab().CmdRuderOz_Click();
    EXPECT_TRUE(prompt_.AllAnswered());
}

}  // namespace
