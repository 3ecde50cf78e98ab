/*
 * Implements the simulated instrument. Board-side calls write the output registers or read volts
 * and line levels, and the reads first bring the thermal plant up to the program clock. SyncLocked
 * turns elapsed clock time into StepLocked calls, which advance the plant, the head's coolant lag,
 * the column's expansion, the pressure regulator and the hi-limit latch in chunks of at most one
 * second. InputsLocked derives the plant's inputs from the output registers and the configuration,
 * and ChannelVoltsLocked turns the plant's state back into channel volts. State sits behind one
 * recursive mutex, except the atomic output registers, which crash-time writes and OutputsNow use
 * without it.
 */
#include "sim/instrument.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/crash_signals.h"
#include "sim/stock_calibration.h"

namespace Sim {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Example with a 120 °C limit: the switch trips at 120 °C and clears only once Tc1 falls below 110
// °C, so between the two it keeps its last state.
constexpr double kHiLimitHysteresis = 10;  // K below the trip temperature before it resets
constexpr double kOpenTcVolts = 9.99;      // an open thermocouple drives its amplifier upscale
// SyncLocked caps each catch-up at this many seconds, so a gap of a day advances the plant by six
// hours only.
constexpr double kMaxCatchUpS = 6 * 3600;  // a longer gap (a suspended machine) is not replayed
// Each chunk recomputes its inputs from the state the chunk before it left, so a trip or a
// regulator change acts within about a second of plant time.
constexpr double kChunkS = 1.0;            // hi-limit, regulator and coolant are updated between chunks
constexpr double kPi = 3.14159265358979323846;

// The heated column between the gauge and the upper test surface: its mean runs 0.02 K
// per heater watt above the surface, and it grows 0.000078 inch per kelvin above the
// temperature of the gauge zero, 0.000033 inch more per kelvin beyond 145 K above it.
constexpr double kColumnKPerWatt = 0.02;
constexpr double kExpansionPerKelvin = 0.000078;
constexpr double kHotExpansionPerKelvin = 0.000033;
constexpr double kHotAboveK = 145;

// A surface test wets the bare surfaces with silicone oil (0.15 W/m·K) where a baseline
// wets them with water (0.6 W/m·K): across the 1.7 µm film between an unworn head's
// lapped surfaces the oil adds 0.010 K/W to their contact.
constexpr double kOilFilmR = 0.010;

// The stock hi-limit switch trips 20 K above the highest core temperature the program
// allows the model line (100 °C on the first, 230 °C on the second).
constexpr double kFirstLineHiLimit = 120;
constexpr double kSecondLineHiLimit = 250;

}  // namespace

// Model numbers of 9200 and above get the second line's drive, heater, limits and resistances; any
// lower number, known or not, gets the first line's.
Instrument::Model Instrument::ModelFor(int model) {
    Model m;
    if (model >= 9200) {
        // Example: 3 V on the drive output gives 3 / 0.75 = 4 A, and at 3.84 Ω the sensed heater
        // voltage is 15.36 V, so 61.44 W.
        m.ampsPerVolt = 1 / 0.75;
        m.heaterOhms = 3.84;
        m.maxAmps = 14;
        m.hiLimitTemp = kSecondLineHiLimit;
        m.plant.r12 = 0.07;
        m.plant.rAmbient = 19;
        m.expansionLagS = 12 * 60;
    } else {
        m.ampsPerVolt = 1;
        // Zero ohms tells HeaterVoltsLocked to report the configured supply voltage instead of
        // amps times ohms.
        m.heaterOhms = 0;
        m.maxAmps = 8;
        m.hiLimitTemp = kFirstLineHiLimit;
        m.plant.r12 = 0.04;
        m.plant.rAmbient = 20;
        m.expansionLagS = 9 * 60;
    }
    // The plate-to-coolant resistance is 0.075 K/W without a sample on every model.
    m.plant.r30 = model == 9100 ? 0.012 : 0.05;
    // The head's share is whatever remains of 0.075: 0.063 K/W on model 9100 and 0.025 K/W on
    // every other model.
    m.plant.r23Head = 0.075 - m.plant.r30;
    return m;
}

// Runs Configure with a default Config, so the instrument starts with its outputs off and the
// plant at rest.
Instrument::Instrument() { Configure(Config()); }

