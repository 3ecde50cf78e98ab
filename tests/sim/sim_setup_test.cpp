// Setting the simulated instrument up: Simulator.ini, the stock calibration it
// inverts, and the faults it shows on its channels and lines.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "instrument/daq/mcc/cbw.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "sim/instrument.h"
#include "sim/sim_switch.h"
#include "sim/simulation.h"
#include "sim/thermal_plant.h"
#include "tests/instrument/das_test_env.h"
#include "tests/sim/sim_test_support.h"
#include "tests/support/test_env.h"

namespace {

using namespace SimTest;

// Writes a Simulator.ini that sets keys in every section, with CRLF line ends, and checks that
// each value reaches its Config field unchanged and that no problem is reported. On/off faults are
// written as 1, DeadTc as the number of the thermocouple, and AmbientFault as plain text that is
// kept as written.
TEST(SimulatorIni, SampleEnvironmentFaultsAndBuildAreRead) {
    TempDataRoot root;
    WriteBytes(
        Sim::ConfigPath(),
        "[Simulator]\r\nSpeed=20\r\n"
        "[Sample]\r\nResistance=0.5\r\nThickness=0.025\r\nArea=2\r\nCompressibility=0.001\r\n"
        "[Environment]\r\nRoomTemp=24.5\r\nRoomRH=35\r\nCoolantTemp=20\r\nMoistureRH=45\r\n"
        "[Coolant]\r\nLag=400\r\nSwing=0.3\r\nSwingPeriod=900\r\n"
        "[Faults]\r\nNoChillerReply=1\r\nHiLimitTrip=1\r\nNoFlow=1\r\nDoorOpen=1\r\nDeadTc=2\r\n"
        "NoAir=1\r\nMoistureVolts=0.75\r\nAmbientFault=nodevice\r\n"
        "[Instrument]\r\nMainBoard=2\r\nDio24Board=-1\r\nSeed=7\r\nNoiseVolts=0.001\r\nHiLimitTemp=140\r\n"
        "HeaterVoltsGain=1.03\r\nHeaterVoltsOffset=0.1\r\nHeaterAmpsGain=0.97\r\nHeaterAmpsOffset=-0.01\r\n");
    QStringList problems;
    const Sim::Config c = Sim::LoadConfig(Sim::ConfigPath(), &problems);
    // The problems are joined into the failure message, so an unexpected complaint names the key
    // that caused it.
    EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
    EXPECT_EQ(c.sample.resistance, 0.5);
    EXPECT_EQ(c.sample.thickness, 0.025);
    EXPECT_EQ(c.sample.area, 2);
    EXPECT_EQ(c.sample.compressibility, 0.001);
    EXPECT_EQ(c.env.roomTemp, 24.5);
    EXPECT_EQ(c.env.roomRH, 35);
    EXPECT_EQ(c.env.coolantTemp, 20);
    EXPECT_EQ(c.env.moistureRH, 45);
    EXPECT_EQ(c.coolant.lagS, 400);
    EXPECT_EQ(c.coolant.swingK, 0.3);
    EXPECT_EQ(c.coolant.swingPeriodS, 900);
    // One check covers all five on/off faults, so a failure here does not say which flag stayed
    // false.
    EXPECT_TRUE(c.faults.noChillerReply && c.faults.hiLimitTrip && c.faults.noFlow && c.faults.doorOpen &&
                c.faults.noAir);
    EXPECT_EQ(c.faults.deadTc, 2);
    EXPECT_EQ(c.faults.moistureVolts, 0.75);
    EXPECT_EQ(c.faults.ambientFault, "nodevice");
    EXPECT_EQ(c.instrument.mainBoard, 2);
    EXPECT_EQ(c.instrument.dio24Board, -1);
    EXPECT_EQ(c.instrument.seed, 7u);
    EXPECT_EQ(c.instrument.noiseVolts, 0.001);
    EXPECT_EQ(c.instrument.hiLimitTemp, 140.0);
    EXPECT_EQ(c.instrument.heaterSense.voltsGain, 1.03);
    EXPECT_EQ(c.instrument.heaterSense.voltsOffset, 0.1);
    EXPECT_EQ(c.instrument.heaterSense.ampsGain, 0.97);
    EXPECT_EQ(c.instrument.heaterSense.ampsOffset, -0.01);
    EXPECT_EQ(c.speed, 20);
}

// With no Simulator.ini under a fresh data root, LoadConfig falls back to the worked example and
// reports nothing. Later tests rely on these defaults: a 0.2 K/W sample with no conductivity and
// no contact resistance, a 22 °C room, 18 °C coolant and model 9121.
TEST(SimulatorIni, MissingFileGivesTheWorkedExample) {
    TempDataRoot root;
    QStringList problems;
    const Sim::Config defaults = Sim::LoadConfig(Sim::ConfigPath(), &problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(defaults.sample.resistance, 0.2);
    EXPECT_FALSE(defaults.sample.conductivity);
    EXPECT_EQ(defaults.sample.contactResistance, 0);
    EXPECT_EQ(defaults.env.roomTemp, 22);
    EXPECT_EQ(defaults.env.coolantTemp, 18);
    EXPECT_EQ(defaults.instrument.model, 9121);
    // An empty hiLimitTemp leaves the trip point to the model's stock switch, whose value per
    // model is checked in the hi-limit test below.
    EXPECT_FALSE(defaults.instrument.hiLimitTemp) << "the model's stock hi-limit switch";
}

// A value the setting cannot hold keeps the default and says why; no value is ever
// taken half-way (a NaN passes every range comparison, and turned into a whole number
// it is undefined).
TEST(SimulatorIni, ValuesASettingCannotHoldKeepTheirDefaults) {
    TempDataRoot root;
    using Get = double (*)(const Sim::Config&);
    // Each case holds a file body, an accessor for the field that body sets, and the one problem
    // line LoadConfig must give for it. The accessors all return double, so int, unsigned and
    // optional fields share one comparison. The optional fields go through value_or(-1) or
    // value_or(-99), so a rejected value matches only if the default is empty as well.
    struct {
        const char* file;
        Get get;
        const char* problem;
    } const cases[] = {
        {"[Sample]\r\nArea=nan", [](const Sim::Config& c) { return c.sample.area; },
         "[Sample] Area=nan is not a finite number; the default is kept"},
        {"[Sample]\r\nArea=0", [](const Sim::Config& c) { return c.sample.area; },
         "[Sample] Area=0 is outside 0.01 to 100; the default is kept"},
        {"[Sample]\r\nArea=inf", [](const Sim::Config& c) { return c.sample.area; },
         "[Sample] Area=inf is not a finite number; the default is kept"},
        {"[Sample]\r\nResistance=-inf", [](const Sim::Config& c) { return c.sample.resistance; },
         "[Sample] Resistance=-inf is not a finite number; the default is kept"},
        {"[Sample]\r\nResistance=abc", [](const Sim::Config& c) { return c.sample.resistance; },
         "[Sample] Resistance=abc is not a number; the default is kept"},
        {"[Sample]\r\nThickness=1e999", [](const Sim::Config& c) { return c.sample.thickness; },
         "[Sample] Thickness=1e999 is not a finite number; the default is kept"},
        {"[Sample]\r\nThickness=-0.01", [](const Sim::Config& c) { return c.sample.thickness; },
         "[Sample] Thickness=-0.01 is outside 0 to 1; the default is kept"},
        {"[Sample]\r\nConductivity=-2\r\nResistance=0.3",
         [](const Sim::Config& c) { return c.sample.conductivity.value_or(-1); },
         "[Sample] Conductivity=-2 is outside 0.001 to 5000; the default is kept"},
        {"[Sample]\r\nConductivity=0",
         [](const Sim::Config& c) { return c.sample.conductivity.value_or(-1); },
         "[Sample] Conductivity=0 is outside 0.001 to 5000; the default is kept"},
        {"[Sample]\r\nConductivity=NaN",
         [](const Sim::Config& c) { return c.sample.conductivity.value_or(-1); },
         "[Sample] Conductivity=NaN is not a finite number; the default is kept"},
        {"[Sample]\r\nContactResistance=-0.1",
         [](const Sim::Config& c) { return c.sample.contactResistance; },
         "[Sample] ContactResistance=-0.1 is outside 0 to 1000; the default is kept"},
        {"[Sample]\r\nRA=nan", [](const Sim::Config& c) { return c.sample.resistance; },
         "[Sample] RA=nan is not a finite number; the default is kept"},
        {"[Environment]\r\nRoomTemp=nan", [](const Sim::Config& c) { return c.env.roomTemp; },
         "[Environment] RoomTemp=nan is not a finite number; the default is kept"},
        {"[Environment]\r\nCoolantFlowing=0.5",
         [](const Sim::Config& c) { return double(c.env.coolantFlowing); },
         "[Environment] CoolantFlowing=0.5 is not a whole number; the default is kept"},
        {"[Faults]\r\nDeadTc=nan", [](const Sim::Config& c) { return double(c.faults.deadTc); },
         "[Faults] DeadTc=nan is not a finite number; the default is kept"},
        {"[Faults]\r\nDeadTc=4", [](const Sim::Config& c) { return double(c.faults.deadTc); },
         "[Faults] DeadTc=4 is outside 0 to 3; the default is kept"},
        {"[Faults]\r\nDeadTc=1.5", [](const Sim::Config& c) { return double(c.faults.deadTc); },
         "[Faults] DeadTc=1.5 is not a whole number; the default is kept"},
        {"[Faults]\r\nMoistureVolts=inf",
         [](const Sim::Config& c) { return c.faults.moistureVolts.value_or(-99); },
         "[Faults] MoistureVolts=inf is not a finite number; the default is kept"},
        {"[Instrument]\r\nNoiseVolts=nan", [](const Sim::Config& c) { return c.instrument.noiseVolts; },
         "[Instrument] NoiseVolts=nan is not a finite number; the default is kept"},
        {"[Instrument]\r\nSeed=nan", [](const Sim::Config& c) { return double(c.instrument.seed); },
         "[Instrument] Seed=nan is not a finite number; the default is kept"},
        {"[Instrument]\r\nSeed=-1", [](const Sim::Config& c) { return double(c.instrument.seed); },
         "[Instrument] Seed=-1 is outside 0 to 4294967295; the default is kept"},
        {"[Instrument]\r\nModel=nan", [](const Sim::Config& c) { return double(c.instrument.model); },
         "[Instrument] Model=nan is not a finite number; the default is kept"},
        {"[Instrument]\r\nModel=9150", [](const Sim::Config& c) { return double(c.instrument.model); },
         "[Instrument] Model=9150 is not a known model; the default is kept"},
        {"[Simulator]\r\nSpeed=0", [](const Sim::Config& c) { return double(c.speed); },
         "[Simulator] Speed=0 is outside 1 to 60; the default is kept"},
        {"[Simulator]\r\nSpeed=61", [](const Sim::Config& c) { return double(c.speed); },
         "[Simulator] Speed=61 is outside 1 to 60; the default is kept"},
        {"[Simulator]\r\nSpeed=2.5", [](const Sim::Config& c) { return double(c.speed); },
         "[Simulator] Speed=2.5 is not a whole number; the default is kept"},
        {"[Instrument]\r\nMainBoard=inf", [](const Sim::Config& c) { return double(c.instrument.mainBoard); },
         "[Instrument] MainBoard=inf is not a finite number; the default is kept"},
    };
    // A default-constructed Config is the reference: every rejected key must leave its field
    // exactly as it is here.
    const Sim::Config defaults;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        WriteBytes(Sim::ConfigPath(), k.file);
        // The same path is rewritten on every pass, so the Profile cache is cleared before each
        // load and each case reads its own file.
        Profile::ClearCache();
        QStringList problems;
        const Sim::Config c = Sim::LoadConfig(Sim::ConfigPath(), &problems);
        // The whole list must equal the single expected line, so an extra problem or a reworded
        // one also fails the case. In the Conductivity=-2 case, Resistance=0.3 is valid and so
        // adds no line.
        EXPECT_EQ(problems, QStringList{k.problem});
        // RA=nan is checked through sample.resistance, the field RA feeds once it is divided by
        // the area, as the sample test further down shows.
        EXPECT_EQ(k.get(c), k.get(defaults));
    }

    // Two boards under one number: the door board is taken as not fitted.
    WriteBytes(Sim::ConfigPath(), "[Instrument]\r\nDio24Board=0");
    // The cache is cleared again because the same path has just been rewritten with a different
    // body.
    Profile::ClearCache();
    QStringList problems;
    // Dio24Board=0 is the default main board's number, so the door board is given -1 and the one
    // problem line below.
    EXPECT_EQ(Sim::LoadConfig(Sim::ConfigPath(), &problems).instrument.dio24Board, -1);
    EXPECT_EQ(problems, QStringList{"[Instrument] Dio24Board is the main board's number; not fitted"});
}

// Start reads Simulator.ini, turns the simulation on, configures TheInstrument from the file and
// exports four environment variables. The room temperature and humidity are exported as the text
// given, "23" and "55". The fault is "none" because the file names no AmbientFault.
TEST(SimulatorIni, StartSetsUpTheInstrumentAndTheAmbientSensor) {
    TempDataRoot root;
    WriteBytes(Sim::ConfigPath(),
               "[Environment]\r\nRoomTemp=23\r\nRoomRH=55\r\n[Sample]\r\nResistance=1\r\n");
    const QStringList problems = Sim::Start();
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_TRUE(Sim::Enabled());
    EXPECT_EQ(Sim::TheInstrument().config().sample.resistance, 1);
    EXPECT_STREQ(std::getenv("PSYKRA_SIMULATE"), "1");
    EXPECT_STREQ(std::getenv("PSYKRA_SIM_TEMP"), "23");
    EXPECT_STREQ(std::getenv("PSYKRA_SIM_RH"), "55");
    EXPECT_STREQ(std::getenv("PSYKRA_SIM_FAULT"), "none");
    // Start changes process-wide state. Turning it off, restoring the default Config and unsetting
    // the four variables keeps that state out of tests that run later.
    Sim::SetEnabled(false);
    Sim::TheInstrument().Configure(Sim::Config());
    for (const char* name : {"PSYKRA_SIMULATE", "PSYKRA_SIM_TEMP", "PSYKRA_SIM_RH", "PSYKRA_SIM_FAULT"})
        unsetenv(name);
}

// The sensors invert the parameter file that an installation starts with.
TEST(StockCalibration, MatchesTheStockParameterFile) {
    // The ASSERT stops the test at once if the stock file is absent, rather than failing every
    // comparison below one by one.
    const QString file = QStringLiteral(ORVALIS_SOURCE_RESOURCES) + "/stock/VEVUravized.dat";
    ASSERT_TRUE(QFile::exists(file));
    const Sim::Calibration& k = Sim::StockCalibration();
    // Scale entries are numbered 1 to 14, matching k.scale's indices. Only the text before the
    // first ':' of each entry is the number compared.
    for (int i = 1; i <= 14; ++i) {
        const QString text = Profile::GetString(file, "ScaleData", QString("Scale%1").arg(i));
        EXPECT_NEAR(text.section(':', 0, 0).trimmed().toDouble(), k.scale[i], 1e-12) << "Scale" << i;
    }
    struct {
        const char* key;
        double value;
    } const params[] = {{"CylinderArea", k.cylinderArea}, {"PcomSlope", k.pcomSlope},
                        {"PcomOffset", k.pcomOffset},     {"PfbakSlope", k.pfbakSlope},
                        {"PfbakOffset", k.pfbakOffset},   {"GaugeNullTemp", k.gaugeNullTemp}};
    // Each system parameter the simulator inverts must match the stock file to within 1e-12.
    for (const auto& p : params)
        EXPECT_NEAR(Profile::GetString(file, "SysParams", p.key).toDouble(), p.value, 1e-12) << p.key;
    // The older program's stock file zeroed its gauge at the same temperature.
    const QString older = QStringLiteral(ORVALIS_SOURCE_RESOURCES) + "/stock/Orvalis/VEVUraVized.dat";
    // The older file is compared exactly, not with a tolerance.
    EXPECT_EQ(Profile::GetString(older, "SysParams", "GaugeNullTemp").toDouble(), k.gaugeNullTemp);
    // Every point of the gauge table corrects by 0, so the sim needs no table.
    const int points = Profile::GetString(file, "LDTdata", "LDTpts").toInt();
    for (int i = 0; i < points; ++i)
        EXPECT_EQ(Profile::GetString(file, "LDTdata", QString("LDT2%1").arg(i)).toDouble(), 0) << i;
}

// Steady state for 209.19 W into a 0.2 K/W sample must give 83, 74.75 and 28.3 °C at Tc1 to Tc3.
TEST(ThermalPlant, SteadyStateIsTheResistanceNetworkOfTheWorkedExample) {
    Sim::ThermalPlant plant;
    Sim::PlantInputs in;
    in.heaterWatts = 209.19;
    in.sampleR = 0.2;
    const auto t = plant.SteadyState(in);
    EXPECT_NEAR(t[0], 83.0, 0.01);
    EXPECT_NEAR(t[1], 74.75, 0.01);
    EXPECT_NEAR(t[2], 28.3, 0.02);
    // Heat balance: what goes in leaves through the coolant and to the room.
    plant.SetTemps(t);
    // The room loss has the same form as ResistanceKW's: the mean of Tc1 and Tc2 above room, over
    // 20 K/W. The 1e-9 tolerance requires the balance to close exactly.
    const double loss = ((t[0] + t[1]) / 2 - in.roomTemp) / 20;
    EXPECT_NEAR(plant.CoolantWatts(in) + loss, in.heaterWatts, 1e-9);
}

// The plant integrates in sub-steps of at most a tenth of a second: a step of any
// length, a multiple of that or not, shorter or longer, moves it on by that time.
TEST(ThermalPlant, ManyShortStepsReachTheStateOfOneLongOne) {
    Sim::PlantInputs in;
    in.heaterWatts = 150;
    in.auxWatts = 20;
    in.sampleR = 0.2;
    // 480 s is the common span. One Step of that length is the reference every split run must
    // reach.
    constexpr double kSeconds = 480;
    Sim::ThermalPlant whole;
    whole.Step(kSeconds, in);
    ASSERT_GT(whole.temps()[0], 40);  // well on its way from 20 °C

    struct {
        double step;
        int count;
        double tolerance;  // K: the sub-steps differ, so does the integration error
    } const cases[] = {
        {0.1, 4800, 1e-9},   {0.03, 16000, 0.005}, {0.075, 6400, 0.005},
        {0.16, 3000, 0.005}, {0.25, 1920, 0.005},  {7.5, 64, 0.005},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        // Checks that each case covers exactly the reference span, so the temperatures are
        // compared at the same moment.
        ASSERT_NEAR(k.step * k.count, kSeconds, 1e-9);
        Sim::ThermalPlant pieces;
        for (int i = 0; i < k.count; ++i) pieces.Step(k.step, in);
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(pieces.temps()[n], whole.temps()[n], k.tolerance) << "Tc" << n + 1;
    }

    // A single step far shorter than a sub-step still moves the heated block on.
    Sim::ThermalPlant once;
    // A single step of 0.01 s, a tenth of a sub-step.
    once.Step(0.01, in);
    // Traced: 0.01 s × 150 W / 300 J/K = 0.005 K, so the block reads 20.005 °C to within 0.1 mK.
    EXPECT_NEAR(once.temps()[0], 20 + 0.01 * 150 / 300, 1e-4);  // 150 W into 300 J/K

    // Ten more hours with the same inputs must bring Step to SteadyState's answer within 1e-6 K,
    // which ties the integrator to the closed-form network.
    whole.Step(36000, in);
    const auto s = whole.SteadyState(in);
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(whole.temps()[n], s[n], 1e-6);
}

// The simulated instrument on a virtual clock, read through the board layer.
class SimOnClock : public ::testing::Test {
  protected:
    // Members are built in declaration order. The virtual clock exists first, is installed as the
    // app clock, and only then is the simulation built on it. Destruction runs in reverse, so the
    // simulation ends before the clock is removed.
    VirtualClock clock_;
    ScopedClock useClock_{&clock_};
    Sim::ScopedSimulation sim_{clock_};
    // The stock calibration turns channel volts into temperatures, pressure and thickness, as the
    // program would.
    const Sim::Calibration& k_ = Sim::StockCalibration();
};

// The sample as Simulator.ini describes it: a material's conductivity, thickness and
// area give the plant its resistance, and the gauge reads the thickness.
class SimSample : public SimOnClock {
  protected:
    TempDataRoot root_;
};

// Worked cases fit R = (thickness / 0.0254) / (conductivity × area) + contact resistance, with
// thickness in inch and area in in². For example, 4 W/m·K over 2 in² gives 1/4/2 = 0.125 K/W.
// 0.0508 in at 10 W/m·K gives 0.2, plus 0.05 contact makes 0.25. RA=0.6 over 1.5 in² gives 0.4. An
// empty section falls back to 0.2 K/W and a 0.010 in gauge.
TEST_F(SimSample, MaterialGivesThePlantItsResistanceAndTheGaugeItsThickness) {
    struct {
        const char* sample;
        double resistance;  // K/W
        double gauge;       // inch
    } const cases[] = {
        // 0.0254 in over 1 in² is 6.4516e-4 m over 6.4516e-4 m²: 1 K/W at 1 W/m·K.
        {"Conductivity=1\r\nThickness=0.0254\r\nArea=1", 1.0, 0.0254},
        {"Conductivity=4\r\nThickness=0.0254\r\nArea=2", 0.125, 0.0254},
        {"Conductivity=0.5\r\nThickness=0.00254\r\nArea=0.5", 0.4, 0.00254},
        {"Conductivity=10\r\nThickness=0.0508\r\nArea=1\r\nContactResistance=0.05", 0.25, 0.0508},
        // The material's conductivity takes precedence over a resistance given as well.
        {"Conductivity=2\r\nThickness=0.0127\r\nArea=1\r\nResistance=5\r\nRA=7", 0.25, 0.0127},
        {"Resistance=0.5\r\nThickness=0.025", 0.5, 0.025},
        {"Resistance=0.5\r\nContactResistance=0.02", 0.52, 0.010},
        {"RA=0.6\r\nArea=1.5", 0.4, 0.010},
        {"", 0.2, 0.010},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sample);
        WriteBytes(Sim::ConfigPath(), QByteArray("[Sample]\r\n") + k.sample);
        Profile::ClearCache();
        QStringList problems;
        // Configure takes each freshly loaded Config, so nothing carries over from the previous
        // case.
        Sim::TheInstrument().Configure(Sim::LoadConfig(Sim::ConfigPath(), &problems));
        EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
        EXPECT_NEAR(Sim::TheInstrument().Now().sampleResistance, k.resistance, 1e-12);
        const double expansion = Sim::TheInstrument().Now().expansion;
        // Channel 7 is the gauge. It is read with no press command and with the instrument's own
        // expansion as the thermal adjustment, and must match the configured thickness to within
        // 20 microinch.
        EXPECT_NEAR(ThicknessInch(k_, ReadBlockMeans(1, 7, 600, 1143)[7], 0, expansion), k.gauge, 0.00002);
    }
}

