// The safety checks on the simulated instrument: each fault of the instrument ends a
// running test with its message, title and tab, and the heater is off afterwards; in
// limited operation the faults of the Calibration tab and moisture end the program.
// Then the debouncing and the edge cases of the single checks.
#include "sequencer/safety_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "core/folders.h"
#include "core/sound.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/test_start.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/bench_settings.h"
#include "tests/support/end_request_under_a_fatal_window.h"
#include "tests/support/safety_faults_alike.h"
#include "tests/support/shown_prompts.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLimitedText =
    "Diagnosis the problem in Full Operation Mode." + kCrLf + "Orvalis will now close.";
const QString kLimitedTitle = QStringLiteral("System Measurement Problem");

// The instrument and the program's settings of a test on the simulated instrument, as a
// test on the bench is set up: serial chiller at 18 °C, software flow detection.
// bench sets the case's own parameters and instrument before the boards start.
void SetUpBench(int model, const std::function<void(Sim::Config&)>& bench) {
    SetUpInstrumentParams(model);
    const Sim::Calibration& k = Sim::StockCalibration(model);
    for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
    SysParams[kSp_LDTpts] = 0.0;
    SysParams[kSp_GaugeNullTemp] = 22.0;
    UseBenchTestSettings();
    SysParams[kSp_ThicknessData] = 0.0;  // the nominal thickness typed in
    SysParams[kSp_NoFlowSensorSwitch] = 1.0;
    gChillerSetPt = 18;
    gChillerDefaultSetPt = 18;
    gbFullOperation = true;
    Sim::Config c;
    if (bench) bench(c);
    c.instrument.model = model;
    Sim::TheInstrument().Configure(c);
    modDasCalls::InitializeDAS();
}

class SafetyTest : public SimulatedTestRig {
  protected:
    // The bench and the sequencer wired into the acquisition, ready for a test with a
    // baseline chosen.
    void StartBench(int model = 9121, const std::function<void(Sim::Config&)>& bench = nullptr) {
        modDasCalls::StopADReads();
        SetUpBench(model, bench);
        UseRigChiller();
        modFileUtils::SetFolderPaths();
        ChooseTestOnMainWindow(window_);
        window_.ListAddItem(MainCtl::BaseLineCombo, "Base1");
        window_.SetListIndex(MainCtl::BaseLineCombo, 1);
        InstallSequencer([] { return !modDasCalls::DinLineState(2); });
        modDasCalls::StartADReads();
    }

    void RunToHeating() {
        PressStart();
        for (int tick = 0; tick < 200 && gTestState != 2; ++tick) Tick();
        ASSERT_EQ(gTestState, 2);
        for (int tick = 0; tick < 10; ++tick) Tick();
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    }
    static void ExpectHeaterOff() {
        const auto now = Sim::TheInstrument().Now();
        EXPECT_FALSE(now.stageOn);
        EXPECT_LT(std::fabs(now.analogOut[0]), 0.001);
    }
    // Values of gReadings' latest rows (and the 4-means) and of the heater.
    static void SetLatest(float tc1, float tc2, float tc3, float volts = 48, float amps = 4) {
        for (int row = 0; row <= 5; ++row) {
            gReadings[1][size_t(row)] = tc1;
            gReadings[2][size_t(row)] = tc2;
            gReadings[3][size_t(row)] = tc3;
            gVIReadings[1][size_t(row)] = volts;
            gVIReadings[2][size_t(row)] = amps;
        }
    }
};

// ---- Faults of the instrument during a test ---------------------------------------

struct FaultCase {
    const char* name;
    int model = 9121;
    std::function<void(Sim::Config&)> bench = nullptr;  // the instrument and the settings before the test
    bool running = true;                                // a test runs to its heating stage first
    std::function<void(int tick)> inject = nullptr;     // before every tick until the operator is told
    std::function<void()> act = nullptr;                // instead of ticks: the check is called directly
    std::vector<Shown> shown = {};
    int tab = -1;                           // tab selected afterwards; -1 none
    bool alwaysEnds = false;                // the program ends in full operation too
    std::function<void()> clear = nullptr;  // the fault goes away before the next tick
    QString logFile = QString();            // a log the fault is written to
    bool chillerOffWhenTold = false;        // the chiller is off too when the operator is told
};

Sim::Instrument& Sim() { return Sim::TheInstrument(); }

const QString kPwr = kCheckAcPower;
const QString kPower = kPowerProblem;

