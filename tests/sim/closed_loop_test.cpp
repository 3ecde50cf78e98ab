// The simulated instrument driven and read through the board layer on the virtual
// clock, as the program does, and read back through the program's conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

#include "core/system_file.h"
#include "instrument/daq/mcc/cbw.h"
#include "platform/clock.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/thickness_adjustment.h"
#include "sim/instrument.h"
#include "sim/simulation.h"
#include "tests/instrument/das_test_env.h"
#include "tests/sim/sim_test_support.h"

namespace {

using namespace SimTest;

class ClosedLoop : public ::testing::Test {
  protected:
    // Runs the plant on for the given time in one-second clock steps.
    void Run(int seconds) {
        clock_.SetStepMs(1000);
        for (int i = 0; i < seconds; ++i) clock_.DoEvents();
        clock_.SetStepMs(10);
    }

    // What the program makes of one block at the present state, its thermal-expansion
    // correction caught up with the head's.
    struct Reading {
        double resistance;  // K/W between Tc2 and Tc3, without a baseline
        double thickness;   // inch
    };
    Reading Measured(double pressCmd) {
        const auto v = ReadBlockMeans(1, 7, 600, 1143);
        const double watts = HeaterVolts(k_, v[1]) * HeaterAmps(k_, v[2]);
        return {
            ResistanceKW(TcCelsius(k_, 1, v[3]), TcCelsius(k_, 2, v[4]), TcCelsius(k_, 3, v[5]), watts, 22),
            ThicknessInch(k_, v[7], pressCmd, Expansion())};
    }
    static double Expansion() { return Sim::TheInstrument().Now().expansion; }