// Faults as the program sees them on the board.
class SimFaults : public SimOnClock {
  protected:
    // Shorthand for installing a fault set on the shared instrument; each call replaces the
    // previous set.
    void SetFaults(const Sim::Faults& f) { Sim::TheInstrument().SetFaults(f); }
};

// Thermocouple n is read on channel n + 2. With Tc2 dead, channel 4 converts to above 230 °C,
// while Tc1 on channel 3 still reads the plant's true value.
TEST_F(SimFaults, DeadThermocoupleReadsFarOutOfRange) {
    Sim::Faults f;
    f.deadTc = 2;
    SetFaults(f);
    const auto v = ReadBlockMeans(1, 7, 600, 1143);
    EXPECT_GT(TcCelsius(k_, 2, v[4]), 230);
    EXPECT_NEAR(TcCelsius(k_, 1, v[3]), Sim::TheInstrument().Now().tc1, 0.05);
}

// The heater sense channels report the true value with the gain and offset error.
TEST_F(SimFaults, HeaterSenseErrorsShowOnTheirChannels) {
    // The true heater volts and the error-free channel reading are taken before any error is set.
    const double volts = Sim::TheInstrument().Now().heaterVolts;
    const double clean = Sim::TheInstrument().ChannelVolts(1);
    // As the checks show, the four values act as volts gain 1.03, volts offset 0.1, amps gain 1.0
    // and amps offset 0.02. The offsets are in physical units, so on the channel the volts offset
    // appears as 0.1 / scale[1].
    Sim::TheInstrument().SetHeaterSenseErrors({1.03, 0.1, 1.0, 0.02});
    EXPECT_NEAR(Sim::TheInstrument().ChannelVolts(1), clean * 1.03 + 0.1 / k_.scale[1], 1e-9);
    EXPECT_NEAR(Sim::TheInstrument().ChannelVolts(1) * k_.scale[1], volts * 1.03 + 0.1, 1e-9);
    // With the stage off no current flows, so channel 2 shows only the amps offset, 0.02 A once
    // scaled.
    EXPECT_NEAR(Sim::TheInstrument().ChannelVolts(2) * k_.scale[2], 0.02, 1e-9) << "the stage is off";
}

