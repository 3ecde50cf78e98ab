/*
 * Builds the simulator's Config by reading Simulator.ini over the struct defaults. Every numeric
 * key goes through Reader::Number, which checks that it parses, is finite, lies in range and,
 * where needed, is whole. A rejected value keeps its default and adds one line to the optional
 * problems list, while a missing key is skipped silently. Some keys depend on values read earlier,
 * such as RA needing Area and the Dio24 check needing MainBoard. ResistanceAt turns a sample's
 * conductivity and loaded thickness into a thermal resistance.
 */
#include "sim/sim_config.h"

#include <cmath>

#include "core/globals.h"
#include "platform/profile.h"

namespace Sim {

namespace {

class Reader {
  public:
    // problems may be null, in which case Problem drops the messages.
    Reader(const QString& file, QStringList* problems) : file_(file), problems_(problems) {}

    // The number under section/key when it is present, finite, within lo..hi and, for
    // whole, a whole number; otherwise nothing, with the reason in problems.
    std::optional<double> Number(const char* section, const char* key, double lo, double hi,
                                 bool whole = false) const {
        const QString text = Profile::GetString(file_, section, key).trimmed();
        // A missing or blank key yields nothing and no problem.
        if (text.isEmpty()) return std::nullopt;
        bool ok = false;
        const double v = text.toDouble(&ok);
        QString why;
        // Text that does not parse gives 0 with ok false, which is finite, so it reaches the "not
        // a number" test.
        if (!std::isfinite(v))  // nan, inf, or too large for a double (1e999)
            why = QStringLiteral("is not a finite number");
        else if (!ok)
            why = QStringLiteral("is not a number");
        else if (v < lo || v > hi)
            why = QStringLiteral("is outside %1 to %2").arg(lo, 0, 'g', 12).arg(hi, 0, 'g', 12);
        else if (whole && v != std::floor(v))
            why = QStringLiteral("is not a whole number");
        if (why.isEmpty()) return v;
        // Produces, for example, "[Sample] Area=0 is outside 0.01 to 100; the default is kept".
        Problem(QStringLiteral("[%1] %2=%3 %4; the default is kept").arg(section, key, text, why));
        return std::nullopt;
    }
    void Read(const char* section, const char* key, double lo, double hi, double& into) const {
        if (auto v = Number(section, key, lo, hi)) into = *v;
    }
    void Read(const char* section, const char* key, int lo, int hi, int& into) const {
        // The cast cannot lose anything, because Number has already required a whole value inside
        // the int bounds.
        if (auto v = Number(section, key, lo, hi, true)) into = static_cast<int>(*v);
    }
    void Read(const char* section, const char* key, bool& into) const {
        // Only 0 or 1 are accepted; text such as "true" is reported as not a number.
        if (auto v = Number(section, key, 0, 1, true)) into = *v != 0;
    }
    void Problem(const QString& text) const {
        if (problems_) problems_->append(text);
    }

    // Text values are trimmed but not checked.
    QString Text(const char* section, const char* key, const QString& def) const {
        return Profile::GetString(file_, section, key, def).trimmed();
    }

