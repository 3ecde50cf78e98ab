/*
 * Tests of MainWindowLogic's live display, run against headless controls and simulated boards. The
 * fixture builds the instrument on a virtual clock, initializes the DAS and registers the logic as
 * the main window services. Each test sets the shared globals, calls one display method
 * (DataToForm1, UpdateTestStatus, UpdateTestStateUI, EnableTestDataUI, SetOptionalDisplay,
 * CalibrationStatusText or Form_Load), and reads the text, colours and visibility back from
 * view.values. A test queues each message box or form it expects on the scripted prompt before the
 * call, then checks AllAnswered, so an extra or a missing message fails.
 */
#include "ui/live_display.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"
#include "ui/main_window_logic.h"

namespace {

using namespace VbColour;

// Members are built in declaration order, so the clock exists before useClock takes its address,
// and view exists before w binds to it. Keep that order if fields move.
class LiveDisplayTest : public ::testing::Test {
  protected:
    // The simulated boards stand in for the instrument: an abort or the shutdown
    // really switches the heater and its lines.
    void SetUp() override {
        // The parameters are set before the simulation and the DAS start, and the DAS is
        // initialized against the simulation just created.
        SetUpInstrumentParams();
        // The simulation runs on the fixture's virtual clock, so its times follow clock and
        // clock.Advance.
        instrument_ = std::make_unique<Sim::ScopedSimulation>(clock);
        modDasCalls::InitializeDAS();
        // The logic under test is registered as the main window, so the shutdown and the ends it
        // causes come back through w.
        SetMainWindowServices(&w);
        gbFullOperation = true;
        SysParams[kSp_ThicknessData] = 1.0;
        // The default readings are in range: row 3 shows 25.3, 24.3 and 20.3, the values that
        // several tests expect.
        SetTcs(25, 24, 20);
    }
    void TearDown() override {
        // The DAS state is reset while the simulation still exists. Only then is the simulation
        // released, before the clock it uses is destroyed.
        modDasCalls::ResetDasState();
        instrument_.reset();
    }

    // Every row of the averaged readings: row r of thermocouple n reads base + r / 10,
    // so the box text tells which row was shown.
    static void SetTcs(float tc1, float tc2, float tc3) {
        // Index 0 is padding, so base[n] belongs to thermocouple n. For example, tc1 = 25 gives
        // rows 25.0 to 25.5.
        const float base[] = {0, tc1, tc2, tc3};
        for (size_t n = 1; n <= 3; ++n)
            for (size_t r = 0; r < 6; ++r) gReadings[n][r] = base[n] + float(r) / 10;
    }
    // Only channel 1 is written, and with the same value in all six rows, so the voltage box reads
    // the same whichever row is chosen.
    static void SetVolts(float volts) {
        for (size_t r = 0; r < 6; ++r) gVIReadings[1][r] = volts;
    }

    QString Text(MainCtl c) const { return view.values.Text(c); }
    int Back(MainCtl c) const { return view.values.BackColor(c); }
    int Fore(MainCtl c) const { return view.values.ForeColor(c); }
    // Any colour outside the four named ones reads as "other". A test paints the lights with a
    // sentinel colour to prove that a call left them untouched.
    QStringList Lights() const {
        QStringList names;
        for (int i = 1; i <= 3; ++i) {
            const int c = Back(StageLight(i));
            names << (c == kRed      ? "red"
                      : c == kGreen  ? "green"
                      : c == kYellow ? "yellow"
                      : c == kBlack  ? "black"
                                     : "other");
        }
        return names;
    }

