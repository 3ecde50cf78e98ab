// The older program's safety checks and test start on the simulated model-9100
// instrument: each fault injected into a running test ends it with its message and the
// heater off; the older rules of the coolant flow and of the coolant band of a baseline
// test; and what a start does with the chiller and the heater power stage.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/folders.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/serial_peer.h"
#include "platform/serial_port.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sim/sim_chillers.h"
#include "sim/stock_calibration.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/older/older_test_env.h"
#include "tests/support/bench_settings.h"
#include "tests/support/end_request_under_a_fatal_window.h"
#include "tests/support/safety_faults_alike.h"
#include "tests/support/shown_prompts.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kPwr = kCheckAcPower;
const QString kPower = kPowerProblem;
const QString kNoBaseline = QStringLiteral("No baseline file is selected!");

Sim::Instrument& Sim() { return Sim::TheInstrument(); }

// A model 9100 on the bench: a PolyScience chiller under serial control whose bath is the
// head's coolant, the flow switch fitted, a data folder and file and a baseline chosen on
// the main window; the older program's processing runs on every buffer of the module.
class OlderSafety : public ::testing::Test {
  protected:
    static constexpr int kChillerPort = 3;

    OlderSafety()
        : factory_([this] {
              return std::make_unique<PeerSerialPort>(
                  [this](int port) -> SerialPeer* { return port == kChillerPort ? &chiller_ : nullptr; });
          }) {}

    void SetUp() override {
        modDasCalls::ResetDasState();
        frmPeripherals::ReleaseControls();  // the controls come from this rig's port factory
        SetUpOlderParams();
        const Sim::Calibration& k = Sim::StockCalibration(9100);
        for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
        SysParams[kSp_LDTpts] = 0.0;
        SysParams[kSp_GaugeNullTemp] = 22.0;
        UseBenchTestSettings();
        SysParams[kSp_ThicknessData] = 0.0;       // the nominal thickness typed in
        SysParams[kSp_NoFlowSensorSwitch] = 0.0;  // the flow switch is fitted
        gChillerComPort = kChillerPort;
        gChillerType = short(Sim::ChillerModel::PolyScience);
        gChillerSetPt = 18;
        gChillerDefaultSetPt = 18;
        gbFullOperation = true;
        modUtils::SetAmbientSensorPort(&ambient_);
        chiller_.SetCoolantSink([](double celsius, bool flowing) {
            Sim().SetCoolantTemp(celsius);
            Sim().SetCoolantFlowing(flowing);
        });
        modFileUtils::SetFolderPaths();
        modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
        gsDataFolder = modFileUtils::DataRootFolder() + "/Tests/";
        window_.SetText(MainCtl::DataFolderCombo, "Tests");
        window_.SetText(MainCtl::DataFileCombo, "Sample1");
        window_.SetText(MainCtl::TextBoxThickness, "0.010");
        window_.ListAddItem(MainCtl::BaseLineCombo, "None");
        window_.ListAddItem(MainCtl::BaseLineCombo, "Base1");
        window_.SetListIndex(MainCtl::BaseLineCombo, 1);
        gbLowerCollarSkip = true;
        InstallSequencer([] { return !modDasCalls::DinLineState(2); });
    }
    void TearDown() override {
        modDasCalls::StopADReads();
        modDasCalls::SetReadSetProcessor(nullptr);
        modFileUtils::SetTestLogValuesSource(nullptr);
        chiller_.SetCoolantSink(nullptr);
        ResetChillerControl();
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
        modDasCalls::ResetDasState();
    }

