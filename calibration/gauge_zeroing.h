#pragma once
// Gauge zeroing: with the test head on the test stage and no sample, the gauged
// thickness is read alternately at a low and a high regulator pressure, and the gauge
// offset (gscale 13) and the head compliance (gscale 14) are corrected until the gauge
// reads zero at both. Offered at start-up only; runs one step a tick while gCalibState
// is 3 and ends in the ready state. Its windows: frmGaugeNullOption (the offer),
// frmGaugeNullStart (the warm-up countdown) and frmGaugeNullWait (progress, Cancel).
// The warm-up is the zeroing's first state: its window shows modeless, the ticks count it
// down on the program's clock, and the operator's Start Now or Cancel is taken by the next tick.
// A zeroing done without a nonlinear table may offer one: the table is its last state, opened
// once the tick has returned, the ticks showing it the live reading until it closes.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace modTcCal {

// The operator's answer to the warm-up, kept for the next tick (AnswersForTheTick).
enum class WarmupAnswer : short { None, StartNow, Cancel };

// The working fields of a zeroing.
struct GaugeWork {
    bool running = false;     // from its start to its end
    bool firstTick = false;   // the warm-up has not ended: the zeroing has not begun
    qint64 warmupEndMs = -1;  // when the warm-up ends (program's clock); -1 until its window shows
    short phase = 0;          // 0..6: even phases at the low pressure, odd ones at the high
    short readings = 0;       // settled readings taken in the phase
    short retries = 0;        // unsettled ticks in a row
    float lowSum = 0;
    float highSum = 0;
    bool tableOpen = false;  // the nonlinear table offered at its end is open: its closing ends it
};
extern GaugeWork gGaugeWork;

constexpr short kGaugeReadingsPerPhase = 12;
constexpr short kGaugeLastPhase = 6;
constexpr float kGaugeDoneLimit = 0.0002f;  // inch

// The zeroing pressures (psi) from the regulator's full scale: 10 % and 85 %.
short GaugeLowPressure();
short GaugeHighPressure();

// start True prepares a zeroing; False runs one tick of it.
void GaugeCalib(bool start);
// The done-or-repeat decision with its test-log line.
bool GaugeNullDone(float avgLow, float avgHigh);
// That line's text of the gauge offset and head compliance, each number in the format
// (each program library defines it).
QString GaugeScalesText(const QString& format);
// Cancel on the progress window: the zeroing ends in the ready state.
void GaugeNullWaitCancel();
// A fault has ended the step while the zeroing ran: it ends as its own end does, in the ready
// state, its warm-up window closed.
void EndGaugeZeroingAfterFault();
// The nonlinear gauge table has closed, however it closed: a zeroing that opened it ends in
// the ready state.
void GaugeTableClosed();

// The ready state is the start-up's (above this layer); the program installs it.
void SetReadyStateEntry(std::function<void()> enter);

// The warm-up window's answer: Start Now (true) begins the zeroing at the next tick,
// Cancel or the close box (false) ends it there in the ready state. Only the first answer
// given while the warm-up counts is taken. A Cancel given on the window still showing the
// countdown that the last tick ended (held during that tick, or pressed in it and released after)
// cancels the zeroing that tick began.
void AnswerGaugeWarmup(bool startNow);

// The warm-up of frmGaugeNullStart: 15 minutes, ended early by Start Now or Cancel.
namespace WarmupCountdown {
constexpr int kWarmupSeconds = 900;
// "Warm-up Left: " + minutes ("#") + ":" + seconds ("00").
QString Label(int secondsLeft);
}  // namespace WarmupCountdown

}  // namespace modTcCal