    TempDataRoot root;
    VirtualClock clock;
    ScopedClock useClock{&clock};
    ScriptedPrompt prompts;
    HeadlessControls view;
    MainWindowLogic w{view};
    EndRecorder ended_;
    // The simulation is created in SetUp rather than here, because it needs the clock. TearDown
    // releases it early.
    std::unique_ptr<Sim::ScopedSimulation> instrument_;
};

// ---- Ready display and its checks ------------------------------------------------------

TEST_F(LiveDisplayTest, ReadyShowsCoreAndBaseFromTheMeanOfTenOnGreyBoxes) {
    // The boxes are pre-filled, so the empty text expected below proves that the ready refresh
    // clears them, not that they started empty.
    for (int i : {0, 1, 5}) view.values.SetText(TestDataBox(i), "9.99");
    // False asks for a normal refresh. True is the clear done at a test's start (see
    // ClearEmptiesTheBoxesAtTestStart).
    w.DataToForm1(false);

    // Box 2 follows thermocouple 1 and box 4 follows thermocouple 3: 25 + 3/10 and 20 + 3/10.
    EXPECT_EQ(Text(TestDataBox(2)), "25.3") << "core temperature: the mean of 10 readings (row 3)";
    EXPECT_EQ(Text(TestDataBox(4)), "20.3") << "base temperature: the mean of 10 readings (row 3)";
    for (int i : {0, 1, 5}) EXPECT_EQ(Text(TestDataBox(i)), "") << "box " << i;
    // Boxes 0 to 8 all carry the disabled grey in the ready state.
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(Back(TestDataBox(i)), kBoxDisabled) << "box " << i;
    EXPECT_EQ(Lights(), QStringList({"green", "green", "green"}));
    EXPECT_EQ(Text(MainCtl::TestStatus0), "Ready");
    EXPECT_TRUE(prompts.AllAnswered());
}

TEST_F(LiveDisplayTest, AnUnpoweredTesterIsOfferedTheProgramEnd) {
    // Every row of all three channels reads between 1.0 and 1.5, below the unpowered limit the
    // test names.
    SetTcs(1, 1, 1);  // amplifiers without power read below 3 °C
    const QString question =
        "The Conduvant does not seem to be plugged into AC power.\r\nDo you want to terminate Orvalis?";
    // This thickness shows as ".0500" only if the refresh goes on past the power question. That
    // makes the box the proof that No continues.
    gThickness = 0.05f;

    // No: the display goes on (the thickness is still shown), and no thermocouple abort follows.
    prompts.ExpectMsgBox(question, Vb::vbNo, Vb::vbYesNo, "Tester Power Problem");
    w.DataToForm1(false);
    EXPECT_TRUE(prompts.AllAnswered());
    EXPECT_EQ(Text(MainCtl::TextBoxThickness), ".0500");
    // After No, the state stays at ready (-2), so no thermocouple abort has changed it.
    EXPECT_EQ(gTestState, -2);

    // Yes: the ordered shutdown ends the program.
    prompts.ExpectMsgBox(question, Vb::vbYes, Vb::vbYesNo, "Tester Power Problem");
    prompts.ExpectForm("frmChillerOnOff");  // the chiller is switched off by hand
    // The ordered shutdown leaves DataToForm1 by throwing ProgramEnded. EndRecorder counts the
    // ends and keeps their reason.
    EXPECT_THROW(w.DataToForm1(false), ProgramEnded);
    EXPECT_EQ(ended_.calls, 1);
    EXPECT_EQ(ended_.lastReason, "EndOrvalis") << "the end must come through TerminateSession and the window";
    // The termination is written to the test log under gsLogPath.
    EXPECT_TRUE(ReadBytes(gsLogPath + "TestLog.txt").contains("Orvalis Session Terminated by User"));
}

// An invalid thermocouple ends the test outside calibration; in the ready state the
// refresh stops there, during a test the rest is still shown.
TEST_F(LiveDisplayTest, AnInvalidThermocoupleAborts) {
    // With state -2 the refresh stops at the fault, so the thickness box keeps "x". With state 4
    // it goes on and the box shows ".0500".
    struct Case {
        short state;
        int badChannel;
        bool thicknessShown;  // the refresh went on to the thickness routine
    } cases[] = {
        {-2, 1, false},
        {-2, 3, false},
        {4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", channel " << c.badChannel);
        gTestState = c.state;
        gThickness = 0.05f;
        view.values.SetText(MainCtl::TextBoxThickness, "x");
        float tcs[] = {0, 25, 24, 20};
        // Only the channel under test reads 250 (250.0 to 250.5 over the rows). The others keep
        // their defaults.
        tcs[c.badChannel] = 250;
        SetTcs(tcs[1], tcs[2], tcs[3]);
        // The message names the faulty channel's number, 1 to 3.
        prompts.ExpectMsgBox(QString("Invalid thermocouple readings (Ch: %1)").arg(c.badChannel), Vb::vbOK,
                             Vb::vbOKOnly, "Thermocouple Error");

        w.DataToForm1(false);

        EXPECT_TRUE(prompts.AllAnswered());
        EXPECT_EQ(gTestState, -2) << "the test is ended";
        EXPECT_EQ(Text(MainCtl::TextBoxThickness), c.thicknessShown ? ".0500" : "x");
        if (c.state != -2) {
            // In state 4 the averaging row is 4, so the base box shows 20 + 4/10.
            EXPECT_EQ(Text(TestDataBox(4)), "20.4") << "the base is still shown from row 4";
        }
    }
}

// ---- Stage display -------------------------------------------------------------------

TEST_F(LiveDisplayTest, TheStageChoosesTheAveragingRow) {
    struct Case {
        short state;
        size_t row;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {20, 2}, {3, 3}, {30, 3}, {4, 4}};
    for (size_t r = 0; r < 6; ++r) {
        // Channel 1 reads 50 + row for box 0, and channel 2 reads 1 + row/100 for box 1. Each
        // value therefore tells which row was used.
        gVIReadings[1][r] = 50 + float(r);
        gVIReadings[2][r] = 1 + float(r) / 100;
    }
    // gPowerReadings[e] = 10e. Box 5 reads element row + 1, so state 4 (row 4) shows 50.0.
    for (size_t e = 0; e < 7; ++e) gPowerReadings[e] = 10 * float(e);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        gTestState = c.state;
        // The fault line is made stale so that its empty text proves this refresh cleared it.
        view.values.SetText(MainCtl::txtBogus, "stale");
        w.DataToForm1(false);
        EXPECT_EQ(Text(TestDataBox(0)), Vb::Format(50.0 + double(c.row), "0.00"));
        EXPECT_EQ(Text(TestDataBox(1)), Vb::Format(1 + double(c.row) / 100, "0.00"));
        EXPECT_EQ(Text(TestDataBox(2)), Vb::Format(25 + double(c.row) / 10, "0.0"));
        EXPECT_EQ(Text(TestDataBox(3)), Vb::Format(24 + double(c.row) / 10, "0.0"));
        EXPECT_EQ(Text(TestDataBox(4)), Vb::Format(20 + double(c.row) / 10, "0.0"));
        EXPECT_EQ(Text(TestDataBox(5)), Vb::Format(10.0 * double(c.row + 1), "0.0"))
            << "power: element row + 1";
        for (int i = 0; i <= 8; ++i) EXPECT_EQ(Back(TestDataBox(i)), kBoxEnabled) << "box " << i;
        EXPECT_EQ(Text(MainCtl::txtBogus), "") << "outside calibration the fault line is emptied";
    }
}