TEST_F(SimFaults, MoistureChannelShowsTheFault) {
    struct {
        std::optional<double> volts;
        double rh;
        double expectedVolts;
    } const cases[] = {
        {std::nullopt, 30, 1.7131}, {std::nullopt, 90, 3.6238}, {0.75, 30, 0.75}, {0.0, 30, 0}};
    for (const auto& k : cases) {
        Sim::Faults f;
        f.moistureVolts = k.volts;
        SetFaults(f);
        Sim::TheInstrument().SetMoistureRH(k.rh);
        // Only channel 0 is scanned, with 100 scans at 8000 per second.
        EXPECT_NEAR(ReadBlockMeans(0, 0, 100, 8000)[0], k.expectedVolts, 0.002) << k.rh;
    }
}

TEST_F(SimFaults, HiLimitCutsTheHeaterAndShowsOnLineZero) {
    SetUpLines();
    StageOn();
    // HeaderDriveVolts(4) uses the default 0.01 constant: 4 × 0.01 × 100 = 4 V for 4 A.
    WriteVolts(0, HeaterDriveVolts(4));
    Sim::Faults f;
    f.hiLimitTrip = true;
    SetFaults(f);
    unsigned short v = 0;
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 0, &v), NOERRORS);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0);
    SetFaults(Sim::Faults());
    // Clearing the faults restores the 4 A the drive still commands.
    EXPECT_NEAR(Sim::TheInstrument().Now().heaterAmps, 4, 0.001);

    // A real trip: the core passes the limit, the heater is cut until it has cooled.
    Sim::Config c;
    c.instrument.hiLimitTemp = 60;
    // Configure opens the power stage and zeroes the outputs, as the reconfigure test at the end
    // shows, so the lines and the stage are set up again here.
    Sim::TheInstrument().Configure(c);
    SetUpLines();
    StageOn();
    WriteVolts(0, HeaterDriveVolts(6));
    bool tripped = false;
    // Advances in 1 s steps for at most an hour and stops at the first state that reports a trip.
    for (int i = 0; i < 3600 && !tripped; ++i) {
        clock_.Advance(1000);
        tripped = Sim::TheInstrument().Now().hiLimitTripped;
    }
    ASSERT_TRUE(tripped);
    EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0);
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 1, &v), NOERRORS);
    EXPECT_EQ(v, 0);  // not yet back below the limit
    WriteVolts(0, 0);
    clock_.Advance(3600 * 1000);
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 0, &v), NOERRORS);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 1, &v), NOERRORS);
    EXPECT_EQ(v, 1);
}

