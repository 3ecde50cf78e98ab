// The read-set processing: conversions, running means, the thermocouple hold, the
// gauge, and the tick's dispatch.
#include <QFile>
#include <cmath>

#include "instrument/daq/acquisition_timer.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/state_machine.h"
#include "tests/sequencer/sequencer_test_env.h"

using namespace modUtils;

// Each channel's volts become engineering values at its own scale and offset.
TEST_F(SequencerTest, ChannelsConvertAtTheirScales) {
    struct Case {
        const char* what;
        decltype(gscale) scale;  // gscale 1..15 (index 0 unused)
        std::array<float, 8> volts;
        float tc1, tc2, tc3, heaterVolts, heaterAmps, watts, thickness;
    };
    const Case cases[] = {
        {"stock calibration",
         {0, 5.433f, 2, 40, 40, 40, 0, 0, 0, 0, 0, 0, 0.05f, 0, 0, 0},
         {0, 8.835f, 2.18f, 2.075f, 1.869f, 0.708f, 1, 1.2f},
         83.0f,
         74.76f,
         28.32f,
         48.0006f,
         4.36f,
         209.28f,
         0.06f},
        {"thermocouple offsets and a gauge zero",
         {0, 5, 2.5f, 39.5f, 40.5f, 41, 0, 0, 0, -1.5f, 0.25f, 2, 0.04f, 0.01f, 0, 0},
         {0, 9, 1.6f, 1, 2, 0.5f, 1, 2.5f},
         38.0f,
         81.25f,
         22.5f,
         45,
         4,
         180,
         0.09f},
        {"negative volts",
         {0, 5.433f, 2, 40, 40, 40, 0, 0, 0, 0, 0, 0, 0.05f, 0, 0, 0},
         {0, -0.1f, -0.05f, 0.25f, 0.5f, 0.75f, 1, -0.5f},
         10,
         20,
         30,
         -0.5433f,
         -0.1f,
         0.05433f,
         -0.025f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAllGlobals();
        SetUp();
        for (size_t i = 1; i < 16; ++i) gscale[i] = c.scale[i];
        Tick(c.volts);
        EXPECT_NEAR(gReadings[1][0], c.tc1, 0.01);
        EXPECT_NEAR(gReadings[2][0], c.tc2, 0.01);
        EXPECT_NEAR(gReadings[3][0], c.tc3, 0.01);
        EXPECT_NEAR(gVIReadings[1][0], c.heaterVolts, 0.001);
        EXPECT_NEAR(gVIReadings[2][0], c.heaterAmps, 0.001);
        EXPECT_NEAR(gPowerReadings[2], c.watts, 0.01);
        EXPECT_NEAR(gGaugedThickness, c.thickness, 1e-5);
        EXPECT_EQ(gThickness, gGaugedThickness);
    }
}

// The gauge's corrections: compliance under the commanded pressure, the thermal
// expansion, the nonlinearity table, metric units, a baseline test and the nominal
// thickness box.
TEST_F(SequencerTest, GaugeThicknessAppliesItsCorrections) {
    struct Case {
        const char* what;
        float compliance, pressCmd, expansion;
        bool english, baseline;
        float thicknessData;
        bool calib;
        QString box;
        float gauged, inUse;
    };
    // Gauge at 0.05 in/V over 1.2 V = 0.06 in; cylinder area 3.142 in².
    const Case cases[] = {
        {"plain", 0, 0, 0, true, false, 1, false, "", 0.06f, 0.06f},
        {"head compliance", 0.0001f, 40, 0, true, false, 1, false, "", 0.06f - 3.142f * 0.004f,
         0.06f - 3.142f * 0.004f},
        {"thermal expansion", 0, 0, 0.002f, true, false, 1, false, "", 0.058f, 0.058f},
        {"metric", 0, 0, 0, false, false, 1, false, "", 0.1524f, 0.1524f},
        {"baseline test", 0.0001f, 40, 0.002f, true, true, 1, false, "", 0, 0},
        {"nominal thickness", 0, 0, 0, true, false, 0, false, "0.0125", 0.06f, 0.0125f},
        {"nominal thickness box empty", 0, 0, 0, true, false, 0, false, "", 0.06f, 0},
        {"nominal thickness box not a number", 0, 0, 0, true, false, 0, false, "abc", 0.06f, 0},
        {"nominal thickness in calibration", 0, 0, 0, true, false, 0, true, "0.0125", 0.06f, 0.06f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gscale[kGs_HeadCompliance] = c.compliance;
        gPressCmd = c.pressCmd;
        gThickTempAdj = c.expansion;
        gbEnglishUnits = c.english;
        gbBaseLineTest = c.baseline;
        SysParams[kSp_ThicknessData] = double(c.thicknessData);
        gbCalib = c.calib;
        gCalibState = 10;
        window_.SetText(MainCtl::TextBoxThickness, c.box);
        ChannelMeans means{};
        means[7] = 1.2f;
        UpdateVIT(means);
        EXPECT_NEAR(gGaugedThickness, c.gauged, 1e-6);
        EXPECT_NEAR(gThickness, c.inUse, 1e-6);
    }
}

// The nonlinearity table: the first point's correction below it, the last point's
// above it, linear between; no points, no correction.
TEST_F(SequencerTest, LdtDeviationInterpolatesTheTable) {
    const float readings[] = {0.01f, 0.02f, 0.05f};
    const float corrections[] = {0.001f, 0.003f, -0.002f};
    for (size_t i = 0; i < 3; ++i) {
        gLdtTable[1][i] = readings[i];
        gLdtTable[2][i] = corrections[i];
    }
    struct Case {
        int points;
        float x, correction;
    };
    const Case cases[] = {
        {3, 0.005f, 0.001f},  {3, 0.01f, 0.001f},  {3, 0.015f, 0.002f}, {3, 0.02f, 0.003f},
        {3, 0.035f, 0.0005f}, {3, 0.05f, -0.002f}, {3, 0.06f, -0.002f}, {3, -1.0f, 0.001f},
        {2, 0.06f, 0.003f},   {1, 0.5f, 0.001f},   {0, 0.015f, 0.0f},
    };
    for (const Case& c : cases) {
        SysParams[kSp_LDTpts] = double(c.points);
        EXPECT_NEAR(LDTdeviation(c.x), c.correction, 1e-7) << c.points << " points at " << c.x;
    }
}

// A point count the table cannot hold is reported and gives no correction.
TEST_F(SequencerTest, LdtDeviationErrorIsReportedAndGivesNoCorrection) {
    SysParams[kSp_LDTpts] = 22.0;
    prompt_.ExpectMsgBox("Error in LDTdeviation: Subscript out of range", Vb::vbOK, Vb::vbCritical,
                         "Error:)");
    EXPECT_EQ(LDTdeviation(0.03f), 0.0f);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// The first tick fills every average with the first reading.
TEST_F(SequencerTest, FirstTickFillsAllAverages) {
    Tick(Volts(83, 74.75f, 28.3f));
    for (int row = 0; row <= 5; ++row) {
        EXPECT_NEAR(gReadings[1][size_t(row)], 83, 1e-4) << row;
        EXPECT_NEAR(gReadings[2][size_t(row)], 74.75, 1e-4) << row;
        EXPECT_NEAR(gReadings[3][size_t(row)], 28.3, 1e-4) << row;
        EXPECT_NEAR(gVIReadings[1][size_t(row)], 48, 1e-4) << row;
        EXPECT_NEAR(gVIReadings[2][size_t(row)], 4, 1e-5) << row;
    }
    for (int e = 2; e <= 6; ++e) EXPECT_NEAR(gPowerReadings[size_t(e)], 192, 1e-3) << e;
}

// The thermocouple means span the 4, 10, 20 and 30 newest readings.
TEST_F(SequencerTest, ThermocoupleMeansSpanTheirWindows) {
    Tick(Volts(0 + 10, 50, 20));  // the history starts full of 10
    for (int tick = 1; tick <= 30; ++tick) Tick(Volts(10.0f + float(tick), 50, 20));
    // Newest 40, then 39, 38, ...: the mean of the k newest is 40 - (k - 1) / 2.
    EXPECT_NEAR(gReadings[1][0], 40, 1e-4);
    EXPECT_NEAR(gReadings[1][1], 40, 1e-4);
    EXPECT_NEAR(gReadings[1][2], 38.5, 1e-4);
    EXPECT_NEAR(gReadings[1][3], 35.5, 1e-4);
    EXPECT_NEAR(gReadings[1][4], 30.5, 1e-4);
    EXPECT_NEAR(gReadings[1][5], 25.5, 1e-4);
}

// The heater averages restart from the latest reading before stage 2 and whenever the
// power command changes; otherwise they span 4, 10 and 20 readings.
TEST_F(SequencerTest, HeaterAveragesRestartOnAPowerCommandChange) {
    gTestState = 4;  // final averaging holds the power command
    gPowerCmd = 100;
    // Within the supply's limits (45 .. 50 V), so the safety checks find nothing.
    Tick(Volts(80, 70, 30, 45));  // first tick: all 45 V
    for (int tick = 1; tick <= 20; ++tick) Tick(Volts(80, 70, 30, 45.0f + 0.25f * float(tick)));
    // Newest 50 V, then 49.75, 49.5, ...
    EXPECT_NEAR(gVIReadings[1][2], 49.625, 1e-3);
    EXPECT_NEAR(gVIReadings[1][3], 48.875, 1e-3);
    EXPECT_NEAR(gVIReadings[1][4], 47.625, 1e-3);
    EXPECT_EQ(gVIReadings[1][5], gVIReadings[1][4]);
    EXPECT_NEAR(gPowerReadings[5], 47.625 * 4, 1e-2);

    gPowerCmd = 110;
    Tick(Volts(80, 70, 30, 45));
    for (int row = 0; row <= 5; ++row) EXPECT_NEAR(gVIReadings[1][size_t(row)], 45, 1e-4) << row;
    Tick(Volts(80, 70, 30, 49));  // same command: the averages go on from the restart
    EXPECT_NEAR(gVIReadings[1][2], (49 + 3 * 45) / 4.0, 1e-3);

    gTestState = 1;  // stage 1: always the latest reading
    Tick(Volts(80, 70, 30, 30));
    for (int row = 0; row <= 5; ++row) EXPECT_NEAR(gVIReadings[1][size_t(row)], 30, 1e-4) << row;
}

// Exactly 3 °C and 230 °C are valid; just outside, the reading is logged and the tick's
// readings are held.
TEST_F(SequencerTest, ThermocoupleValidityBoundaries) {
    struct Case {
        float reading;
        bool valid;
        const char* logged;
    };
    const Case cases[] = {
        {3.0f, true, nullptr},
        {2.99f, false,
         "Invalid Tc reading 3\xB0"
         "C on Ch# 2"},
        {230.0f, true, nullptr},
        {230.01f, false,
         "Invalid Tc reading 230\xB0"
         "C on Ch# 2"},
        {-5.0f, false,
         "Invalid Tc reading -5\xB0"
         "C on Ch# 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        ResetAllGlobals();
        SetUp();
        QFile::remove(gsLogPath + "TestLog.txt");
        for (int tc = 0; tc < 3; ++tc) {
            gscale[size_t(kGs_SlopeT1 + tc)] = 1;  // volts read as °C, exactly
            gscale[size_t(kGs_OffsetT1 + tc)] = 0;
        }
        Tick(Volts(50, 50, 50));
        Tick(Volts(60, c.reading, 40));
        EXPECT_EQ(gUtilState.InvalidTcCount, c.valid ? 0 : 1);
        EXPECT_EQ(gReadings[1][0], c.valid ? 60.0f : 50.0f);
        EXPECT_EQ(gReadings[2][0], c.valid ? c.reading : 50.0f);
        EXPECT_EQ(gReadings[3][0], c.valid ? 40.0f : 50.0f);
        const QByteArray log = TestLogText();
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        else
            EXPECT_FALSE(log.contains("Invalid Tc reading")) << log.toStdString();
    }
}

// An invalid channel holds all three readings on the first and second consecutive tick;
// from the third the new values are taken and the count stays at 2 until a good tick.
TEST_F(SequencerTest, InvalidThermocoupleHoldSequence) {
    struct Step {
        float tc1;
        short count;
        float readTc1, readTc2;
    };
    const Step steps[] = {
        {50, 0, 50, 60},      // good
        {1, 1, 50, 60},       // held
        {1, 2, 50, 60},       // held
        {1, 2, 1, 61},        // taken
        {1.5f, 2, 1.5f, 61},  // taken
        {55, 0, 55, 61},      // good again
        {2, 1, 55, 61},       // held afresh
    };
    float tc2 = 60;
    bool first = true;
    for (const Step& s : steps) {
        Tick(Volts(s.tc1, tc2, 30));
        SCOPED_TRACE(s.tc1);
        EXPECT_EQ(gUtilState.InvalidTcCount, s.count);
        EXPECT_NEAR(gReadings[1][0], s.readTc1, 1e-4);
        EXPECT_NEAR(gReadings[2][0], s.readTc2, 1e-4);
        if (!first) tc2 = 61;
        first = false;
    }
    // Every bad channel is logged on every tick.
    EXPECT_EQ(TestLogText().count("Invalid Tc reading"), 5);
}

// The head temperature is recorded from the 30-means while a test heats.
TEST_F(SequencerTest, HeadTemperatureIsRecordedFromStateTwo) {
    VirtualClock clock;
    ScopedClock useClock(&clock);
    gTestState = 1;
    Tick(Volts(80, 70, 30));
    EXPECT_EQ(gHeadTempRecord[0], 0.0f);
    gTestState = 2;
    Tick(Volts(80, 70, 30));
    EXPECT_NEAR(gHeadTempRecord[0], 75, 1e-4);
    EXPECT_NEAR(gHeadTempRecord[1], clock.SecondsOfDay(), 0.01);
}

// A 2400-scan block (thermocouple calibration) is averaged over all its scans and sizes
// the thermocouple error table to 1200 lines.
TEST_F(SequencerTest, LongBlockIsAveragedWhole) {
    ReadSet set = Block(Volts(80, 70, 30), 2400);
    for (int scan = 1; scan <= 1200; ++scan) set(3, scan) = TcVolts(1, 70);
    ProcessReadSet(set);
    EXPECT_NEAR(gReadings[1][0], 75, 1e-3);
    EXPECT_EQ(gTcErrTable.size(), 1201u);
    EXPECT_EQ(gTcErrTable[1][1], 70);
    EXPECT_EQ(gTcErrTable[1][4], 75);
    ProcessReadSet(Block(Volts(80, 70, 30)));
    EXPECT_EQ(gTcErrTable.size(), 301u);
    EXPECT_EQ(gTcErrTable[1][4], 80) << "the newest means on line 1";
    EXPECT_EQ(gTcErrTable[2][4], 75) << "older means a line down";
}

// A block without scans is an error of the tick: reported and logged with the trace.
TEST_F(SequencerTest, TickErrorIsReportedWithItsTrace) {
    prompt_.ExpectMsgBox("Err @ ProcessReadSet: # Division by zero: A", Vb::vbOK, Vb::vbOKOnly, QString());
    ProcessReadSet(ReadSet());
    EXPECT_TRUE(prompt_.AllAnswered());
    const QByteArray log = ReadBytes(gsLogPath + "ErrorLog.txt");
    EXPECT_TRUE(
        log.contains("Err @ ProcessReadSet: # Division by zero: A\r\ngCalibState=10  gTestState=-2  "
                     "gbCalib=FALSE   A"))
        << log.toStdString();
    EXPECT_EQ(calls_.Count("DataToForm1"), 0);
}

// ---- Dispatch ----

// In calibration mode the tick runs the step of gCalibState, never the test.
TEST_F(SequencerTest, CalibrationModeRunsTheCalibrationStep) {
    struct Case {
        short calibState;
        const char* call;
        short stateAfter;
    };
    const Case cases[] = {
        {1, "VoltageCal()", 1},
        {-1, "VoltageCal()", -1},
        {2, "I_Cal()", 2},
        {-2, "I_Cal()", -2},
        {3, "GaugeCalib(False)", 3},
        {5, "SetGaugeReadingText(.0500)", 5},
        {7, "RefreshCalUI(False)", 10},
        {0, "RefreshCalUI(False)", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calibState);
        calls_.Clear();
        gbCalib = true;
        gCalibState = c.calibState;
        gUtilState.LastCalibState = c.calibState;
        gTestState = 6;  // would end a test outside calibration mode
        Tick(Volts(80, 70, 30));
        QStringList steps =
            calls_.Strings().filter(QRegularExpression("^(?!DataToForm1|SetText|SetVisible|SetForeColor)"));
        EXPECT_EQ(steps, QStringList{c.call});
        EXPECT_EQ(gCalibState, c.stateAfter);
        EXPECT_EQ(gTestState, 6);
    }
}

// Returning to idle refreshes the calibration buttons once.
TEST_F(SequencerTest, ReturnToIdleRefreshesOnce) {
    gbCalib = true;
    gCalibState = 1;
    Tick(Volts(80, 70, 30));
    gCalibState = 10;
    for (int tick = 0; tick < 3; ++tick) Tick(Volts(80, 70, 30));
    EXPECT_EQ(calls_.Count("RefreshCalUI"), 1);
    EXPECT_EQ(gUtilState.LastCalibState, 10);
}

// Thermocouple calibration, reading step: a refused step ends the calibration.
TEST_F(SequencerTest, ThermocoupleCalibrationStepAborts) {
    gbCalib = true;
    gCalibState = 4;
    gTcCalStep = 2;
    calibration_.calTcOkResult = true;
    Tick(Volts(80, 70, 30));
    EXPECT_EQ(gCalibState, 4);
    EXPECT_EQ(gTcCalStep, 2);
    calibration_.calTcOkResult = false;
    Tick(Volts(80, 70, 30));
    EXPECT_EQ(gCalibState, 10);
    EXPECT_EQ(gTcCalStep, 3);
    gTcCalStep = 1;  // step 1 ran in the tick that found the calibrator
    gCalibState = 4;
    calls_.Clear();
    Tick(Volts(80, 70, 30));
    EXPECT_EQ(calls_.Count("CalTcOk"), 0);
    // Step 3 with the step still running: the channel's end waits for Finish.
    gTcCalStep = 3;
    calibration_.calTcOkResult = true;
    Tick(Volts(80, 70, 30));
    EXPECT_EQ(calls_.Count("CalTcOk"), 1);
    EXPECT_EQ(gCalibState, 4);
}

// Thermocouple calibration, search step: a calibrator found goes on to its first step
// (ending the calibration when that step refuses); none found ends the calibration
// and says why.
TEST_F(SequencerTest, ThermocoupleCalibrationSearch) {
    struct Case {
        short calType;  // 4 manual: nothing to search for
        bool calTcOk;
        bool found;
        short stepAfter, calibStateAfter;
        const char* message;
    };
    const Case cases[] = {
        {4, true, true, 2, 4, nullptr},
        {4, false, true, 3, 10, nullptr},
        {0, true, false, 3, 10, "WriteCalTextMsg(No comm ports available!)"},
    };
    VirtualClock clock;
    ScopedClock useClock(&clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calType);
        calls_.Clear();
        gbTcCalFound = false;
        gbCalib = true;
        gCalibState = 4;
        gTcCalStep = 0;
        gTcCalType = c.calType;
        calibration_.calTcOkResult = c.calTcOk;
        Tick(Volts(80, 70, 30));
        EXPECT_EQ(gbTcCalFound, c.found);
        EXPECT_EQ(calls_.Count("CalTcOk"), c.found ? 1 : 0);
        EXPECT_EQ(gTcCalStep, c.stepAfter);
        EXPECT_EQ(gCalibState, c.calibStateAfter);
        if (c.message) {
            EXPECT_TRUE(calls_.Strings().contains(c.message)) << calls_.Strings().join("\n").toStdString();
        }
    }
}

// Outside calibration a test state the machine does not know ends the test; a known
// one does not.
TEST_F(SequencerTest, UnknownTestStateEndsTheTest) {
    struct Case {
        short state;
        bool ends;
    };
    const Case cases[] = {{6, true}, {-3, true}, {10, true}, {3, false}, {20, false}, {-2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        calls_.Clear();
        gbCalib = false;
        gTestState = c.state;
        Tick(Volts(80, 70, 30));
        EXPECT_EQ(calls_.Count("StopButtSetup"), c.ends ? 1 : 0);
        EXPECT_EQ(gTestState, c.ends ? -2 : c.state);
        EXPECT_EQ(calls_.Count("VoltageCal") + calls_.Count("RefreshCalUI"), 0);
    }
}

// A pending termination ends the test after the display refresh, then the ready case
// runs in the same tick.
TEST_F(SequencerTest, PendingTerminationEndsTheTestAfterTheDisplay) {
    gTestState = 3;
    gbTerminatePending = true;
    Tick(Volts(80, 70, 30));
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(gbTerminatePending);
    const int display = calls_.IndexOf("DataToForm1");
    ASSERT_GE(display, 0);
    EXPECT_GT(calls_.IndexOf("StopButtSetup", display), display);
    EXPECT_EQ(calls_.Count("StopButtSetup"), 1);
}

// A pressure release asked by the main window is taken once.
TEST_F(SequencerTest, PressureReleaseIsTakenOnce) {
    window_.SetText(MainCtl::ContactPress, "99");
    gbPressRelease = true;
    Tick(Volts(80, 70, 30));
    EXPECT_FALSE(gbPressRelease);
    short increment = 0;
    const QString minimum = QString::number(PressKitMinimum(increment));
    EXPECT_EQ(window_.Text(MainCtl::ContactPress), minimum);
    window_.SetText(MainCtl::ContactPress, "99");
    Tick(Volts(80, 70, 30));
    EXPECT_EQ(window_.Text(MainCtl::ContactPress), "99");
}

// ---- The tick on the simulated instrument ----

class SequencerOnSim : public DasTest {
  protected:
    void SetUp() override {
        DasTest::SetUp();
        SetUpStockInstrument();
    }
    void TearDown() override {
        modDasCalls::SetReadSetProcessor(nullptr);
        DasTest::TearDown();
    }
};

// One read cycle on the simulated instrument gives readings of its true temperatures,
// heater and gauge.
TEST_F(SequencerOnSim, ReadCycleReadsTheSimulatedInstrument) {
    StartBoards();
    Sim::Instrument& sim = Sim::TheInstrument();
    sim.SetRoomTemp(30);
    sim.SetCoolantTemp(45);
    sim.Advance(4 * 3600);
    InstallSequencer([] { return true; });
    modDasCalls::StartADReads();
    const float correction = gThickTempAdj;  // the cycle's thickness uses it, then updates it
    modDasCalls::ReadCycle();
    const Sim::Instrument::State now = sim.Now();
    EXPECT_NEAR(gReadings[1][0], now.tc1, 0.05);
    EXPECT_NEAR(gReadings[2][0], now.tc2, 0.05);
    EXPECT_NEAR(gReadings[3][0], now.tc3, 0.05);
    EXPECT_GT(now.tc1, 40) << "the instrument warmed up towards its coolant";
    EXPECT_NEAR(gVIReadings[1][0], now.heaterVolts, 0.05);
    // The gauge reads the sample and the warm head's growth, less the program's correction.
    EXPECT_NEAR(gGaugedThickness, now.thickness + now.expansion - correction, 0.0005);
    EXPECT_GT(now.expansion, 0.001) << "the head grew";
    EXPECT_EQ(gUtilState.InvalidTcCount, 0);
    EXPECT_EQ(window_.log().Count("DataToForm1"), 1);
    modDasCalls::StopADReads();
}
