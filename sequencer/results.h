#pragma once
// Results and their texts: R, RA, the mid-sample temperature, the accuracy estimate
// and the apparent conductivity of the test, with the texts they are shown with.
#include <QString>
#include <array>
#include <optional>

namespace modControl {
// R in K/W from the stage row (0 after an error, which is reported); with storeRA
// also gFinalRA. In the finished state also gCalcRestimates.
float CalcFinalR(bool storeRA);
QString GetCalcRestimates();
// RA of the first test of the selected baseline: the instrument's own surfaces.
float InterfaceRTerm();
// True when a low resistance may end the search early (and logs it).
bool LowRFinish();
// Estimated mid-sample temperature, "#.0" with tenths else "#"; empty in a baseline test.
QString GetSampleTempText(short tenths, bool storeRA, bool log);

// The final averaging's results, window by window: a window begins with its first result and
// ends a whole window length (the final stage's) later, once the convergence figure is within the
// chosen accuracy's limit. The accuracy estimate holds only for a stack that has settled, so a
// window through which R (the result with the instrument's own surfaces) moved by more than a
// quarter of what the accuracy allows (the equilibrium limit of the accuracy the operator chose,
// or the result's own accuracy estimate where that is smaller) has not measured it: up to five
// more windows follow the first, each beginning with the result the last one ended on. A result
// still moving through the last of them, or whose convergence has not come within the limit five
// window lengths into its window, is no measurement.
// Each tick of a test: the heat the heated column takes up as it warms, from which its heat
// capacity is known.
void NoteColumnHeat();
// The heated column's heat capacity, J/K: what this step's warm-up shows, with a margin, never
// above what the model's constants allow (their bound where the warm-up shows too little).
float ColumnCapacity();
void BeginAveraging();
void NoteAveragedR(float r);
// This window has run its whole length.
bool AveragingWindowEnded();
// This window has held still so far, within what the accuracy allows: R's drift, and the heat the
// heated column still stores or gives up as it follows the coolant (StoredHeatShare).
bool HeldStillThroughAveraging(float r);
// No window of this averaging has ended still moving and this one has held still so far: a
// result Stop's Yes may save.
bool AveragingSettled(float r);
// The convergence figure may still come within the limit in this window (five of its lengths).
bool AveragingTimeLeft();
// The window that ended moved: another begins with its last result r. False, changing nothing,
// when the first and the five after it have all been run.
bool AverageAnotherWindow(float r);
// How far R moved through this window so far, percent of the stack's resistance, and how far it
// may move, percent.
float AveragingDrift(float r);
float AveragingDriftLimit();
// Percent of the heater's net power the heated column still stored or gave up through this window
// so far (over a minute at least), as the last averaged result was noted; 0 outside an averaging.
// Heat that does not pass through the sample puts R off by as much, whatever one window's drift:
// it is part of the accuracy estimate, and a window holds still only with it within the chosen
// accuracy's limit (StoredHeatLimit).
float StoredHeatShare();
float StoredHeatLimit();
// A window has ended moving: where the means of the readings over the windows run so far (two at
// least) hold still, the drift of R of those means through the last window and the heat the column
// stored or gave up over all of them within the same limits, the averaging settles on them: they
// are the result (SettledReadings), gFinalR theirs. The swing of a coolant about its set point
// moves every window, but its turns cancel in the mean.
bool SettleOnWindowsMeans();
// The figures the last of these judged: the drift, percent of the stack's resistance; the stored
// heat's share, percent of the heater's net power; the seconds the means are taken over.
float WindowsMeanDrift();
float WindowsMeansStoredHeat();
int WindowsMeansSeconds();
// The result settled on has been saved (or the test starts): readings are the tick's own again.
void ResultTaken();
// The window's first result; 0 before one is noted.
float FirstAveragedR();
// Test seconds since the averaging began, and since this window began.
int AveragingSeconds();
int AveragingWindowSeconds();
// A result refused is no result: its R, RA and convergence are dropped, and the main window's
// result boxes show the last result the test saved, with its duration, or nothing.
void ForgetRefusedResult();
// A result has been saved: the status bar tells whether it is limited, and its figures, as the
// main window's result boxes show them, are what a later refusal in its series shows again.
void BookResultSaved();
// Results the test has saved since it started: its earlier loops, continuous results or batch
// steps alike (a baseline's points are not results of their own).
int ResultsSavedInSeries();
// A test starts (not a later loop of it): nothing of it is saved yet.
void StartCountingResults();

// A sample within this of its command is at it, °C: the band the test brings it into.
constexpr float kSampleTempBand = 2.0f;
// The result is saved at a limited sample temperature: the test could not bring the sample to its
// command (gTsampPegged), and its estimated temperature lies off the command beyond the band.
// Never in a baseline test.
bool SampleTempLimited();

// The readings a result is taken from (gReadings, gVIReadings, gPowerReadings), noted as each
// tick's state machine ends: a measurement kept through a fault in the tick that would have
// finished it is the averaging's, not that faulty tick's.
void NoteReadingsOfTheTick();
// While one lives, the readings are those the last tick noted; the tick's own come back after.
class ReadingsOfTheLastTick {
  public:
    ReadingsOfTheLastTick();
    ~ReadingsOfTheLastTick();
    ReadingsOfTheLastTick(const ReadingsOfTheLastTick&) = delete;
    ReadingsOfTheLastTick& operator=(const ReadingsOfTheLastTick&) = delete;

    struct Readings {
        std::array<std::array<float, 6>, 4> temperatures;
        std::array<std::array<float, 6>, 3> heater;
        std::array<float, 7> power;
    };

  private:
    Readings own_;
};

// While one lives, where the averaging settled on the means of its windows, the readings
// (gReadings, gVIReadings, gPowerReadings) are those means, the result's own; otherwise nothing
// changes.
class SettledReadings {
  public:
    SettledReadings();
    ~SettledReadings();
    SettledReadings(const SettledReadings&) = delete;
    SettledReadings& operator=(const SettledReadings&) = delete;

  private:
    std::optional<ReadingsOfTheLastTick::Readings> own_;
};
}  // namespace modControl

namespace modUtils {
float HeatLossTerm();
// Accuracy estimate in percent; 0 when r or power is too small.
float KUncertainty(float r, float power);
// W/mK from gKThickness and gFinalRA; 0 when not computable.
float ApparentK();
// Result texts: 0 R, 1 RA, 2 contact pressure, 3 area, 4 thickness, 5 accuracy,
// 6 apparent k; with numberOnly no unit.
QString OutputString(short mode, float value, bool numberOnly);
// " ±0.0010 in" and the uncertainty itself through u.
QString ThicknessUncertaintyText(float& u);
QString FormatByMagnitude(float value);
// Texts of the conductivity plot's line fit; k through its argument.
void ConductivityFitText(float slope, float& k, float slopeRelErr, float interceptErr, float& intercept,
                         QString& kText, QString& contactText);
// Lowest heater voltage that still counts as a working supply, V.
float MinHeaterVoltage();
void RefreshConverterWindow();
}  // namespace modUtils