// Each model's stock hi-limit switch trips above the highest core temperature the program
// allows that model (its over-temperature guard), never below its own limit, and cuts the
// heater when the core reaches it.
TEST_F(SimFaults, EachModelsHiLimitTripsAboveTheProgramsMaximumCoreTemperature) {
    const struct {
        int model;
        double hiLimit;  // °C
    } cases[] = {{9100, 120}, {9101, 120}, {9121, 120}, {9201, 250}, {9221, 250}};
    // Each model gets the program's parameters and a Config naming it. The switch limit is then
    // taken from the instrument, not from the Config.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        SetUpInstrumentParams(c.model);
        Sim::Config config;
        config.instrument.model = c.model;
        config.sample.resistance = 0.5;  // the full drive takes the core far past the limit
        Sim::TheInstrument().Configure(config);
        const double limit = Sim::TheInstrument().HiLimitTemp();
        EXPECT_EQ(limit, c.hiLimit);
        // gConst[14] is the program's maximum core temperature, as the message says. The switch
        // must trip above it.
        EXPECT_GT(limit, gConst[14]) << "the program's maximum core temperature";

        SetUpLines();
        StageOn();
        WriteVolts(0, 10);  // the drive's full scale: the heater's own maximum current
        double hottestUntripped = 0;
        std::optional<Sim::Instrument::State> trip;
        // Runs for up to three hours of 1 s steps. hottestUntripped records the highest Tc1 seen
        // before the trip, and trip keeps the first state that reports one.
        for (int second = 0; second < 3 * 3600 && !trip; ++second) {
            clock_.Advance(1000);
            const Sim::Instrument::State s = Sim::TheInstrument().Now();
            if (s.hiLimitTripped)
                trip = s;
            else
                hottestUntripped = std::max(hottestUntripped, s.tc1);
        }
        ASSERT_TRUE(trip) << "the core reached " << hottestUntripped << " °C";
        // Tc1 must stay below the limit until the trip and be at or past it when the trip occurs,
        // so the switch fires neither early nor late.
        EXPECT_LT(hottestUntripped, limit);
        EXPECT_GE(trip->tc1, limit);
        EXPECT_EQ(trip->heaterAmps, 0) << "the switch cuts the heater";
        // The drive is zeroed before the next model is configured.
        WriteVolts(0, 0);
    }
}