void Instrument::Configure(const Config& c) {
    Lock lock(mutex_);
    config_ = c;
    model_ = ModelFor(c.instrument.model);
    plant_ = ThermalPlant(model_.plant);
    mainBoard_ = c.instrument.mainBoard;
    dio24Board_ = c.instrument.dio24Board;
    // The board layer compares this count with its own copy and clears its registers on its next
    // call after a change.
    ++generation_;
    // Outputs are zeroed before SettleLocked, so the plant settles with the heater and the aux
    // heater off and the regulator vented.
    analogOut_[0] = analogOut_[1] = 0;
    auxDriven_ = 0;
    dio24Driven_ = 0;
    stageOn_ = false;
    hiLimitTripped_ = doorLocked_ = false;
    regulatorPsi_ = 0;
    tcSources_ = {};
    headContent_ = nullptr;
    coolantTemp_ = headCoolant_ = c.env.coolantTemp;
    coolantSeconds_ = 0;
    coolantFlowing_ = c.env.coolantFlowing;
    // Reseeding the generator and resetting the distribution make a configuration's noise repeat
    // from the same seed.
    rng_.seed(c.instrument.seed);
    noise_.reset();
    SettleLocked();
    // Time counts from now on the program's clock.
    lastClock_ = &AppClock();
    lastMs_ = lastClock_->MonotonicMs();
}

void Instrument::SetModel(int model) {
    Lock lock(mutex_);
    // Returning early on the same model keeps the present temperatures instead of resettling them.
    if (model == config_.instrument.model) return;
    config_.instrument.model = model;
    model_ = ModelFor(model);
    plant_ = ThermalPlant(model_.plant);
    SettleLocked();
}

// The head at rest with the present outputs: the plant settled, the column grown to match.
void Instrument::SettleLocked() {
    // The steady state and the expansion target use the same inputs, so the column's growth
    // matches the temperatures just set.
    const PlantInputs in = InputsLocked();
    plant_.SetTemps(plant_.SteadyState(in));
    expansion_ = ExpansionTargetLocked(in);
}

void Instrument::SetErrors(const SensorErrors& e) {
    Lock lock(mutex_);
    config_.errors = e;
}

void Instrument::SetTcSource(int tc, TcSource celsius) {
    Lock lock(mutex_);
    if (tc >= 1 && tc <= 3) tcSources_[size_t(tc - 1)] = std::move(celsius);
}

Config Instrument::config() const {
    Lock lock(mutex_);
    return config_;
}

PlantParams Instrument::plantParams() const {
    Lock lock(mutex_);
    return plant_.params();
}

double Instrument::HiLimitTemp() const {
    Lock lock(mutex_);
    return HiLimitLocked();
}

double Instrument::HiLimitLocked() const {
    return config_.instrument.hiLimitTemp.value_or(model_.hiLimitTemp);
}

int Instrument::Generation() const { return generation_; }
int Instrument::MainBoard() const { return mainBoard_; }
int Instrument::Dio24Board() const { return dio24Board_; }

void Instrument::SetSample(const SampleSpec& s) {
    Lock lock(mutex_);
    config_.sample = s;
}

void Instrument::SetHeadContent(HeadContentSource content) {
    Lock lock(mutex_);
    // Syncing first makes the time up to now count with the old head content; the new source only
    // affects the steps after this call.
    SyncLocked(AppClock());
    headContent_ = std::move(content);
}

void Instrument::SetFaults(const Faults& f) {
    Lock lock(mutex_);
    config_.faults = f;
}

void Instrument::SetRoomTemp(double celsius) {
    Lock lock(mutex_);
    config_.env.roomTemp = celsius;
}

void Instrument::SetMoistureRH(double percent) {
    Lock lock(mutex_);
    config_.env.moistureRH = percent;
}

void Instrument::SetSupplyVolts(double volts) {
    Lock lock(mutex_);
    // As with the head content, the elapsed time is first run at the old supply voltage.
    SyncLocked(AppClock());
    config_.instrument.supplyVolts = volts;
}

void Instrument::SetHeaterSenseErrors(const HeaterSenseErrors& errors) {
    Lock lock(mutex_);
    // Elapsed time is first run with the old sense errors, which matters only for the heater
    // current they would not change anyway, but keeps the order of the other syncing setters.
    SyncLocked(AppClock());
    config_.instrument.heaterSense = errors;
}

