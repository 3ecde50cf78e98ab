#include "calibration/gauge_zeroing.h"

#include <cmath>
#include <utility>

#include "core/calibration_services.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/answers_for_the_tick.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/press_stamp.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"
#include "sequencer/sequencer_globals.h"

namespace modTcCal {

GaugeWork gGaugeWork;

namespace {

std::function<void()>& ReadyStateEntry() {
    static std::function<void()> enter;
    return enter;
}

const QString kInProgress = QStringLiteral("Gauge zeroing in progress ...");

float Tc30Mean(int tc) { return gReadings[size_t(tc)][5]; }

short PressureOf(double fraction) {
    return static_cast<short>(Vb::RoundHalfEven(gConst[9] * fraction / modUtils::kPsiPerKpa));
}

// False when a fault met on the way has ended the zeroing: nothing more of it runs.
bool Command(short psi) {
    modUtils::RefreshCommandToPressRegulator(psi);
    return gGaugeWork.running;
}

void Ending() {
    gGaugeWork.running = false;
    gCalibState = 10;
    frmMainSvc().SetStatusText(1, QString());
    if (ReadyStateEntry()) ReadyStateEntry()();
}

// The corrections of a finished pass; true when the gauge reads zero: the passes are over.
bool Result() {
    GaugeWork& w = gGaugeWork;
    const float samples = float(w.phase / 2);
    float avgLow = w.lowSum / samples;
    float avgHigh = w.highSum / samples;
    if (!gbEnglishUnits) {
        avgLow /= 2.54f;
        avgHigh /= 2.54f;
    }
    const float low = GaugeLowPressure();
    const float high = GaugeHighPressure();
    const float compliance = (avgHigh - avgLow) / (float(SysParamNum(kSp_CylinderArea)) * (high - low));
    const float offset = avgLow - compliance * low;
    gscale[kGs_LVDToffset] += offset;
    gscale[kGs_HeadCompliance] += compliance;
    SysParams[kSp_GaugeNullTemp] = double((Tc30Mean(1) + Tc30Mean(2) + Tc30Mean(3)) / 3);
    modFileUtils::ReadWriteSysFile(false);
    if (!GaugeNullDone(avgLow, avgHigh)) {
        w.phase = w.readings = 0;
        w.lowSum = w.highSum = 0;
        return false;
    }
    return true;
}

// Done without a nonlinear table, the operator may build one now. Its window opens once the
// tick has returned, so the ticks go on under it and show it the live reading; its closing
// ends the zeroing (GaugeTableClosed). True when the table is to open.
bool TableOffered() {
    if (SysParamNum(kSp_LDTpts) != 0 ||
        MsgBox(QStringLiteral("Do you want to perform the non-linear gauge calibration now?"), Vb::vbYesNo,
               QStringLiteral("Missing Non-linear Gauge Calibration")) != Vb::vbYes)
        return false;
    gCalibState = 5;
    gGaugeWork.tableOpen = true;
    ShowFormAfterTick(QStringLiteral("frmNonLinLVDTCal"), {});
    return true;
}

// One settled reading's phase work; true when the passes are over (the zeroing ended or its table
// to open).
bool PhaseStep() {
    GaugeWork& w = gGaugeWork;
    for (;;) {
        const bool lowPhase = w.phase % 2 == 0;
        if (w.readings == 0) {
            Command(lowPhase ? GaugeLowPressure() : GaugeHighPressure());
            return false;
        }
        if (w.readings != kGaugeReadingsPerPhase) return false;
        if (gThickness > 0.08f &&
            MsgBox(QStringLiteral("Thickness Gauge Calibration Correction is Excessive!\r\n"
                                  "Do you want to continue with Gauge Nulling?"),
                   Vb::vbYesNo, QStringLiteral("Calibration Warning")) == Vb::vbNo) {
            Ending();
            return true;
        }
        if (w.phase >= 2) (lowPhase ? w.lowSum : w.highSum) += gThickness;
        if (!lowPhase && !Command(1)) return true;
        if (w.phase == kGaugeLastPhase) {
            if (Result()) {
                if (!TableOffered()) Ending();
                return true;
            }
            return false;
        }
        ++w.phase;
        w.readings = 0;
    }
}

const QString kWarmupForm = QStringLiteral("frmGaugeNullStart");
constexpr auto kWarmup = AnswersForTheTick::Asker::Warmup;
// The operator's answer to the warm-up, kept for the next tick.
WarmupAnswer KeptWarmupAnswer() {
    const QVariant kept = AnswersForTheTick::Kept(kWarmup);
    return kept.isValid() ? WarmupAnswer(kept.toInt()) : WarmupAnswer::None;
}
// The warm-up's countdown waits for the operator's answer, as a part of the state the windows show.
const int kCountdownShown = PressStamp::AddStatePart([] {
    const GaugeWork& w = gGaugeWork;
    return QByteArray(w.running && w.firstTick && KeptWarmupAnswer() == WarmupAnswer::None ? "1" : "0");
});

// The warm-up, one tick of it: the window shown at the first tick and its countdown refreshed at
// each until the operator's answer or the warm-up's end. True when the zeroing begins in this tick.
bool WarmupEnds() {
    GaugeWork& w = gGaugeWork;
    const qint64 now = AppClock().MonotonicMs();
    if (w.warmupEndMs < 0) w.warmupEndMs = now + qint64(WarmupCountdown::kWarmupSeconds) * 1000;
    const int left = int(std::ceil(double(w.warmupEndMs - now) / 1000.0));
    if (KeptWarmupAnswer() == WarmupAnswer::None && left > 0) {
        prompt().ShowModeless(kWarmupForm, {{QStringLiteral("SecondsLeft"), left}});
        return false;
    }
    // Over: an answer the closing window gives now is not the operator's. Ended by the countdown,
    // the window shows it until the input given during this tick has reached it: a Cancel given
    // there is the operator's (AnswerGaugeWarmup).
    w.firstTick = false;
    prompt().CloseForm(kWarmupForm);
    if (AnswersForTheTick::Take(kWarmup).toInt() == int(WarmupAnswer::Cancel)) {
        gbCalib = false;
        Ending();
        return false;
    }
    return true;
}

void Tick() {
    GaugeWork& w = gGaugeWork;
    if (w.firstTick) {
        if (!WarmupEnds()) return;
        frmMainSvc().SetStatusText(1, kInProgress);
        prompt().ShowModeless(QStringLiteral("frmGaugeNullWait"), {});
    }
    if (w.phase == 0 &&
        !(std::fabs(Tc30Mean(1) - Tc30Mean(2)) <= 0.5f && std::fabs(Tc30Mean(2) - Tc30Mean(3)) <= 0.5f)) {
        MsgBox(
            QString::fromUtf8("The thermocouple readings do not agree within 0.5°C.  Either the chiller has "
                              "been on recently or \r\nthermocouple calibration is required. See section 9.1 "
                              "of the Manual for full details."),
            Vb::vbOKOnly, QStringLiteral("Gauge Null Termination"));
        Ending();
        return;
    }
    if (!modUtils::PressureOk(true, false)) {
        if (w.retries < 4) {
            modUtils::Delay(0.7f);
            ++w.retries;
            return;
        }
        const int answer =
            MsgBox("The minimum required air-pressure supply of " + Vb::Format(gPressCmd + 5, "#") +
                       " psi is not available.  Check compressed air supply and connection.",
                   Vb::vbOKCancel, QStringLiteral("Gauge Zeroing Error"));
        if (answer == Vb::vbCancel) Ending();
        return;
    }
    w.retries = 0;
    ++w.readings;
    frmMainSvc().SetStatusText(1, w.readings % 2 == 0 ? QString() : kInProgress);
    PhaseStep();
}

}  // namespace

short GaugeLowPressure() { return PressureOf(0.1); }
short GaugeHighPressure() { return PressureOf(0.85); }

void SetReadyStateEntry(std::function<void()> enter) { ReadyStateEntry() = std::move(enter); }

void GaugeCalib(bool start) {
    if (start) {
        gGaugeWork = GaugeWork();
        AnswersForTheTick::Drop(kWarmup);
        gGaugeWork.running = true;
        gGaugeWork.firstTick = true;
        return;
    }
    try {
        Tick();
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modTcCal.GaugeCalib"), e.Description());
    }
}

bool GaugeNullDone(float avgLow, float avgHigh) {
    const QString f = QStringLiteral("0.0000#E-#");
    const QString text = "LoPrT=" + Vb::Format(avgLow, f) + "psi, HiPrT=" + Vb::Format(avgHigh, f) + "psi" +
                         "\r\n" + GaugeScalesText(f) + "   ";
    const bool done = std::fabs(avgLow) < kGaugeDoneLimit && std::fabs(avgHigh - avgLow) < kGaugeDoneLimit &&
                      std::fabs(avgHigh) < kGaugeDoneLimit;
    modFileUtils::TestLog(modFileUtils::kTl_Dated, (done ? "Done: " : "Repeat: ") + text);
    return done;
}

void GaugeNullWaitCancel() {
    // Given as the zeroing's last tick ended it, the window still showing: nothing is left to cancel.
    if (!gbCalib) return;
    gGaugeWork.tableOpen = false;
    gbCalib = false;
    modDasCalls::StopADReads();
    Ending();
}

void EndGaugeZeroingAfterFault() {
    // Its warm-up window goes with it: an answer there would find no zeroing.
    if (std::exchange(gGaugeWork.firstTick, false)) prompt().CloseForm(kWarmupForm);
    Ending();
}

void GaugeTableClosed() {
    if (!gGaugeWork.tableOpen) return;
    gGaugeWork.tableOpen = false;
    Ending();
}

void AnswerGaugeWarmup(bool startNow) {
    GaugeWork& w = gGaugeWork;
    const PressStamp::Seen seen = PressStamp::WhatTheInputSaw(kCountdownShown);
    // Sent by code past the window system, it answers nothing: a countdown still running shows
    // the window again.
    if (seen == PressStamp::Seen::Unvouched) return;
    if (!w.firstTick) {
        // Given on the countdown the window still showed as the tick ended it: a Cancel cancels
        // the zeroing that tick began. The window's own close as the countdown ends is no answer.
        if (!startNow && w.running && seen == PressStamp::Seen::BeforeShown) GaugeNullWaitCancel();
        return;
    }
    // The first answer holds.
    AnswersForTheTick::KeepFirst(kWarmup, int(startNow ? WarmupAnswer::StartNow : WarmupAnswer::Cancel));
}

QString WarmupCountdown::Label(int secondsLeft) {
    const int minutes = secondsLeft / 60;
    const int seconds = secondsLeft - 60 * minutes;
    return "Warm-up Left: " + Vb::Format(minutes, "#") + ":" + Vb::Format(seconds, "00");
}

namespace {
void ResetGaugeWork() { gGaugeWork = GaugeWork(); }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetGaugeWork);
}  // namespace

}  // namespace modTcCal
