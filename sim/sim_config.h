#pragma once
// What the simulated instrument is set up with: the sample in the head, the room,
// the coolant, the instrument's build and the faults to show. Read from
// "Simulator.ini" in the data root when the program runs with --simulate; tests
// fill it in code.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace Sim {

struct SampleSpec {
    double resistance = 0.2;             // K/W between the two test surfaces (0 = no sample)
    std::optional<double> conductivity;  // W/m·K of the material; given, the resistance follows from it
    double contactResistance = 0;        // K/W of the sample's contacts, on top of its own resistance
    double thickness = 0.010;            // inch, unloaded
    double area = 1.327;                 // square inches
    double compressibility = 0;          // fraction of the thickness lost per psi of regulator pressure

    // K/W between the two test surfaces with the sample squeezed to `loaded` inch: a material's
    // thickness over its conductivity and area, else the resistance given, plus the contacts.
    double ResistanceAt(double loaded) const;
};

struct Environment {
    double roomTemp = 22;     // °C, also what the ambient sensor reports
    double roomRH = 40;       // %, ambient sensor
    double coolantTemp = 18;  // °C until a chiller drives it
    bool coolantFlowing = true;
    double moistureRH = 30;  // % inside the instrument
};

// How the coolant reaching the head follows the chiller's bath: at once and steady by default; a
// chiller just switched on may bring it down with a lag (a warm reservoir, long hoses), and a bath
// may swing about its temperature with the chiller's own regulation.
struct CoolantSpec {
    double lagS = 0;             // first-order lag behind the bath, s (0: none)
    double swingK = 0;           // amplitude of the swing, K
    double swingPeriodS = 600;   // its period, s
    std::optional<double> from;  // °C the head's coolant starts at (SetCoolant), else where it is
};

struct Faults {
    bool noChillerReply = false;          // the simulated chiller keeps silent
    bool hiLimitTrip = false;             // hi-limit input reads tripped (and cuts the heater)
    bool noFlow = false;                  // flow switch reads no flow and the coolant stands still
    bool doorOpen = false;                // enclosure door not latched
    int deadTc = 0;                       // 1..3: that thermocouple is open (reads upscale)
    bool noAir = false;                   // regulator has no supply air
    std::optional<double> moistureVolts;  // fixed volts on the moisture channel
    QString ambientFault = "none";        // PSYKRA_SIM_FAULT of the simulated ambient sensor
};

struct HeaterSenseErrors {
    double voltsGain = 1;
    double voltsOffset = 0;
    double ampsGain = 1;
    double ampsOffset = 0;
};

// How far the instrument's sensors are off the stock calibration, for the calibrations
// to find and correct.
struct SensorErrors {
    std::array<double, 3> tcSlopePercent{};  // thermocouple n reads (1 + % / 100) x its temperature
    std::array<double, 3> tcOffset{};        // ... plus this many °C
    double gaugeOffset = 0;                  // inch the gauge reads with the surfaces in contact
    double gaugeCompliance = 0;              // inch per lbf the head yields, not in the stock factors
    double gaugeNonlinearity = 0;            // per inch: the gauge reads x + n·x² for a thickness x
    double regulatorSlopePercent = 0;        // the regulator delivers (1 + % / 100) x its command
};

// The thermocouple calibrator that --simulate serves on a COM port of its own. Its lead
// goes on the thermocouple a thermocouple calibration names, for that calibration only.
struct CalibratorSpec {
    int type = 1;     // as gTcCalType numbers them: 0 Unical .. 3 Additel 221A; -1 none
    int comPort = 0;  // 0: the first free COM number
};

struct InstrumentSpec {
    int model = 9121;         // first model line; 9201/9221 for the second
    bool modelNamed = false;  // Simulator.ini names it; otherwise the parameter file's model
    int mainBoard = 0;        // board number of the USB-1608GX
    int dio24Board = 1;       // board number of the USB-DIO24, -1 = not fitted
    double supplyVolts = 48;  // heater supply of the first model line
    // °C of Tc1 at which the hi-limit trips; none: where the model's stock switch trips
    std::optional<double> hiLimitTemp;
    double auxHeaterWatts = 75;  // heaters line into the lower surface
    double regulatorLagS = 0.8;  // first-order lag of the pressure regulator
    double noiseVolts = 0.002;   // standard deviation of each sample
    unsigned seed = 1;
    // What the heater sense channels report: the true value x gain + offset (V, A), so
    // the heater calibration has an error to correct.
    HeaterSenseErrors heaterSense;
};

struct Config {
    SampleSpec sample;
    Environment env;
    CoolantSpec coolant;
    Faults faults;
    InstrumentSpec instrument;
    SensorErrors errors;
    CalibratorSpec calibrator;
    int speed = 1;  // [Simulator] Speed: program seconds a wall second (--speed wins), 1 to kMaxSpeed
};

// The fastest the simulated instrument's time may run.
constexpr int kMaxSpeed = 60;

// gsCommonDataPath + "Simulator.ini".
QString ConfigPath();
// The models the simulated instrument can be: 9100, 9101, 9121, 9201 and 9221.
bool IsSimulatedModel(double model);

// Reads the file over the defaults; a missing file gives the defaults. A value that is
// not a finite number within its key's range keeps its default and is named in problems.
//
// [Simulator] takes Speed. [Sample] takes Conductivity (W/m·K), Thickness (inch), Area
// (square inches) and ContactResistance (K/W); without Conductivity, RA (K·in²/W) or else
// Resistance (K/W) gives the sample's resistance. [Instrument] HeaterVoltsGain,
// HeaterVoltsOffset (V), HeaterAmpsGain and HeaterAmpsOffset (A) put an error on the
// heater sense channels. [Errors] takes TcSlope1..3 (%), TcOffset1..3 (°C), GaugeOffset
// (inch), GaugeCompliance (inch/lbf), GaugeNonlinearity (1/inch) and RegulatorSlope (%);
// [Calibrator] Type (-1 none, 0..3) and ComPort. [Coolant] Lag (s), Swing (K) and SwingPeriod
// (s) make the head's coolant settle slowly from [Environment] CoolantTemp and swing. [Instrument] Model
// names the model; without it the simulated model is the parameter file's.
Config LoadConfig(const QString& iniPath, QStringList* problems = nullptr);

}  // namespace Sim
