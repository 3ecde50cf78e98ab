/*
 * Converts channel volts to physical values with a calibration, and converts target amps and psi
 * to the command volts the program would write. Also drives the simulated board through the
 * board-library calls: line setup, the power-stage sequence, analog output and one averaged
 * background scan. Board calls are checked with gtest assertions inside each helper, so a failing
 * call fails the calling test.
 */
#include "tests/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "instrument/daq/mcc/cbw.h"
#include "platform/clock.h"

namespace SimTest {

using Sim::kRegulatorFullScalePsi;

double TcCelsius(const Sim::Calibration& k, int tc, double volts) {
    // Thermocouple n uses slope scale[n + 2] and offset scale[n + 8]: Tc1 uses scale[3] and
    // scale[9], Tc3 uses scale[5] and scale[11].
    return k.scale[tc + 2] * volts + k.scale[tc + 8];
}
double HeaterVolts(const Sim::Calibration& k, double volts) { return k.scale[1] * volts; }
double HeaterAmps(const Sim::Calibration& k, double volts) { return k.scale[2] * volts; }
double RegulatorPsi(const Sim::Calibration& k, double volts) {
    // The feedback spans 1 to 5 V, so 1 V is 0 psi and 5 V is full scale before the calibration's
    // slope and offset are applied.
    return (volts - 1) * kRegulatorFullScalePsi / 4 * k.pfbakSlope + k.pfbakOffset;
}
double ThicknessInch(const Sim::Calibration& k, double volts, double pressCmdPsi, double thermalAdj) {
    // scale[12] and scale[13] are the gauge's slope and zero. The press term subtracts cylinder
    // area × commanded psi × scale[14].
    return k.scale[12] * volts - k.scale[13] - k.cylinderArea * (pressCmdPsi * k.scale[14]) - thermalAdj;
}
// Traced: 1.7131 V gives (0.34262 - 0.1515) × 157 ≈ 30 % RH.
double MoistureRH(double volts) { return (volts / 5 - 0.1515) * 157; }
double ResistanceKW(double tc1, double tc2, double tc3, double watts, double roomTemp) {
    const double heatLoss = ((tc1 + tc2) / 2 - roomTemp) / 20;
    // The heated block's loss to the room, over 20 K/W, is subtracted from the heater power before
    // dividing the Tc2 - Tc3 drop by it.
    return (tc2 - tc3) / (watts - heatLoss);
}
// Thickness over RA is in W/(K·in). Dividing by 0.0254 m per inch gives W/(m·K).
double ApparentK(double thicknessInch, double ra) { return thicknessInch / ra / 0.0254; }

// With the default 0.01 constant this is 1 V per amp: 6 A gives 6 V.
double HeaterDriveVolts(double amps, double gConst0) { return amps * gConst0 * 100; }
double RegulatorCommandVolts(const Sim::Calibration& k, double psi) {
    // The command is capped at 5 V, so a pressure beyond that span is written as 5 V.
    return std::min(5.0, (psi * k.pcomSlope + k.pcomOffset) * 5 / kRegulatorFullScalePsi);
}

void SetUpLines(int board) {
    for (int bit = 0; bit < 8; ++bit)
        ASSERT_EQ(cbDConfigBit(board, AUXPORT, bit, bit <= 2 ? DIGITALIN : DIGITALOUT), NOERRORS);
    for (int bit = 3; bit < 8; ++bit) ASSERT_EQ(cbDBitOut(board, AUXPORT, bit, bit == 7), NOERRORS);
}

void StageOn(int board) {
    // A goes on, then B, then A off. The stage ends with only B held.
    ASSERT_EQ(cbDBitOut(board, AUXPORT, 3, 1), NOERRORS);
    ASSERT_EQ(cbDBitOut(board, AUXPORT, 4, 1), NOERRORS);
    ASSERT_EQ(cbDBitOut(board, AUXPORT, 3, 0), NOERRORS);
}

void WriteVolts(int channel, double volts, int board) {
    unsigned short counts = 0;
    // Volts are turned into counts in the board's ±10 V range before the output call.
    ASSERT_EQ(cbFromEngUnits(board, BIP10VOLTS, float(volts), &counts), NOERRORS);
    ASSERT_EQ(cbAOut(board, channel, BIP10VOLTS, counts), NOERRORS);
}

std::array<double, 8> ReadBlockMeans(int low, int high, int scans, int rate, int board) {
    std::array<double, 8> means{};
    const int nChan = high - low + 1;
    const int count = scans * nChan;
    const HGLOBAL buf = cbWinBufAlloc(count);
    EXPECT_NE(buf, 0);
    // A copy of the rate is passed, so the caller's value is never changed by the scan call.
    int r = rate;
    EXPECT_EQ(cbAInScan(board, low, high, count, &r, BIP10VOLTS, buf, BACKGROUND), NOERRORS);
    short status = RUNNING;
    int cur = 0, index = 0;
    // Polls the scan status, pumping app events between polls, for at most a million polls. A scan
    // that never finishes is then caught by the IDLE and count checks below.
    for (int i = 0; i < 1000000 && status == RUNNING; ++i) {
        EXPECT_EQ(cbGetIOStatus(board, &status, &cur, &index, AIFUNCTION), NOERRORS);
        if (status == RUNNING) AppClock().DoEvents();
    }
    EXPECT_EQ(status, IDLE);
    EXPECT_EQ(cur, count);
    std::vector<unsigned short> raw(count);
    EXPECT_EQ(cbWinBufToArray(buf, raw.data(), 0, count), NOERRORS);
    for (int i = 0; i < count; ++i) {
        float v = 0;
        EXPECT_EQ(cbToEngUnits(board, BIP10VOLTS, raw[i], &v), NOERRORS);
        // Samples come interleaved by channel. With channels 1 to 7, sample 8 belongs to channel 1
        // + 8 % 7 = 2. Each sample adds its share of the mean, and channels outside low..high stay
        // at 0.
        means[low + i % nChan] += v / scans;
    }
    EXPECT_EQ(cbWinBufFree(buf), NOERRORS);
    return means;
}

}  // namespace SimTest
