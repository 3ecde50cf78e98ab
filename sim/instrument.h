#pragma once
// The simulated instrument as the data-acquisition boards see it: analog outputs
// and digital lines in, volts and input levels out, with the thermal plant, the
// heater power stage, the pressure regulator, the thickness gauge and the moisture
// sensor behind them. Volts invert the program's conversions at the stock
// calibration, plus seeded noise on every sample. The gauge also reads the heated
// column's thermal expansion since the stock gauge zero, which the program takes out.
//
// Time: the plant moves on to the clock's monotonic time whenever it is looked at
// (Sync, called by every board call) and, when a virtual clock is followed, at each
// step of that clock. The setters and Now may be called from a simulated peer's
// thread (the chiller's) while the program's clock is the real one.
#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>

#include "sim/sim_config.h"
#include "sim/thermal_plant.h"

class Clock;
class VirtualClock;

namespace Sim {

// Main-board digital lines (auxiliary port bits).
enum AuxLine {
    kHiLimitTripped = 0,
    kHiLimitClear = 1,
    kNoFlow = 2,
    kStageA = 3,
    kStageB = 4,
    kLamp = 5,
    kHeatersLine = 6,
    kHeatersLineNot = 7
};

// USB-DIO24 lines: port A bits 0..7, port B 8..15, port C 16..23.
constexpr int kLockDriveBit = 0;
constexpr int kLockStrobeBit = 1;
constexpr int kDoorLatchBit = 8;  // port B bit 0: 0 = not latched

class Instrument {
  public:
    Instrument();

    // Starts afresh: new settings, outputs off, regulator vented, plant at rest.
    void Configure(const Config& c);
    Config config() const;
    // The head's lumped resistances and capacities of the configured model.
    PlantParams plantParams() const;
    // °C of Tc1 at which the hi-limit trips: Simulator.ini's, else the model's stock switch.
    double HiLimitTemp() const;
    // Counts Configure calls, so the board layer knows to reset its registers. Takes no lock.
    int Generation() const;
    // The board numbers of the main board and the DIO24 (-1: not fitted). Takes no lock.
    int MainBoard() const;
    int Dio24Board() const;
    // Another model's head in place of this one, at rest; the rest stays as configured.
    void SetModel(int model);

    // ---- Settings that may change while running (in force from the plant's last step) ----
    void SetSample(const SampleSpec& s);
    void SetFaults(const Faults& f);
    void SetRoomTemp(double celsius);
    void SetMoistureRH(double percent);
    // The heater supply of the first model line (a failing or wrong supply).
    void SetSupplyVolts(double volts);
    // Errors on what the heater voltage and current channels report.
    void SetHeaterSenseErrors(const HeaterSenseErrors& errors);
    // The standard deviation of the noise on each sample, in volts.
    void SetNoiseVolts(double volts);
    void SetErrors(const SensorErrors& e);
    // What thermocouple input tc (1..3) carries besides the head: a calibrator's lead,
    // whose temperature the input then reads. While the source gives nothing (the lead is
    // not on the input), and when it is empty, the input reads the head. The source is
    // called with the instrument's lock held.
    using TcSource = std::function<std::optional<double>()>;
    void SetTcSource(int tc, TcSource celsius);
    // What the operator put between the test surfaces. Without the sample the bare
    // surfaces close on the wetting drops and the gauge reads no sample.
    enum class HeadContent {
        Sample,       // the configured sample
        Water,        // a baseline's drops of water
        SiliconeOil,  // a surface test's drop of silicone oil
    };
    // Where the head's content comes from; empty: the sample stays in. The source is
    // called with the instrument's lock held.
    using HeadContentSource = std::function<HeadContent()>;
    void SetHeadContent(HeadContentSource content);
    // The coolant, as the chiller delivers it: its bath's temperature.
    void SetCoolantTemp(double celsius);
    // How the head's coolant follows the bath from now on (Config's coolant at Configure); with
    // c.from the head starts at rest at that coolant temperature, as after standing warm.
    void SetCoolant(const CoolantSpec& c);
    void SetCoolantFlowing(bool flowing);

    // ---- Time ----
    // Steps the plant along with this virtual clock while it is the program's clock.
    void FollowClock(VirtualClock& clock);
    // Brings the plant to the program clock's present time.
    void Sync();
    // Moves the plant on directly (tests that use no clock).
    void Advance(double seconds);
    // Lets go of the clock time is counted on (its owner is about to destroy it); the next
    // look starts counting afresh.
    void ForgetClock();