std::vector<FaultCase> FaultCases() {
    std::vector<FaultCase> cases = {
        {.name = "NoHeaterVoltage",
         .inject = [](int) { Sim().SetSupplyVolts(5); },
         .shown = {Message("No DC heater voltage detected: 5.000V,  {amps}A" + kCrLf +
                               "Check Rear-panel Plug in Calibration-port.",
                           kPower)},
         .tab = kTabCalibration,
         .clear = [] { Sim().SetSupplyVolts(48); }},
        // The heater drive runs away from its command.
        {.name = "ExcessiveHeaterCurrent",
         .inject = [](int) { Sim().SetAnalogOut(0, 7.5); },
         .shown = {Message("Excessive heater current:  greater than 6.8 A", kPower)},
         .tab = kTabCalibration},
        // Second model line, ready: the power stage's relays stick and the drive is off zero.
        {.name = "HeaterVoltageWhenReady",
         .model = 9221,
         .running = false,
         .inject =
             [](int) {
                 Sim().DriveAuxLine(Sim::kStageA, true);
                 Sim().DriveAuxLine(Sim::kStageB, true);
                 Sim().SetAnalogOut(0, 0.2);
             },
         .shown = {Message("Heater voltage should be zero but isn't.", kPower)},
         .tab = kTabCalibration},
        {.name = "CorruptBaseline",
         .act = [] { modUtils::AbortErrors(10); },
         .shown = {Message("BaseLine File is Corrupt or Obsolete:" + kCrLf + "Perform a new BaseLine Test",
                           "Invalid BaseLine File")},
         .tab = kTabTest},
        {.name = "FlowSwitchShowsNoFlow",
         .bench = [](Sim::Config&) { SysParams[kSp_NoFlowSensorSwitch] = 0.0; },
         .inject = [](int) { Sim().SetCoolantFlowing(false); },
         .shown = {Form("frmCoolantError")},
         .clear = [] { Sim().SetCoolantFlowing(true); }},
        // Without a flow switch the rising Tc3 gives it away.
        {.name = "CoolantStopsWithoutFlowSwitch",
         .inject = [](int) { Sim().SetCoolantFlowing(false); },
         .shown = {Form("frmCoolantError")},
         .clear = [] { Sim().SetCoolantFlowing(true); }},
        {.name = "DoorUnlatched",
         .bench = [](Sim::Config&) { SysParams[kSp_EnclosureSensor] = 1.0; },
         .inject =
             [](int) {
                 Sim::Faults f;
                 f.doorOpen = true;
                 Sim().SetFaults(f);
             },
         .shown = {Form("frmEnclosureLock")},
         .clear = [] { Sim().SetFaults({}); }},
        // The chiller comes back on during the pre-heat of a PCM test: the sixth check in a
        // row that finds the coolant flowing ends the test.
        {.name = "ChillerRunsDuringThePcmPreHeat",
         .bench =
             [](Sim::Config&) {
                 SysParams[kSp_SampleTemp] = 50.0;
                 gbPCMTest = true;
                 gPCMMeltTemp = 60;
                 gPCMMeltMinutes = 10;
             },
         .inject =
             [](int tick) {
                 if (tick == 0) {
                     ASSERT_TRUE(modChiller::SwitchChiller(true));
                 }
             },
         .shown = {Form("frmCoolantError", {{"ErrCode", 2}})}},
        // The current calibration drives the heater while the chiller is off (no flow switch).
        {.name = "ChillerOffInTheCurrentCalibration",
         .running = false,
         .act =
             [] {
                 gbCalib = true;
                 gCalibState = 2;
                 gTestState = 0;
                 ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
                 gCurrentCmd = 2;
                 modUtils::WriteAnalogCommand(gCurrentCmd, 0);
                 gChillerOnState = 0;
                 modUtils::HiLimitCheck();
             },
         .shown = {Form("frmCoolantError", {{"ErrCode", 3}})},
         .clear =
             [] {
                 gbCalib = false;
                 gCalibState = 10;
             }},
        {.name = "Moisture",
         .bench = [](Sim::Config&) { SysParams[kSp_MoistureSensor] = 1.0; },
         .act =
             [] {
                 Sim().SetMoistureRH(90);
                 modUtils::MoistureCheck();
             },
         .shown = {Form("frmMoistureDetected")},
         .alwaysEnds = true,
         .chillerOffWhenTold = true},
    };
    // And the faults the other program meets alike.
    for (const SafetyFaultAlike& f : SafetyFaultsAlike())
        cases.push_back({.name = f.name,
                         .bench = f.bench,
                         .running = f.heating,
                         .inject = f.inject,
                         .shown = f.shown,
                         .tab = f.tab,
                         .clear = f.clear,
                         .logFile = f.logFile});
    return cases;
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultRoad : public SafetyTest, public testing::WithParamInterface<std::tuple<FaultCase, bool>> {};

TEST_P(FaultRoad, FaultEndsTheTestWithItsMessageAndTheHeaterOff) {
    const FaultCase& c = std::get<0>(GetParam());
    const bool limited = std::get<1>(GetParam());
    StartBench(c.model, c.bench);
    if (c.running) RunToHeating();
    if (HasFatalFailure()) return;
    gbFullOperation = !limited;
    calls_.Clear();

    const bool ends = c.alwaysEnds || (limited && c.tab == kTabCalibration);
    ExpectShown(prompt_, c.shown);
    if (ends && !c.alwaysEnds) prompt_.ExpectMsgBox(kLimitedText, Vb::vbOK, Vb::vbCritical, kLimitedTitle);
    // The outputs when the operator is first told; while the operator reads the
    // hi-limit wait, the core cools down.
    struct Outputs {
        bool stageOn, chillerOn;
        double drive;
    };
    std::optional<Outputs> whenTold;
    prompt_.onPrompt = [this, &whenTold](const SeenPrompt& p) {
        if (p.title == "Hi-Limit Temperature Error") boards_.clock.Advance(900 * 1000);
        if (!whenTold) whenTold = Outputs{Sim().Now().stageOn, chiller_.Now().on, Sim().Now().analogOut[0]};
    };
    if (c.chillerOffWhenTold) {
        ASSERT_TRUE(Sim().Now().stageOn);
        ASSERT_TRUE(chiller_.Now().on);
    }
    // The warning sounds only once the heater is off.
    QDir().mkpath(gsAppPath + "Sounds");
    WriteBytes(gsAppPath + "Sounds/Attention.wav", "RIFF");
    struct Heard {
        bool stageOn;
        double drive;
    };
    std::vector<Heard> heard;
    modSound::SetSoundPlayer([&heard](const QString&) {
        heard.push_back({Sim().Now().stageOn, Sim().Now().analogOut[0]});
    });

    bool ended = false;
    try {
        if (c.act) {
            c.act();
        } else {
            for (int tick = 0; tick < 3000 && !prompt_.AllAnswered(); ++tick) {
                if (c.inject) c.inject(tick);
                Tick();
            }
        }
    } catch (const ProgramEnded&) {
        ended = true;
    }
    modSound::SetSoundPlayer(nullptr);
    const bool ticking = TheAcquisitionTimer().Enabled();
    ASSERT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(ended, ends);
    for (const Heard& h : heard) {
        EXPECT_FALSE(h.stageOn) << "a sound while the stage was on";
        EXPECT_LT(std::fabs(h.drive), 0.001) << "a sound while the heater was driven";
    }
    if (!c.alwaysEnds) {
        EXPECT_EQ(gTestState, -2);
    }

    // Each text and title exactly, the forms with what they were given; readings the
    // texts carry are those of the aborting tick.
    const auto withReadings = [](QString text) {
        return text.replace("{amps}", Vb::Format(gVIReadings[2][1], QStringLiteral("0.000")))
            .replace("{psi}", Vb::Format(gPressMeas, QStringLiteral("0")));
    };
    ExpectSeenAsShown(prompt_, 0, c.shown, withReadings);
    if (HasFatalFailure()) return;
    // Whatever the fault, the heater is safe when the operator is first told.
    ASSERT_TRUE(whenTold.has_value());
    EXPECT_FALSE(whenTold->stageOn) << "told with the power stage on";
    EXPECT_LT(std::fabs(whenTold->drive), 0.001) << "told with the heater driven";
    if (c.chillerOffWhenTold) {
        EXPECT_FALSE(whenTold->chillerOn);
    }
    if (!c.logFile.isEmpty()) {
        EXPECT_FALSE(ReadBytes(gsLogPath + c.logFile).isEmpty()) << c.logFile.toStdString();
    }
    if (ends) {
        EXPECT_EQ(calls_.Count("EndOrvalis"), 1);
        EXPECT_EQ(calls_.Count("SetTab"), 0);
        ExpectHeaterOff();
        return;
    }
    if (c.tab < 0) {
        EXPECT_EQ(calls_.Count("SetTab"), 0);
        // No tab is entered that would start acquisition again: the ticks went on.
        if (!c.act) {
            EXPECT_TRUE(ticking) << "the ticks stopped";
        }
    } else {
        EXPECT_EQ(calls_.Count("SetTab"), 1);
        EXPECT_EQ(window_.tab, c.tab);
    }
    if (c.clear) c.clear();
    Tick();
    ExpectHeaterOff();
    EXPECT_TRUE(prompt_.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultRoad,
                         testing::Combine(testing::ValuesIn(FaultCases()), testing::Bool()),
                         [](const testing::TestParamInfo<FaultRoad::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Limited" : "Full");
                         });

// In limited operation every fault to be diagnosed on the Calibration tab can only end the
// program: the system ending it while the fault's own message waits (a logout, a shutdown) ends
// it as that fault, status 1 and its reason on stderr.
std::vector<FaultCase> LimitedOperationEnds() {
    std::vector<FaultCase> cases;
    for (FaultCase& c : FaultCases())
        if (c.tab == kTabCalibration && !c.alwaysEnds) cases.push_back(std::move(c));
    // A thermocouple that breaks during a test, found as the main window shows the readings.
    cases.push_back({.name = "BadThermocouple",
                     .act =
                         [] {
                             gReadings[2][1] = 230.5f;
                             if (!modUtils::TcAllOk(2)) modUtils::AbortErrors(6);
                         },
                     .shown = {Message("Invalid thermocouple readings (Ch: 2)" + kPwr, "Thermocouple Error")},
                     .tab = kTabCalibration});
    return cases;
}

class LimitedOperationEnd : public SafetyTest,
                            public testing::WithParamInterface<std::tuple<FaultCase, int>> {};

TEST_P(LimitedOperationEnd, AnEndRequestWhileTheFaultsMessageWaitsEndsAsTheFault) {
    const FaultCase& c = std::get<0>(GetParam());
    StartBench(c.model, c.bench);
    if (c.running) RunToHeating();
    if (HasFatalFailure()) return;
    gbFullOperation = false;
    const Shown& first = c.shown.front();
    ExpectShown(prompt_, {first});
    FatalWindow::ExpectTheEndOfTheFailure(
        prompt_, end_, std::get<1>(GetParam()), first.text.section("{", 0, 0),
        first.title + ": " + first.text.section("{", 0, 0).section(kCrLf, 0, 0), [this, &c] {
            if (c.act) return c.act();
            for (int tick = 0; tick < 3000; ++tick) {
                if (c.inject) c.inject(tick);
                Tick();
            }
        });
    ExpectHeaterOff();
}

INSTANTIATE_TEST_SUITE_P(Faults, LimitedOperationEnd,
                         testing::Combine(testing::ValuesIn(LimitedOperationEnds()),
                                          testing::ValuesIn(FatalWindow::kEndRequests)),
                         [](const testing::TestParamInfo<LimitedOperationEnd::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    Signals::Name(std::get<1>(info.param));
                         });

}  // namespace

namespace {

// ---- Debouncing and the single checks ------------------------------------------------

class SafetyCheck : public SafetyTest {
  protected:
    void SetUp() override {
        SafetyTest::SetUp();
        StartBench();
        gTestState = 2;
        SetLatest(50, 40, 20);
    }
};

TEST_F(SafetyCheck, AFaultAbortsOnItsSecondSightingAndACleanCallStartsAfresh) {
    const QString text = QStringLiteral("Excessive heater current:  greater than 6.8 A");
    SetLatest(50, 40, 20, 48, 7);
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_EQ(gTestState, 2) << "the first sighting is only counted";
    SetLatest(50, 40, 20, 48, 4);
    EXPECT_TRUE(modUtils::CheckVIP(0));
    SetLatest(50, 40, 20, 48, 7);
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_EQ(gTestState, 2) << "the clean call started the count afresh";

    prompt_.ExpectMsgBox(text, Vb::vbOK, Vb::vbOKOnly, "Power Problem");
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(TheAcquisitionTimer().Enabled()) << "the abort stops acquisition";
    // While the fault persists every further sighting keeps the heater off, untold.
    modDasCalls::StartADReads();
    ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "the ticks go on";
    EXPECT_EQ(TestLogText().count(text.toUtf8()), 1);
    // Once it has cleared, it is told again.
    SetLatest(50, 40, 20, 48, 4);
    EXPECT_TRUE(modUtils::CheckVIP(0));
    SetLatest(50, 40, 20, 48, 7);
    EXPECT_FALSE(modUtils::CheckVIP(0));
    prompt_.ExpectMsgBox(text, Vb::vbOK, Vb::vbOKOnly, "Power Problem");
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_TRUE(prompt_.AllAnswered());
}

// Two faults seen together in the same checks end the test once: the first that aborts
// ends the checks, and while both last nothing more is told.
TEST_F(SafetyCheck, TwoFaultsSeenTogetherAreToldOnce) {
    SetLatest(50, 40, 20, 5, 7);  // too little heater voltage and too much current
    EXPECT_FALSE(modUtils::CheckVIP(0));
    prompt_.ExpectMsgBox("Excessive heater current:  greater than 6.8 A");
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().size(), 1u);
}

// A new test tells a fault again that never cleared.
TEST_F(SafetyCheck, ANewTestTellsALastingFaultAgain) {
    const QString text = QStringLiteral("Excessive heater current:  greater than 6.8 A");
    SetLatest(50, 40, 20, 48, 7);
    EXPECT_FALSE(modUtils::CheckVIP(0));
    prompt_.ExpectMsgBox(text);
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_TRUE(prompt_.AllAnswered());
    window_.SetListIndex(MainCtl::BaseLineCombo, 0);
    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbNo);
    modUtils::StartTestPrep();  // refused at its first question; the fault is told again
    gTestState = 2;
    prompt_.ExpectMsgBox(text);
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_EQ(gTestState, -2);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// The calibration step's own faults only repaint, the others end the step with their
// message; either way the heater driven by the step is off before the warning sounds, and
// a repaint leaves the acquisition running for the step to go on being watched.
TEST_F(SafetyCheck, CalibrationModeRepaintsForItsOwnFaultsAndEndsTheOthers) {
    gbCalib = true;
    gTestState = -2;
    QDir().mkpath(gsAppPath + "Sounds");
    WriteBytes(gsAppPath + "Sounds/Attention.wav", "RIFF");
    std::vector<bool> heatingWhenHeard;
    modSound::SetSoundPlayer([&heatingWhenHeard](const QString&) {
        heatingWhenHeard.push_back(Sim::TheInstrument().Now().stageOn ||
                                   std::fabs(Sim::TheInstrument().Now().analogOut[0]) > 0.001);
    });
    struct Case {
        short type;
        bool repaintOnly;
    };
    const Case cases[] = {{1, true}, {2, true}, {6, true}, {7, true}, {3, false}, {4, false}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The voltage step drives its fixed current.
        gCalibState = 1;
        ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
        gCurrentCmd = 5;
        modUtils::WriteAnalogCommand(gCurrentCmd, 0);
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
        calls_.Clear();
        modDasCalls::StartADReads();
        if (!c.repaintOnly) prompt_.ExpectMsgBox("", Vb::vbOK);
        heatingWhenHeard.clear();
        modUtils::AbortErrors(c.type);
        EXPECT_EQ(heatingWhenHeard, std::vector<bool>{false}) << "the warning sounds with the heater safe";
        EXPECT_EQ(TheAcquisitionTimer().Enabled(), c.repaintOnly);
        EXPECT_EQ(calls_.Count("Refresh"), c.repaintOnly ? 1 : 0);
        EXPECT_EQ(calls_.Count("StopButtSetup"), c.repaintOnly ? 0 : 1) << "the test end";
        EXPECT_TRUE(prompt_.AllAnswered());
        ExpectHeaterOff();
        EXPECT_EQ(gCurrentCmd, 0.0f);
    }
    modSound::SetSoundPlayer(nullptr);
}

// Second model line: no heater voltage in the power-up ends the test at once; in the
// voltage calibration the operator is only told to connect the calibrator. Either way the
// heater that was driven is safe while the message waits.
TEST_F(SafetyCheck, NoHeatingVoltageEndsATestButOnlyWarnsTheCalibration) {
    const QString title = QStringLiteral("Error: No Heating Voltage Detected");
    struct Case {
        const char* name;
        bool calibration;
        QString text;
    } const cases[] = {
        {"test", false,
         "Check presence of rear panel calibration port shorting connector.\r\nThis test is aborted"},
        {"voltage calibration", true, "Rear panel calibration port must be connected to Refcalor. "},
    };
    gbSecondModel = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbCalib = c.calibration;
        gCalibState = c.calibration ? 1 : 10;
        gTestState = c.calibration ? 0 : 1;
        // The power stage on and the heater driven, but no voltage sensed.
        ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
        float amps = 5;
        modUtils::WriteAnalogCommand(amps, 0);
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
        ASSERT_GT(Sim::TheInstrument().Now().analogOut[0], 1.0);
        SetLatest(50, 40, 20, 0.5f, 0);
        calls_.Clear();
        std::optional<std::pair<bool, double>> whenTold;
        prompt_.onPrompt = [&whenTold](const SeenPrompt&) {
            whenTold = {Sim::TheInstrument().Now().stageOn, Sim::TheInstrument().Now().analogOut[0]};
        };
        prompt_.ExpectMsgBox(c.text, Vb::vbOK, Vb::vbOKOnly, title);
        EXPECT_FALSE(modUtils::CheckVIP(c.calibration ? 1 : 0));
        EXPECT_TRUE(prompt_.AllAnswered());
        ASSERT_TRUE(whenTold.has_value());
        EXPECT_FALSE(whenTold->first) << "the message waits with the power stage on";
        EXPECT_LT(std::fabs(whenTold->second), 0.001) << "the message waits with the heater driven";
        EXPECT_EQ(gTestState, c.calibration ? 0 : -2);
        EXPECT_EQ(calls_.Count("StopButtSetup"), c.calibration ? 0 : 1) << "only the test ends";
        prompt_.onPrompt = nullptr;
    }
    EXPECT_TRUE(TestLogText().contains("Heating Voltage less than 1V"));
}