    // The instrument, ready as after start-up: the module set up, the chiller running at
    // the default set point, acquisition on.
    void StartInstrument(const std::function<void(Sim::Config&)>& bench = nullptr, bool chillerOn = true) {
        Sim::Config c = OlderInstrument::Model9100();
        if (bench) bench(c);
        instrument_ = std::make_unique<OlderInstrument>(c);
        instrument_->clock.AddListener([this](qint64) {
            if (hold_) hold_();
        });
        modDasCalls::InitializeDAS();
        if (chillerOn) {
            ASSERT_TRUE(modChiller::SwitchChiller(true, true));
        } else {
            Sim().SetCoolantFlowing(false);
        }
        chiller_.Step();
        modDasCalls::StartADReads();
        calls_.Clear();
    }
    VirtualClock& clock() { return instrument_->clock; }
    // One second of the program: the buffers that fill in it are processed as they come.
    void Tick() {
        const qint64 end = clock().MonotonicMs() + 1000;
        while (clock().MonotonicMs() < end) clock().DoEvents();
        chiller_.Step();
    }
    void PressStart() {
        if (window_.ListIndex(MainCtl::BaseLineCombo) <= 0) prompt_.ExpectMsgBox(kNoBaseline, Vb::vbYes);
        gbStartRequest = true;
    }
    // Start pressed (its prompts expected), up to the end of the tick that takes the request.
    void RunStart() {
        gbStartRequest = true;
        for (int step = 0; step < 100000 && gbStartRequest; ++step) clock().DoEvents();
        ASSERT_FALSE(gbStartRequest);
    }
    void RunToHeating() {
        PressStart();
        for (int tick = 0; tick < 300 && gTestState != 2; ++tick) Tick();
        ASSERT_EQ(gTestState, 2);
        for (int tick = 0; tick < 10; ++tick) Tick();
        ASSERT_TRUE(Sim().Now().stageOn);
    }
    void RunIntoPcmPreHeat() {
        gbPCMTest = true;
        gPCMMeltTemp = 80;
        gPCMMeltMinutes = 10;
        PressStart();
        for (int tick = 0; tick < 20; ++tick) Tick();
        ASSERT_TRUE(gbPCMBaking);
        ASSERT_TRUE(Sim().Now().stageOn);
        ASSERT_FALSE(chiller_.Now().on);
    }
    static bool StageOn() { return Sim().Now().stageOn; }
    void ExpectHeaterOff() const {
        EXPECT_FALSE(StageOn());
        EXPECT_EQ(gCurrentCmd, 0.0f);
        EXPECT_LT(std::fabs(Sim().Now().analogOut[0]), 0.001);
    }
    QByteArray TestLogText() const { return ReadBytes(gsLogPath + "TestLog.txt"); }

    TempDataRoot root_;
    CallLog calls_;
    FakeMainWindow window_{&calls_};
    FakeTestData data_{&calls_};
    ScriptedPrompt prompt_;
    EndRecorder end_;
    FixedAmbient ambient_;
    Sim::SimChiller chiller_{Sim::ChillerModel::PolyScience};

  public:
    // Runs at every step of the clock: a fault that holds against what the program drives.
    std::function<void()> hold_;

  private:
    ScopedSerialPortFactory factory_;

  protected:
    std::unique_ptr<OlderInstrument> instrument_;
};

// ---- Faults injected into a running test ----------------------------------------------

enum class Before { Ready, Heating, PcmPreHeat };

struct FaultCase {
    const char* name;
    std::function<void(Sim::Config&)> bench = nullptr;  // the instrument and settings before the test
    Before before = Before::Heating;
    std::function<void(OlderSafety&, int tick)> inject = nullptr;  // before every tick until told
    std::function<void()> act = nullptr;                // instead of ticks: the check is called directly
    std::vector<Shown> shown = {};                      // none: no fault, the test goes on
    int tab = -1;                                       // tab selected afterwards; -1 none
    std::function<void(OlderSafety&)> clear = nullptr;  // the fault goes away before the next tick
    QString logFile = QString();                        // a log the fault is written to
    int maxTicks = 3000;
};

// The current calibration's check of the coolant with Tc3 at the given reading, the chiller
// at 20 °C, no flow switch and the heater driven.
std::function<void()> CalibrationCoolantAt(float tc3) {
    return [tc3] {
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;
        gbCalib = true;
        gCalibState = 2;
        gTestState = 0;
        gChillerSetPt = 20;
        ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
        gCurrentCmd = 2;
        modUtils::WriteAnalogCommand(gCurrentCmd, 0);
        gReadings[3][1] = tc3;
        modUtils::HiLimitCheck();
    };
}
void LeaveCalibration(OlderSafety&) {
    gbCalib = false;
    gCalibState = 10;
}

