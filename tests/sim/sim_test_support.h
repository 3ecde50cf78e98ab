#pragma once
// What the sim tests share: the program's conversions from channel volts to
// physical values (read-set processing and regulator), the command volts it writes,
// and one acquisition block read through the board layer.
#include <array>
#include <vector>

#include "sim/stock_calibration.h"

namespace SimTest {

// ---- The program's conversions, at a calibration ----
double TcCelsius(const Sim::Calibration& k, int tc /*1..3*/, double volts);
double HeaterVolts(const Sim::Calibration& k, double volts);
double HeaterAmps(const Sim::Calibration& k, double volts);
double RegulatorPsi(const Sim::Calibration& k, double volts);
// Gauged thickness (inch) with the regulator command in force, less the thermal-expansion
// correction thermalAdj (inch); no nonlinearity table.
double ThicknessInch(const Sim::Calibration& k, double volts, double pressCmdPsi, double thermalAdj);
double MoistureRH(double volts);
// Resistance between Tc2 and Tc3 without a baseline: (Tc2 - Tc3) / (P - heat loss), the
// heated block losing heat to the room over its 20 K/W (first model line).
double ResistanceKW(double tc1, double tc2, double tc3, double watts, double roomTemp);
// Apparent conductivity in W/m·K from a thickness in inch and an RA in K·in²/W.
double ApparentK(double thicknessInch, double ra);

// ---- What the program writes ----
double HeaterDriveVolts(double amps, double gConst0 = 0.01);
double RegulatorCommandVolts(const Sim::Calibration& k, double psi);

// ---- Board access ----
constexpr int kMainBoard = 0;
// Digital lines as the program sets them up: 0..2 inputs, 3..7 outputs at 0.
void SetUpLines(int board = kMainBoard);
// Switches the heater power stage on in the program's order (A, B, A off).
void StageOn(int board = kMainBoard);
void WriteVolts(int channel, double volts, int board = kMainBoard);

// Channel means (index = channel) of one background block of `scans` scans of
// channels low..high at `rate` scans per second, waited for with DoEvents.
// Fails the test when a call fails or the block never completes.
std::array<double, 8> ReadBlockMeans(int low, int high, int scans, int rate, int board = kMainBoard);

}  // namespace SimTest