TEST_F(SafetyCheck, PressureFaultIsNotCountedWhileTheRegulatorIsCalibrated) {
    gPressCmd = 50;
    gPressMeas = 0;
    boards_.clock.Advance(10 * 1000);  // past the regulator's settling time
    gPressRegCalState = 1;
    EXPECT_TRUE(modUtils::CheckVIP(0));
    EXPECT_TRUE(modUtils::CheckVIP(0));
    gPressRegCalState = 0;
    EXPECT_FALSE(modUtils::CheckVIP(0));
    prompt_.ExpectForm("frmAirPressError");
    EXPECT_FALSE(modUtils::CheckVIP(0));
    EXPECT_EQ(gTestState, -2);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// 3 and 230 °C are valid; a failed channel is named by the type 6 abort.
TEST_F(SafetyCheck, ThermocoupleValidityNamesTheFailedChannel) {
    struct Case {
        short n;
        float reading;
        bool ok;
        short bad;
    };
    const Case cases[] = {{1, 3, true, 0},       {1, 2.99f, false, 1}, {2, 230, true, 0},
                          {2, 230.5f, false, 2}, {3, 25, true, 0},     {3, -10, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.reading);
        SetLatest(50, 40, 20);
        gReadings[size_t(c.n)][1] = c.reading;
        EXPECT_EQ(modUtils::TcAllOk(c.n), c.ok);
        EXPECT_EQ(gBadTcChannel, c.bad);
    }
    EXPECT_FALSE(modUtils::TcOutOfRange(231, true)) << "low-only ignores the upper limit";

    prompt_.ExpectMsgBox("modUtils.TcAllOk Error");
    EXPECT_FALSE(modUtils::TcAllOk(4));

    gbCalib = true;
    SetLatest(50, 40, 230);
    EXPECT_TRUE(modUtils::TcAllOk(0));
    gReadings[2][1] = 230.5f;
    EXPECT_FALSE(modUtils::TcAllOk(0));
    gbCalib = false;

    SetLatest(50, 230.5f, 20);
    ASSERT_FALSE(modUtils::TcAllOk(2));
    prompt_.ExpectMsgBox("Invalid thermocouple readings (Ch: 2)", Vb::vbOK, Vb::vbOKOnly,
                         "Thermocouple Error");
    modUtils::AbortErrors(6);
    EXPECT_TRUE(prompt_.AllAnswered());
}

TEST_F(SafetyCheck, TesterNotPoweredWhenAllThermocouplesReadBelowThreeDegrees) {
    SetLatest(2.9f, 2.9f, 3);
    EXPECT_FALSE(modUtils::TesterNotPowered(true));
    SetLatest(2.9f, 2.9f, 2.9f);
    EXPECT_TRUE(modUtils::TesterNotPowered(false));
    prompt_.ExpectMsgBox("The Conduvant does not seem to be plugged into AC power.\r\nTurn Conduvant ON now.",
                         Vb::vbOK, Vb::vbOKOnly, "Tester Not Powered");
    EXPECT_TRUE(modUtils::TesterNotPowered(true));
}

// H = 100 W x 0.05 K/W x 1.15 + 18 + 4 = 27.75 °C, L = 18.5 °C.
TEST_F(SafetyCheck, CoolantBandChangesOnTheFourthEqualReading) {
    modFileUtils::TestLog(modFileUtils::kTl_ChillerTemp, QString());  // the set point's notice is over
    gPowAve = 100;
    gPowerCmd = 100;
    gUtilState.CoolantR = 0.05f;
    gUtilState.CoolantRPower = 100;
    const float hi = 100 * 0.05f * 1.15f + 18 + 4;
    struct Step {
        float tc3;
        short state;
        bool waiting;
        bool heatersOn;
        QString status;
    };
    const QString cooling = QString::fromUtf8("Waiting for chiller-cooling to set pt: 18°C");
    const QString heating = QString::fromUtf8("Waiting for chiller-heating to set pt: 18°C");
    const Step steps[] = {
        {hi, 0, false, false, ""},  // H itself is in the band
        {30, 0, false, false, ""},     {30, 0, false, false, ""},     {30, 0, false, false, ""},
        {30, 1, true, false, cooling}, {25, 1, true, false, cooling}, {25, 1, true, false, cooling},
        {25, 1, true, false, cooling}, {25, 0, false, false, ""},     {10, 0, false, false, ""},
        {10, 0, false, false, ""},     {10, 0, false, false, ""},     {10, -1, true, true, heating},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        gReadings[3][1] = s.tc3;
        EXPECT_EQ(modUtils::CoolantTempHiLo(), s.state);
        EXPECT_EQ(gbWaitingForChiller, s.waiting);
        EXPECT_EQ(gbHeatersOn, s.heatersOn);
        EXPECT_EQ(window_.status[1], s.status);
    }
    EXPECT_TRUE(TestLogText().contains("Waiting for chiller-cooling to set pt: 18"));

    // A baseline test waits for a cold coolant too, but without the auxiliary heaters.
    gbBaseLineTest = true;
    EXPECT_EQ(modUtils::CoolantTempHiLo(), -1);
    EXPECT_TRUE(gbWaitingForChiller);
    EXPECT_FALSE(gbHeatersOn);
}

// Without a flow switch, the coolant's rise tells a stopped flow from the fourth reading
// after the detector starts afresh: a coolant rising fast above its band is caught there.
TEST_F(SafetyCheck, TheFlowDetectorJudgesFromItsFourthReading) {
    modUtils::CoolantFlowDetector(0, true, true);
    const float tc3[] = {30, 33, 36, 39};
    for (int i = 0; i < 4; ++i) {
        gReadings[3][1] = tc3[i];
        modUtils::CoolantFlowDetector(25, false, false);
        EXPECT_EQ(gbNoFlow, i == 3) << "reading " << i + 1;
    }
}

// The hi-limit input is read in a test whatever the heater current command; in the
// heater-current calibration only from a command of 1 A on.
TEST_F(SafetyCheck, HiLimitTripIsReadInATestAtAnyCurrentAndInTheCalibrationFromOneAmpere) {
    struct Case {
        const char* name;
        bool calibration;
        float currentCmd;
        bool trips;
    };
    const Case cases[] = {
        {"TestWithoutCurrent", false, 0, true},
        {"TestBelowOneAmpere", false, 0.5f, true},
        {"CalibrationAtOneAmpere", true, 1, true},
        {"CalibrationBelowOneAmpere", true, 0.99f, false},
    };
    Sim::Faults f;
    f.hiLimitTrip = true;
    Sim::TheInstrument().SetFaults(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbCalib = c.calibration;
        gCalibState = c.calibration ? 2 : 0;
        gChillerOnState = 1;  // the calibration's coolant check passes
        gTestState = 2;
        gCurrentCmd = c.currentCmd;
        if (c.trips)
            prompt_.ExpectMsgBox("Core temperature has tripped over-temperature protection limit", Vb::vbOK,
                                 Vb::vbExclamation, "Hi-Limit Triggered Temperature Abort");
        modUtils::HiLimitCheck();
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(gTestState, c.trips ? -2 : 2);
    }
}

// The pre-heat of a PCM test runs with the chiller off: flow on six checks in a row
// means it did not stop.
TEST_F(SafetyCheck, FlowDuringThePcmPreHeatEndsTheTestOnTheSixthCheck) {
    gbPCMBaking = true;
    gChillerOnState = 1;
    for (int check = 1; check <= 5; ++check) {
        modUtils::HiLimitCheck();
        EXPECT_EQ(gUtilState.HiLimitCount, check);
    }
    prompt_.ExpectForm("frmCoolantError");
    modUtils::HiLimitCheck();
    EXPECT_EQ(gTestState, -2);
    ASSERT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().back().args.value("ErrCode").toInt(), 2);
    // In the ready state the check is skipped and the count cleared.
    gUtilState.HiLimitCount = 3;
    modUtils::HiLimitCheck();
    EXPECT_EQ(gUtilState.HiLimitCount, 0);
}

