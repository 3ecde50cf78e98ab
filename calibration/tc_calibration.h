#pragma once
// Thermocouple calibration: one channel at a time against a thermocouple calibrator
// (a serial model, or the manual one the operator sets by hand). After the amplifiers'
// settling period the channel is read at set temperatures 10 °C apart, one point a
// tick; the deviations (reading minus set temperature) are fitted by a straight line
// and the channel's slope and offset in gscale are corrected so that the fitted
// deviation vanishes, within limits. Runs while gCalibState is 4, by gTcCalStep
// (0 search, 1 start of the channel, 2 one point a tick, 3 finished or aborted).
// Where the channel waits for the operator (the amplifiers' settling window, the manual
// calibrator set by hand, Finish), the wait is a state of these ticks: each tick looks at
// the window's answer and returns, and the next one after the answer goes on.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace modTcCal {

// Index of the last point line of the deviation table (the number of points + 2).
extern short gTcCalPoints;
// The current point, 1-based.
extern short gTcCalPoint;
// Row 0 the set temperatures by point (1-based), rows 1..3 the deviations of channels
// 1..3 before correction, rows 4..6 after it.
extern std::array<std::array<float, 31>, 7> gTcCalData;
// The deviation table of each channel (index 1..3), as shown and recorded.
extern std::array<QStringList, 4> gTcCalLines;

constexpr float kManualAgreement = 1;     // °C a manual calibrator may be off before it is asked again
constexpr float kPointDisagreement = 10;  // °C between reading and calibrator that ends the channel
constexpr float kFitInputLimit = 20;      // °C of deviation that makes the data invalid

// One tick at gTcCalStep 1 or 2, or at 3 while Finish is waited for: the channel's start,
// a point, or a look at the operator's answer; False when the channel is aborted.
bool CalTcOk();
// Moves to the next point and has the calibrator set to it (past the last one:
// gTcCalStep 3 and True); the manual calibrator's operator is asked, and the next ticks
// wait for the answer.
bool SetTcCalibratorTempOk();
// The channel's CAL button: DONE and greyed, or CAL and active.
void SetTcCalBtnLook(bool done);
// Builds (step 1) or fills (2 a point, 3 the averages, fit and corrected deviations) the
// channel's deviation table; at step 3 the result is whether the fit was accepted.
bool UpdateDisplayLines();
// The fit and the correction of gscale; ok False when the data or the correction was refused.
void ProcessTcCalData(bool& ok);
// The operator messages 1 (invalid readings), 2 (excessive adjustment) and 3 (a first
// point far from the calibrator); each ends the step (gCalibState 10).
void TcCalErrorMsg(short code);
// The deviation window's list: the point's line, or the whole table at the end.
void TcCalResultList();
// The record block of a channel.
QStringList TcCalRecordBlock(short channel);
void FileTcCalData(short channel);
// Quit on the Calibration tab, confirmed: the running channel ends unfinished with its
// windows, its factors as they were (new ones wait for Finish).
void QuitTcChannel();
// A Finish the operator gave that no tick has taken yet is taken now (the program ends
// before the next tick): the channel's new factors saved and recorded.
void ApplyWaitingFinish();
// Forgets the deviation tables (entering the Calibration tab).
void ClearTcCalLines();
// The thermocouple input the operator has been told to connect the calibrator to: the
// channel of a thermocouple calibration from its CAL button until the channel is finished,
// aborted or quit; 0 otherwise.
short CalibratorLeadChannel();

// The steps in which the two programs differ (each program library defines them):
// the largest change of a thermocouple offset a calibration may make (not reached), °C,
float MaxTcOffsetChange();
// and the text of message 2.
QString ExcessiveAdjustmentText();

// A deviation as the table shows it: rounded to 2 decimals, "##0.00", in 7 columns.
QString DeviationText(float deviation);

// The straight-line fit of deviations d over set temperatures t and the corrected
// slope and offset of a channel whose factors are slope and offset.
struct TcFit {
    short error = 0;     // 0 accepted; 1 invalid readings; 2 adjustment excessive
    float b = 0, a = 0;  // deviation = a + b x temperature
    float newSlope = 0, newOffset = 0;
};
TcFit FitTcCorrection(const std::vector<float>& t, const std::vector<float>& d, float slope, float offset);

}  // namespace modTcCal
