/*
 * Drives the pressure-regulator calibration wizard through two passes over six points. Request or
 * the first activation takes the instrument, and the first activation sets gPressRegCalState to 2
 * and commands 10 to 60 psi. After the sixth entry, FitRegulator stores both fits in SysParams and
 * the state drops to 0 for a second pass that measures the deviations left. The sixth entry of
 * that pass writes the report and ends the wizard. stage_ records how far it got, so an early end
 * knows whether a fit was saved and how many points to report. The running wizard's pointer and
 * the instrument ownership are file-level state, both cleared by End.
 */
#include "calibration/regulator_calibration.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <cmath>
#include <optional>
#include <vector>

#include "core/globals.h"
#include "core/math_utils.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/start_gate.h"

namespace {

const QString kRule(33, QLatin1Char('-'));
// A point of the second pass that a cut-short calibration never reached.
const QString kNotChecked = QStringLiteral("   not checked");
constexpr short kReportLogOnly = 2;  // at the program's end nobody is left to answer
// The wizard from its first activation to its end.
PressRegCalibration* gRunning = nullptr;

// The wizard's hold on the instrument, from Alt+F5's request (or its first activation) to its end.
std::optional<modUtils::InstrumentOwner>& Ownership() {
    // A function-local static, so the ownership can be taken by Request before any wizard object
    // exists and outlives the object.
    static std::optional<modUtils::InstrumentOwner> owner;
    return owner;
}
void OwnTheInstrument() {
    // Request and Form_Activate both call this; the second call finds the ownership held and keeps
    // it.
    if (!Ownership()) Ownership().emplace(QStringLiteral("Press Regulator Calibration"));
}
void ReleaseTheInstrument() { Ownership().reset(); }

void ResetWizard() {
    gRunning = nullptr;
    ReleaseTheInstrument();
}
// The bool exists only so that RegisterGlobals(&ResetWizard) runs during static initialisation.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetWizard);

// Each value gets one decimal and is padded on the left to the width: 10 in width 7 gives "
// 10.0".
QString Field(float v, int width) { return Vb::Format(v, "0.0").rightJustified(width, QLatin1Char(' ')); }
// A point line: the first value right-aligned in 7 characters, each further one in 10.
QString PointLine(float first, float second, float third) {
    return Field(first, 7) + Field(second, 10) + Field(third, 10);
}

}  // namespace

// Only the running wizard clears the pointer and the ownership, so destroying an object that never
// activated or has already ended leaves them alone.
PressRegCalibration::~PressRegCalibration() {
    if (gRunning != this) return;
    gRunning = nullptr;
    ReleaseTheInstrument();
}

bool PressRegCalibration::Open() { return gRunning != nullptr; }

// When MayStart refuses, nothing is taken. Otherwise state 1 marks a wizard asked for but not yet
// shown, and the program's end is set to cut it short.
bool PressRegCalibration::Request() {
    if (!modUtils::MayStart(modUtils::Starting::RegulatorCalibration, modUtils::AskedBy::Operator))
        return false;
    OwnTheInstrument();
    gPressRegCalState = 1;
    SetCutShortAtTheEnd(&PressRegCalibration::CutShortAtTheEnd);
    return true;
}

void PressRegCalibration::Changed() {
    if (onChanged) onChanged();
}

void PressRegCalibration::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    gRunning = this;
    SetCutShortAtTheEnd(&PressRegCalibration::CutShortAtTheEnd);
    // Repeated here so that a wizard shown without a request still owns the instrument and is cut
    // short at the program's end.
    OwnTheInstrument();
    // Column 1 holds each point's command: points 1 to 6 get 10, 20, ... 60 psi, and row 0 stays
    // unused.
    for (int p = 1; p <= kNumPoints; ++p) data_[size_t(p)][1] = float(10 * p);
    gPressRegCalState = 2;
    c_.passText = QStringLiteral("Before-Cal Data Collection");
    curPoint_ = 1;
    CommandPoint();
}

void PressRegCalibration::CommandPoint() {
    gPressCmd = data_[size_t(curPoint_)][1];
    float command = gPressCmd;
    // The command is passed through a local copy, so whatever the call does with its argument
    // leaves gPressCmd and data_ unchanged.
    modUtils::WriteAnalogCommand(command, 1);
    c_.commandText = Vb::Format(gPressCmd, "#");
    c_.entryText.clear();
    Changed();
}