TEST_F(SafetyCheck, ManualChillerAtTheStartNeedsTheCoolantNearItsSetPoint) {
    SysParams[kSp_ChillerControl] = 0.0;
    gTestState = 0;
    gReadings[3][1] = 19.9f;
    EXPECT_TRUE(modUtils::CoolantFlowOk());
    gReadings[3][1] = 20;
    EXPECT_FALSE(modUtils::CoolantFlowOk());
    prompt_.ExpectForm("frmCoolantError");
    modUtils::HiLimitCheck();
    ASSERT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().back().args.value("ErrCode").toInt(), 1);
    EXPECT_EQ(gTestState, -2);
}

TEST_F(SafetyCheck, HeadTemperatureGateShowsTheWaitWindowUntilTheCoreHasCooled) {
    gTestState = 0;
    gTc1Target = 83;
    SetLatest(70, 60, 20.04f);
    prompt_.ExpectModeless("frmResistWaitForTemp");
    EXPECT_FALSE(modUtils::HeadTempOk(1));
    ASSERT_TRUE(prompt_.AllAnswered());
    const QVariantMap args = prompt_.Seen().back().args;
    EXPECT_EQ(args.value("HeaterTempFld").toString(), "70.0");
    EXPECT_EQ(args.value("StageTempFld").toString(), "20.0");
    EXPECT_EQ(args.value("lblTargetTemp").toString(), QString::fromUtf8("(Core Target < 68°C)"));
    EXPECT_TRUE(args.value("Visible").toBool());

    // The core has cooled below the target: the window goes, heating may start.
    SetLatest(67.9f, 60, 20);
    prompt_.ExpectModeless("frmResistWaitForTemp");
    EXPECT_TRUE(modUtils::HeadTempOk(1));
    EXPECT_FALSE(prompt_.Seen().back().args.value("Visible").toBool());
    // A release with the window already hidden asks nothing.
    EXPECT_TRUE(modUtils::HeadTempOk(0));
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gTestState, 0);
}