    VirtualClock clock_;
    ScopedClock useClock_{&clock_};
    Sim::ScopedSimulation sim_{clock_};
    const Sim::Calibration& k_ = Sim::StockCalibration();
};

// The worked example: sample 0.2 K/W, coolant 18 °C, room 22 °C, 48 V supply, a
// fixed current of 4.358 A and 41 psi on the regulator.
TEST_F(ClosedLoop, SteadyStateOfTheWorkedExampleReadsBackThroughTheProgramsConversions) {
    const double amps = 4.35815;
    const double pressCmd = 41;
    SetUpLines();
    StageOn();
    WriteVolts(0, HeaterDriveVolts(amps));
    WriteVolts(1, RegulatorCommandVolts(k_, pressCmd));
    Run(3 * 3600);

    const Sim::Instrument::State plant = Sim::TheInstrument().Now();
    const auto v = ReadBlockMeans(1, 7, 600, 1143);

    // What the program would compute equals the plant's state within the noise.
    EXPECT_NEAR(TcCelsius(k_, 1, v[3]), plant.tc1, 0.02);
    EXPECT_NEAR(TcCelsius(k_, 2, v[4]), plant.tc2, 0.02);
    EXPECT_NEAR(TcCelsius(k_, 3, v[5]), plant.tc3, 0.02);
    EXPECT_NEAR(HeaterVolts(k_, v[1]), plant.heaterVolts, 0.005);
    EXPECT_NEAR(HeaterAmps(k_, v[2]), plant.heaterAmps, 0.002);
    EXPECT_NEAR(RegulatorPsi(k_, v[6]), plant.regulatorPsi, 0.02);
    EXPECT_NEAR(ThicknessInch(k_, v[7], pressCmd, plant.expansion), plant.thickness, 0.00005);

    // And the plant sits where the worked example says.
    EXPECT_NEAR(plant.tc1, 83.0, 0.05);
    EXPECT_NEAR(plant.tc2, 74.75, 0.05);
    EXPECT_NEAR(plant.tc3, 28.3, 0.05);
    EXPECT_NEAR(plant.heaterWatts, 209.2, 0.1);
    EXPECT_NEAR(plant.coolantWatts, 206.3, 0.1);
    EXPECT_NEAR(plant.regulatorPsi, pressCmd, 0.01);
    EXPECT_NEAR(plant.thickness, 0.010, 1e-9);
    const double expectedVolts[8] = {0, 8.83, 2.18, 2.075, 1.869, 0.708};
    for (int ch = 1; ch <= 5; ++ch) EXPECT_NEAR(v[ch], expectedVolts[ch], 0.006) << "channel " << ch;

    // The program's resistance without a baseline: the sample and the instrument's own surfaces.
    EXPECT_NEAR(Measured(pressCmd).resistance, 0.225, 0.001);
}

// A material's apparent conductivity as a test reports it: the resistance less the
// baseline's (the instrument's own surfaces) times the area gives RA, and the gauged
// thickness over RA gives k. Without contact resistance it is the material's own.
TEST_F(ClosedLoop, SteadyStateGivesBackTheMaterialsConductivity) {
    const double pressCmd = 41;
    SetUpLines();
    StageOn();
    WriteVolts(0, HeaterDriveVolts(4));
    WriteVolts(1, RegulatorCommandVolts(k_, pressCmd));
    Sim::SampleSpec none;
    none.resistance = 0;
    Sim::TheInstrument().SetSample(none);
    Run(3 * 3600);
    const double baseline = Measured(pressCmd).resistance;

    struct {
        double conductivity, thickness, area, compressibility, contact;
        double apparentK;  // W/m·K
    } const cases[] = {
        {3, 0.010, 1.327, 0, 0, 3},
        {0.8, 0.005, 1.327, 0, 0, 0.8},
        {12, 0.040, 2, 0, 0, 12},
        {1.5, 0.010, 1.327, 0.002, 0, 1.5},  // squeezed by 8 % at 41 psi
        // 0.0254 in at 5 W/m·K over 1 in² is 0.2 K/W; with 0.05 K/W of contacts, k reads 4.
        {5, 0.0254, 1, 0, 0.05, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.conductivity << " W/mK, " << k.thickness << " in");
        Sim::SampleSpec sample;
        sample.conductivity = k.conductivity;
        sample.thickness = k.thickness;
        sample.area = k.area;
        sample.compressibility = k.compressibility;
        sample.contactResistance = k.contact;
        Sim::TheInstrument().SetSample(sample);
        Run(3 * 3600);
        const Reading r = Measured(pressCmd);
        EXPECT_NEAR(r.thickness, k.thickness * (1 - k.compressibility * pressCmd), 0.00002);
        const double ra = (r.resistance - baseline) * k.area;
        EXPECT_NEAR(ApparentK(r.thickness, ra), k.apparentK, k.apparentK * 0.005);
    }
}

// The heated head grows as the program's thickness correction describes it: heated from
// rest and held, the correction the program works out once a minute from its own readings
// (the 20-reading mean of Tc2 and the power command, over the gauge zero's 22 °C) takes the
// growth out of the gauge within the gauge's resolution by the time a test's result is due,
// on either model line. (While the head heats fast, the correction's once-a-minute steps
// run ahead of it and fall behind.)
TEST_F(ClosedLoop, TheProgramsThicknessCorrectionTakesTheHeatedHeadsGrowthOut) {
    struct Case {
        int model;
        double amps;  // heater current held
    } const cases[] = {{9121, 4.36}, {9221, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Sim::Config config;
        config.instrument.model = c.model;
        Sim::TheInstrument().Configure(config);
        SetUpInstrumentParams(c.model);
        SysParams[kSp_GaugeNullTemp] = 22.0;
        SetUpLines();
        StageOn();
        WriteVolts(0, HeaterDriveVolts(c.amps, gConst[0]));
        modUtils::SetThickTempAdj(true);
        std::deque<double> tc2;
        double worst = 0;  // from twenty minutes on
        for (int second = 1; second <= 3600; ++second) {
            Run(1);
            const Sim::Instrument::State head = Sim::TheInstrument().Now();
            tc2.push_front(head.tc2);
            if (tc2.size() > 20) tc2.pop_back();
            gReadings[2][4] = float(std::accumulate(tc2.begin(), tc2.end(), 0.0) / double(tc2.size()));
            gPowerCmd = float(head.heaterWatts);
            modUtils::SetThickTempAdj(false);
            if (second >= 20 * 60) worst = std::max(worst, std::fabs(head.expansion - gThickTempAdj));
        }
        EXPECT_GT(Expansion(), 0.003) << "the head has grown";
        EXPECT_LT(worst, 0.0001);
    }
}

TEST_F(ClosedLoop, BlockTakesItsScanTimeOnTheClockAndStatusCountsUp) {
    SetUpLines();
    const int count = 600 * 7;
    const HGLOBAL buf = cbWinBufAlloc(5200);
    int rate = 1143;
    const qint64 start = clock_.MonotonicMs();
    ASSERT_EQ(cbAInScan(kMainBoard, 1, 7, count, &rate, BIP10VOLTS, buf, BACKGROUND), NOERRORS);
    EXPECT_EQ(rate, 1143);

    short status = IDLE;
    int cur = -5, index = -5;
    ASSERT_EQ(cbGetIOStatus(kMainBoard, &status, &cur, &index, AIFUNCTION), NOERRORS);
    EXPECT_EQ(status, RUNNING);
    EXPECT_EQ(cur, 0);
    EXPECT_EQ(index, -1);
    // A second scan is refused while one runs.
    int r2 = 1143;
    EXPECT_EQ(cbAInScan(kMainBoard, 1, 7, count, &r2, BIP10VOLTS, buf, BACKGROUND), ALREADYACTIVE);

    clock_.Advance(262);  // half the block: 299 scans done
    ASSERT_EQ(cbGetIOStatus(kMainBoard, &status, &cur, &index, AIFUNCTION), NOERRORS);
    EXPECT_EQ(status, RUNNING);
    EXPECT_EQ(cur, 299 * 7);
    EXPECT_EQ(index, 298 * 7);

    int polls = 0;
    while (status == RUNNING && polls < 1000) {
        AppClock().DoEvents();
        ++polls;
        ASSERT_EQ(cbGetIOStatus(kMainBoard, &status, &cur, &index, AIFUNCTION), NOERRORS);
    }
    EXPECT_EQ(status, IDLE);
    EXPECT_EQ(cur, count);
    // 600 scans at 1143 per second: 0.525 s, finished at the first 10 ms step after it.
    EXPECT_GE(clock_.MonotonicMs() - start, 525);
    EXPECT_LE(clock_.MonotonicMs() - start, 535);
    EXPECT_EQ(cbWinBufFree(buf), NOERRORS);
}

TEST_F(ClosedLoop, StoppedScanGoesIdleKeepingWhatItTook) {
    const HGLOBAL buf = cbWinBufAlloc(100);
    int rate = 100;
    ASSERT_EQ(cbAInScan(kMainBoard, 0, 0, 100, &rate, BIP10VOLTS, buf, BACKGROUND), NOERRORS);
    clock_.Advance(305);
    EXPECT_EQ(cbWinBufFree(buf), ALREADYACTIVE);  // still in use
    ASSERT_EQ(cbStopBackground(kMainBoard), NOERRORS);
    short status = RUNNING;
    int cur = 0, index = 0;
    ASSERT_EQ(cbGetStatus(kMainBoard, &status, &cur, &index), NOERRORS);
    EXPECT_EQ(status, IDLE);
    EXPECT_EQ(cur, 30);
    clock_.Advance(2000);
    ASSERT_EQ(cbGetStatus(kMainBoard, &status, &cur, &index), NOERRORS);
    EXPECT_EQ(cur, 30);
    EXPECT_EQ(cbWinBufFree(buf), NOERRORS);
}

// The noise on each sample may be changed while the instrument runs: none gives the
// channel's own volts, otherwise samples spread about them by the level set, with no offset.
TEST_F(ClosedLoop, NoiseOnTheSamplesIsTheLevelSet) {
    Sim::Instrument& sim = Sim::TheInstrument();
    const double volts = sim.ChannelVolts(3);
    sim.SetNoiseVolts(0);
    EXPECT_EQ(sim.SampleVolts(3), volts);
    sim.SetNoiseVolts(0.01);
    constexpr int kSamples = 10000;
    double sum = 0, squares = 0;
    for (int i = 0; i < kSamples; ++i) {
        const double e = sim.SampleVolts(3) - volts;
        sum += e;
        squares += e * e;
    }
    EXPECT_NEAR(sum / kSamples, 0, 4 * 0.01 / std::sqrt(kSamples));
    EXPECT_NEAR(std::sqrt(squares / kSamples), 0.01, 0.0005);
    EXPECT_EQ(sim.config().instrument.noiseVolts, 0.01);
}

TEST_F(ClosedLoop, MoistureChannelReadsTheHumidityInside) {
    const auto v = ReadBlockMeans(0, 0, 100, 8000);
    EXPECT_NEAR(MoistureRH(v[0]), 30, 0.1);  // the default inside humidity
}

TEST_F(ClosedLoop, HeaterFollowsTheDriveOnlyWhileThePowerStageIsOn) {
    SetUpLines();
    WriteVolts(0, HeaterDriveVolts(4));
    Run(1);
    EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0);  // stage off

    // B alone does not close the stage: it needs A's pre-charge first.
    ASSERT_EQ(cbDBitOut(kMainBoard, AUXPORT, 4, 1), NOERRORS);
    Run(1);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    ASSERT_EQ(cbDBitOut(kMainBoard, AUXPORT, 4, 0), NOERRORS);

    StageOn();
    Run(1);
    EXPECT_NEAR(Sim::TheInstrument().Now().heaterAmps, 4, 0.001);
    EXPECT_NEAR(HeaterAmps(k_, ReadBlockMeans(1, 7, 600, 1143)[2]), 4, 0.002);

    ASSERT_EQ(cbDBitOut(kMainBoard, AUXPORT, 4, 0), NOERRORS);
    EXPECT_EQ(Sim::TheInstrument().Now().heaterAmps, 0);
    // The first line's supply is sensed whether the stage is on or not.
    EXPECT_NEAR(HeaterVolts(k_, ReadBlockMeans(1, 7, 600, 1143)[1]), 48, 0.005);
}

// Second model line: 0.75 V per A on the drive, the heater's own voltage sensed.
TEST_F(ClosedLoop, SecondLineHeaterReadsBackAtItsScales) {
    Sim::Config c;
    c.instrument.model = 9221;
    Sim::TheInstrument().Configure(c);
    const Sim::Calibration& k = Sim::StockCalibration(9221);
    SetUpLines();
    StageOn();
    WriteVolts(0, HeaterDriveVolts(9, 0.0075));
    Run(1);
    const auto v = ReadBlockMeans(1, 7, 600, 1143);
    EXPECT_NEAR(HeaterAmps(k, v[2]), 9, 0.003);
    EXPECT_NEAR(HeaterVolts(k, v[1]), 9 * 3.84, 0.01);
}

TEST_F(ClosedLoop, HeatersLineWarmsTheLowerSurface) {
    SetUpLines();
    const double before = Sim::TheInstrument().Now().tc3;
    ASSERT_EQ(cbDBitOut(kMainBoard, AUXPORT, 6, 1), NOERRORS);
    ASSERT_EQ(cbDBitOut(kMainBoard, AUXPORT, 7, 0), NOERRORS);
    Run(3600);
    const Sim::Instrument::State s = Sim::TheInstrument().Now();
    EXPECT_EQ(s.auxWatts, 75);
    EXPECT_GT(s.tc3 - before, 3.0);  // 75 W over 0.05 K/W, less what flows up
}

TEST_F(ClosedLoop, RegulatorFollowsItsCommandWithALag) {
    WriteVolts(1, RegulatorCommandVolts(k_, 40));
    clock_.Advance(800);  // one time constant
    const double p = Sim::TheInstrument().Now().regulatorPsi;
    EXPECT_NEAR(p, 40 * (1 - std::exp(-1.0)), 0.1);
    Run(10);
    EXPECT_NEAR(RegulatorPsi(k_, ReadBlockMeans(1, 7, 600, 1143)[6]), 40, 0.02);
}

TEST_F(ClosedLoop, GaugeShowsTheSampleSqueezedByThePressure) {
    Sim::SampleSpec sample;
    sample.thickness = 0.02;
    sample.compressibility = 0.002;  // 0.2 % per psi
    Sim::TheInstrument().SetSample(sample);
    WriteVolts(1, RegulatorCommandVolts(k_, 50));
    Run(20);
    const double t = ThicknessInch(k_, ReadBlockMeans(1, 7, 600, 1143)[7], 50, Expansion());
    EXPECT_NEAR(t, 0.02 * (1 - 0.002 * 50), 0.00005);
}

// On real time the plant moves on by the monotonic time that passed at each call.
class ManualClock : public Clock {
  public:
    double SecondsOfDay() const override { return ms / 1000.0; }
    QDateTime Now() const override { return QDateTime(); }
    qint64 MonotonicMs() const override { return ms; }
    void DoEvents() override {}
    void PassTime() override {}
    qint64 ms = 1000000;
};

TEST(SimRealTime, PlantCatchesUpWithTheClockAtEachBoardCall) {
    ManualClock clock;
    ScopedClock use(&clock);
    Sim::ScopedSimulation sim;
    SetUpLines();
    StageOn();
    WriteVolts(0, HeaterDriveVolts(5));
    const double start = Sim::TheInstrument().Now().tc1;
    clock.ms += 60000;
    unsigned short level = 0;
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 0, &level), NOERRORS);
    EXPECT_GT(Sim::TheInstrument().Now().tc1, start + 5);  // a minute of 240 W
}

}  // namespace
