// The PCM pre-heat: the core target's ramp, the bake time, the heaters-line thermostat
// and the end of the bake, on the simulated instrument with a simulated chiller.
#include "sequencer/pcm_tests.h"

#include <QRegularExpression>
#include <cmath>

#include "core/folders.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/serial_peer.h"
#include "platform/text_file.h"
#include "sequencer/heater_power.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"
#include "sim/instrument.h"
#include "sim/sim_chillers.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/bench_settings.h"

namespace {

constexpr int kChillerPort = 3;
constexpr short kMelt = 60;

// A PCM test in its bake (heating stage) at 200 W, melt temperature 60 °C and ten
// minutes of bake time, with a Merlin chiller under serial control.
class PcmTest : public SequencerTest {
  protected:
    PcmTest()
        : factory_([this] {
              return std::make_unique<PeerSerialPort>(
                  [this](int port) -> SerialPeer* { return port == kChillerPort ? &chiller_ : nullptr; });
          }) {}
    void SetUp() override {
        SequencerTest::SetUp();
        frmPeripherals::ReleaseControls();  // the controls come from this test's factory
        modUtils::SetAmbientSensorPort(&ambient_);
        UseBenchTestSettings();
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;
        gChillerComPort = kChillerPort;
        gChillerType = short(Sim::ChillerModel::MerlinM25);
        gChillerSetPt = 18;
        modFileUtils::SetFolderPaths();
        gbPCMTest = gbPCMBaking = true;
        gPCMMeltTemp = kMelt;
        gPCMMeltMinutes = 10;
        gTestState = 2;
        gPowerCmd = 200;
    }
    void TearDown() override {
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
        ResetChillerControl();
    }

    // The sample faces' 10-reading means (the row the bake reads) at ts; every other row
    // far above the melt temperature.
    static void SampleAt(float tc2, float tc3) {
        for (size_t row = 0; row < 6; ++row) gReadings[2][row] = gReadings[3][row] = 100;
        gReadings[2][3] = tc2;
        gReadings[3][3] = tc3;
    }
    int Now() const { return int(std::lround(boards_.clock.SecondsOfDay())); }
    static bool HeatersLineOn() { return Sim::TheInstrument().AuxLineLevel(Sim::kHeatersLine); }

    FixedAmbient ambient_;
    Sim::SimChiller chiller_{Sim::ChillerModel::MerlinM25};

  private:
    ScopedSerialPortFactory factory_;
};

}  // namespace

// Steps of one ramp, in order, at melt temperature 60 and a first target of 85.
TEST_F(PcmTest, TheTargetRampsAtMostOncePerMinuteAroundTheMeltTemperature) {
    struct Step {
        const char* name;
        int elapsed;
        float tc1, tc3, target;
    };
    const Step steps[] = {
        {"hot, but not past the first minute", 60, 90, 80, 85},
        {"cold, but the ramp has not made its first step", 61, 50, 50, 85},
        {"hot: Tc1 - Tc3 + M + 3", 61, 90, 80, 73},
        {"cold within a minute of the last change", 121, 50, 50, 73},
        {"cold a minute after it: +3", 122, 50, 50, 76},
        {"in the melt range: nothing", 183, 64, 63, 76},
        {"hot again", 183, 70, 66, 67},
        {"hot with a small drop: not below M + 5", 244, 66, 65.5f, 65},
        {"hot, target at M + 5: nothing", 305, 70, 70, 65},
        {"Tc1 and Tc3 at M + 2: not cold", 305, 62, 62, 65},
        {"Tc1 below M + 2", 305, 61.9f, 62, 68},
    };
    modControl::PcmRampTc1Target(true);
    gTc1Target = 85;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        gElapsedSec = s.elapsed;
        gReadings[1][0] = s.tc1;
        gReadings[3][0] = s.tc3;
        modControl::PcmRampTc1Target(false);
        EXPECT_FLOAT_EQ(gTc1Target, s.target);
    }
    // A new start forgets the ramp: no +3 before its first step.
    modControl::PcmRampTc1Target(true);
    gElapsedSec = 400;
    gReadings[1][0] = gReadings[3][0] = 50;
    modControl::PcmRampTc1Target(false);
    EXPECT_FLOAT_EQ(gTc1Target, 68);
}

