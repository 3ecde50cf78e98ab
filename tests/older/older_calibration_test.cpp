// The older program's calibration: the coolant check of the heater steps, their endings
// when the coolant fails, the current ramp, the CAL press without chiller switching, and
// its limits and texts.
#include <gtest/gtest.h>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "calibration/gauge_zeroing.h"
#include "calibration/heater_vi_cal.h"
#include "calibration/tc_calibration.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/pressure/contact_pressure.h"
#include "older/calibration_older.h"
#include "platform/global_state.h"
#include "platform/serial_peer.h"
#include "platform/text_file.h"
#include "sequencer/heater_power.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/older/older_test_env.h"
#include "ui/main_window_logic.h"

namespace {

// The module as the simulated instrument drives it, with the heater drive's writes noted
// on the program's clock and digital inputs a test holds set.
class WatchedModule : public DtBackend {
  public:
    // One noted write to the heater drive: the volts sent and the program's monotonic time of the
    // write, in ms.
    struct Write {
        double volts;
        qint64 atMs;
    };
    // Installs itself as the backend on construction and puts the wrapped one back on destruction,
    // so it must be destroyed while that inner backend still exists.
    explicit WatchedModule(DtBackend* inner) : inner_(inner) { SetDtBackend(this); }
    ~WatchedModule() override { SetDtBackend(inner_); }
    QStringList BoardNames() override { return inner_->BoardNames(); }
    double SampleVolts(int channel) override { return inner_->SampleVolts(channel); }
    void SetAnalogOut(int channel, double volts) override {
        // Only channel 0, the heater drive, is noted; every write on every channel still passes
        // through to the inner backend.
        if (channel == 0) heaterDrive.push_back({volts, AppClock().MonotonicMs()});
        inner_->SetAnalogOut(channel, volts);
    }
    void WriteDigitalPort(unsigned value) override { inner_->WriteDigitalPort(value); }
    // Held bits are ORed into each read, so a test can force an input set but can never clear one
    // that the inner backend reports.
    unsigned ReadDigitalPort() override { return inner_->ReadDigitalPort() | heldInputs; }

    std::vector<Write> heaterDrive;
    unsigned heldInputs = 0;

  private:
    DtBackend* inner_;
};

// Digital-port bits: bit 0 is the over-temperature input and bit 2 the no-flow input.
constexpr unsigned kOverTempInput = 1u << 0;
constexpr unsigned kNoFlowInput = 1u << 2;

class OlderCalibration : public OlderDasTest {
  protected:
    void SetUp() override {
        OlderDasTest::SetUp();
        // The module has to be started before the watcher wraps the backend then in use, or there
        // would be nothing to wrap.
        StartModule();
        module_ = std::make_unique<WatchedModule>(DtBackendInUse());
        SetMainWindowServices(&w_);
        InstallCalibration();
        gbFullOperation = true;
        gbCalib = true;
        gCalibState = 10;
        gTestState = 0;
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;  // no flow sensor: judged by Tc3
        gChillerSetPt = 18;
        // Tc1 to Tc3 start at 25; gReadings is indexed by thermocouple number first.
        for (int tc = 1; tc <= 3; ++tc) gReadings[size_t(tc)][1] = 25;
    }
    // Reads are stopped and the services restored before module_ is reset, and module_ is reset
    // before the base teardown, so the inner backend is back in place when the base tears it down.
    void TearDown() override {
        modDasCalls::StopADReads();
        SetCalibrationServices(nullptr);
        SetMainWindowServices(&window_);
        module_.reset();
        OlderDasTest::TearDown();
    }

    static void Tc3(float celsius) { gReadings[3][1] = celsius; }
    // The reading the coolant check keeps becomes `celsius`.
    static void KeepTc3(float celsius) {
        Tc3(celsius);
        // A strict check is what stores the reading; test
        // TheCoolantCheckKeepsEachReadingWhateverItsResult shows it is stored whatever the check
        // returns.
        modTcCal::CoolantFlowOk(true);
    }
    // The heater current the drive carries, A (within a count of the converter).
    static double Amps(double volts) { return volts / (gConst[0] * 100.0); }
    // Button 2 is never checked; only buttons 0, 1, 3, 4 and 5 must all be enabled.
    bool CalButtonsUsable() const {
        for (int i : {0, 1, 3, 4, 5})
            if (!view_.Enabled(CalButton(i))) return false;
        return true;
    }
    // Read sets arrive again within a while.
    bool Acquiring() {
        // Installs a counting processor, runs for 1500, then removes it and stops reads again; the
        // result is true if at least one read set arrived.
        int runs = 0;
        modDasCalls::SetReadSetProcessor([&runs] { ++runs; });
        Run(1500);
        modDasCalls::SetReadSetProcessor(nullptr);
        modDasCalls::StopADReads();
        return runs > 0;
    }