void PressRegCalibration::cmdBtnNext_Click(const QString& entry) {
    if (c_.closed) return;
    // The entry as the regional format shows it, with a decimal comma read as a point.
    QString shown = QLocale().toString(Vb::Val(entry), 'g', 15);
    shown.remove(QLocale().groupSeparator()).replace(QLatin1Char(','), QLatin1Char('.'));
    const float v = static_cast<float>(Vb::Val(shown));
    auto& point = data_[size_t(curPoint_)];
    const float command = point[1];
    // At the 30 psi point an entry of 33.5 is accepted and 34.5 refused; a refused entry leaves
    // the same point commanded for another try.
    if (std::fabs(command - v) > kEntryLimit) {
        MsgBox(QStringLiteral("Entered pressure value is out-of-range"), Vb::vbExclamation,
               QStringLiteral("Pressure Measurement Error"));
        c_.entryText.clear();
        Changed();
        return;
    }
    const bool firstPass = gPressRegCalState == 2;
    if (firstPass) {
        // Column 3 holds the gauge entry, 2 the feedback read at that moment, 6 the command
        // deviation and 7 the feedback deviation: command 30, gauge 31.2 and feedback 30.5 give
        // 1.2 and 0.7.
        point[3] = v;
        point[2] = gPressMeas;
        point[6] = v - command;
        point[7] = v - gPressMeas;
    } else {
        // Only columns 4 and 5 change in the second pass, so the first pass's columns survive for
        // the report.
        point[4] = v - command;
        point[5] = v - gPressMeas;
    }
    if (curPoint_ < kNumPoints) {
        ++curPoint_;
        CommandPoint();
        return;
    }
    if (firstPass) {
        // A failed fit has already ended the wizard inside FitRegulator, so nothing more is
        // commanded.
        if (!FitRegulator()) return;
        gPressRegCalState = 0;
        c_.passText = QStringLiteral("After-Cal Data Collection");
        curPoint_ = 1;
        CommandPoint();
        return;
    }
    // All six points are checked, and failures and large deviations are shown to the operator.
    WriteRegCalReport(true, kNumPoints);
    End();
}

void PressRegCalibration::btnAbort_Click() {
    // Once closed, Abort is ignored, so the test log and the report cannot be written twice.
    if (!c_.closed) CutShort(false);
}

void PressRegCalibration::CutShortAtTheEnd() {
    // A wizard on screen is cut short silently; one only requested just drops to state 0 and gives
    // up the instrument.
    if (gRunning) {
        gRunning->CutShort(true);
    } else if (gPressRegCalState == 1) {
        // Asked for and not shown yet: the end's commands are calibrated all the same.
        gPressRegCalState = 0;
        ReleaseTheInstrument();
    }
}

void PressRegCalibration::CutShort(bool atTheEnd) {
    // Its report written, the calibration is complete: only its end is left.
    if (stage_ == Stage::kReported) {
        End();
        return;
    }
    // Only the second pass has a saved fit, so only a cut in that pass is reported.
    const bool fitSaved = stage_ == Stage::kSecondPass;
    modFileUtils::TestLog(modFileUtils::kTl_Dated,
                          fitSaved
                              ? QStringLiteral("Press Regulator Calibration cut short in its second pass: "
                                               "its new factors are kept and reported")
                              : QStringLiteral("Press Regulator Calibration cut short in its first pass: "
                                               "the regulator factors are kept as they were"));
    // The second pass's points before the one commanded have been checked.
    if (fitSaved) WriteRegCalReport(!atTheEnd, curPoint_ - 1);
    End();
}

void PressRegCalibration::End() {
    // The regulator's minimum with the corrections in force: a first pass left unfinished
    // changed none.
    gPressRegCalState = 0;
    short minimum = 1;
    modUtils::RefreshCommandToPressRegulator(minimum);
    c_.closed = true;
    // The pointer is cleared only when it is this wizard's, so ending a stale object leaves
    // another one registered.
    if (gRunning == this) gRunning = nullptr;
    ReleaseTheInstrument();
    Changed();
}

// The first fit pairs the entries with the commands and the second pairs the feedback with the
// entries. The second is tried only after the first succeeds, and failure names the fit that
// failed.
bool PressRegCalibration::FitRegulator() {
    std::vector<double> entries, commands, feedback;
    for (int p = 1; p <= kNumPoints; ++p) {
        commands.push_back(data_[size_t(p)][1]);
        feedback.push_back(data_[size_t(p)][2]);
        entries.push_back(data_[size_t(p)][3]);
    }
    float comSlope = 0, comInter = 0, fbSlope = 0, fbInter = 0;
    bool ok = false;
    QString failure;
    modMathUtils::GetSlopeAndInter(entries, commands, comSlope, comInter, ok);
    if (!ok) failure = QStringLiteral("Pressure Command Adjustment Linear-Fit is Invalid");
    if (ok) {
        modMathUtils::GetSlopeAndInter(feedback, entries, fbSlope, fbInter, ok);
        if (!ok) failure = QStringLiteral("Pressure Reported Adjustment Linear-Fit is Invalid");
    }
    if (!ok) {
        MsgBox(failure, Vb::vbExclamation, QStringLiteral("Pressure Linearity Error"));
        // Nothing has been stored yet and stage_ stays kFirstPass, so End commands the regulator
        // with the factors it began with.
        End();
        return false;
    }
    SysParams[kSp_PfbakSlope] = double(fbSlope);
    SysParams[kSp_PfbakOffset] = double(fbInter);
    SysParams[kSp_PcomSlope] = double(comSlope);
    SysParams[kSp_PcomOffset] = double(comInter);
    // The fit is in force from here, whatever ends the wizard.
    stage_ = Stage::kSecondPass;
    short minimum = 1;
    // The regulator minimum is recommanded with the new factors before they are written to the
    // system file.
    modUtils::RefreshCommandToPressRegulator(minimum);
    modFileUtils::ReadWriteSysFile(false);
    return true;
}