TEST_F(SimFaults, NoFlowReadsOnTheSwitchAndWarmsTheBase) {
    SetUpLines();
    StageOn();
    WriteVolts(0, HeaterDriveVolts(3));
    // Three hours at 3 A bring the base close to steady state before flow is stopped.
    clock_.Advance(3 * 3600 * 1000);
    const double flowing = Sim::TheInstrument().Now().tc3;
    Sim::Faults f;
    f.noFlow = true;
    SetFaults(f);
    unsigned short v = 0;
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 2, &v), NOERRORS);
    EXPECT_EQ(v, 1);
    clock_.Advance(600 * 1000);
    // Ten minutes without flow must warm Tc3 by more than 10 K.
    EXPECT_GT(Sim::TheInstrument().Now().tc3, flowing + 10);
}

TEST_F(SimFaults, RegulatorWithoutAirReadsZeroPressure) {
    // 40 psi is commanded and given 10 s to settle. Then the air is removed and the feedback on
    // channel 6 is read after another 10 s.
    WriteVolts(1, RegulatorCommandVolts(k_, 40));
    clock_.Advance(10000);
    Sim::Faults f;
    f.noAir = true;
    SetFaults(f);
    clock_.Advance(10000);
    EXPECT_NEAR(RegulatorPsi(k_, ReadBlockMeans(1, 7, 600, 1143)[6]), 0, 0.05);
}