    HeadlessControls view_;
    // Declared after view_ so that view_ is already constructed when w_ binds to it.
    MainWindowLogic w_{view_};
    std::unique_ptr<WatchedModule> module_;
};

// ---- The coolant check ---------------------------------------------------------------

TEST_F(OlderCalibration, TheFirstCoolantCheckTakesNoRiseAndAllowsTwentyDegrees) {
    // With set point 18 and an allowance of 20 the limit is 38: floor(37.9) = 37 passes,
    // floor(38.0) = 38 fails.
    for (const auto& [tc3, passes] : {std::pair{37.9f, true}, std::pair{38.0f, false}}) {
        SCOPED_TRACE(tc3);
        // This wipes every global, so the sensor switch and set point are set again on the next
        // two lines.
        ResetAllGlobals();  // the kept reading of program start
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;
        gChillerSetPt = 18;
        Tc3(tc3);
        EXPECT_EQ(modTcCal::CoolantFlowOk(false), passes);
    }
}

TEST_F(OlderCalibration, EachDegreeOfRiseTakesTwoDegreesOffTheAllowance) {
    // The allowance is pinned by the set point at which Tc3 just passes and just fails.
    struct Case {
        float kept, tc3;
        bool strict;
        int allowance;
    } const cases[] = {
        {10.0f, 30.5f, false, 20},                              // a kept reading of 10 or below: no rise
        {10.1f, 13.1f, false, 14},                              // above 10: rise 3
        {20.0f, 22.25f, false, 16},                             // 15.5, halves to even
        {20.0f, 22.75f, false, 14},                             // 14.5, halves to even
        {20.0f, 25.0f, false, 10},  {30.0f, 27.0f, false, 26},  // falling: more than 20
        {20.0f, 25.0f, true, 2},    {10.0f, 30.5f, true, 2},    // strict, whatever the rise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept << " -> " << c.tc3 << (c.strict ? " strict" : ""));
        // The check passes while floor(tc3) - setPt < allowance. For kept 10.1 and Tc3 13.1: floor
        // 13, allowance 14, so set point 0 passes and -1 fails.
        const short floorTc3 = short(std::floor(c.tc3));
        for (const auto& [setPt, passes] : {std::pair{short(floorTc3 - c.allowance + 1), true},
                                            std::pair{short(floorTc3 - c.allowance), false}}) {
            // Re-stored before each attempt, because the attempt before it stores its own Tc3 and
            // would otherwise become the base of the rise.
            KeepTc3(c.kept);
            gChillerSetPt = setPt;
            Tc3(c.tc3);
            EXPECT_EQ(modTcCal::CoolantFlowOk(c.strict), passes) << "set point " << setPt;
        }
    }
}

TEST_F(OlderCalibration, TheCoolantCheckKeepsEachReadingWhateverItsResult) {
    KeepTc3(20);
    gChillerSetPt = 0;
    // With the set point at 0, a Tc3 of 60 is far above the strict 2-degree limit.
    Tc3(60);
    EXPECT_FALSE(modTcCal::CoolantFlowOk(true)) << "strict: 2 degrees above the set point";
    Tc3(60);
    // Now the stored reading is 60, so there is no rise and the full 20 applies: 60 - 41 = 19 <
    // 20, so the check passes.
    gChillerSetPt = 41;
    EXPECT_TRUE(modTcCal::CoolantFlowOk(false)) << "kept 60: no rise, 20 allowed";
}

TEST_F(OlderCalibration, WithTheFlowSensorFittedOnlyItsInputCountsAndNothingIsKept) {
    KeepTc3(20);
    SysParams[kSp_NoFlowSensorSwitch] = 0.0;
    Tc3(90);
    // With the sensor fitted, only the no-flow input decides the result.
    EXPECT_TRUE(modTcCal::CoolantFlowOk(true)) << "coolant flows, whatever Tc3";
    // Holding the no-flow bit fails the check even with Tc3 at 0.
    module_->heldInputs = kNoFlowInput;
    Tc3(0);
    EXPECT_FALSE(modTcCal::CoolantFlowOk(false));
    module_->heldInputs = 0;
    SysParams[kSp_NoFlowSensorSwitch] = 1.0;
    gChillerSetPt = 6;
    Tc3(22.25f);
    // Reads made with the sensor fitted stored nothing, so the base is still the 20 stored at the
    // start: a rise of 2.25 leaves an allowance of 16, the limit is 6 + 16 = 22, and floor(22.25)
    // = 22 fails.
    EXPECT_FALSE(modTcCal::CoolantFlowOk(false)) << "the rise is still from 20: allowance 16, limit 22";
}

// ---- The heater steps ----------------------------------------------------------------

TEST_F(OlderCalibration, AFailingCoolantCheckEndsAHeaterStepWithTheHeaterOff) {
    struct Case {
        const char* name;
        bool secondModel;
        short state;
        bool heaterOn;
        short iLevel;
        // strict marks cases where the check is expected to be skipped and the entry read; in
        // those cases shown is a message-box text, not a form name.
        float tc3;  // 23: the strict check fails; 40: the check of every cycle fails
        const char* shown;
    } const cases[] = {
        {"voltage, first cycle", true, 1, false, 0, 23, "frmCoolantError"},
        {"voltage, waiting for the press", true, 1, true, 0, 40, "frmCoolantError"},
        {"voltage, second press: the entry is not read", true, -1, true, 0, 40, "frmCoolantError"},
        {"current, first cycle", false, 2, false, 0, 23, "frmCoolantError"},
        {"current, waiting at a level", true, 2, true, -1, 40, "frmCoolantError"},
        // No check: the step reads the entry.
        {"voltage, first model line", false, 1, false, 0, 40, "Measured voltage is insufficient"},
        {"current, second press", true, -2, true, -1, 40, "Measured current is insufficient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modDasCalls::StopADReads();
        gbSecondModel = c.secondModel;
        // Level 0 is unused; the levels sit at indices 1 to 5.
        gIcalLevels = {0, 9, 4, 2, 1, 0.5f};
        KeepTc3(c.tc3);
        if (c.heaterOn) {
            ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
            float amps = 4;
            // In the heater-on cases the drive is commanded to 4 A before the step runs.
            modUtils::WriteAnalogCommand(amps, 0);
        }
        // Maps the state to its button: 1 and -1 give button 0, 2 and -2 give button 1.
        w_.Calibration().GrayOutOtherCalBtns(short(c.state > 0 ? c.state - 1 : -c.state - 1), true);
        gCalibState = c.state;
        gCalWork.ILevel = c.iLevel;
        // Names that start with "frm" are forms; every other expected text is a message box.
        const bool coolantError = QString(c.shown).startsWith("frm");
        // What the heater does while the operator reads the word.
        std::vector<std::pair<bool, float>> atWord;
        // Each prompt notes the power stage and the current command; exactly one prompt is
        // expected per case.
        prompt_.onPrompt = [&atWord](const SeenPrompt&) {
            atWord.push_back({Sim::TheInstrument().Now().stageOn, gCurrentCmd});
        };
        if (coolantError)
            prompt_.ExpectForm(c.shown);
        else
            prompt_.ExpectMsgBox(c.shown);
        // States 1 and -1 run the voltage step; every other state runs the current step.
        if (c.state == 1 || c.state == -1)
            modTcCal::VoltageCal();
        else
            modTcCal::I_Cal();
        prompt_.onPrompt = nullptr;
        EXPECT_TRUE(prompt_.AllAnswered());
        ASSERT_EQ(atWord.size(), 1u);
        EXPECT_FALSE(atWord[0].first) << "the power stage is off when the operator is told";
        EXPECT_EQ(atWord[0].second, 0) << "and the heater's current command at 0";
        EXPECT_EQ(gCalibState, 10);
        EXPECT_FALSE(gbHeaterPower);
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        EXPECT_EQ(gCurrentCmd, 0);
        EXPECT_TRUE(CalButtonsUsable());
        // Ending the step must restart acquisition, not only switch the heater off.
        EXPECT_TRUE(Acquiring());
        if (coolantError) {
            ASSERT_FALSE(prompt_.Seen().empty());
            EXPECT_FALSE(prompt_.Seen().back().args.contains("ErrCode")) << "no code is set";
        }
    }
}

TEST_F(OlderCalibration, TheCurrentRampsToItsFirstLevelWithoutWatchingTheOverTemperatureInput) {
    gIcalLevels = {0, 6, 4, 2, 1, 0.5f};  // the first level within the model's 6.8 A
    KeepTc3(20);
    ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
    // The over-temperature input is held on for the whole ramp; the ramp must neither stop nor log
    // anything about it.
    module_->heldInputs = kOverTempInput;
    gCalibState = 2;
    gCalWork.ILevel = 1;
    // Cleared after power-on, so only the ramp's writes are counted.
    module_->heaterDrive.clear();
    modTcCal::I_Cal();

    // 10%, 50%, 75% and 100% of the 6 A level, with 200, 400 and 400 ms between writes (±15 ms).
    const double commands[] = {0.6, 3.0, 4.5, 6.0};
    const qint64 waitsMs[] = {200, 400, 400};
    ASSERT_EQ(module_->heaterDrive.size(), std::size(commands));
    for (size_t i = 0; i < std::size(commands); ++i) {
        EXPECT_NEAR(Amps(module_->heaterDrive[i].volts), commands[i], 1e-3) << "command " << i;
        if (i > 0) {
            EXPECT_NEAR(module_->heaterDrive[i].atMs - module_->heaterDrive[i - 1].atMs, waitsMs[i - 1], 15)
                << "wait after command " << i - 1;
        }
    }
    EXPECT_EQ(gCalWork.ILevel, -1) << "the level waits for the operator's entry";
    EXPECT_FALSE(view_.Locked(MeterEntry(1)));
    EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").isEmpty())
        << "nothing about the over-temperature input";
}

// ---- The Calibration tab -------------------------------------------------------------

TEST_F(OlderCalibration, ACalPressStartsTheHeaterStepsWithoutSwitchingTheChiller) {
    ScriptedPeer chiller;  // a chiller on COM 3 that would note any command
    // The port factory gives a peer only for COM 3; every other port gets none.
    ScopedSerialPortFactory ports([&chiller] {
        return std::make_unique<PeerSerialPort>(
            [&chiller](int port) -> SerialPeer* { return port == 3 ? &chiller : nullptr; });
    });
    frmPeripherals::ReleaseControls();
    // Chiller control is switched on with a chiller present, so any switching by the CAL press
    // would show up as a write.
    SysParams[kSp_ChillerControl] = 1.0;
    gChillerComPort = 3;
    gChillerType = short(Sim::ChillerModel::PolyScience);
    struct Case {
        int button;
        bool secondModel;
        short before, after;
    } const cases[] = {
        {0, false, 10, 1}, {0, true, 10, 1}, {0, true, 1, -1},
        {1, false, 10, 2}, {1, true, -2, 2}, {1, true, 2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " at " << c.before);
        gbSecondModel = c.secondModel;
        w_.Calibration().GrayOutOtherCalBtns(-1, false);
        gCalibState = c.before;
        w_.Calibration().SonicClickCalBtn_Click(c.button);
        EXPECT_EQ(gCalibState, c.after);
        if (c.after > 0) {  // a first press; the second finds the others greyed already
            for (int i : {0, 1, 3, 4, 5})
                EXPECT_EQ(view_.Enabled(CalButton(i)), i == c.button) << "button " << i;
        }
    }
    EXPECT_TRUE(chiller.writes.isEmpty());
    frmPeripherals::ReleaseControls();
}

TEST_F(OlderCalibration, EnteringTheTabKeepsThePcmChoiceAndFinishingRequestsNoBaselineTick) {
    gbCalib = false;
    gbPCMTest = true;
    w_.Calibration().EnterInstCalib();
    EXPECT_TRUE(gbCalib);
    EXPECT_TRUE(gbPCMTest);

    view_.SetEnabled(MainCtl::CmdRuderOz, false);
    gbReTickBaseLine = false;
    // Every step except 2 is marked done before finishing.
    for (int i : {0, 1, 3, 4, 5}) gCalDone[size_t(i)] = true;
    w_.Calibration().FinishCalibration();
    EXPECT_TRUE(view_.Text(MainCtl::txtMsg).startsWith("Calibration complete!!"));
    EXPECT_FALSE(gbReTickBaseLine);
    EXPECT_FALSE(view_.Enabled(MainCtl::CmdRuderOz)) << "the older window has no such button";
}

TEST_F(OlderCalibration, TheThermocoupleInstructionsNameTheOlderConnectors) {
    w_.Calibration().ShowCalHowTo(4);
    // The instructions are lines joined with CRLF.
    EXPECT_EQ(view_.Text(MainCtl::txtMsg),
              QStringList({"Thermocouple Calibration:",
                           "   a) Connect the Refcalor to the top-cover interface connector.",
                           "   b) Connect the TC Calibrator to a PC serial or USB port.",
                           "   c) Connect the TC Calibrator to Refcalor TC #1.",
                           "   d) Hit CAL button to commence calibration.",
                           "   e) When done, repeat steps b) and c) for TC #2 and TC #3.",
                           "   f) Reconnect 25D top connector with fastening screws.",
                           "      (This takes about 30-40 minutes total for the 3 TCs.)",
                           "      (See Instruction Manual Sect 9.2 for more info.)"})
                  .join("\r\n"));
}

// ---- Thermocouple calibration and gauge zeroing ----------------------------------------

TEST_F(OlderCalibration, AThermocoupleOffsetMayMoveByLessThanSixDegrees) {
    // The limit is strict: a shift of 5.99 is taken, while 6.0 is refused and leaves the offset
    // alone.
    for (const auto& [change, accepted] : {std::pair{5.99f, true}, std::pair{6.0f, false}}) {
        SCOPED_TRACE(change);
        gTcCalChannel = 1;
        // Two points plus the five data points; the data sit at indices 1 to 5.
        modTcCal::gTcCalPoints = 2 + 5;
        for (int k = 1; k <= 5; ++k) {
            // Reference temperatures run from 30 to 70 in steps of 10, each with the same
            // deviation.
            modTcCal::gTcCalData[0][size_t(k)] = float(20 + 10 * k);
            modTcCal::gTcCalData[1][size_t(k)] = change;  // the same deviation at every point
        }
        gscale[kGs_SlopeT1] = 40;
        gscale[kGs_OffsetT1] = 0;
        gCalibState = 4;
        if (!accepted)
            prompt_.ExpectMsgBox("Thermocouple parameter adjustment is excessive and aborted.", Vb::vbOK,
                                 Vb::vbExclamation, "Tc Parameter Error");
        bool ok = false;
        modTcCal::ProcessTcCalData(ok);
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(ok, accepted);
        // Once accepted, the offset moves by the negated deviation, e.g. 0 becomes -5.99.
        EXPECT_FLOAT_EQ(gscale[kGs_OffsetT1], accepted ? -change : 0);
        if (!accepted) {
            ASSERT_FALSE(prompt_.Seen().empty());
            EXPECT_EQ(prompt_.Seen().back().text,
                      "Thermocouple parameter adjustment is excessive and aborted.")
                << "one line";
            EXPECT_EQ(gCalibState, 10);
        }
    }
}

TEST_F(OlderCalibration, GaugeZeroingLogsTheScalesByTheirNumbers) {
    gbCalib = false;  // the older program logs nothing in calibration mode
    // A launch entry is written first, so the log holds at least two lines once zeroing has
    // logged.
    modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
    gscale[kGs_LVDToffset] = 0.00125f;
    gscale[kGs_HeadCompliance] = 0.5f;
    EXPECT_TRUE(modTcCal::GaugeNullDone(0.0001f, 0.00015f));
    QStringList lines;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
    ASSERT_GE(lines.size(), 2);
    // Scale 13 is the LVDT offset and 14 the head compliance, written with four decimals in
    // exponent form: 0.00125 becomes 1.2500E-3 and 0.5 becomes 5.0000E-1.
    EXPECT_TRUE(lines.last().startsWith("gScale(13),(14)= 1.2500E-3 , 5.0000E-1   "))
        << lines.last().toStdString();
    // The line before the scales is the zeroing's done line with the low-pressure reading.
    EXPECT_TRUE(lines[lines.size() - 2].contains("Done: LoPrT=")) << lines[lines.size() - 2].toStdString();
}

}  // namespace
