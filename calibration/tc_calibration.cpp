#include "calibration/tc_calibration.h"

#include <cmath>

#include "calibration/cal_record.h"
#include "calibration/calibration_globals.h"
#include "calibration/tc_calibration_forms.h"
#include "core/calibration_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "instrument/daq/das_calls.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"

namespace modTcCal {

short gTcCalPoints;
short gTcCalPoint;
std::array<std::array<float, 31>, 7> gTcCalData;
std::array<QStringList, 4> gTcCalLines;

namespace {

constexpr int kTableLines = 30;
const QString kHead1 = QStringLiteral("     Actual     Pre-Cal Dev     Post-Cal Dev");
const QString kHead2 = QStringLiteral("     ------     -----------     ------------");

bool Manual() { return gTcCalType == modTcComm::kTcCalManual; }
size_t Ch() { return size_t(gTcCalChannel); }
int PointCount() { return gTcCalPoints - 2; }

// Column 17 on: the line's first 16 characters and the deviation.
QString WithPreCal(const QString& line, float d) { return line.left(16) + DeviationText(d); }
// Column 34 on: padded, cut to 33 characters and the deviation.
QString WithPostCal(const QString& line, float d) {
    return (line + QString(30, QLatin1Char(' '))).left(33) + DeviationText(d);
}

// The slope and offset of the channel before this run, put back when it ends unfinished;
// a fit's new ones wait for Finish.
struct Factors {
    float slope, offset;
};
Factors gOldFactors{0, 0};
Factors gNewFactors{0, 0};

float& Slope() { return gscale[size_t(kGs_SlopeT1 - 1) + Ch()]; }
float& Offset() { return gscale[size_t(kGs_OffsetT1 - 1) + Ch()]; }

void RestoreFactors() {
    Slope() = gOldFactors.slope;
    Offset() = gOldFactors.offset;
}

// What the channel waits for from the operator. Meanwhile each tick only looks at the
// window's answer and returns, so the readings and every check go on under the window.
enum class OperatorWait { None, Settling, CalibratorSet, Finish };
OperatorWait gWait = OperatorWait::None;

bool Abort() {
    gTcCalStep = 3;
    gWait = OperatorWait::None;
    TcCalSettling().Close();
    if (Manual()) TcCalDeviation().Close();
    modDasCalls::StartADReads();
    return false;
}

// Abort, "Abort Calibration" or a window's close box: the channel ends with its factors as
// they were, and nothing of it runs after.
bool AbortedByOperator() {
    gbUserAbort = true;
    TcCalDeviation().Close();
    RestoreFactors();
    return Abort();
}

bool OperatorAborted() {
    return gWait == OperatorWait::Settling ? TcCalSettling().aborted()
                                           : TcCalDeviation().answer() == TcCalDeviationForm::Answer::Aborted;
}

// How often the manual calibrator has been asked for the current point (the settling window
// asks for the first).
short gTimesAsked = 0;

// The manual calibrator is set by hand: the next ticks wait for Continue. The status bar
// names the point and, when it is asked for again, the try, so the operator tells each
// prompt from the one before.
void AskCalibratorSet(float t, bool redo) {
    gTimesAsked = redo ? short(gTimesAsked + 1) : short(1);
    TcCalDeviation().SetManualCalTemp(t, redo);
    QString status = "Point " + QString::number(gTcCalPoint) + " of " + QString::number(PointCount());
    if (gTimesAsked > 1) status += ", try " + QString::number(gTimesAsked);
    TcCalDeviation().SetStatus(status);
    gWait = OperatorWait::CalibratorSet;
}

bool StartChannel() {
    SetTcCalBtnLook(false);
    frmMainSvc().WriteCalTextMsg(QStringLiteral("... Tc calibration in progress ..."));
    gTcCalPoint = 0;
    UpdateDisplayLines();
    gOldFactors = {Slope(), Offset()};
    gWait = OperatorWait::None;
    gTimesAsked = 1;
    if (Manual())
        gTcCalPoint = 1;
    else if (!SetTcCalibratorTempOk())
        return Abort();
    // The amplifiers settle while the ticks go on; the points begin when the wait has run out.
    TcCalSettling().Open(Manual(), gTcCalChannel);
    gWait = OperatorWait::Settling;
    modDasCalls::StartADReads();
    return true;
}

bool AfterSettling() {
    if (!TcCalSettling().CountedDown()) return true;
    gbUserAbort = false;
    TcCalSettling().Close();
    gWait = OperatorWait::None;
    TcCalDeviation().Open(Manual(), gTcCalChannel, gTcCalLines[Ch()].mid(0, 2));
    return true;
}

bool AfterCalibratorSet() {
    if (TcCalDeviation().answer() == TcCalDeviationForm::Answer::Waiting) return true;
    gWait = OperatorWait::None;
    // The point is read from a block begun once the calibrator has settled at it.
    modDasCalls::StopADReads();
    modUtils::Delay(1.1f);
    modDasCalls::StartADReads();
    return true;
}

void EndUnfinished() {
    TcCalDeviation().Close();
    RestoreFactors();
    gCalibState = 10;
}

// The end of the channel after its last point: the fit, then the operator's Finish. A
// refused fit or an earlier error message ends it unfinished with its factors as they were.
void FinishChannel() {
    const bool errorShown = gCalibState == 10;
    const bool fitted = UpdateDisplayLines();
    TcCalResultList();
    frmMainSvc().SetDefaultMousePointer();
    if (!fitted || errorShown) return EndUnfinished();
    // Until Finish the channel keeps the factors it had: whatever ends it meanwhile (an
    // abort, Stop Calibration, leaving the tab) writes no half-accepted factors.
    gNewFactors = {Slope(), Offset()};
    RestoreFactors();
    if (Manual())
        TcCalDeviation().FinishThisCalManual();
    else
        TcCalDeviation().FinishThisCal();
    gWait = OperatorWait::Finish;
}

// Finish pressed: the channel's new factors saved and recorded.
bool AfterFinish() {
    if (TcCalDeviation().answer() == TcCalDeviationForm::Answer::Waiting) return true;
    gWait = OperatorWait::None;
    TcCalDeviation().Close();
    Slope() = gNewFactors.slope;
    Offset() = gNewFactors.offset;
    SetTcCalBtnLook(true);
    gCalDone[Ch() + 2] = true;
    modFileUtils::ReadWriteSysFile(false);
    FileTcCalData(gTcCalChannel);
    frmMainSvc().WriteCalTextMsg(gCalDone[3] && gCalDone[4] && gCalDone[5]
                                     ? QStringLiteral("Tc calibration complete!")
                                     : "Tc #" + QString::number(gTcCalChannel) +
                                           " is done.  Proceed to next thermcouple port.");
    gCalibState = 10;
    return true;
}

bool OnePoint() {
    const float r = gReadings[Ch()][0];
    if (modUtils::TcOutOfRange(r, false)) {
        MsgBox("Tc #" + QString::number(gTcCalChannel) +
                   " does not appear to be connected to the Tc calibrator.  Try again.",
               Vb::vbOKOnly, QStringLiteral("Tc Calibration Error"));
        return Abort();
    }
    const float d = r - gTcCalData[0][size_t(gTcCalPoint)];
    gTcCalData[Ch()][size_t(gTcCalPoint)] = d;
    if (Manual() && std::fabs(d) > kManualAgreement) {
        AskCalibratorSet(gTcCalData[0][size_t(gTcCalPoint)], true);
        modDasCalls::StartADReads();
        return true;
    }
    if (std::fabs(d) > kPointDisagreement) TcCalErrorMsg(gTcCalPoint == 1 ? 3 : 1);
    UpdateDisplayLines();
    TcCalResultList();
    if (!SetTcCalibratorTempOk()) return Abort();
    if (gTcCalStep == 3 && !gCalDone[Ch() + 2]) FinishChannel();
    modDasCalls::StartADReads();
    return true;
}

}  // namespace

QString DeviationText(float deviation) {
    return Vb::Format(Vb::RoundHalfEven(deviation, 2), "##0.00").rightJustified(7, QLatin1Char(' '));
}

bool CalTcOk() {
    bool result = false;
    try {
        if (gTcCalStep == 1) {
            modUtils::Delay(0.25f);
            modDasCalls::StopADReads();
            return result = StartChannel();
        }
        if (OperatorAborted()) return result = AbortedByOperator();
        switch (gWait) {
            case OperatorWait::Settling:
                return result = AfterSettling();
            case OperatorWait::CalibratorSet:
                return result = AfterCalibratorSet();
            case OperatorWait::Finish:
                return result = AfterFinish();
            case OperatorWait::None:
                break;
        }
        if (gTcCalStep != 2) return result;
        modUtils::Delay(0.25f);
        modDasCalls::StopADReads();
        return result = OnePoint();
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modTcCal.CalTcOk"), e.Description());
    }
    return result;
}

bool SetTcCalibratorTempOk() {
    if (gTcCalPoint >= gTcCalPoints - 2) {
        gTcCalStep = 3;
        return true;
    }
    ++gTcCalPoint;
    const float t = gTcCalData[0][size_t(gTcCalPoint)];
    if (Manual()) {
        // A channel that a message has ended asks the operator for nothing more.
        if (gCalibState != 4) return false;
        AskCalibratorSet(t, false);
        return true;
    }
    QString text;
    const bool ok = modTcComm::SetTCCalTemp(t, text);
    // No message box: the tab's message box says why the channel ended.
    if (!ok) frmMainSvc().WriteCalTextMsg(text);
    modUtils::Delay(1.1f);
    return ok;
}

void SetTcCalBtnLook(bool done) {
    const MainCtl button = CalButton(gTcCalChannel + 2);
    frmMainSvc().SetEnabled(button, !done);
    frmMainSvc().SetText(button, done ? QStringLiteral("DONE") : QStringLiteral("CAL"));
}

bool UpdateDisplayLines() {
    QStringList& lines = gTcCalLines[Ch()];
    const int p = gTcCalPoints;
    if (gTcCalStep == 1) {
        for (QStringList& table : gTcCalLines) table = QStringList();
        gTcCalPoints = 2;
        for (int t = Vb::CInt(gConst[11]); t <= Vb::CInt(gConst[10]) && gTcCalPoints < kTableLines - 2;
             t += 10) {
            ++gTcCalPoints;
            gTcCalData[0][size_t(gTcCalPoints - 2)] = float(t);
        }
        lines << kHead1 << kHead2;
        for (int k = 1; k <= PointCount(); ++k)
            lines << QString::number(k).rightJustified(3, QLatin1Char(' ')) +
                         Vb::Format(gTcCalData[0][size_t(k)], "####").rightJustified(6, QLatin1Char(' ')) +
                         QString(34, QLatin1Char(' '));
        lines << kHead2 << "   Avg Dev: " + QString(30, QLatin1Char(' '));
        return true;
    }
    if (gTcCalStep == 2) {
        lines[gTcCalPoint + 1] = WithPreCal(lines[gTcCalPoint + 1], gTcCalData[Ch()][size_t(gTcCalPoint)]);
        return true;
    }
    // The end of the channel: averages, fit and corrected deviations.
    gTcCalPoint = short(p);
    float sum = 0;
    for (int k = 1; k <= PointCount(); ++k) sum += gTcCalData[Ch()][size_t(k)];
    lines[p + 1] = WithPreCal(lines[p + 1], sum / float(PointCount()));
    bool ok = false;
    ProcessTcCalData(ok);
    if (!ok) {
        MsgBox(QStringLiteral("Tc calibration data is invalid."), Vb::vbOKOnly,
               QStringLiteral("Tc Calibration Aborted"));
        return false;
    }
    float post = 0;
    for (int k = 1; k <= PointCount(); ++k) {
        const float d = gTcCalData[Ch() + 3][size_t(k)];
        lines[k + 1] = WithPostCal(lines[k + 1], d);
        post += d;
    }
    lines[p + 1] = WithPostCal(lines[p + 1], post / float(PointCount()));
    return true;
}

TcFit FitTcCorrection(const std::vector<float>& t, const std::vector<float>& d, float slope, float offset) {
    TcFit fit;
    for (float x : d)
        if (std::fabs(x) > kFitInputLimit) {
            fit.error = 1;
            return fit;
        }
    const double n = double(t.size());
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        sx += t[k];
        sy += d[k];
        sxy += double(t[k]) * d[k];
        sxx += double(t[k]) * t[k];
    }
    fit.b = float((n * sxy - sy * sx) / (n * sxx - sx * sx));
    fit.a = float(sy / n - (sx / n) * fit.b);
    fit.newSlope = slope / (fit.b + 1);
    fit.newOffset = (offset - fit.a) / (fit.b + 1);
    const bool accepted = std::fabs(fit.newSlope - slope) / slope < 0.03f &&
                          std::fabs(fit.newOffset - offset) < MaxTcOffsetChange() &&
                          std::fabs(fit.newSlope - 40) / 40 < 0.04f;
    if (!accepted) fit.error = 2;
    return fit;
}