// k, RA and the sample temperature appear from stage 3 on, once RA is known, and never
// in a baseline test.
TEST_F(LiveDisplayTest, ResultsShowFromStageThreeOnceRAIsKnown) {
    struct Case {
        short state;
        float ra;
        bool baseline;
        bool shown;
    } cases[] = {
        {2, 0.25f, false, false}, {20, 0.25f, false, false},  {3, 0.25f, false, true},
        {4, 0.25f, false, true},  {3, 0.0001f, false, false}, {4, 0.25f, true, false},
    };
    // The thickness and the k thickness are set equal for every case.
    gThickness = gKThickness = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "state " << c.state << ", RA " << c.ra << ", baseline " << c.baseline);
        gTestState = c.state;
        gFinalRA = c.ra;
        gbBaseLineTest = c.baseline;
        for (int i : {6, 7, 8}) view.values.SetText(TestDataBox(i), "stale");
        // The convergence text is preset. When the results show, the refresh keeps the sequencer's
        // value; otherwise it writes " - ".
        view.values.SetText(MainCtl::txtConvergence, "2.5");
        w.DataToForm1(false);
        if (c.shown) {
            // RA is formatted with three decimals and a leading space: 0.25 gives " 0.250".
            EXPECT_EQ(Text(TestDataBox(7)), " 0.250") << "RA, number only";
            EXPECT_NE(Text(TestDataBox(6)), "stale");
            EXPECT_NE(Text(TestDataBox(8)), "stale");
            EXPECT_EQ(Text(MainCtl::txtConvergence), "2.5") << "the sequencer's convergence stays";
        } else {
            for (int i : {6, 7, 8}) EXPECT_EQ(Text(TestDataBox(i)), "") << "box " << i;
            EXPECT_EQ(Text(MainCtl::txtConvergence), " - ");
        }
    }
}

TEST_F(LiveDisplayTest, AFinishedTestKeepsItsValuesGreyAndItsLights) {
    for (short state : {short(5), short(-5)}) {
        SCOPED_TRACE(state);
        gTestState = state;
        for (int i = 0; i <= 8; ++i) view.values.SetText(TestDataBox(i), "1.5");
        // ClearTestStateUI(true) runs first. Light 3 is then painted yellow after it, so red, red,
        // yellow proves the refresh of a finished or aborted test keeps the lights as it finds
        // them.
        w.ClearTestStateUI(true);
        view.values.SetBackColor(StageLight(3), kYellow);
        w.DataToForm1(false);
        for (int i = 0; i <= 8; ++i) {
            EXPECT_EQ(Back(TestDataBox(i)), kBoxDisabled);
            // Box 5, the power box, is emptied even here, as a disabled power box is in
            // DataBoxBackColours. The other boxes keep "1.5".
            EXPECT_EQ(Text(TestDataBox(i)), i == 5 ? "" : "1.5") << "box " << i;
        }
        EXPECT_EQ(Lights(), QStringList({"red", "red", "yellow"}));
    }
}