std::vector<FaultCase> FaultCases() {
    const float maxAmps = 6.8f;  // the model's maximum heater current
    std::vector<FaultCase> cases = {
        {.name = "NoHeaterVoltage",
         .inject = [](OlderSafety&, int) { Sim().SetSupplyVolts(5); },
         .shown = {Message("No DC heater voltage detected: {volts}V,  {amps}A" + kCrLf +
                               "Check Rear-panel Plug in Calibration-port.",
                           kPower)},
         .tab = kTabCalibration,
         .clear = [](OlderSafety&) { Sim().SetSupplyVolts(48); }},
        // The heater drive runs away to 1 % above the maximum current: no margin.
        {.name = "HeaterCurrentOnePercentAboveTheMaximum",
         .inject =
             [maxAmps](OlderSafety& t, int tick) {
                 if (tick > 0) return;
                 t.hold_ = [maxAmps] {
                     if (Sim().Now().stageOn) Sim().SetAnalogOut(0, 1.01 * maxAmps);
                 };
             },
         .shown = {Message("Excessive heater current:  greater than 6.8 A", kPower)},
         .tab = kTabCalibration,
         .clear = [](OlderSafety& t) { t.hold_ = nullptr; },
         .maxTicks = 10},
        {.name = "FlowSwitchShowsNoFlow",
         .inject =
             [](OlderSafety&, int) {
                 Sim::Faults f;
                 f.noFlow = true;
                 Sim().SetFaults(f);
             },
         .shown = {Form("frmCoolantError")},
         .clear = [](OlderSafety&) { Sim().SetFaults({}); }},
        // Without a flow switch the rising Tc3 gives it away.
        {.name = "CoolantStopsWithoutFlowSwitch",
         .bench = [](Sim::Config&) { SysParams[kSp_NoFlowSensorSwitch] = 1.0; },
         .inject =
             [](OlderSafety&, int) {
                 Sim::Faults f;
                 f.noFlow = true;
                 Sim().SetFaults(f);
             },
         .shown = {Form("frmCoolantError")},
         .clear = [](OlderSafety&) { Sim().SetFaults({}); }},
        // The chiller comes back on during the pre-heat and the flow switch shows it: the
        // sixth check in a row ends the test.
        {.name = "ChillerRunsDuringThePcmPreHeat",
         .before = Before::PcmPreHeat,
         .inject =
             [](OlderSafety&, int tick) {
                 if (tick == 0) {
                     ASSERT_TRUE(modChiller::SwitchChiller(true, true));
                 }
             },
         .shown = {Form("frmCoolantError", {{"ErrCode", 2}})}},
        // Without a flow switch nothing tells flow during the pre-heat: the chiller is off
        // for it, whatever was last recorded of it, and the pre-heat goes on.
        {.name = "NoFlowSwitchDuringThePcmPreHeat",
         .bench = [](Sim::Config&) { SysParams[kSp_NoFlowSensorSwitch] = 1.0; },
         .before = Before::PcmPreHeat,
         .inject =
             [](OlderSafety&, int tick) {
                 if (tick == 0) gChillerOnState = 1;
             },
         .maxTicks = 10},
        // The current calibration allows the coolant up to 15 K above the set point.
        {.name = "CoolantAtSetPointPlus15InCalibration",
         .before = Before::Ready,
         .act = CalibrationCoolantAt(35.0f),
         .shown = {Form("frmCoolantError", {{"ErrCode", 3}})},
         .clear = LeaveCalibration},
        {.name = "CoolantJustBelowSetPointPlus15InCalibration",
         .before = Before::Ready,
         .act = CalibrationCoolantAt(34.9f),
         .clear = LeaveCalibration},
    };
    // And the faults the other program meets alike.
    for (const SafetyFaultAlike& f : SafetyFaultsAlike()) {
        FaultCase c{.name = f.name,
                    .bench = f.bench,
                    .before = f.heating ? Before::Heating : Before::Ready,
                    .shown = f.shown,
                    .tab = f.tab,
                    .logFile = f.logFile};
        if (f.inject) c.inject = [inject = f.inject](OlderSafety&, int tick) { inject(tick); };
        if (f.clear) c.clear = [clear = f.clear](OlderSafety&) { clear(); };
        cases.push_back(std::move(c));
    }
    return cases;
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class OlderFaultRoad : public OlderSafety, public testing::WithParamInterface<FaultCase> {};

TEST_P(OlderFaultRoad, EndsTheTestWithItsMessageAndTheHeaterOff) {
    const FaultCase& c = GetParam();
    StartInstrument(c.bench);
    if (c.before == Before::Heating) RunToHeating();
    if (c.before == Before::PcmPreHeat) RunIntoPcmPreHeat();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(prompt_.AllAnswered());
    const size_t seenBefore = prompt_.Seen().size();
    calls_.Clear();

    ExpectShown(prompt_, c.shown);
    // The heater when the operator is first told; while the operator reads the hi-limit
    // wait, the core cools down.
    std::optional<std::pair<bool, double>> whenTold;
    prompt_.onPrompt = [this, &whenTold](const SeenPrompt& p) {
        if (!whenTold) whenTold = {StageOn(), Sim().Now().analogOut[0]};
        if (p.title == "Hi-Limit Temperature Error") clock().Advance(900 * 1000);
    };
    const bool fault = !c.shown.empty();
    if (c.act) {
        c.act();
        if (HasFatalFailure()) return;
    } else {
        for (int tick = 0; tick < c.maxTicks && !(fault && prompt_.AllAnswered()); ++tick) {
            if (c.inject) c.inject(*this, tick);
            Tick();
        }
    }
    ASSERT_TRUE(prompt_.AllAnswered());
    if (!fault) {
        EXPECT_EQ(prompt_.Seen().size(), seenBefore) << "nothing for the operator";
        EXPECT_NE(gTestState, -2) << "the test goes on";
        EXPECT_TRUE(StageOn());
        EXPECT_EQ(calls_.Count("StopButtSetup"), 0);
        if (c.clear) c.clear(*this);
        return;
    }
    EXPECT_EQ(gTestState, -2);
    ASSERT_TRUE(whenTold.has_value());
    EXPECT_FALSE(whenTold->first) << "told with the power stage on";
    EXPECT_LT(std::fabs(whenTold->second), 0.001) << "told with the heater driven";

    // Each text and title exactly, the forms with what they were given; readings the
    // texts carry are those of the aborting tick.
    const auto withReadings = [](QString text) {
        return text.replace("{volts}", Vb::Format(gVIReadings[1][1], QStringLiteral("0.000")))
            .replace("{amps}", Vb::Format(gVIReadings[2][1], QStringLiteral("0.000")))
            .replace("{psi}", Vb::Format(gPressMeas, QStringLiteral("0")));
    };
    ExpectSeenAsShown(prompt_, seenBefore, c.shown, withReadings);
    if (HasFatalFailure()) return;
    if (!c.logFile.isEmpty()) {
        EXPECT_FALSE(ReadBytes(gsLogPath + c.logFile).isEmpty()) << c.logFile.toStdString();
    }
    if (c.tab < 0) {
        EXPECT_EQ(calls_.Count("SetTab"), 0);
    } else {
        EXPECT_EQ(calls_.Count("SetTab"), 1);
        EXPECT_EQ(window_.tab, c.tab);
    }
    ExpectHeaterOff();
    if (c.clear) c.clear(*this);
    Tick();
    ExpectHeaterOff();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(end_.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderFaultRoad, testing::ValuesIn(FaultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// In limited operation every fault to be diagnosed on the Calibration tab can only end the
// program: the system ending it while the fault's own message waits (a logout, a shutdown) ends
// it as that fault, status 1 and its reason on stderr.
std::vector<FaultCase> LimitedOperationEnds() {
    std::vector<FaultCase> cases;
    for (FaultCase& c : FaultCases())
        if (c.tab == kTabCalibration) cases.push_back(std::move(c));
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

class OlderLimitedOperationEnd : public OlderSafety,
                                 public testing::WithParamInterface<std::tuple<FaultCase, int>> {};

TEST_P(OlderLimitedOperationEnd, AnEndRequestWhileTheFaultsMessageWaitsEndsAsTheFault) {
    const FaultCase& c = std::get<0>(GetParam());
    StartInstrument(c.bench);
    if (c.before == Before::Heating) RunToHeating();
    if (HasFatalFailure()) return;
    gbFullOperation = false;
    const Shown& first = c.shown.front();
    ExpectShown(prompt_, {first});
    const QString text = first.text.section("{", 0, 0);
    FatalWindow::ExpectTheEndOfTheFailure(prompt_, end_, std::get<1>(GetParam()), text,
                                          first.title + ": " + text.section(kCrLf, 0, 0), [this, &c] {
                                              if (c.act) return c.act();
                                              for (int tick = 0; tick < c.maxTicks; ++tick) {
                                                  if (c.inject) c.inject(*this, tick);
                                                  Tick();
                                              }
                                          });
    ExpectHeaterOff();
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderLimitedOperationEnd,
                         testing::Combine(testing::ValuesIn(LimitedOperationEnds()),
                                          testing::ValuesIn(FatalWindow::kEndRequests)),
                         [](const testing::TestParamInfo<OlderLimitedOperationEnd::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    Signals::Name(std::get<1>(info.param));
                         });

// ---- The coolant-flow rules ----------------------------------------------------------

TEST_F(OlderSafety, CoolantFlowRulesTakeTheFlowSwitchThenThePreHeatThenTheMode) {
    StartInstrument();
    struct Case {
        const char* name;
        bool flowSwitch;
        bool switchShowsFlow;
        bool preHeat;
        short chillerRecorded;  // gChillerOnState
        bool calibration;
        bool noFlow;  // the software detector's verdict
        float tc3;
        bool flows;
        short errCode;
    };
    const Case cases[] = {
        {"FlowSwitchDuringThePreHeat", true, true, true, -1, false, false, 20, true, 0},
        {"FlowSwitchShowsNoFlow", true, false, false, 1, false, false, 20, false, 0},
        {"PreHeatWithTheChillerRecordedOn", false, true, true, 1, false, false, 20, false, 0},
        {"PreHeatWithTheChillerRecordedOff", false, true, true, -1, false, false, 20, false, 0},
        {"PreHeatInCalibration", false, true, true, 1, true, false, 20, false, 0},
        {"TestWithTheDetectorShowingNoFlow", false, true, false, 1, false, true, 20, false, 0},
        {"TestWithFlow", false, true, false, -1, false, false, 50, true, 0},
        {"CalibrationBelowSetPointPlus15", false, true, false, -1, true, true, 34.9f, true, 0},
        {"CalibrationAtSetPointPlus15", false, true, false, 1, true, false, 35.0f, false, 3},
    };
    gTestState = 2;
    gChillerSetPt = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysParams[kSp_NoFlowSensorSwitch] = c.flowSwitch ? 0.0 : 1.0;
        Sim::Faults f;
        f.noFlow = !c.switchShowsFlow;
        Sim().SetFaults(f);
        gbPCMBaking = c.preHeat;
        gChillerOnState = c.chillerRecorded;
        gbCalib = c.calibration;
        gbNoFlow = c.noFlow;
        gReadings[3][1] = c.tc3;
        gUtilState.CoolantErrCode = 0;
        EXPECT_EQ(modUtils::CoolantFlowOk(), c.flows);
        EXPECT_EQ(gUtilState.CoolantErrCode, c.errCode);
    }
}

// ---- The coolant band of a baseline test ---------------------------------------------

// H = 100 W x 0.05 K/W x 1.15 + 18 + 4 = 27.75 °C; 30 °C is too warm, 20 °C in the band.
TEST_F(OlderSafety, ABaselineTestNeverWaitsForTheCoolantAndKeepsTheHeatersLineOff) {
    StartInstrument();
    const QString cooling = QString::fromUtf8("Waiting for chiller-cooling to set pt: 18°C");
    struct Case {
        const char* name;
        bool baseline;
        float tc3;
        QString statusBefore;
        bool waitingBefore;
        short state;
        QString status;
        bool waiting;
    };
    const Case cases[] = {
        {"BaselineTooWarm", true, 30, "", false, 1, "", false},
        {"BaselineInBandKeepsAnEarlierWait", true, 20, cooling, true, 0, cooling, true},
        {"TestTooWarm", false, 30, "", false, 1, cooling, true},
        {"TestInBand", false, 20, cooling, true, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTestState = 2;
        gbBaseLineTest = c.baseline;
        gPowAve = 100;
        gPowerCmd = 100;
        gUtilState.CoolantR = 0.05f;
        gUtilState.CoolantRPower = 100;
        gUtilState.CoolantStateHistory.fill(5);  // no state confirmed yet
        gUtilState.LastCoolantState = 5;
        window_.SetStatusText(1, c.statusBefore);
        gbWaitingForChiller = c.waitingBefore;
        modUtils::SetHeatersLine(true, false);
        ASSERT_TRUE(gbHeatersOn);
        gReadings[3][1] = c.tc3;
        for (int reading = 1; reading <= 4; ++reading) modUtils::CoolantTempHiLo();
        EXPECT_EQ(gUtilState.LastCoolantState, c.state);
        EXPECT_EQ(window_.status[1], c.status);
        EXPECT_EQ(gbWaitingForChiller, c.waiting);
        EXPECT_FALSE(gbHeatersOn);
        EXPECT_EQ(Sim::TheSimulatedDtModule().LastPortValue() & 8, 0) << "heaters line (output 3) off";
    }
}

// ---- The start of a test ------------------------------------------------------------

struct StartCase {
    const char* name;
    bool pcm;
    bool chillerBefore;           // the chiller runs when Start is pressed
    bool enclosureAborted;        // the operator aborts the enclosure dialog as the power goes on
    bool chillerWhileConfirming;  // the chiller as the operator confirms a start without baseline
    bool chillerAfter;
    short state;
    bool stageOn;
    bool preHeat;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class OlderStart : public OlderSafety, public testing::WithParamInterface<StartCase> {};

TEST_P(OlderStart, PreparesTheChillerAndThePowerStageOrTerminates) {
    const StartCase& c = GetParam();
    if (c.enclosureAborted) SysParams[kSp_EnclosureSensor] = 1.0;
    StartInstrument(nullptr, c.chillerBefore);
    ASSERT_EQ(chiller_.Now().on, c.chillerBefore);
    gbPCMTest = c.pcm;
    window_.SetListIndex(MainCtl::BaseLineCombo, 0);
    bool chillerWhileConfirming = !c.chillerWhileConfirming;
    prompt_.onPrompt = [&](const SeenPrompt& p) {
        if (p.text.startsWith(kNoBaseline)) chillerWhileConfirming = chiller_.Now().on;
    };
    prompt_.ExpectMsgBox(kNoBaseline, Vb::vbYes);
    if (c.enclosureAborted) prompt_.ExpectForm("frmEnclosureLock", true);
    RunStart();
    chiller_.Step();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(chillerWhileConfirming, c.chillerWhileConfirming);
    EXPECT_EQ(chiller_.Now().on, c.chillerAfter);
    EXPECT_EQ(gTestState, c.state);
    EXPECT_EQ(StageOn(), c.stageOn);
    EXPECT_EQ(gbPCMBaking, c.preHeat);
    EXPECT_EQ(gbHeatersOn, c.preHeat) << "the heaters line serves the pre-heat only";
    const bool terminated = TestLogText().contains("Ongoing Test Terminated: ");
    EXPECT_EQ(terminated, c.state == -2);
    EXPECT_EQ(calls_.Count("StopButtSetup") > 0, c.state == -2);
}

const StartCase kStartCases[] = {
    {"NormalTestSwitchesTheChillerOnFirst", false, false, false, true, true, -1, true, false},
    {"PcmTestLeavesTheChillerUntilTheHardwareIsPrepared", true, true, false, true, false, -1, true, true},
    {"PowerStageRefusedTerminatesTheStart", false, true, true, true, true, -2, false, false},
};

INSTANTIATE_TEST_SUITE_P(Start, OlderStart, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(OlderSafety, AStartSetsTheButtonsOfARunningTestItself) {
    StartInstrument();
    RunStart();
    ASSERT_EQ(gTestState, -1);
    const ControlValues& v = window_.controls;
    EXPECT_FALSE(v.Enabled(MainCtl::SonicClickStartBtn));
    EXPECT_FALSE(v.Enabled(MainCtl::CmdBtnDocs));
    EXPECT_FALSE(v.Enabled(MainCtl::ComboTestType));
    EXPECT_TRUE(v.Enabled(MainCtl::SonicClickStopTestBtn));
    EXPECT_FALSE(v.Enabled(MainCtl::SonicClickTestTabHelpBtn));
    EXPECT_FALSE(v.Enabled(MainCtl::SonicClickAboutBtn));
    EXPECT_FALSE(v.Enabled(MainCtl::SonicClickBrowseDataBtn));
    EXPECT_GE(calls_.IndexOf("FormFileEnable"), 0);
    // The older window has no enable methods of its own for Start and Stop.
    EXPECT_EQ(calls_.Count("StartButtonEnable"), 0);
    EXPECT_EQ(calls_.Count("StopButtonEnable"), 0);
}

}  // namespace