void Instrument::SetNoiseVolts(double volts) {
    Lock lock(mutex_);
    config_.instrument.noiseVolts = volts;
}

void Instrument::SetCoolantTemp(double celsius) {
    Lock lock(mutex_);
    // Only the bath moves; with a coolant lag, headCoolant_ then approaches it chunk by chunk in
    // StepLocked.
    coolantTemp_ = celsius;
}

void Instrument::SetCoolant(const CoolantSpec& c) {
    Lock lock(mutex_);
    // The head's coolant starts at c.from when it is given. Otherwise it keeps its present value
    // if the old spec had a lag, because headCoolant_ was being tracked. Without a lag it jumps to
    // the bath temperature, which is what the head was seeing.
    headCoolant_ = c.from.value_or(config_.coolant.lagS > 0 ? headCoolant_ : coolantTemp_);
    config_.coolant = c;
    // A warm start: the head has stood at the coolant it starts from.
    if (c.from) SettleLocked();
}

void Instrument::SetCoolantFlowing(bool flowing) {
    Lock lock(mutex_);
    coolantFlowing_ = flowing;
}

// ---- Time ----

void Instrument::FollowClock(VirtualClock& clock) {
    clock.AddListener([this, &clock](qint64) {
        // Ticks of a virtual clock that is no longer the program's clock are ignored, so only the
        // clock in use moves the plant.
        if (&AppClock() != &clock) return;
        Lock lock(mutex_);
        SyncLocked(clock);
    });
}

void Instrument::Sync() {
    Lock lock(mutex_);
    SyncLocked(AppClock());
}

void Instrument::SyncLocked(const Clock& clock) {
    const qint64 now = clock.MonotonicMs();
    // A new clock (or one that went back) only sets where time is counted from.
    if (&clock != lastClock_ || now < lastMs_) {
        lastClock_ = &clock;
        lastMs_ = now;
        return;
    }
    // Example: lastMs_ 1000 and now 3500 give 2.5 s, which StepLocked runs as chunks of 1, 1 and
    // 0.5 s.
    const double seconds = (now - lastMs_) / 1000.0;
    lastMs_ = now;
    StepLocked(std::min(seconds, kMaxCatchUpS));
}

void Instrument::ForgetClock() {
    Lock lock(mutex_);
    // A null clock never matches, so the next SyncLocked only records its clock and time and steps
    // nothing.
    lastClock_ = nullptr;
}

void Instrument::Advance(double seconds) {
    Lock lock(mutex_);
    // Steps without touching lastMs_, so a later Sync still counts clock time from its own last
    // look.
    StepLocked(seconds);
}

void Instrument::StepLocked(double seconds) {
    while (seconds > 0) {
        const double dt = std::min(seconds, kChunkS);
        seconds -= dt;
        // Inputs are recomputed each chunk, since the heater current, the regulator pressure and
        // the sample thickness may have changed in the previous one.
        const PlantInputs in = InputsLocked();
        plant_.Step(dt, in);
        const CoolantSpec& coolant = config_.coolant;
        // This is a first-order lag toward the bath: after one lag time about 37 percent of the
        // difference remains. Without a lag, headCoolant_ is left as it was.
        if (coolant.lagS > 0)
            headCoolant_ = coolantTemp_ + (headCoolant_ - coolantTemp_) * std::exp(-dt / coolant.lagS);
        // This is counted even without a swing, so a swing set later starts from the accumulated
        // plant time.
        coolantSeconds_ += dt;
        const double grown = ExpansionTargetLocked(in);
        // The expansion follows its target with the model's time constant, 12 minutes on the
        // second line and 9 on the first.
        expansion_ = grown + (expansion_ - grown) * std::exp(-dt / model_.expansionLagS);

        // With the noAir fault the regulator heads for zero whatever is commanded. Otherwise
        // analog output 1, clamped to 0..5 V, is scaled to full-scale psi. It is then passed back
        // through the stock calibration's command conversion and the configured slope error, and
        // clamped to the regulator's range.
        const double psiTarget = config_.faults.noAir ? 0.0 : [&] {
            const Calibration& k = StockCalibration(config_.instrument.model);
            const double commanded =
                (std::clamp(analogOut_[1].load(), 0.0, 5.0) * kRegulatorFullScalePsi / 5 - k.pcomOffset) /
                k.pcomSlope * (1 + config_.errors.regulatorSlopePercent / 100);
            return std::clamp(commanded, 0.0, kRegulatorFullScalePsi);
        }();
        const double lag = config_.instrument.regulatorLagS;
        // A lag of zero or less makes the regulator reach its target within the chunk.
        regulatorPsi_ = lag > 0 ? psiTarget + (regulatorPsi_ - psiTarget) * std::exp(-dt / lag) : psiTarget;

        const double t1 = plant_.temps()[0];
        // This is checked after the plant step, so a trip cuts the heater current from the next
        // chunk onward.
        if (t1 >= HiLimitLocked())
            hiLimitTripped_ = true;
        else if (t1 < HiLimitLocked() - kHiLimitHysteresis)
            hiLimitTripped_ = false;
    }
}