TEST_F(LiveDisplayTest, ClearEmptiesTheBoxesAtTestStart) {
    gTestState = -2;
    for (int i = 0; i <= 8; ++i) view.values.SetText(TestDataBox(i), "1.5");
    view.values.SetText(MainCtl::TimeKeeper, "12.0");
    view.values.SetText(MainCtl::txtTslope, "0.12");
    view.values.SetForeColor(MainCtl::txtConvergence, kRed);
    view.values.SetText(MainCtl::TextBoxThickness, ".0200");
    gThickness = 0.05f;

    // A clear empties the data boxes, the timer and the slope, and resets the convergence text and
    // colour.
    w.DataToForm1(true);

    for (int i = 0; i <= 8; ++i) EXPECT_EQ(Text(TestDataBox(i)), "") << "box " << i;
    EXPECT_EQ(Text(MainCtl::TimeKeeper), "");
    EXPECT_EQ(Text(MainCtl::txtTslope), "");
    EXPECT_EQ(Text(MainCtl::txtConvergence), " - ");
    EXPECT_EQ(Fore(MainCtl::txtConvergence), kWindowText);
    // If the thickness routine ran, the box would show ".0500" from gThickness.
    EXPECT_EQ(Text(MainCtl::TextBoxThickness), ".0200") << "the thickness routine does not run on a clear";
}

TEST_F(LiveDisplayTest, AnUnknownStateShowsTheErrorBoxAndTheNextTickTriesAgain) {
    // The stage rows cover only the states listed in TheStageChoosesTheAveragingRow, so 7 goes to
    // the error box.
    gTestState = 7;  // no such stage row
    prompts.ExpectMsgBox("Error:", Vb::vbOK, Vb::vbOKOnly, "Error in DataToForm1");
    w.DataToForm1(false);
    EXPECT_TRUE(prompts.AllAnswered());

    gTestState = 3;
    // The error does not stick: the next call with a valid state fills box 2 from row 3 (25.3).
    w.DataToForm1(false);
    EXPECT_EQ(Text(TestDataBox(2)), "25.3");
}

// ---- Calibration display -------------------------------------------------------------

TEST_F(LiveDisplayTest, CalibrationFaultsAreCountedIntoTheMessageLine) {
    const QString off = "Tester is either turned OFF or the top-cover connector is disconnected.";
    const QString disconnected = "These readings suggest a hardware thermocouple disconnection.";
    struct Case {
        bool lowVolts;
        QList<int> bad;
        QString message;
    } cases[] = {
        {false, {}, ""}, {false, {2}, disconnected}, {false, {1, 3}, ""}, {false, {1, 2, 3}, off},
        {true, {}, ""},  {true, {3}, off},           {true, {1, 2}, ""},
    };
    // Calibration mode with state 0 is used, so only the calibration boxes and the fault line are
    // written.
    gbCalib = true;
    gTestState = 0;
    gCalibState = 10;
    gbSecondModel = false;
    // The voltages tried, 30 and 50, lie on either side of this limit of 45.
    gConst[4] = 45;  // the first model line's lowest heater voltage
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "low volts " << c.lowVolts << ", bad " << c.bad.size());
        // SetVolts writes every row, so the voltage box shows 30.00 or 50.00 whichever row the
        // calibration display reads.
        SetVolts(c.lowVolts ? 30 : 50);
        float tcs[] = {0, 25, 24, 20};
        for (int n : c.bad) tcs[n] = 250;
        SetTcs(tcs[1], tcs[2], tcs[3]);

        w.DataToForm1(false);

        EXPECT_EQ(Text(MainCtl::txtBogus), c.message);
        // The voltage box turns red only on low volts. Channel n is drawn in CalDataBox(n + 1).
        EXPECT_EQ(Fore(CalDataBox(0)), c.lowVolts ? kRed : kWindowText);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(Fore(CalDataBox(n + 1)), c.bad.contains(n) ? kRed : kWindowText) << "channel " << n;
        EXPECT_EQ(Text(CalDataBox(0)), c.lowVolts ? "30.00" : "50.00") << "the latest row";
        // CalDataBox(2) shows channel 1 as its base + 1/10: 25.1, or 250.1 when the channel is
        // faulty.
        EXPECT_EQ(Text(CalDataBox(2)), c.bad.contains(1) ? "250.1" : "25.1");
    }
    EXPECT_EQ(gTestState, 0) << "calibration only shows its faults";
    EXPECT_EQ(Text(MainCtl::TestStatus1), "Ready to Calibrate");
    EXPECT_EQ(Text(TestDataBox(2)), "") << "the Test tab's boxes are left alone";
}

