#include "sequencer/results.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <type_traits>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/convergence.h"
#include "sequencer/result_math.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/targets.h"

namespace {

float Area() {
    return ResultMath::AreaInUse(static_cast<float>(SysParamNum(kSp_TestSampleArea)), gbEnglishUnits);
}

QString Description(const std::exception& e) {
    if (const auto* err = dynamic_cast<const OrvalisError*>(&e)) return err->Description();
    return QString::fromUtf8(e.what());
}

// The accuracy estimate of the result texts: none outside a test. With storedHeat it holds the
// heat the heated column still stores or gives up.
float ShownUncertainty(bool storedHeat = true) {
    if (gTestState < -1) return 0;
    float u = modUtils::KUncertainty(gFinalR, gPowerReadings[modUtils::GetTestStage() + 1]);
    if (u >= 0.1f) u += gConvergence + (storedHeat ? modControl::StoredHeatShare() : 0.0f);
    return u;
}

}  // namespace

namespace modControl {

float InterfaceRTerm() { return gBaselineTable[1][2]; }

float CalcFinalR(bool storeRA) {
    try {
        const float area = Area();
        const short s = modUtils::GetTestStage();
        const float heatLoss = modUtils::HeatLossTerm();
        const float ra = ResultMath::SampleRA(gReadings[2][s] - gReadings[3][s], area, gPowerReadings[5],
                                              heatLoss, InterfaceRTerm());
        const float r = ra / area;
        if (storeRA) gFinalRA = ra;
        if (gTestState == 5)
            gCalcRestimates = "," + Vb::Format(modUtils::HeatLossTerm(), "0.00") + "," +
                              Vb::Format(InterfaceRTerm(), "0.000") + "," + Vb::Format(gChillerSetPt, "#");
        return r;
    } catch (const std::exception& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modControl.CalcFinalR"), Description(e));
        return 0;
    }
}

QString GetCalcRestimates() { return gCalcRestimates; }

namespace {
std::optional<ReadingsOfTheLastTick::Readings> gLastTickReadings;
void ResetLastTickReadings() { gLastTickReadings.reset(); }
// The reset above is the one place that states the start value; it is given at load.
[[maybe_unused]] const bool kLastTickStart = RegisterGlobals(&ResetLastTickReadings);

ReadingsOfTheLastTick::Readings ReadingsNow() { return {gReadings, gVIReadings, gPowerReadings}; }
void UseReadings(const ReadingsOfTheLastTick::Readings& r) {
    gReadings = r.temperatures;
    gVIReadings = r.heater;
    gPowerReadings = r.power;
}
}  // namespace

void NoteReadingsOfTheTick() { gLastTickReadings = ReadingsNow(); }

ReadingsOfTheLastTick::ReadingsOfTheLastTick() : own_(ReadingsNow()) {
    if (gLastTickReadings) UseReadings(*gLastTickReadings);
}

ReadingsOfTheLastTick::~ReadingsOfTheLastTick() { UseReadings(own_); }

QString GetSampleTempText(short tenths, bool storeRA, bool log) {
    if (gbBaseLineTest) return QString();
    const QString format = tenths != 0 ? QStringLiteral("#.0") : QStringLiteral("#");
    const float r = CalcFinalR(storeRA);
    const float heatLoss = modUtils::HeatLossTerm();
    const short s = modUtils::GetTestStage();
    const float ts = ResultMath::MidSampleTemp(gReadings[2][s], r, gConst[22], gPowerReadings[5], heatLoss);
    if (log)
        modFileUtils::TestLog(modFileUtils::kTl_Elapsed,
                              "SampTemp from NewTc1TargetTemp: " + Vb::Format(gReadings[2][s], "0.00") +
                                  " / " + Vb::Format(r, "0.000") + " / " +
                                  Vb::Format(gPowerReadings[5], "0.0"));
    return Vb::Format(ts, format);
}

namespace {
// Windows the averaging may run after its first: a stack that settles does so within a few of its
// time constants, which they span, so one that still moves after them is not settling.
constexpr int kWindowsAfterTheFirst = 5;
// A window waits for the convergence figure at most this many of its lengths.
constexpr int kWindowLengthsForConvergence = 5;
// What one window's drift says of what is still to come: a stack settling with a time constant of
// several windows (a high resistance, the heater near its floor) has several times that drift
// still to go, so a window holds still only within this fraction of what the accuracy allows.
constexpr float kWindowsToSettle = 4;

// The stored heat is judged over a minute at least: over a few seconds the noise of the
// thermocouples' means would look like a drift.
constexpr int kStoredHeatSeconds = 60;

// The averaging's readings summed from its first window on. A stack that follows a swinging
// coolant moves R through every window, yet the mean over several windows is off only by the heat
// the column stored or gave up over all of them together, which the swing's turns cancel.
struct Span {
    ReadingsOfTheLastTick::Readings sum{};
    int ticks = 0;
    float tc1 = 0, tc2 = 0;        // the heated column's temperatures as it began
    int startSec = 0;              // test seconds as it began
    std::optional<float> rBefore;  // R of its means as the window before ended
    float r = 0;                   // ... and as this one ended
    float stored = 0;              // the stored heat's share over the whole span
    bool settled = false;          // the averaging settled on its means
};

struct Averaging {
    bool begun = false;          // BeginAveraging has run
    std::optional<float> first;  // the window's first result
    float tc1 = 0, tc2 = 0;      // ... and the heated column's temperatures with it
    float stored = 0;            // StoredHeatShare
    float storedBefore = 0;      // ... as the window before ended
    int windows = 0;             // windows begun
    int startSec = 0;            // test seconds as the averaging began
    int windowStartSec = 0;      // ... and as this window began
    Span span;
};
Averaging gAveraging;
void ResetAveraging() { gAveraging = {}; }
// The reset above is the one place that states the start value; it is given at load.
[[maybe_unused]] const bool kAveragingStart = RegisterGlobals(&ResetAveraging);

// Judged on the whole stack, the instrument's own surfaces with the sample: what settles is
// the stack, and a small sample's own share of it would make noise look like a drift.
float Stack(float r) { return r + InterfaceRTerm() / Area(); }

// Test seconds of one window: the final stage's length (FinalStageDeadline).
int WindowSeconds() { return gbPCMTest ? 2 * gStage4Time : gStage4Time; }

// A window's length from now.
void SetWindowDeadline() { gStage4Deadline = static_cast<int32_t>(Vb::RoundHalfEven(FinalStageDeadline())); }

// The window's first result, with the temperatures the column's stored heat is judged from.
void NoteFirst(float r) {
    gAveraging.first = r;
    const short s = modUtils::GetTestStage();
    gAveraging.tc1 = gReadings[1][s];
    gAveraging.tc2 = gReadings[2][s];
}

// The heater's net power by the given row of its readings: less the heat lost to the room. Nothing
// where that loss cannot be worked out: the result's own reckoning tells why.
std::optional<float> NetPower(size_t row) {
    try {
        return gPowerReadings[row] - modUtils::HeatLossTerm();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The heat the heated column has taken up since the heater came on for this step of the test: the
// heater's net power, less what passed through the sample and the lower surface (Tc2 - Tc3 over
// the stack's resistance), went into the heater block and the upper surface as they warmed.
struct ColumnHeat {
    bool on = false;
    int lastSec = 0;
    float tc1 = 0;           // the heater block as the heater came on
    double heatIn = 0;       // J, the heater's net power
    double dropSeconds = 0;  // K s, Tc2 - Tc3
};
ColumnHeat gColumnHeat;
void ResetColumnHeat() { gColumnHeat = {}; }
// The reset above is the one place that states the start value; it is given at load.
[[maybe_unused]] const bool kColumnHeatStart = RegisterGlobals(&ResetColumnHeat);

// A warm-up this small says too little of the capacity, K.
constexpr float kLeastWarmUp = 5;
// What the stack's resistance may be off by, as the heat through it is reckoned from it.
constexpr float kStackRError = 0.02f;
// The capacity taken is the one the warm-up shows with this margin.
constexpr float kCapacityMargin = 1.5f;

}  // namespace

// The heated column's heat capacity, J/K. The model's constants bound it: the stack settles with
// the model's time constant through the heater block, the upper surface, a sample and the lower
// surface to the coolant, at least the bare head's resistance, so its capacity is no more than the
// time constant over that. Where this step's warm-up shows it (warmed far enough, the heat through
// the stack known well enough), the capacity it shows, with a margin, is taken below the bound.
float ColumnCapacity() {
    const float bound = Convergence::TimeConstant(gConst[6]) / (gConst[21] + gConst[23]);
    if (!gColumnHeat.on) return bound;
    const float warmed = gReadings[1][2] - gColumnHeat.tc1;
    const float net = NetPower(5).value_or(0);
    const short s = modUtils::GetTestStage();
    const float stackR = net > 0 ? (gReadings[2][s] - gReadings[3][s]) / net : 0;
    if (!(warmed >= kLeastWarmUp) || !(stackR > 0)) return bound;
    const double through = gColumnHeat.dropSeconds / stackR;
    const double shown = (gColumnHeat.heatIn - through) / warmed;
    const double uncertain = kStackRError * std::fabs(through) / warmed;
    if (!(shown > 0) || uncertain > 0.2 * shown) return bound;
    return std::min(bound, float(kCapacityMargin * shown));
}

namespace {
// Percent of netPower the heated column stored or gave up since the test second sinceSec, Tc1 and
// Tc2 having moved by dT1 and dT2 (over a minute at least).
float StoredHeatSince(float dT1, float dT2, int sinceSec, float netPower) {
    return ResultMath::StoredHeat(ColumnCapacity(), dT1, dT2,
                                  float(std::max(gElapsedSec - sinceSec, kStoredHeatSeconds)), netPower);
}

void NoteStoredHeat() {
    const short s = modUtils::GetTestStage();
    const int seconds = gElapsedSec - gAveraging.windowStartSec;
    const float stored =
        StoredHeatSince(gReadings[1][s] - gAveraging.tc1, gReadings[2][s] - gAveraging.tc2,
                        gAveraging.windowStartSec, gPowerReadings[5] - modUtils::HeatLossTerm());
    // Until its minute has run, a window's own figure understates: the last window's still holds.
    gAveraging.stored = seconds < kStoredHeatSeconds ? std::max(stored, gAveraging.storedBefore) : stored;
}

template <typename Array, typename F>
void EachElement(Array& a, const Array& b, F f) {
    for (size_t i = 0; i < a.size(); ++i) {
        if constexpr (std::is_arithmetic_v<typename Array::value_type>)
            f(a[i], b[i]);
        else
            EachElement(a[i], b[i], f);
    }
}

void AddToSpan() {
    if (gAveraging.windows == 0) return;
    Span& span = gAveraging.span;
    if (span.ticks == 0) {
        const short s = modUtils::GetTestStage();
        span.tc1 = gReadings[1][s];
        span.tc2 = gReadings[2][s];
        span.startSec = gElapsedSec;
    }
    const ReadingsOfTheLastTick::Readings now = ReadingsNow();
    const auto add = [](float& sum, float v) { sum += v; };
    EachElement(span.sum.temperatures, now.temperatures, add);
    EachElement(span.sum.heater, now.heater, add);
    EachElement(span.sum.power, now.power, add);
    ++span.ticks;
}

ReadingsOfTheLastTick::Readings SpanMeans() {
    ReadingsOfTheLastTick::Readings mean = gAveraging.span.sum;
    const float n = float(std::max(gAveraging.span.ticks, 1));
    const auto divide = [n](float& m, float) { m /= n; };
    EachElement(mean.temperatures, mean.temperatures, divide);
    EachElement(mean.heater, mean.heater, divide);
    EachElement(mean.power, mean.power, divide);
    return mean;
}

// As a window ends: R of the span's means, and the heat the column stored or gave up over it.
void NoteSpanAtWindowEnd() {
    Span& span = gAveraging.span;
    if (span.ticks == 0) return;
    const short s = modUtils::GetTestStage();
    const float dT1 = gReadings[1][s] - span.tc1, dT2 = gReadings[2][s] - span.tc2;
    // Nothing below throws: the tick's own readings come back at the end.
    const ReadingsOfTheLastTick::Readings own = ReadingsNow();
    UseReadings(SpanMeans());
    if (span.r != 0) span.rBefore = span.r;
    span.r = CalcFinalR(false);
    span.stored = StoredHeatSince(dT1, dT2, span.startSec, NetPower(5).value_or(0));
    UseReadings(own);
}

void BeginWindow(float r) {
    NoteFirst(r);
    gAveraging.storedBefore = gAveraging.stored;
    ++gAveraging.windows;
    gAveraging.windowStartSec = gElapsedSec;
    SetWindowDeadline();
}

// The result boxes' texts of the last result the test saved, with its duration.
struct ShownResult {
    std::array<QString, 3> boxes;  // 6, 7 and 8
    QString convergence;
    QString duration;
};
ShownResult gLastSavedShown;
// The results the test has saved since its start: loops, continuous results and batch steps alike.
int gResultsSaved = 0;
void ResetLastSavedShown() {
    gLastSavedShown = {};
    gResultsSaved = 0;
}
// The reset above is the one place that states the start value; it is given at load.
[[maybe_unused]] const bool kLastSavedShownStart = RegisterGlobals(&ResetLastSavedShown);
constexpr std::array<int, 3> kResultBoxes{6, 7, 8};
}  // namespace

void NoteColumnHeat() {
    const bool heating =
        gTestState == 1 || gTestState == 2 || gTestState == 20 || gTestState == 3 || gTestState == 4;
    if (!heating || gbBaseLineTest) {
        gColumnHeat.on = false;
        return;
    }
    if (!gColumnHeat.on) {
        gColumnHeat = {true, gElapsedSec, gReadings[1][2], 0, 0};
        return;
    }
    const int seconds = gElapsedSec - gColumnHeat.lastSec;
    if (seconds <= 0) return;
    const std::optional<float> net = NetPower(2);
    if (!net) {
        gColumnHeat.on = false;  // the warm-up is reckoned afresh from readings that can be
        return;
    }
    gColumnHeat.lastSec = gElapsedSec;
    gColumnHeat.heatIn += double(*net) * seconds;
    gColumnHeat.dropSeconds += double(gReadings[2][2] - gReadings[3][2]) * seconds;
}

// An averaging that no search began keeps the deadline it was given.
void NoteAveragedR(float r) {
    if (gAveraging.first)
        NoteStoredHeat();
    else if (gAveraging.begun)
        BeginWindow(r);
    else
        NoteFirst(r);
    AddToSpan();
}

float WindowsMeanDrift() {
    const Span& span = gAveraging.span;
    return span.rBefore ? ResultMath::Drift(Stack(*span.rBefore), Stack(span.r)) : 0.0f;
}

bool SettleOnWindowsMeans() {
    NoteSpanAtWindowEnd();
    Span& span = gAveraging.span;
    if (!span.rBefore) return false;
    if (!(WindowsMeanDrift() <= AveragingDriftLimit() && span.stored <= StoredHeatLimit())) return false;
    span.settled = true;
    gAveraging.stored = span.stored;
    const SettledReadings means;
    gFinalR = CalcFinalR(true);
    return true;
}

float WindowsMeansStoredHeat() { return gAveraging.span.stored; }

int WindowsMeansSeconds() { return gAveraging.span.ticks > 0 ? gElapsedSec - gAveraging.span.startSec : 0; }

SettledReadings::SettledReadings() {
    if (!gAveraging.span.settled) return;
    own_ = ReadingsNow();
    UseReadings(SpanMeans());
}

SettledReadings::~SettledReadings() {
    if (own_) UseReadings(*own_);
}

void ResultTaken() { gAveraging.span.settled = false; }

void BeginAveraging() {
    gAveraging = {};
    gAveraging.begun = true;
    gAveraging.startSec = gAveraging.windowStartSec = gElapsedSec;
    SetWindowDeadline();  // the first window's own begins with its first result
}

bool AveragingWindowEnded() { return modUtils::TimeLeft(gStage4Deadline) <= 0; }

float AveragingDriftLimit() {
    const float chosen = gEquilibLimit[size_t(AccuracyIndex())];
    const float figure = ShownUncertainty(false);
    return (figure > 0 ? std::min(chosen, figure) : chosen) / kWindowsToSettle;
}

float AveragingDrift(float r) { return ResultMath::Drift(Stack(gAveraging.first.value_or(r)), Stack(r)); }

float StoredHeatShare() { return gAveraging.stored; }

float StoredHeatLimit() { return gEquilibLimit[size_t(AccuracyIndex())]; }

bool HeldStillThroughAveraging(float r) {
    return AveragingDrift(r) <= AveragingDriftLimit() && StoredHeatShare() <= StoredHeatLimit();
}

bool AveragingSettled(float r) { return gAveraging.windows <= 1 && HeldStillThroughAveraging(r); }

// An averaging that no search began has no start to count its time from.
bool AveragingTimeLeft() {
    return !gAveraging.begun || AveragingWindowSeconds() < kWindowLengthsForConvergence * WindowSeconds();
}

bool AverageAnotherWindow(float r) {
    if (gAveraging.windows > kWindowsAfterTheFirst) return false;
    BeginWindow(r);
    return true;
}

float FirstAveragedR() { return gAveraging.first.value_or(0); }

int AveragingSeconds() { return gElapsedSec - gAveraging.startSec; }

int AveragingWindowSeconds() { return gElapsedSec - gAveraging.windowStartSec; }

int ResultsSavedInSeries() { return gResultsSaved; }

void StartCountingResults() {
    gResultsSaved = 0;
    ResultTaken();
}

void ForgetRefusedResult() {
    gFinalR = 0;
    gFinalRA = 0;
    gConvergence = Convergence::kNotConverged;
    const bool earlier = ResultsSavedInSeries() > 0;
    const ShownResult shown = earlier ? gLastSavedShown : ShownResult{{}, QStringLiteral(" - "), QString()};
    MainWindowServices& w = frmMainSvc();
    for (size_t i = 0; i < kResultBoxes.size(); ++i) w.SetText(TestDataBox(kResultBoxes[i]), shown.boxes[i]);
    w.SetText(MainCtl::txtConvergence, shown.convergence);
    // Beside a saved result its own duration, not the refused one's.
    if (earlier) w.SetText(MainCtl::TimeKeeper, shown.duration);
}

void BookResultSaved() {
    TellLimitedSampleTemp();
    // As the live display shows them.
    gLastSavedShown.boxes = {modUtils::OutputString(6, 0, true), modUtils::OutputString(1, 0, true),
                             GetSampleTempText(0, false, false)};
    gLastSavedShown.convergence = frmMainSvc().Text(MainCtl::txtConvergence);
    gLastSavedShown.duration = frmMainSvc().Text(MainCtl::TimeKeeper);
    // A baseline's points make one baseline, kept only whole, and show no result.
    if (gbBaseLineTest) return;
    ++gResultsSaved;
    // The boxes show the result as saved: one rounding of the value the file has, not the last tick's.
    MainWindowServices& w = frmMainSvc();
    for (size_t i = 0; i < kResultBoxes.size(); ++i)
        w.SetText(TestDataBox(kResultBoxes[i]), gLastSavedShown.boxes[i]);
}

bool SampleTempLimited() {
    if (gbBaseLineTest || gTsampPegged == 0) return false;
    const float ts = static_cast<float>(Vb::Val(GetSampleTempText(1, false, false)));
    return std::fabs(ts - float(TempComd)) > kSampleTempBand;
}

bool LowRFinish() {
    if (gFinalR == 0 || !(gPowerCmd * gFinalR < 3.0f) || gElapsedSec <= 500) return false;
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed, QStringLiteral("Low R Finish"));
    return true;
}

}  // namespace modControl

namespace modUtils {

float HeatLossTerm() {
    const float room = gAmbientTemp != 0 ? gAmbientTemp : static_cast<float>(SysParamNum(kSp_GaugeNullTemp));
    return ResultMath::HeatLoss(gReadings[1][3], gReadings[2][3], room, gConst[17]);
}

float KUncertainty(float r, float power) {
    if (r < 0.0001f || power < 0.1f) return 0;
    const float heatLoss = HeatLossTerm();
    const float stagePower = gPowerReadings[GetTestStage() + 1];
    const float ts = static_cast<float>(Vb::Val(modControl::GetSampleTempText(0, true, false)));
    return static_cast<float>(ResultMath::Uncertainty(r, power, ts, heatLoss, stagePower, gConst[7],
                                                      static_cast<float>(SysParamNum(kSp_TestSampleArea))));
}

float ApparentK() { return ResultMath::ApparentK(gKThickness, gFinalRA, gbEnglishUnits); }

QString ThicknessUncertaintyText(float& u) {
    u = ResultMath::ThicknessUncertainty(gThickTempAdj, gbEnglishUnits);
    const QString unit = gbEnglishUnits ? QStringLiteral(" in") : QStringLiteral(" cm");
    return " " + QStringLiteral("±") + Vb::Format(u, "0.0000").trimmed() + unit;
}

QString FormatByMagnitude(float value) { return ResultMath::FormatByMagnitude(value); }

QString OutputString(short mode, float value, bool numberOnly) {
    const bool english = gbEnglishUnits;
    const auto unit = [numberOnly](const QString& text) { return numberOnly ? QString() : text; };
    try {
        if (gbBaseLineTest && mode >= 4 && mode <= 6) return QStringLiteral(" - ");
        switch (mode) {
            case 0:
                return " " + Vb::Format(gFinalR, "0.000") + unit(" K/W");
            case 1:
                return " " + Vb::Format(gFinalRA, "0.000") + unit(english ? " K-in^2/W" : " K-cm^2/W");
            case 2: {
                const double press = Vb::Val(frmMainSvc().Text(MainCtl::ContactPress));
                return " " + Vb::Format(press, "0") + unit(english ? " psi" : " kPa");
            }
            case 3:
                return " " + Vb::Format(Area(), "0.000") + unit(english ? " in^2" : " cm^2");
            case 4: {
                QString text;
                if (SysParamNum(kSp_ThicknessData) > 0) {
                    float u = 0;
                    text = " " + ThicknessUncertaintyText(u) + ", actual/in-situ";
                } else {
                    text = " " + QString(english ? " in" : " cm") + ", nominal";
                }
                return " " + Vb::Format(value, "0.0000") + unit(text);
            }
            case 5: {
                const float u = ShownUncertainty();
                if (u < 0.1f) return QStringLiteral(" - ");
                return " " + Vb::Format(u, "0.0") + unit(" %");
            }
            case 6: {
                gKThickness = gThickness;
                const float k = ApparentK();
                QString tolerance;
                if (SysParamNum(kSp_ThicknessData) > 0 && gThickness > 0) {
                    float u = 0;
                    ThicknessUncertaintyText(u);
                    const float pct = 100 * u / gThickness + ShownUncertainty();
                    tolerance = QStringLiteral("±") + Vb::Format(pct, "0.0") + "%";
                }
                return " " + FormatByMagnitude(k) +
                       unit(" W/mK " + tolerance + " (Note: includes contact resistances!)");
            }
            default:
                return QString();
        }
    } catch (const std::exception& e) {
        modUtils::ErrorMsgBox(
            "Error in Sub OutputString:" + Description(e) + " Case:" + Vb::Format(mode, "#"), Vb::vbOKOnly,
            QStringLiteral("Error in OutputString"));
        return QString();
    }
}

void ConductivityFitText(float slope, float& k, float slopeRelErr, float interceptErr, float& intercept,
                         QString& kText, QString& contactText) {
    if (slope == 0) throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
    k = (gbPlotEnglishUnits ? 39.37f : 100.0f) / slope;
    const float area = static_cast<float>(SysParamNum(kSp_TestSampleArea));
    if (area == 0) throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
    float rc = intercept / area;
    float dRc = interceptErr / area;
    if (!gbPlotEnglishUnits) {
        rc *= ResultMath::kSquareInchPerCm2;
        dRc *= ResultMath::kSquareInchPerCm2;
    }
    const QString f = k > 100 ? "#" : k > 10 ? "#.0" : k > 1 ? "#.00" : "0.000";
    kText = "Conductivity k = " + Vb::Format(k, f) + " W/mK (" + QStringLiteral("±") +
            Vb::Format(slopeRelErr * 100, "0.0") + "%)";
    contactText = "Contact Resist = " + Vb::Format(rc, "0.000") + " K/W (" + QStringLiteral("±") +
                  Vb::Format(dRc, "0.00") + "K/W)";
}

float MinHeaterVoltage() { return gbSecondModel ? gCurrentCmd * gConst[5] - 3 : gConst[4]; }

void RefreshConverterWindow() {
    const QString form = QStringLiteral("frmConverterWindow");
    const QString visible = QStringLiteral("Visible");
    if (!gbConverterVisible && gbShowConverter) {
        if (gFinalR > 0 && gKThickness > 0) {
            gbConverterVisible = true;
            prompt().ShowModeless(form, {{visible, true}});
        } else {
            // The request is taken back, so the warning shows once.
            MsgBox(QStringLiteral("Data converter requires valid on-screen data"), Vb::vbExclamation,
                   QStringLiteral("Valid Data Absent"));
            gbShowConverter = false;
        }
    } else if (gbConverterVisible && !gbShowConverter) {
        gbConverterVisible = false;
        prompt().ShowModeless(form, {{visible, false}});
    }
}

}  // namespace modUtils