    // ---- Board side ----
    // The main board's outputs are registers, as on the boards: a write lands at once. It
    // first brings the plant to the present, so the time before it counts at the outputs
    // before it, except during a crash: the crash's writes take no lock, since another thread
    // of the program may hold it for good; the plant takes them at its next step.
    void SetAnalogOut(int channel, double volts);
    void DriveAuxLine(int bit, bool level);
    // What the main board's outputs hold, read without the lock (a signal handler may ask).
    struct Outputs {
        double drive;  // volts on analog output 0
        uint8_t aux;   // levels driven on the auxiliary lines
        bool stageOn;
    };
    Outputs OutputsNow() const;
    // The level on a main-board line: the instrument's signal for lines 0..2, the driven
    // level for the outputs.
    bool AuxLineLevel(int bit);
    void DriveDio24Line(int bit, bool level);
    bool Dio24LineLevel(int bit);
    // Volts on an analog input channel 0..7, without noise / one sample with noise.
    double ChannelVolts(int channel);
    double SampleVolts(int channel);

    // ---- What is physically going on (tests, the chiller simulator) ----
    struct State {
        double tc1, tc2, tc3;  // °C
        double coolantTemp;    // reaching the head
        bool coolantFlowing;
        double heaterVolts, heaterAmps, heaterWatts;
        double auxWatts;
        double regulatorPsi;  // pressure the regulator delivers
        double thickness;     // inch, sample under load (0 with no sample in the head)
        // K/W between the surfaces on top of the head's own contact: the sample with its
        // contacts, a surface test's oil film, 0 with a baseline's water
        double sampleResistance;
        double expansion;  // inch the heated column has grown since the stock gauge zero
        bool stageOn, hiLimitTripped;
        bool doorLocked;
        double coolantWatts;  // heat into the coolant
        double analogOut[2];
    };
    State Now();
    // The temperatures the plant would settle at with the present outputs held.
    ThermalPlant::Temps SteadyState();

  private:
    struct Model {
        double ampsPerVolt;  // heater drive
        double heaterOhms;   // 0: the first line's fixed supply sets the sensed voltage
        double maxAmps;
        double hiLimitTemp;    // °C of Tc1 at which the stock hi-limit switch trips
        double expansionLagS;  // time constant of the column's expansion
        PlantParams plant;
    };
    static Model ModelFor(int model);

    void SyncLocked(const Clock& clock);
    void StepLocked(double seconds);
    PlantInputs InputsLocked() const;
    double HeaterAmpsLocked() const;
    double HeaterVoltsLocked() const;
    HeadContent ContentLocked() const;
    double HiLimitLocked() const;
    double ThicknessLocked() const;
    // The expansion the column settles at with the upper surface as it is now.
    double ExpansionTargetLocked(const PlantInputs& in) const;
    void SettleLocked();
    double ChannelVoltsLocked(int channel) const;
    bool AuxLevelLocked(int bit) const;

    // A write, but for a crash's, brings the plant to the present first.
    void SyncBeforeAWrite();

    mutable std::recursive_mutex mutex_;
    Config config_;
    Model model_;
    ThermalPlant plant_;
    std::atomic<int> generation_{0};
    std::atomic<int> mainBoard_{0};
    std::atomic<int> dio24Board_{-1};
    // The main board's output registers.
    std::atomic<double> analogOut_[2] = {0.0, 0.0};
    std::atomic<uint8_t> auxDriven_{0};
    std::atomic<bool> stageOn_{false};
    uint32_t dio24Driven_ = 0;  // levels driven on the DIO24 outputs
    bool hiLimitTripped_ = false;
    bool doorLocked_ = false;
    double regulatorPsi_ = 0;
    std::array<TcSource, 3> tcSources_;
    HeadContentSource headContent_;
    double expansion_ = 0;       // inch
    double coolantTemp_ = 18;    // the bath's
    double headCoolant_ = 18;    // reaching the head, before the swing
    double coolantSeconds_ = 0;  // plant time the swing runs on
    bool coolantFlowing_ = true;
    std::mt19937 rng_;
    std::normal_distribution<double> noise_;  // standard: scaled by the noise level set
    const Clock* lastClock_ = nullptr;
    qint64 lastMs_ = 0;
};

// The one simulated instrument of the process.
Instrument& TheInstrument();

}  // namespace Sim
