#include "calibration/gauge_zeroing.h"

#include <cmath>

#include "core/calibration_services.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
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

void Command(short psi) { modUtils::RefreshCommandToPressRegulator(psi); }

void Ending() {
    gCalibState = 10;
    frmMainSvc().SetStatusText(1, QString());
    if (ReadyStateEntry()) ReadyStateEntry()();
}

// The corrections of a finished pass; true when it ends the zeroing.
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
    if (SysParamNum(kSp_LDTpts) == 0 &&
        MsgBox(QStringLiteral("Do you want to perform the non-linear gauge calibration now?"), Vb::vbYesNo,
               QStringLiteral("Missing Non-linear Gauge Calibration")) == Vb::vbYes) {
        gCalibState = 5;
        prompt().ShowForm(QStringLiteral("frmNonLinLVDTCal"), {});
    }
    return true;
}

// One settled reading's phase work; true when the zeroing has ended.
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
        if (!lowPhase) Command(1);
        if (w.phase == kGaugeLastPhase) {
            if (Result()) {
                Ending();
                return true;
            }
            return false;
        }
        ++w.phase;
        w.readings = 0;
    }
}

void Tick() {
    GaugeWork& w = gGaugeWork;
    if (w.firstTick) {
        // A tick that comes while the warm-up window is open leaves the zeroing alone.
        if (w.inWarmup) return;
        w.inWarmup = true;
        gbCalib = prompt().ShowForm(QStringLiteral("frmGaugeNullStart"), {}).toBool();
        w.inWarmup = false;
        if (!gbCalib) {
            Ending();
            return;
        }
        frmMainSvc().SetStatusText(1, kInProgress);
        prompt().ShowModeless(QStringLiteral("frmGaugeNullWait"), {});
        w.firstTick = false;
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
    gbCalib = false;
    modDasCalls::StopADReads();
    gCalibState = 10;
    frmMainSvc().SetStatusText(1, QString());
    if (ReadyStateEntry()) ReadyStateEntry()();
}

QString WarmupCountdown::Label(int secondsLeft) {
    const int minutes = secondsLeft / 60;
    const int seconds = secondsLeft - 60 * minutes;
    return "Warm-up Left: " + Vb::Format(minutes, "#") + ":" + Vb::Format(seconds, "00");
}

void WarmupCountdown::Run(const std::function<void(const QString&)>& shown) {
    const qint64 deadline = AppClock().MonotonicMs() + qint64(kWarmupSeconds) * 1000;
    gbCalib = true;
    counting_ = true;
    for (;;) {
        modUtils::Delay(0.5f);
        const int left = int(std::ceil(double(deadline - AppClock().MonotonicMs()) / 1000.0));
        if (shown) shown(Label(std::max(left, 0)));
        if (left <= 0 || !counting_ || !gbCalib) break;
    }
    counting_ = false;
}

void WarmupCountdown::StartNow() {
    gbCalib = true;
    counting_ = false;
}

void WarmupCountdown::Cancel() {
    gbCalib = false;
    counting_ = false;
}

namespace {
void ResetGaugeWork() { gGaugeWork = GaugeWork(); }
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetGaugeWork);
}  // namespace

}  // namespace modTcCal