// ---- Physics ----

double Instrument::HeaterAmpsLocked() const {
    // No current flows unless the power stage is closed, nor while the hi-limit is latched or the
    // trip fault is set.
    if (!stageOn_ || hiLimitTripped_ || config_.faults.hiLimitTrip) return 0;
    // Example on the first line: 5 V gives 5 A, 10 V asks for 10 A and is held at the 8 A maximum,
    // and negative drive gives 0.
    return std::clamp(analogOut_[0].load() * model_.ampsPerVolt, 0.0, model_.maxAmps);
}

double Instrument::HeaterVoltsLocked() const {
    if (model_.heaterOhms > 0) return HeaterAmpsLocked() * model_.heaterOhms;
    return config_.instrument.supplyVolts;
}

PlantInputs Instrument::InputsLocked() const {
    PlantInputs in;
    in.heaterWatts = HeaterAmpsLocked() * HeaterVoltsLocked();
    // The auxiliary heater draws its configured watts only while the heaters line is driven high.
    in.auxWatts = (auxDriven_ >> kHeatersLine) & 1 ? config_.instrument.auxHeaterWatts : 0;
    const HeadContent content = ContentLocked();
    // Water adds no resistance between the surfaces. Oil adds the film's resistance, and the
    // sample adds its resistance at the loaded thickness.
    in.sampleR = content == HeadContent::Sample        ? config_.sample.ResistanceAt(ThicknessLocked())
                 : content == HeadContent::SiliconeOil ? kOilFilmR
                                                       : 0;
    in.roomTemp = config_.env.roomTemp;
    const CoolantSpec& coolant = config_.coolant;
    // Without a lag the head sees the bath directly, and headCoolant_ is not used.
    in.coolantTemp = coolant.lagS > 0 ? headCoolant_ : coolantTemp_;
    // Example: a 0.5 K swing over 600 s adds +0.5 K at 150 s of plant time and -0.5 K at 450 s.
    if (coolant.swingK > 0)
        in.coolantTemp += coolant.swingK * std::sin(2 * kPi * coolantSeconds_ / coolant.swingPeriodS);
    // The noFlow fault stops the flow the plant sees as well as raising the no-flow line.
    in.coolantFlowing = coolantFlowing_ && !config_.faults.noFlow;
    return in;
}

Instrument::HeadContent Instrument::ContentLocked() const {
    // Without a content source the sample is taken to be in place.
    return headContent_ ? headContent_() : HeadContent::Sample;
}

double Instrument::ThicknessLocked() const {
    if (ContentLocked() != HeadContent::Sample) return 0;
    const SampleSpec& s = config_.sample;
    // Example: 0.1 inch with compressibility 0.001 per psi at 50 psi gives 0.1 × 0.95 = 0.095
    // inch. Compression never takes the thickness below zero.
    return s.thickness * std::max(0.0, 1 - s.compressibility * regulatorPsi_);
}

double Instrument::ExpansionTargetLocked(const PlantInputs& in) const {
    const double column = plant_.temps()[1] + kColumnKPerWatt * in.heaterWatts;
    const double dT = column - StockCalibration(config_.instrument.model).gaugeNullTemp;
    // Example, taking a gauge zero of 25 °C: plant temperature 1 at 100 °C with 50 W gives a 101
    // °C column, so dT is 76 K and the growth 0.005928 inch. At dT 200 K the part beyond 145 K
    // adds 55 × 0.000033, for 0.017415 inch.
    return dT * kExpansionPerKelvin + std::max(0.0, dT - kHotAboveK) * kHotExpansionPerKelvin;
}