void ProcessTcCalData(bool& ok) {
    ok = false;
    std::vector<float> t, d;
    for (int k = 1; k <= PointCount(); ++k) {
        t.push_back(gTcCalData[0][size_t(k)]);
        d.push_back(gTcCalData[Ch()][size_t(k)]);
    }
    float& slope = gscale[size_t(kGs_SlopeT1 - 1) + Ch()];
    float& offset = gscale[size_t(kGs_OffsetT1 - 1) + Ch()];
    const TcFit fit = FitTcCorrection(t, d, slope, offset);
    if (fit.error != 0) {
        TcCalErrorMsg(fit.error);
        return;
    }
    for (int k = 1; k <= PointCount(); ++k) {
        const float T = t[size_t(k - 1)];
        gTcCalData[Ch() + 3][size_t(k)] =
            ((d[size_t(k - 1)] + T - offset) * fit.newSlope / slope + fit.newOffset) - T;
    }
    slope = fit.newSlope;
    offset = fit.newOffset;
    ok = true;
}

void TcCalErrorMsg(short code) {
    frmMainSvc().SetDefaultMousePointer();
    switch (code) {
        case 1:
            MsgBox(QStringLiteral("Invalid thermocouple readings ... check connections"), Vb::vbExclamation,
                   QStringLiteral("Tc Data Error"));
            break;
        case 2:
            MsgBox(ExcessiveAdjustmentText(), Vb::vbExclamation, QStringLiteral("Tc Parameter Error"));
            break;
        case 3:
            MsgBox(QStringLiteral(
                       "Error: Thermocouple port reading disagrees with the Tc Calibrator by more than "
                       "10 degrees.\r\nThis indicates operator-error, failed Tc amplifier, or failed "
                       "Tc Calibrator.  Contact Brenmark."),
                   Vb::vbCritical, QStringLiteral("Tc Calibration Error"));
            break;
        default:
            return;
    }
    gCalibState = 10;
}