// ---- Thickness box -------------------------------------------------------------------

TEST_F(LiveDisplayTest, TheThicknessBoxShowsTheGaugeWithinItsLimits) {
    struct Case {
        bool english;
        float thickness;
        short state;
        bool keep;
        // The limits in inches are -0.004 (excluded) and 0.36 (excluded). The centimetre limits
        // are the same lengths times 2.54: 0.36 × 2.54 = 0.9144 and -0.004 × 2.54 = -0.01016.
        // Values are shown with four decimals and without the leading zero.
        QString shown;
    } cases[] = {
        {true, 0.0123f, -2, false, ".0123"},
        {true, 0.3599f, -2, false, ".3599"},
        {true, 0.36f, -2, false, ""},
        {true, -0.0039f, -2, false, "-.0039"},
        {true, -0.004f, -2, false, ""},
        {true, 0.5f, -2, false, ""},
        {false, 0.5f, -2, false, ".5000"},
        {false, 0.9143f, -2, false, ".9143"},
        {false, 0.9144f, -2, false, ""},
        {false, -0.0101f, -2, false, "-.0101"},
        {false, -0.01016f, -2, false, ""},
        // During a test the box is empty in states 0 to 3 unless Alt+F6 keeps it.
        {true, 0.0123f, 0, false, ""},
        {true, 0.0123f, 1, false, ""},
        {true, 0.0123f, 3, false, ""},
        {true, 0.0123f, 3, true, ".0123"},
        {true, 0.0123f, 0, true, ".0123"},
        {true, 0.0123f, 20, false, ".0123"},
        {true, 0.0123f, 30, false, ".0123"},
        {true, 0.0123f, 4, false, ".0123"},
        {true, 0.36f, 4, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.english ? "inch " : "cm ") << c.thickness << ", state "
                                        << c.state << (c.keep ? ", kept" : ""));
        gbEnglishUnits = c.english;
        gThickness = c.thickness;
        gTestState = c.state;
        gbKeepThickness = c.keep;
        // Each case starts from "stale", so an empty expected text proves that the box was
        // cleared.
        view.values.SetText(MainCtl::TextBoxThickness, "stale");
        w.DataToForm1(false);
        EXPECT_EQ(Text(MainCtl::TextBoxThickness), c.shown);
    }
}

TEST_F(LiveDisplayTest, TheThicknessBoxIsLeftAloneForANominalThicknessOrABaseline) {
    gThickness = 0.05f;
    // A thickness data parameter of 0 leaves the box's text as it was.
    SysParams[kSp_ThicknessData] = 0.0;
    view.values.SetText(MainCtl::TextBoxThickness, ".0200");
    w.DataToForm1(false);
    EXPECT_EQ(Text(MainCtl::TextBoxThickness), ".0200");

    SysParams[kSp_ThicknessData] = 1.0;
    // A baseline test leaves both the text and the colour alone, hence the red preset.
    gbBaseLineTest = true;
    view.values.SetForeColor(MainCtl::TextBoxThickness, kRed);
    w.DataToForm1(false);
    EXPECT_EQ(Text(MainCtl::TextBoxThickness), ".0200");
    EXPECT_EQ(Fore(MainCtl::TextBoxThickness), kRed);
}

// A head still warm from the last test turns the ready thickness red.
TEST_F(LiveDisplayTest, AWarmHeadTurnsTheReadyThicknessRed) {
    struct Case {
        float headTemp;
        double secondsAgo;
        short state;
        int colour;
    } cases[] = {
        {80, 0, -2, kRed},            // 59 K above the room
        {80, 1000, -2, kWindowText},  // decayed to 8 K
        {50, 0, -2, kWindowText},     // 29 K: within the tolerance
        {80, 0, 4, kWindowText},      // only the ready state shows it
    };
    gThickness = 0.05f;
    // The record's time is in seconds of the day on the virtual clock, so secondsAgo is subtracted
    // from now.
    const double now = clock.SecondsOfDay();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.headTemp << " °C " << c.secondsAgo << " s ago, state " << c.state);
        gHeadTempRecord = {c.headTemp, float(now - c.secondsAgo)};
        gTestState = c.state;
        w.DataToForm1(false);
        EXPECT_EQ(Fore(MainCtl::TextBoxThickness), c.colour);
        // The warmth changes only the colour. The text is still the gauge value.
        EXPECT_EQ(Text(MainCtl::TextBoxThickness), ".0500");
    }
}

// ---- Status caption ------------------------------------------------------------------