double Instrument::ChannelVoltsLocked(int channel) const {
    const Calibration& k = StockCalibration(config_.instrument.model);
    const HeaterSenseErrors& sense = config_.instrument.heaterSense;
    const auto& t = plant_.temps();
    switch (channel) {
        case 0:
            // A fixed moisture voltage from the faults replaces the sensor reading.
            if (config_.faults.moistureVolts) return *config_.faults.moistureVolts;
            // Example: 50 %RH gives 5 × (0.3185 + 0.1515) = 2.35 V.
            return 5 * (config_.env.moistureRH / 157 + 0.1515);
        case 1:
            // The sensed volts and amps carry the configured gain and offset errors before the
            // stock calibration's scale is inverted.
            return (HeaterVoltsLocked() * sense.voltsGain + sense.voltsOffset) / k.scale[1];
        case 2:
            return (HeaterAmpsLocked() * sense.ampsGain + sense.ampsOffset) / k.scale[2];
        case 3:
        case 4:
        case 5: {
            // The dead-thermocouple fault counts inputs from 1, so channel 3 is input 1. An open
            // input reads a fixed upscale voltage whatever its temperature.
            if (config_.faults.deadTc == channel - 2) return kOpenTcVolts;
            const size_t tc = size_t(channel - 3);
            // A source that returns nothing, or no source at all, leaves the input on the plant
            // temperature.
            const double celsius = (tcSources_[tc] ? tcSources_[tc]() : std::nullopt).value_or(t[tc]);
            // The slope error is in percent: 2 % turns 100 °C into 102 °C before the offset is
            // added, and the stock conversion is then inverted.
            const double reads =
                celsius * (1 + config_.errors.tcSlopePercent[tc] / 100) + config_.errors.tcOffset[tc];
            return (reads - k.scale[channel + 6]) / k.scale[channel];
        }
        case 6:
            // The pressure feedback maps zero to full scale onto 1..5 V, after inverting the stock
            // calibration's feedback conversion.
            return 1 + 4 * ((regulatorPsi_ - k.pfbakOffset) / k.pfbakSlope) / kRegulatorFullScalePsi;
        case 7: {
            const SensorErrors& e = config_.errors;
            const double x = ThicknessLocked();
            // The gauge sees the loaded thickness with its nonlinearity, offset and
            // load-compliance errors, plus the column's expansion. The stock calibration's
            // conversion is then inverted.
            const double gauged = x + e.gaugeNonlinearity * x * x + e.gaugeOffset +
                                  k.cylinderArea * regulatorPsi_ * e.gaugeCompliance + expansion_;
            return (gauged + k.scale[13] + k.cylinderArea * regulatorPsi_ * k.scale[14]) / k.scale[12];
        }
        default:
            // Channels outside 0..7 read 0 V.
            return 0;
    }
}

// ---- Board side ----

void Instrument::SyncBeforeAWrite() {
    // During a crash, Sync would need the lock another thread may hold forever, so writes then
    // land without moving the plant.
    if (!CrashSignals::Crashing()) Sync();
}

void Instrument::SetAnalogOut(int channel, double volts) {
    // Writes to other channels are dropped without effect.
    if (channel != 0 && channel != 1) return;
    SyncBeforeAWrite();
    analogOut_[channel] = volts;
}

void Instrument::DriveAuxLine(int bit, bool level) {
    if (bit < 0 || bit > 7) return;
    SyncBeforeAWrite();
    const uint8_t mask = uint8_t(1u << bit);
    // fetch_or and fetch_and return the old bits. Applying the mask again gives the register as it
    // now stands, without a second load another writer could change.
    const uint8_t driven =
        level ? (auxDriven_.fetch_or(mask) | mask) : (auxDriven_.fetch_and(uint8_t(~mask)) & ~mask);
    // The power stage closes when B comes on while A pre-charges it, and opens with B.
    const bool a = (driven >> kStageA) & 1;
    const bool b = (driven >> kStageB) & 1;
    // Example: A high then B high closes the stage, and dropping A keeps it closed. Dropping B
    // opens it. Raising B while A is low leaves the stage as it was.
    if (!b)
        stageOn_ = false;
    else if (a)
        stageOn_ = true;
}

// Reads only atomics, so it neither blocks nor syncs.
Instrument::Outputs Instrument::OutputsNow() const { return {analogOut_[0], auxDriven_, stageOn_}; }