TEST_F(PcmTest, TheBakeTimeStartsOnceWhenBothFacesAreAboveTheMeltTemperature) {
    SampleAt(kMelt, 70);
    modControl::PCMbaking();
    EXPECT_EQ(gPCMBakeDeadline, 0) << "a face exactly at the melt temperature";
    SampleAt(70, kMelt + 0.01f);
    const int armedAt = Now();
    modControl::PCMbaking();
    EXPECT_EQ(gPCMBakeDeadline, armedAt + 600);
    boards_.clock.Advance(100'000);
    SampleAt(80, 80);
    modControl::PCMbaking();
    EXPECT_EQ(gPCMBakeDeadline, armedAt + 600) << "armed once";
    EXPECT_TRUE(gbPCMBaking);
    modControl::ResetPcmBakeTimer();
    EXPECT_EQ(gPCMBakeDeadline, 0);
}

// While the bake time runs the heaters line keeps the sample between M + 2 and M + 5.
TEST_F(PcmTest, TheHeatersLineIsAThermostatDuringTheBake) {
    struct Case {
        float ts;
        bool before, after;
    };
    const Case cases[] = {
        {kMelt + 5, true, true},   {kMelt + 5.1f, true, false}, {kMelt + 5.1f, false, false},
        {kMelt + 2, false, false}, {kMelt + 1.9f, false, true}, {kMelt + 1.9f, true, true},
        {kMelt + 3, true, true},   {kMelt + 3, false, false},   {kMelt - 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Ts " << c.ts << (c.before ? " on" : " off"));
        gPCMBakeDeadline = Now() + 300;
        modUtils::SetHeatersLine(c.before, true);
        ASSERT_EQ(HeatersLineOn(), c.before);
        SampleAt(c.ts, c.ts + 1);
        modControl::PCMbaking();
        EXPECT_EQ(HeatersLineOn(), c.after);
        EXPECT_EQ(gbHeatersOn, c.after);
        EXPECT_EQ(gTestState, 2);
    }
}

// The end of the bake: heaters line off and no current, then the measurement starts
// afresh with the chiller on, or the test ends.
TEST_F(PcmTest, TheEndOfTheBake) {
    struct Case {
        const char* name;
        bool serialControl;
        Sim::ChillerFault fault;
        short state;
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"the chiller switches on", true, Sim::ChillerFault::None, -1, nullptr},
        {"the chiller does not answer", true, Sim::ChillerFault::NoReply, -2,
         "Abort PCM Test: Chiller is not responding"},
        {"manual chiller control", false, Sim::ChillerFault::None, -2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysParams[kSp_ChillerControl] = c.serialControl ? 1.0 : 0.0;
        chiller_.SetFault(c.fault);
        gTestState = 2;
        gbPCMBaking = true;
        modUtils::SetHeatersLine(true, true);
        gCurrentCmd = 3;
        modUtils::WriteAnalogCommand(gCurrentCmd, 0);
        SampleAt(70, 70);
        gPCMBakeDeadline = Now() - 2;
        ASSERT_TRUE(modUtils::HeaterPowerOnOff(true)) << "the bake heats";
        bool stageOnAtMessage = true;
        prompt_.onPrompt = [&stageOnAtMessage](const SeenPrompt&) {
            stageOnAtMessage = Sim::TheInstrument().Now().stageOn;
        };
        if (c.message) prompt_.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbOKOnly, "Chiller Error");

        modControl::PCMbaking();
        if (c.message) {
            EXPECT_FALSE(stageOnAtMessage) << "the message waits with the power stage on";
        }
        EXPECT_EQ(gTestState, c.state);
        EXPECT_FALSE(gbPCMBaking);
        EXPECT_FALSE(HeatersLineOn());
        EXPECT_FLOAT_EQ(gCurrentCmd, 0);
        EXPECT_LT(std::fabs(Sim::TheInstrument().Now().analogOut[0]), 0.001);
        EXPECT_TRUE(prompt_.AllAnswered());
        if (c.state == -1) {
            EXPECT_TRUE(chiller_.Now().on);
            EXPECT_TRUE(QString::fromLatin1(TestLogText())
                            .contains(QRegularExpression("PCMbaking1: Teststate changed from .. to -1")));
        }
    }
}

namespace {

// A whole PCM test on the simulated instrument, tick by tick: the coolant is the
// simulated chiller's bath, which stands still while the chiller is off.
class PcmRoad : public PcmTest {
  protected:
    void SetUp() override {
        PcmTest::SetUp();
        SysParams[kSp_SampleTemp] = 50.0;
        SysParams[kSp_ThicknessData] = 0.0;
        gbPCMBaking = false;
        gTestState = -2;
        gPowerCmd = 0;
        gPCMMeltMinutes = 5;
        chiller_.SetCoolantSink([](double celsius, bool flowing) {
            Sim::TheInstrument().SetCoolantTemp(celsius);
            Sim::TheInstrument().SetCoolantFlowing(flowing);
        });
        ASSERT_TRUE(modChiller::SwitchChiller(true));  // running while the program is ready
        InstallSequencer([] { return true; });
        modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
        ChooseTestOnMainWindow(window_);
        window_.ListAddItem(MainCtl::BaseLineCombo, "Base1");
        window_.SetListIndex(MainCtl::BaseLineCombo, 1);
        modDasCalls::StartADReads();
    }
    void TearDown() override {
        modDasCalls::StopADReads();
        modDasCalls::SetReadSetProcessor(nullptr);
        modFileUtils::SetTestLogValuesSource(nullptr);
        chiller_.SetCoolantSink(nullptr);
        gTsampPegged = 0;
        PcmTest::TearDown();
    }

    void Tick() {
        const qint64 start = boards_.clock.MonotonicMs();
        modDasCalls::ReadCycle();
        const qint64 spent = boards_.clock.MonotonicMs() - start;
        if (spent < 1000) boards_.clock.Advance(1000 - spent);
        chiller_.Step();
    }

    FakeTestData data_{&calls_};
};

}  // namespace

TEST_F(PcmRoad, APcmTestBakesItsSampleThenRestartsAndFinishesAsAMeasurement) {
    // After the bake the measurement waits for the head to cool below its gate.
    prompt_.AllowModeless("frmResistWaitForTemp");
    gbPCMTest = true;
    gbStartRequest = true;
    Tick();
    ASSERT_EQ(gTestState, -1);
    // The start of a PCM test: chiller off, the bake on with the heaters line.
    EXPECT_FALSE(chiller_.Now().on);
    EXPECT_TRUE(gbPCMBaking);
    EXPECT_TRUE(HeatersLineOn());

    std::vector<short> road{-2, -1};
    int armedTick = -1, bakeEndTick = -1;
    int lineChanges = 0;
    bool lineWas = gbHeatersOn;
    float coldestFace = 1000, hottestFace = -1000;
    for (int tick = 0; tick < 4 * 3600; ++tick) {
        Tick();
        if (gTestState != road.back()) road.push_back(gTestState);
        if (armedTick < 0 && gPCMBakeDeadline != 0) armedTick = tick;
        if (gbPCMBaking) {
            EXPECT_FALSE(chiller_.Now().on);
            if (gbHeatersOn != lineWas) ++lineChanges;
            lineWas = gbHeatersOn;
            if (armedTick >= 0 && tick > armedTick + 60) {
                const float ts = std::min(gReadings[2][3], gReadings[3][3]);
                coldestFace = std::min(coldestFace, ts);
                hottestFace = std::max(hottestFace, ts);
            }
        } else if (bakeEndTick < 0 && armedTick >= 0) {
            bakeEndTick = tick;
        }
        if (gTestState == -2) break;
    }
    // The measurement waits for the chiller (20) once it is switched back on.
    const std::vector<short> expected{-2, -1, 0, 1, 2, -1, 0, 1, 2, 20, 2, 3, 4, 5, -2};
    EXPECT_EQ(road, expected);

    // The bake ran its five minutes from the moment both faces passed the melt
    // temperature, with the thermostat working the heaters line.
    ASSERT_GE(armedTick, 0);
    EXPECT_NEAR(bakeEndTick - armedTick, 300, 3);
    EXPECT_GE(lineChanges, 1);
    EXPECT_GT(coldestFace, kMelt - 5);
    EXPECT_LT(hottestFace, kMelt + 15);

    // The measurement ran with the chiller on and gave the resistance between the surfaces.
    EXPECT_TRUE(chiller_.Now().on);
    QStringList lines;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
    EXPECT_EQ(lines.filter("PCMbaking1: Teststate changed from  2 to -1").size(), 1);
    Sim::Instrument& sim = Sim::TheInstrument();
    const double path = sim.plantParams().r23Head + sim.Now().sampleResistance;
    EXPECT_NEAR(gFinalR, path, 0.02 * path);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// The test log's start record names the melt temperature and the bake time.
TEST_F(PcmRoad, TheStartRecordNamesTheMeltTemperatureAndTheBakeTime) {
    gbPCMTest = true;
    boards_.clock.Advance(30'000);  // a start record follows a quiet spell in the log
    modFileUtils::TestLog(modFileUtils::kTl_TestStart, QString());
    QStringList lines;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
    const QStringList pcm = lines.filter("PCM Melt Temp: ");
    ASSERT_EQ(pcm.size(), 1);
    EXPECT_TRUE(pcm[0].endsWith(QString::fromUtf8("PCM Melt Temp: 60°C  PCM Bake Time: 5 min")))
        << pcm[0].toStdString();
}

// The heaters line dies for good while the bake holds it on: the next write fails, the
// test ends with the power stage off and the drive at 0 V, and the message asks the
// operator to switch the instrument off, since the line cannot be switched off; every
// Start is refused with a message naming the line.
TEST_F(PcmRoad, AHeatersLineThatCannotBeSwitchedOffAsksForTheInstrumentOff) {
    prompt_.AllowModeless("frmResistWaitForTemp");
    ScopedCbwFaults faults;
    gbPCMTest = true;
    gbStartRequest = true;
    Tick();
    ASSERT_TRUE(HeatersLineOn());
    struct AtMessage {
        bool stageOn;
        double drive;
        short testState;
        QString text;
    };
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message)
            atMessages.push_back({Sim::TheInstrument().Now().stageOn, Sim::TheInstrument().Now().analogOut[0],
                                  gTestState, p.text});
    };
    CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1, -1, 0, Sim::kHeatersLine);
    prompt_.ExpectMsgBox("Error from cbDBitOut, SetDoutLine");
    for (int tick = 0; tick < 3600 && !prompt_.AllAnswered(); ++tick) Tick();
    ASSERT_TRUE(prompt_.AllAnswered()) << "the thermostat never switched the line off";
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    EXPECT_EQ(atMessages[0].testState, -2);
    EXPECT_TRUE(atMessages[0].text.contains("switch the Conduvant off now!"))
        << atMessages[0].text.toStdString();
    EXPECT_TRUE(HeatersLineOn()) << "the line holds";

    prompt_.ExpectMsgBox("The heater cannot be switched on");
    gbStartRequest = true;
    for (int tick = 0; tick < 5; ++tick) {
        Tick();
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    }
    ASSERT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(atMessages.back().text.contains("digital line 6 (heater enable)"));
    EXPECT_TRUE(atMessages.back().text.contains("switch the Conduvant off now!"));
    EXPECT_EQ(gTestState, -2);
}

// The heaters line's complement refuses for good: the program cannot run without it and
// ends, once the heaters line and the power stage are off and the operator is told.
TEST_F(PcmRoad, AHeatersLineComplementThatRefusesEndsTheProgramWithTheHeaterSafe) {
    ScopedCbwFaults faults;
    CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1, -1, 0, Sim::kHeatersLineNot);
    bool heatingWhenTold = true;
    prompt_.onPrompt = [&heatingWhenTold](const SeenPrompt&) {
        heatingWhenTold = HeatersLineOn() || Sim::TheInstrument().Now().stageOn ||
                          std::fabs(Sim::TheInstrument().Now().analogOut[0]) > 0.001;
    };
    prompt_.ExpectMsgBox("Error from cbDBitOut-2, SetDoutLine");
    gbPCMTest = true;
    gbStartRequest = true;
    EXPECT_THROW(Tick(), ProgramEnded);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(heatingWhenTold);
    EXPECT_EQ(end_.calls, 1);
}