TEST_F(LiveDisplayTest, StatusCaptionTexts) {
    struct Case {
        short flg;
        QString text;
        short loop = 0;
        short cont = 0;
        int batchCount = 0;
        short batchIndex = 0;
        int secondsToLoop = 0;
        bool calib = false;
        bool pcm = false;
        bool baking = false;
        bool pressBatch = false;
        bool tempBatch = false;
    } cases[] = {
        {.flg = 3, .text = "Loop #2: Testing", .loop = 2},
        {.flg = 3, .text = "Testing (2 of 5)", .batchCount = 5, .batchIndex = 1},
        {.flg = 4, .text = "Cont #3: Testing", .cont = 3},
        {.flg = 20,
         .text = "Cont #1: Loop #2: Testing (3 of 4)",
         .loop = 2,
         .cont = 1,
         .batchCount = 4,
         .batchIndex = 2},
        {.flg = 2, .text = "PCM Pre-Heat", .pcm = true, .baking = true},
        {.flg = -4, .text = "Testing"},
        {.flg = 0, .text = "Starting Test"},
        {.flg = -1, .text = "Starting Test", .batchCount = 3},  // no suffix while starting
        {.flg = 0, .text = "Ready to Calibrate", .calib = true},
        {.flg = 5, .text = "Test Finished"},
        {.flg = 5, .text = "Testing", .pressBatch = true},
        {.flg = -5, .text = "Testing", .tempBatch = true},
        {.flg = 11, .text = "Gauge Zeroing"},
        {.flg = -2, .text = "Ready"},
        {.flg = -2, .text = "PCM Test Ready", .pcm = true},
        {.flg = -2, .text = "PCM Ready (2 of 3)", .batchCount = 3, .batchIndex = 1, .pcm = true},
        {.flg = 10, .text = "Ready (1 of 4)", .batchCount = 4, .batchIndex = 3},
        {.flg = -2, .text = "Loop Start: 12.5 m", .loop = 1, .secondsToLoop = 750},
        {.flg = -2, .text = "Loop Starting", .loop = 1, .secondsToLoop = 900},
        {.flg = -2, .text = "Loop Start: 15.0 m", .loop = 1, .secondsToLoop = 899},
        {.flg = -2, .text = "Loop Starting", .loop = 1, .secondsToLoop = 0},
        {.flg = -2,
         .text = "Loop Start: 0.0 m (2 of 2)",
         .loop = 1,
         .batchCount = 2,
         .batchIndex = 1,
         .secondsToLoop = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Flg " << c.flg << ": " << c.text.toStdString());
        gLoopCount = c.loop;
        gContCount = c.cont;
        w.State().mBatchCount = c.batchCount;
        gBatchIndex = c.batchIndex;
        // The next loop time is stored in seconds of the day, so secondsToLoop is measured from
        // the virtual clock's now.
        gNextLoopTime = int32_t(clock.SecondsOfDay()) + c.secondsToLoop;
        gbCalib = c.calib;
        gbPCMTest = c.pcm;
        gbPCMBaking = c.baking;
        gbPressBatch = c.pressBatch;
        gbTempBatch = c.tempBatch;
        // TestStatusCaption(true) is the calibration tab's caption. The other tab's caption is
        // primed so that the test can check it is left unchanged.
        view.values.SetText(TestStatusCaption(!c.calib), "other tab");

        w.UpdateTestStatus(c.flg);

        EXPECT_EQ(Text(TestStatusCaption(c.calib)), c.text);
        EXPECT_EQ(Text(TestStatusCaption(!c.calib)), "other tab");
    }
}

TEST_F(LiveDisplayTest, WithoutABatchTheSuffixIsEmptyAndTheIndexReset) {
    w.State().mBatchCount = 0;
    gBatchIndex = 3;
    // The stale suffix and index must both be reset when there is no batch.
    gBatchText = " (4 of 5)";
    w.UpdateTestStatus(3);
    EXPECT_EQ(gBatchIndex, 0);
    EXPECT_EQ(gBatchText, "");
    EXPECT_EQ(Text(MainCtl::TestStatus0), "Testing");
}

// The start banner goes to the test log when a test starts and at each batch step.
TEST_F(LiveDisplayTest, TheStartBannerIsLoggedAtTheStartAndAtEachBatchStep) {
    const QString log = gsLogPath + "TestLog.txt";
    // Each banner starts with "Starting Test: '", so counting that text counts the banners.
    auto banners = [&] { return QString::fromLatin1(ReadBytes(log)).count("Starting Test: '"); };

    w.UpdateTestStatus(3);
    w.UpdateTestStatus(-2);
    EXPECT_EQ(banners(), 0) << "no banner while testing or ready without a batch";

    // State 0 (starting) writes one banner.
    w.UpdateTestStatus(0);
    EXPECT_EQ(banners(), 1);

    w.State().mBatchCount = 3;
    gbPressBatch = true;
    // With a pressure batch at index 1 of 3, the logged batch line reads "Batch P:" followed by
    // the suffix " (2 of 3)".
    gBatchIndex = 1;
    clock.Advance(60'000);
    w.UpdateTestStatus(3);
    EXPECT_TRUE(ReadBytes(log).contains("Batch P:  (2 of 3)")) << ReadBytes(log).toStdString();
}

// ---- Stage lights --------------------------------------------------------------------

TEST_F(LiveDisplayTest, StageLightsFollowTheTestState) {
    struct Case {
        short state;
        QStringList lights;
    } cases[] = {
        {-2, {"green", "green", "green"}},
        {-1, {"red", "red", "red"}},
        {0, {"red", "red", "red"}},
        {1, {"yellow", "red", "red"}},
        {2, {"yellow", "red", "red"}},
        {3, {"green", "yellow", "red"}},
        {4, {"green", "green", "yellow"}},
        {-4, {"green", "green", "yellow"}},
        // Finished and aborted tests keep the lights they had.
        {5, {"other", "other", "other"}},
        {-5, {"other", "other", "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // A sentinel colour that Lights reports as "other" shows that states 5 and -5 leave the
        // lights untouched.
        for (int i = 1; i <= 3; ++i) view.values.SetBackColor(StageLight(i), 0x123456);
        gTestState = c.state;
        w.UpdateTestStateUI();
        EXPECT_EQ(Lights(), c.lights);
    }
}

TEST_F(LiveDisplayTest, WaitingForTheChillerBlinksTheFirstLight) {
    gTestState = 20;
    QStringList first;
    for (int tick = 0; tick < 4; ++tick) {
        w.UpdateTestStateUI();
        const QStringList lights = Lights();
        EXPECT_EQ(lights.mid(1), QStringList({"red", "red"}));
        first << lights[0];
    }
    // Either phase is accepted: the test checks that the light alternates between ticks, not which
    // colour comes first.
    EXPECT_TRUE(first == QStringList({"yellow", "black", "yellow", "black"}) ||
                first == QStringList({"black", "yellow", "black", "yellow"}))
        << first.join(", ").toStdString();
}

// ---- Back colours and diagnostic readouts ----------------------------------------------

TEST_F(LiveDisplayTest, DataBoxBackColours) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        view.values.SetText(TestDataBox(5), "12.0");
        view.values.SetText(TestDataBox(4), "20.0");
        // The switch is given as the text "True" or "False".
        w.EnableTestDataUI(on ? "True" : "False");
        const int colour = on ? kBoxEnabled : kBoxDisabled;
        for (int i = 0; i <= 8; ++i) EXPECT_EQ(Back(TestDataBox(i)), colour) << "box " << i;
        EXPECT_EQ(Back(MainCtl::TimeKeeper), colour);
        EXPECT_EQ(Back(MainCtl::txtConvergence), colour);
        // Disabling empties the power box (box 5) but keeps the other texts, as box 4 shows.
        EXPECT_EQ(Text(TestDataBox(5)), on ? "12.0" : "") << "the power box is emptied when disabled";
        EXPECT_EQ(Text(TestDataBox(4)), "20.0");
    }
}

TEST_F(LiveDisplayTest, DiagnosticReadoutsFollowTheServiceKey) {
    const MainCtl diagnostic[] = {MainCtl::txtTslope,      MainCtl::LabelTslope,   MainCtl::TesterRH,
                                  MainCtl::LabelTesterRH,  MainCtl::Press,         MainCtl::LabelPress,
                                  MainCtl::PressDev,       MainCtl::LabelPressDev, TestDataBox(0),
                                  MainCtl::LabelTestData0, TestDataBox(1),         MainCtl::LabelTestData1,
                                  TestDataBox(3),          MainCtl::LabelTestData3};
    // Going false, true, false proves that the readouts are hidden again after being shown, not
    // just hidden at the start.
    for (bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        gbDiagDisplay = shown;
        w.SetOptionalDisplay();
        for (MainCtl c : diagnostic) EXPECT_EQ(view.values.Visible(c), shown) << CtlName(c).toStdString();
        // Boxes 2, 4, 5, 6, 7 and 8 stay visible whatever the key.
        for (int i : {2, 4, 5, 6, 7, 8}) EXPECT_TRUE(view.values.Visible(TestDataBox(i))) << "box " << i;
    }
}

// ---- Calibration due -----------------------------------------------------------------

TEST_F(LiveDisplayTest, CalibrationDueByTheDaysSinceTheCalibration) {
    struct Case {
        QString date;  // empty: no date stored
        QString result;
        QString label;  // "" leaves the label as it was
        int colour;
        bool due;
    } cases[] = {
        {"180", "Calibration DUE!", "Out-of-Calibration!", kRed, true},
        {"400", "Calibration DUE!", "Out-of-Calibration!", kRed, true},
        {"176", "Calibration PENDING!", "Calibration Pending!", kDarkYellow, true},
        {"179", "Calibration PENDING!", "Calibration Pending!", kDarkYellow, true},
        {"175", "Days Remaining to Calibration: 5", "", 0, false},
        {"5", "Days Remaining to Calibration: 175", "", 0, false},
        {"", "Calibration DUE!", "Out-of-Calibration!", kRed, true},
    };
    FakeTestData data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toStdString());
        // For the empty case, "".toInt() gives 0, but the stored date is then an empty QString,
        // not this date.
        const QDateTime calibrated = clock.Now().addDays(-c.date.toInt());
        SysParams[kSp_CalibrationDate] =
            c.date.isEmpty() ? QString() : Vb::FormatDate(calibrated, "mm-dd-yyyy");
        // The flag is primed to the opposite of the expected value, so the check proves
        // CalibrationStatusText writes it.
        gbCalibDue = !c.due;
        view.values.SetText(MainCtl::LblOutOfCalib, "before");
        view.values.SetForeColor(MainCtl::LblOutOfCalib, 0x123456);

        EXPECT_EQ(w.CalibrationStatusText(), c.result);

        EXPECT_EQ(gbCalibDue, c.due);
        EXPECT_EQ(Text(MainCtl::LblOutOfCalib), c.label.isEmpty() ? "before" : c.label);
        EXPECT_EQ(Fore(MainCtl::LblOutOfCalib), c.label.isEmpty() ? 0x123456 : c.colour);
    }
    // After the empty-date case, the stored date has been replaced with 01-01-2000, which is also
    // why that case reads as due.
    EXPECT_EQ(SysParamText(kSp_CalibrationDate), "01-01-2000") << "an empty date is replaced";
}