  private:
    QString file_;
    QStringList* problems_;
};

}  // namespace

QString ConfigPath() { return gsCommonDataPath + "Simulator.ini"; }

bool IsSimulatedModel(double model) {
    // Exact comparisons, so only these five whole values count.
    return model == 9100 || model == 9101 || model == 9121 || model == 9201 || model == 9221;
}

Config LoadConfig(const QString& iniPath, QStringList* problems) {
    Config c;
    const Reader r(iniPath, problems);
    // Speed must be a whole number from 1 to kMaxSpeed.
    r.Read("Simulator", "Speed", 1, kMaxSpeed, c.speed);

    SampleSpec& s = c.sample;
    r.Read("Sample", "Resistance", 0.0, 1000.0, s.resistance);
    r.Read("Sample", "Thickness", 0.0, 1.0, s.thickness);
    r.Read("Sample", "Area", 0.01, 100.0, s.area);
    r.Read("Sample", "Compressibility", 0.0, 1.0, s.compressibility);
    r.Read("Sample", "ContactResistance", 0.0, 1000.0, s.contactResistance);
    // A material's conductivity takes precedence, then an area-normalised resistance,
    // then the plain one.
    s.conductivity = r.Number("Sample", "Conductivity", 0.001, 5000.0);
    // Area has already been read, so RA is divided by the configured area: 0.265 K·in²/W over
    // 1.327 in² gives about 0.1997 K/W, replacing Resistance.
    if (auto ra = r.Number("Sample", "RA", 0.0, 10000.0)) s.resistance = *ra / s.area;

    Environment& e = c.env;
    r.Read("Environment", "RoomTemp", -20.0, 60.0, e.roomTemp);
    r.Read("Environment", "RoomRH", 0.0, 100.0, e.roomRH);
    r.Read("Environment", "CoolantTemp", -20.0, 100.0, e.coolantTemp);
    r.Read("Environment", "CoolantFlowing", e.coolantFlowing);
    r.Read("Environment", "MoistureRH", 0.0, 100.0, e.moistureRH);

    CoolantSpec& coolant = c.coolant;
    r.Read("Coolant", "Lag", 0.0, 36000.0, coolant.lagS);
    r.Read("Coolant", "Swing", 0.0, 10.0, coolant.swingK);
    r.Read("Coolant", "SwingPeriod", 10.0, 36000.0, coolant.swingPeriodS);

    Faults& f = c.faults;
    r.Read("Faults", "NoChillerReply", f.noChillerReply);
    r.Read("Faults", "HiLimitTrip", f.hiLimitTrip);
    r.Read("Faults", "NoFlow", f.noFlow);
    r.Read("Faults", "DoorOpen", f.doorOpen);
    r.Read("Faults", "DeadTc", 0, 3, f.deadTc);
    r.Read("Faults", "NoAir", f.noAir);
    if (auto v = r.Number("Faults", "MoistureVolts", -10.0, 10.0)) f.moistureVolts = *v;
    f.ambientFault = r.Text("Faults", "AmbientFault", f.ambientFault);

    InstrumentSpec& i = c.instrument;
    // The model must be whole, between 9100 and 9299, and one of the simulated models; modelNamed
    // records that the file chose it.
    if (auto m = r.Number("Instrument", "Model", 9100, 9299, true)) {
        const int model = static_cast<int>(*m);
        if (IsSimulatedModel(model)) {
            i.model = model;
            i.modelNamed = true;
        } else {
            r.Problem(
                QStringLiteral("[Instrument] Model=%1 is not a known model; the default is kept").arg(model));
        }
    }
    r.Read("Instrument", "MainBoard", 0, 10, i.mainBoard);
    r.Read("Instrument", "Dio24Board", -1, 10, i.dio24Board);
    // With the default Dio24Board of 1, setting MainBoard to 1 also turns the DIO24 off here.
    if (i.dio24Board == i.mainBoard) {
        r.Problem(QStringLiteral("[Instrument] Dio24Board is the main board's number; not fitted"));
        i.dio24Board = -1;
    }
    r.Read("Instrument", "SupplyVolts", 0.0, 60.0, i.supplyVolts);
    if (auto v = r.Number("Instrument", "HiLimitTemp", 20.0, 400.0)) i.hiLimitTemp = *v;
    r.Read("Instrument", "AuxHeaterWatts", 0.0, 1000.0, i.auxHeaterWatts);
    r.Read("Instrument", "RegulatorLag", 0.0, 60.0, i.regulatorLagS);
    r.Read("Instrument", "NoiseVolts", 0.0, 1.0, i.noiseVolts);
    // The range covers every 32-bit unsigned seed.
    if (auto seed = r.Number("Instrument", "Seed", 0, 4294967295.0, true))
        i.seed = static_cast<unsigned>(*seed);
    r.Read("Instrument", "HeaterVoltsGain", 0.5, 1.5, i.heaterSense.voltsGain);
    r.Read("Instrument", "HeaterVoltsOffset", -10.0, 10.0, i.heaterSense.voltsOffset);
    r.Read("Instrument", "HeaterAmpsGain", 0.5, 1.5, i.heaterSense.ampsGain);
    r.Read("Instrument", "HeaterAmpsOffset", -2.0, 2.0, i.heaterSense.ampsOffset);

    SensorErrors& x = c.errors;
    // Builds the keys TcSlope1..3 and TcOffset1..3 for the three thermocouples.
    for (int tc = 0; tc < 3; ++tc) {
        const QByteArray n = QByteArray::number(tc + 1);
        r.Read("Errors", ("TcSlope" + n).constData(), -20.0, 20.0, x.tcSlopePercent[size_t(tc)]);
        r.Read("Errors", ("TcOffset" + n).constData(), -20.0, 20.0, x.tcOffset[size_t(tc)]);
    }
    r.Read("Errors", "GaugeOffset", -0.1, 0.1, x.gaugeOffset);
    r.Read("Errors", "GaugeCompliance", -0.001, 0.001, x.gaugeCompliance);
    r.Read("Errors", "GaugeNonlinearity", -1.0, 1.0, x.gaugeNonlinearity);
    r.Read("Errors", "RegulatorSlope", -20.0, 20.0, x.regulatorSlopePercent);

    CalibratorSpec& cal = c.calibrator;
    r.Read("Calibrator", "Type", -1, 3, cal.type);
    r.Read("Calibrator", "ComPort", 0, 255, cal.comPort);
    return c;
}

// With a positive conductivity, the resistance is t/(k·A·0.0254), taking t in inches and A in
// square inches: 0.01 in, k 0.2 and 1.327 in² give about 1.483 K/W. Otherwise the configured
// resistance is used. The contact resistance is added in both cases.
double SampleSpec::ResistanceAt(double loaded) const {
    constexpr double kMetresPerInch = 0.0254;
    // t × 0.0254 m over k × A × 0.0254² m²: one 0.0254 stays below the line.
    const double own =
        conductivity && *conductivity > 0 ? loaded / (*conductivity * area * kMetresPerInch) : resistance;
    return own + contactResistance;
}

}  // namespace Sim