void TcCalResultList() {
    TcCalDeviationForm& form = TcCalDeviation();
    if (gTcCalStep == 2) {
        if (Manual() && form.lastListedPoint == gTcCalPoint) return;
        form.lastListedPoint = gTcCalPoint;
        form.AddLine(gTcCalLines[Ch()].value(gTcCalPoint + 1));
    } else if (gTcCalStep == 3) {
        form.SetList(gTcCalLines[Ch()]);
    }
}

QStringList TcCalRecordBlock(short channel) {
    QStringList block{QString(44, QLatin1Char('-')),
                      "     Thermocouple #" + QString::number(channel) + " " + "calibration adjusted  ",
                      "      (Deviation Limit: " + QString::fromUtf8("±") + "0.30 deg C)",
                      QString(int(kHead1.size()), QLatin1Char('-'))};
    block << gTcCalLines[size_t(channel)] << QStringLiteral(" ") << QStringLiteral(" ");
    return block;
}

void FileTcCalData(short channel) {
    try {
        const QStringList block = TcCalRecordBlock(channel);
        for (int i = 0; i < block.size(); ++i) modFileUtils::WriteCalFile(block[i], i + 1 < block.size());
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modTcCal.FileTcCalData"),
                              e.Description());
    }
}

void QuitTcChannel() {
    if (gCalibState != 4) return;
    gWait = OperatorWait::None;
    TcCalSettling().Close();
    TcCalDeviation().Close();
    gTcCalStep = 3;
    gCalibState = 10;
    frmMainSvc().SetDefaultMousePointer();
}

void ApplyWaitingFinish() {
    if (gCalibState == 4 && gWait == OperatorWait::Finish &&
        TcCalDeviation().answer() == TcCalDeviationForm::Answer::Pressed)
        AfterFinish();
}

void ClearTcCalLines() {
    for (QStringList& table : gTcCalLines) table = QStringList();
}

short CalibratorLeadChannel() { return gbCalib && gCalibState == 4 && gTcCalStep != 3 ? gTcCalChannel : 0; }

namespace {
void ResetTcCalibration() {
    gTcCalPoints = gTcCalPoint = 0;
    gTcCalData = {};
    ClearTcCalLines();
    gOldFactors = gNewFactors = {0, 0};
    gWait = OperatorWait::None;
    gTimesAsked = 0;
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetTcCalibration);
}  // namespace

}  // namespace modTcCal