TEST_F(SafetyCheck, WaitWindowAbortEndsATestOrAbandonsTheCalibrationStep) {
    gTestState = 0;
    gTc1Target = 83;
    SetLatest(70, 60, 20);
    prompt_.ExpectModeless("frmResistWaitForTemp");
    modUtils::HeadTempOk(1);
    modUtils::ResistWaitForTempAbort();
    EXPECT_TRUE(gbTerminatePending);
    EXPECT_EQ(gCalibState, 10);
    // The next look at the gate ends the test at once, and the window goes with it.
    prompt_.ExpectModeless("frmResistWaitForTemp").ExpectModeless("frmResistWaitForTemp");
    EXPECT_FALSE(modUtils::HeadTempOk(1));
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(prompt_.Seen().back().args.value("Visible").toBool());
    EXPECT_FALSE(gbResistWaitVisible);

    gbTerminatePending = false;
    gCalibState = 2;
    modUtils::ResistWaitForTempAbort();
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(gbTerminatePending);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// An unlatched door in the ready state is refused without a dialog; a latched door is
// locked while a test runs and unlocked again in the ready state.
TEST_F(SafetyCheck, DoorUnlatchedWhenReadyIsRefusedWithoutADialog) {
    SysParams[kSp_EnclosureSensor] = 1.0;
    modDasCalls::InitializeDAS();  // finds the door's board
    gTestState = -2;
    Sim::Faults f;
    f.doorOpen = true;
    Sim::TheInstrument().SetFaults(f);
    EXPECT_FALSE(modUtils::EnclosureLatchOk());
    Sim::TheInstrument().SetFaults({});
    EXPECT_TRUE(modUtils::EnclosureLatchOk());
    gTestState = 2;
    EXPECT_TRUE(modUtils::EnclosureLatchOk());
    boards_.clock.Advance(500);
    EXPECT_TRUE(Sim::TheInstrument().Now().doorLocked) << "locked while a test runs";
    gTestState = -2;
    EXPECT_TRUE(modUtils::EnclosureLatchOk());
    boards_.clock.Advance(500);
    EXPECT_FALSE(Sim::TheInstrument().Now().doorLocked) << "unlocked again in the ready state";
}

// Volts for a relative humidity as the sensor gives it.
float MoistureVolts(float rh) { return 5 * (rh / 157 + 0.1515f); }

TEST_F(SafetyCheck, MoistureReadingShowsAndEndsTheProgramAboveItsLimit) {
    SysParams[kSp_MoistureSensor] = 1.0;
    struct Case {
        const char* name;
        float rh;
        bool ambientValid;
        float ambientRH;
        QString shown;
        bool ends;
    };
    const Case cases[] = {
        {"Dry", 40, false, 0, "40 %", false},
        {"JustBelowTheLimitWithoutAmbient", 84.9f, false, 0, "85 %", false},
        {"AboveTheLimit", 86, false, 0, "86 %", true},
        {"AboveAmbientPlusTwenty", 61, true, 40, "61 %", true},
        {"WaterWithHumidRoom", 0, true, 75, "H20 !!", false},
        {"WaterWithDrierRoom", 0, true, 74, "H20 !!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim::Faults f;
        f.moistureVolts = MoistureVolts(c.rh);
        Sim::TheInstrument().SetFaults(f);
        gbAmbientValid = c.ambientValid;
        gAmbientRH = c.ambientRH;
        calls_.Clear();
        if (c.ends) prompt_.ExpectForm("frmMoistureDetected");
        bool ended = false;
        try {
            modUtils::MoistureCheck();
        } catch (const ProgramEnded&) {
            ended = true;
        }
        EXPECT_EQ(ended, c.ends);
        if (c.ends) {
            EXPECT_EQ(end_.lastCode, 1) << "the instrument's failure";
            EXPECT_TRUE(end_.lastReason.contains("detected inside the Conduvant"))
                << end_.lastReason.toStdString();
        }
        EXPECT_EQ(window_.controls.Text(MainCtl::TesterRH), c.shown);
        EXPECT_TRUE(prompt_.AllAnswered());
    }
}

// Water inside the instrument can only end the program: the system ending it while the window
// waits (a logout, a shutdown) ends it as that failure.
class MoistureEndRequest : public SafetyCheck, public testing::WithParamInterface<int> {};

TEST_P(MoistureEndRequest, UnderItsWindowEndsAsTheFailure) {
    SysParams[kSp_MoistureSensor] = 1.0;
    Sim::Faults f;
    f.moistureVolts = MoistureVolts(0);  // water
    Sim::TheInstrument().SetFaults(f);
    prompt_.ExpectForm("frmMoistureDetected");
    FatalWindow::ExpectTheEndOfTheFailure(prompt_, end_, GetParam(), "frmMoistureDetected",
                                          "Water detected inside the Conduvant",
                                          [] { modUtils::MoistureCheck(); });
    EXPECT_FALSE(StageOn());
}

INSTANTIATE_TEST_SUITE_P(Signals, MoistureEndRequest, testing::ValuesIn(FatalWindow::kEndRequests),
                         FatalWindow::SignalName);

TEST_F(SafetyCheck, MoistureSensorFaultStopsTheCheckForThisRunOnly) {
    SysParams[kSp_MoistureSensor] = 1.0;
    Sim::Faults f;
    f.moistureVolts = 0;  // -23.8 %
    Sim::TheInstrument().SetFaults(f);
    modUtils::MoistureCheck();
    EXPECT_TRUE(gbMoistureSensorFault);
    EXPECT_EQ(SysParamNum(kSp_MoistureSensor), 1.0) << "the stored option is kept";
    EXPECT_TRUE(TestLogText().contains("ERROR: Moisture Sensor should be present but is reporting RH = -24"));
    // A wet sensor later in the run is no longer read.
    f.moistureVolts = MoistureVolts(0);
    Sim::TheInstrument().SetFaults(f);
    modUtils::MoistureCheck();
    EXPECT_TRUE(window_.controls.Text(MainCtl::TesterRH).isEmpty());
}

TEST_F(SafetyCheck, SampleAreaCloseToNominalIsSetToItAndASmallerOneIsWarnedAbout) {
    SysParams[kSp_TestSampleArea] = 1.3265;
    modUtils::SampleAreaWarning();
    EXPECT_EQ(SysParamNum(kSp_TestSampleArea), 1.327);

    SysParams[kSp_TestSampleArea] = 1.3;
    prompt_.ExpectForm("frmSampleAreaWarning", false);
    modUtils::SampleAreaWarning();
    EXPECT_EQ(SysParamNum(kSp_TestSampleArea), 1.3);
    prompt_.ExpectForm("frmSampleAreaWarning", true);
    modUtils::SampleAreaWarning();
    EXPECT_EQ(SysParamNum(kSp_TestSampleArea), 1.327);
    EXPECT_TRUE(prompt_.AllAnswered());
}

}  // namespace