TEST_F(SimFaults, CoolantInputMovesTheBase) {
    Sim::TheInstrument().SetCoolantTemp(30);
    clock_.Advance(3 * 3600 * 1000);
    // After three hours with 30 °C coolant, Tc3 read through channel 5 must match the plant's own
    // steady state within 0.02 K.
    EXPECT_NEAR(TcCelsius(k_, 3, ReadBlockMeans(1, 7, 600, 1143)[5]), Sim::TheInstrument().SteadyState()[2],
                0.02);
    EXPECT_GT(Sim::TheInstrument().Now().tc3, 29);
}

// A chiller just switched on brings the head's coolant down from 28 °C with a 400 s lag; a bath
// swinging 0.3 K with a 10-minute period swings the head's coolant so; by default it is the bath's.
TEST_F(SimFaults, TheHeadsCoolantSettlesWithItsLagAndSwings) {
    struct Case {
        const char* name;
        Sim::CoolantSpec coolant;
        // The expected times count from the start of each case. The loop advances the clock only
        // by the gap since the previous point.
        std::vector<std::pair<double, double>> expected;  // s from now, °C of the head's coolant
    };
    const double e = std::exp(-1.0);
    // The settling case starts at 28 °C and falls toward 18 °C with a 400 s lag. After 400 s it
    // reads 18 + 10/e ≈ 21.68 °C, and after 800 s 18 + 10/e² ≈ 19.35 °C. The swing of 0.3 K over
    // 600 s peaks at 150 s, returns to 18 at 300 s and bottoms at 450 s. The default spec holds 18
    // °C.
    const Case cases[] = {
        {"steady", {}, {{0, 18}, {150, 18}, {450, 18}}},
        {"settling", {400, 0, 600, 28.0}, {{0, 28}, {400, 18 + 10 * e}, {800, 18 + 10 * e * e}}},
        {"swinging", {0, 0.3, 600, std::nullopt}, {{150, 18.3}, {300, 18}, {450, 17.7}, {600, 18}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reconfiguring to defaults before each case keeps one case's coolant state out of the
        // next.
        Sim::TheInstrument().Configure(Sim::Config());
        Sim::TheInstrument().SetCoolantTemp(18);
        Sim::TheInstrument().SetCoolant(c.coolant);
        double at = 0;
        for (const auto& [seconds, celsius] : c.expected) {
            // The gap since the previous point is turned into whole milliseconds for the clock.
            clock_.Advance(qint64((seconds - at) * 1000));
            at = seconds;
            EXPECT_NEAR(Sim::TheInstrument().Now().coolantTemp, celsius, 0.01) << "at " << seconds << " s";
        }
    }
}

TEST_F(SimFaults, SameSeedGivesTheSameSamples) {
    auto block = [] {
        Sim::Config c;
        c.instrument.seed = 42;
        Sim::TheInstrument().Configure(c);
        return ReadBlockMeans(1, 7, 60, 1143);
    };
    // Each call reconfigures with seed 42, so both 60-scan blocks must match exactly, noise
    // included.
    EXPECT_EQ(block(), block());
}

}  // namespace

namespace {

TEST(SimulatorIni, SensorErrorsAndTheServedCalibratorAreRead) {
    TempDataRoot root;
    WriteBytes(Sim::ConfigPath(),
               "[Errors]\r\nTcSlope2=2\r\nTcOffset3=-1\r\nGaugeOffset=0.0015\r\nGaugeCompliance=0.000004\r\n"
               "GaugeNonlinearity=0.1\r\nRegulatorSlope=-3\r\n"
               "[Calibrator]\r\nType=3\r\nComPort=9\r\n");
    QStringList problems;
    const Sim::Config c = Sim::LoadConfig(Sim::ConfigPath(), &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
    // The suffixed keys are numbered from 1 and stored from index 0: TcSlope2 lands at index 1 and
    // TcOffset3 at index 2.
    EXPECT_EQ(c.errors.tcSlopePercent, (std::array<double, 3>{0, 2, 0}));
    EXPECT_EQ(c.errors.tcOffset, (std::array<double, 3>{0, 0, -1}));
    EXPECT_EQ(c.errors.gaugeOffset, 0.0015);
    EXPECT_EQ(c.errors.gaugeCompliance, 0.000004);
    EXPECT_EQ(c.errors.gaugeNonlinearity, 0.1);
    EXPECT_EQ(c.errors.regulatorSlopePercent, -3);
    EXPECT_EQ(c.calibrator.type, 3);
    EXPECT_EQ(c.calibrator.comPort, 9);
}

TEST_F(SimFaults, SensorErrorsShowOnTheChannelsAndACalibratorDrivesItsInput) {
    Sim::SensorErrors e;
    e.tcSlopePercent = {2, 0, 0};
    e.tcOffset = {0, 1, 0};
    Sim::TheInstrument().SetErrors(e);
    double calibrator = 50;
    // The lambda holds calibrator by reference, so Tc3 reads whatever the variable holds at read
    // time, here 50 °C.
    Sim::TheInstrument().SetTcSource(3, [&calibrator] { return calibrator; });
    const Sim::Instrument::State now = Sim::TheInstrument().Now();
    const auto v = ReadBlockMeans(1, 7, 600, 1143);
    // A 2 % slope scales Tc1 by 1.02, and the 1 K offset adds directly to Tc2.
    EXPECT_NEAR(TcCelsius(k_, 1, v[3]), now.tc1 * 1.02, 0.05);
    EXPECT_NEAR(TcCelsius(k_, 2, v[4]), now.tc2 + 1, 0.05);
    EXPECT_NEAR(TcCelsius(k_, 3, v[5]), 50, 0.05);
    Sim::TheInstrument().SetTcSource(3, nullptr);
    // Passing nullptr drops the source, so Tc3 reads the plant again.
    EXPECT_NEAR(TcCelsius(k_, 3, ReadBlockMeans(1, 7, 600, 1143)[5]), now.tc3, 0.05);
}

}  // namespace

namespace {

// A reconfigured instrument has just been powered up: its power stage open, its heater drive
// at 0 V and no current through the heater, whatever the outputs held before.
TEST(SimulatedInstrument, AReconfigureStartsWithThePowerStageOpenAndTheDriveOff) {
    // A standalone Instrument, not the shared one, so nothing here touches TheInstrument.
    Sim::Instrument sim;
    sim.DriveAuxLine(Sim::kStageA, true);
    sim.DriveAuxLine(Sim::kStageB, true);
    sim.SetAnalogOut(0, 4.0);
    ASSERT_TRUE(sim.OutputsNow().stageOn);
    // Lines A and B are both held on and the drive is at 4 V, so more than 1 A flows before the
    // reconfigure.
    ASSERT_GT(sim.Now().heaterAmps, 1.0);

    // Reconfiguring with the very same Config still opens the stage, zeroes the drive and clears
    // all auxiliary lines.
    sim.Configure(sim.config());
    EXPECT_FALSE(sim.OutputsNow().stageOn);
    EXPECT_EQ(sim.OutputsNow().drive, 0.0);
    EXPECT_EQ(sim.OutputsNow().aux, 0);
    EXPECT_EQ(sim.Now().heaterAmps, 0.0);
    // The drive alone heats nothing while the stage stays open.
    sim.SetAnalogOut(0, 4.0);
    EXPECT_EQ(sim.Now().heaterAmps, 0.0);
}

}  // namespace