// With the calibration in date, the label tells of the surface evaluation just read.
TEST_F(LiveDisplayTest, TheSurfaceEvaluationLabel) {
    struct Case {
        short needed;
        short grade;
        QString label;  // "" leaves the label as it was
        int colour;
    } cases[] = {
        {-1, 2, "Surface Test Needed!", kRed}, {0, 1, "Surface Grade:  B", kDarkYellow},
        {0, 2, "Surface Grade:  C", kRed},     {0, 3, "Surface Grade:  D", kRed},
        {0, 4, "Surface Grade:  F", kRed},     {0, 0, "", 0},
    };
    FakeTestData data;
    // Ten days since calibration keeps it in date, giving 180 - 10 = 170 days remaining.
    SysParams[kSp_CalibrationDate] = Vb::FormatDate(clock.Now().addDays(-10), "mm-dd-yyyy");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "needed " << c.needed << ", grade " << c.grade);
        gSurfaceEval = {0, 0};
        // The fake data service plays the evaluation read: when okReadWriteSurfaceEval is called
        // with "True", it fills gSurfaceEval with the case's values.
        data.log().onCall = [&c](const RecordedCall& call) {
            if (call.name == "okReadWriteSurfaceEval" && call.args == "True")
                gSurfaceEval = {c.needed, c.grade};
        };
        view.values.SetText(MainCtl::LblOutOfCalib, "before");
        view.values.SetForeColor(MainCtl::LblOutOfCalib, 0x123456);
        // The label starts hidden, so the visibility check shows that only a new label makes it
        // visible.
        view.values.SetVisible(MainCtl::LblOutOfCalib, false);

        EXPECT_EQ(w.CalibrationStatusText(), "Days Remaining to Calibration: 170");

        const bool changed = !c.label.isEmpty();
        EXPECT_EQ(Text(MainCtl::LblOutOfCalib), changed ? c.label : "before");
        EXPECT_EQ(Fore(MainCtl::LblOutOfCalib), changed ? c.colour : 0x123456);
        EXPECT_EQ(view.values.Visible(MainCtl::LblOutOfCalib), changed);
    }
}

// The load shows the date as stored on panel 1 and the replaced date in the box.
TEST_F(LiveDisplayTest, LoadWithoutACalibrationDate) {
    SysParams[kSp_CalibrationDate] = QString();
    // The load with an empty date shows the stored date, empty, on status panel 1, and the
    // replaced date in the box, as in CalibrationDueByTheDaysSinceTheCalibration.
    w.Form_Load();
    EXPECT_EQ(view.StatusText(1), "Date of Last System Calibration: ");
    EXPECT_EQ(view.StatusText(2), "Calibration DUE!");
    EXPECT_EQ(Text(MainCtl::TxtCalibrationDateFld), "01-01-2000");
}

}  // namespace