bool Instrument::AuxLevelLocked(int bit) const {
    const double t1 = plant_.temps()[0];
    switch (bit) {
        case kHiLimitTripped:
            return hiLimitTripped_ || config_.faults.hiLimitTrip;
        case kHiLimitClear:
            // This line is computed from the temperature, not the latch. Example with a 120 °C
            // limit: at 115 °C it reads low whether or not the switch has tripped, and it goes
            // high only below 110 °C, where the latch also clears.
            return t1 < HiLimitLocked() - kHiLimitHysteresis;
        case kNoFlow:
            // The no-flow line follows the coolant setting and the fault directly.
            return !coolantFlowing_ || config_.faults.noFlow;
        default:
            return (auxDriven_ >> bit) & 1;
    }
}

bool Instrument::AuxLineLevel(int bit) {
    Lock lock(mutex_);
    SyncLocked(AppClock());
    return AuxLevelLocked(bit);
}

void Instrument::DriveDio24Line(int bit, bool level) {
    Lock lock(mutex_);
    if (bit < 0 || bit > 23) return;
    // The strobe's old level is read before the update, so only a rising edge latches the lock.
    // The drive bit must therefore be set before the strobe rises, and changing it while the
    // strobe stays high does nothing.
    const bool strobeWas = (dio24Driven_ >> kLockStrobeBit) & 1;
    dio24Driven_ = level ? dio24Driven_ | (1u << bit) : dio24Driven_ & ~(1u << bit);
    // The lock takes the drive bit's state on the strobe's rising edge.
    if (bit == kLockStrobeBit && level && !strobeWas) doorLocked_ = (dio24Driven_ >> kLockDriveBit) & 1;
}

bool Instrument::Dio24LineLevel(int bit) {
    Lock lock(mutex_);
    // The door latch reads high unless the doorOpen fault is set.
    if (bit == kDoorLatchBit) return !config_.faults.doorOpen;
    if (bit >= 8 && bit <= 15) return true;  // unused inputs float high
    // Port A and port C lines read back what was driven on them.
    return (dio24Driven_ >> bit) & 1;
}

double Instrument::ChannelVolts(int channel) {
    Lock lock(mutex_);
    SyncLocked(AppClock());
    return ChannelVoltsLocked(channel);
}

double Instrument::SampleVolts(int channel) {
    Lock lock(mutex_);
    SyncLocked(AppClock());
    // Zero-mean noise of the level set on every sample; none takes no draw (a normal
    // distribution needs a spread above 0).
    const double spread = config_.instrument.noiseVolts;
    // Noise is drawn per call, so each sample of a scan gets its own draw from the seeded
    // generator.
    return ChannelVoltsLocked(channel) + (spread > 0 ? spread * noise_(rng_) : 0.0);
}

Instrument::State Instrument::Now() {
    Lock lock(mutex_);
    SyncLocked(AppClock());
    const auto& t = plant_.temps();
    const PlantInputs in = InputsLocked();
    State s;
    s.tc1 = t[0];
    s.tc2 = t[1];
    s.tc3 = t[2];
    s.coolantTemp = in.coolantTemp;
    s.coolantFlowing = in.coolantFlowing;
    s.heaterAmps = HeaterAmpsLocked();
    s.heaterVolts = HeaterVoltsLocked();
    s.heaterWatts = in.heaterWatts;
    s.auxWatts = in.auxWatts;
    s.regulatorPsi = regulatorPsi_;
    s.thickness = ThicknessLocked();
    s.sampleResistance = in.sampleR;
    s.expansion = expansion_;
    s.stageOn = stageOn_;
    // The tripped state is read through the line logic, so the trip fault shows as tripped even
    // while the latch is clear.
    s.hiLimitTripped = AuxLevelLocked(kHiLimitTripped);
    s.doorLocked = doorLocked_;
    s.coolantWatts = plant_.CoolantWatts(in);
    s.analogOut[0] = analogOut_[0];
    s.analogOut[1] = analogOut_[1];
    return s;
}

ThermalPlant::Temps Instrument::SteadyState() {
    Lock lock(mutex_);
    SyncLocked(AppClock());
    // Only reports the steady state; unlike SettleLocked, it leaves the plant where it is.
    return plant_.SteadyState(InputsLocked());
}

Instrument& TheInstrument() {
    // Built on first use; its constructor runs Configure with a default Config.
    static Instrument instrument;
    return instrument;
}

}  // namespace Sim