QString PressRegCalibration::ReportPath() {
    // Serial 1234 gives gsCommonDataPath + "Calib-1234/PressRegCal.txt".
    return gsCommonDataPath + "Calib-" + Vb::Format(gSerialNumber, "#") + "/PressRegCal.txt";
}

QStringList PressRegCalibration::ReportLines(const Data& d, int checked) {
    const QString stars = QString(6, QLatin1Char(' ')) + QString(38, QLatin1Char('*'));
    QStringList lines{stars,
                      "      **  Pressure Regulator Calibration  **",
                      stars,
                      kRule,
                      kRule,
                      "Uncalibrated Pressure Data (psi):",
                      kRule,
                      "  Command   Feedback   Actual ",
                      "  -------   --------   ------ "};
    for (int p = 1; p <= kNumPoints; ++p)
        lines << PointLine(d[size_t(p)][1], d[size_t(p)][2], d[size_t(p)][3]);
    lines << QString() << kRule << "Deviations Before Calibration (psi):" << kRule
          << "  Command   Comm.Dev   Fdbk.Dev"
          << "  -------   --------   --------";
    for (int p = 1; p <= kNumPoints; ++p)
        lines << PointLine(d[size_t(p)][1], d[size_t(p)][6], d[size_t(p)][7]);
    lines << QString() << kRule << "Deviations After Calibration (psi):" << kRule
          << "  Command   Comm.Dev   Fdbk.Dev"
          << "  -------   --------   --------";
    for (int p = 1; p <= kNumPoints; ++p) {
        // Points past `checked` show only their command, so an unreached point never reads as 0.0
        // deviation.
        if (p <= checked)
            lines << PointLine(d[size_t(p)][1], d[size_t(p)][4], d[size_t(p)][5]);
        else
            lines << Field(d[size_t(p)][1], 7) + kNotChecked;
    }
    if (checked < kNumPoints)
        lines << QString()
              << "Calibration cut short in its second pass after " + QString::number(checked) + " of its " +
                     QString::number(kNumPoints) + " points";
    // The clock is read once, so the date and the time come from the same instant.
    const QDateTime now = AppClock().Now();
    lines << QString() << QString()
          << "Orvalis Software: " + gsVersion + "  " + Vb::FormatDate(now, "mm-dd-yyyy") + "  " +
                 Vb::FormatDate(now, "hh:mm:ss")
          << "Instrument Serial Number: " + Vb::Format(gSerialNumber, "#");
    return lines;
}

void PressRegCalibration::WriteRegCalReport(bool tell, int checked) {
    // Set before writing, so a later cut short, even after a failed write, only ends the wizard
    // and never writes a second report.
    stage_ = Stage::kReported;
    const QString path = ReportPath();
    // A first regulator calibration of the instrument has no calibration folder yet.
    QDir().mkpath(QFileInfo(path).path());
    QString why;
    // On a failed write the error is shown or only logged, according to `tell`, and no deviation
    // warning follows.
    if (!TextFile::RewriteLines(path, ReportLines(data_, checked), &why)) {
        modUtils::ReportError(tell ? modUtils::kReportShow : kReportLogOnly, QStringLiteral("frmPressRegCal"),
                              why);
        return;
    }
    if (!tell) return;
    float maxCommand = 0, maxFeedback = 0;
    // Only checked points are scanned; unreached ones would hold 0 from data_'s zero
    // initialisation.
    for (int p = 1; p <= checked; ++p) {
        maxCommand = std::max(maxCommand, std::fabs(data_[size_t(p)][4]));
        maxFeedback = std::max(maxFeedback, std::fabs(data_[size_t(p)][5]));
    }
    QString warning;
    // The command deviation takes precedence: maxima of 1.5 for the command and 2.0 for the
    // feedback warn only of the command. No warning appears when both stay within 1.2 psi.
    if (maxCommand > kDeviationLimit)
        warning = "Maximum command deviation of " + Vb::Format(maxCommand, "0.0") +
                  " psi suggests possible regulator " + "malfunction OR incorrect user data input.";
    else if (maxFeedback > kDeviationLimit)
        warning = "Maximum feedback deviation of " + Vb::Format(maxFeedback, "0.0") +
                  " psi suggests possible regulator " + "malfunction OR incorrect user data input.";
    if (!warning.isEmpty())
        MsgBox(warning + "\r\n" +
                   "Repeat the calibration procedure making sure that the data is entered correctly before "
                   "replacing the regulator.",
               Vb::vbExclamation, QStringLiteral("Pressure Regulator Calibration Warning"));
}
