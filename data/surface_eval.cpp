/*
 * Grades a surface resistance by its multiple of kIdealSurfaceR into codes 0 to 4, each with a
 * colour, a grade letter and a message, and keeps a graded code in gSurfaceEval[1]. It reads the
 * history file, or appends to it, and the last line decides gSurfaceEval[0]. The dialog functions
 * choose texts for one of three modes from gbBaseLineTest and forDataEval. OK and Cancel drive the
 * main window's check boxes and Start button through frmMainSvc, and Cancel restarts the A/D reads
 * that the instruction modes stop.
 */
#include "data/surface_eval.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/utils.h"
#include "data/baseline_file.h"
#include "data/data_file.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/sequencer_globals.h"

namespace modFileUtils {

namespace {

const QString kIntro = QStringLiteral("This test-data indicates that the surface condition and alignment ");
const QString kCrLf = QStringLiteral("\r\n");

// Errors of the program's own type keep their description; any other std::exception gives its
// what() text decoded with the local 8-bit codec.
QString Description(const std::exception& e) {
    if (const auto* error = dynamic_cast<const OrvalisError*>(&e)) return error->Description();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

SurfaceGrade GradeSurface(float r) {
    SurfaceGrade g;
    // Below 0.002 K/W the result is not graded: code stays -1, gradeText empty and colour -1, so
    // the caller leaves the grade label alone.
    if (r < kLowestSurfaceR) {
        g.message = QStringLiteral(
            "Oops!  This surface test data does not seeem to be within the expected normal range.  Please "
            "try "
            "again.");
        return g;
    }
    // The multiple of the ideal as shown to four decimals, so that a resistance at a
    // boundary grades as the boundary says whatever the division's last bit.
    const double x = Vb::RoundHalfEven(double(r) / double(kIdealSurfaceR), 4);
    const QString at = "@ " + Vb::Format(x, "0.0") + "x ideal.";
    g.graded = true;
    if (x < 3) {
        g.code = 0;
        g.colour = 0x8000;
        // A multiple below 1 is shown as 1x ideal instead of its real value.
        g.message = kIntro + "is good-to-excellent " + (x < 1 ? QStringLiteral("@ 1x ideal.") : at) + kCrLf +
                    "No other action is needed at this time.";
    } else if (x < 5) {
        g.code = 1;
        g.colour = 0x8080;
        g.message = kIntro + "is showing significant degradation " + at +
                    " causing erroneously high resistance test data." + kCrLf +
                    "Surface refurbishment should be scheduled now.";
    } else if (x < 7) {
        g.code = 2;
        g.colour = 0xFF;
        g.message = kIntro + "is substantially degraded " + at + kCrLf +
                    "This tester should be scheduled for immediate surface refurbishment.";
    } else if (x < 10) {
        g.code = 3;
        g.colour = 0xFF;
        g.message =
            kIntro + "is POOR " + at +
            " needing IMMEDIATE refurbishment. This condition causes erroneously high resistance data.";
    } else {
        g.code = 4;
        g.colour = 0xFF;
        g.message = kIntro + "is VERY POOR " + at +
                    " requiring IMMEDIATE refurbishment. This tester should NOT be used in this condition.";
    }
    // Codes 0 to 3 give letters A to D; code 4 maps to 'A'+5, which is 'F', so 'E' is never used.
    g.gradeText = "Grade: " + QString(QChar('A' + (g.code == 4 ? 5 : g.code)));
    return g;
}

SurfaceGrade SurfaceEvalTestAnalysis(float rin) {
    // An ungraded result leaves gSurfaceEval[1] at whatever it held before.
    const SurfaceGrade g = GradeSurface(rin == 0 ? gFinalR : rin);
    if (g.graded) gSurfaceEval[1] = g.code;
    return g;
}

bool okReadWriteSurfaceEval(bool bRead) {
    // Set first so that every early return or exception leaves -1, meaning no current evaluation.
    gSurfaceEval[0] = -1;
    const QString path = SurfaceEvalFilePath(true);
    try {
        if (bRead) {
            // A missing history is not reported; the function simply returns false.
            if (!QFileInfo::exists(path)) return false;
            QString why = TextFile::Refusal(path, TextFile::Use::Read);
            if (why.isEmpty() && QFileInfo(path).size() > kMaxDataFileBytes)
                why = QStringLiteral("File too large");
            QStringList lines;
            if (!why.isEmpty() || !TextFile::ReadLines(path, lines, &why))
                throw OrvalisError(kErrPathFileAccess, why);
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
            if (lines.isEmpty()) throw OrvalisError(kErrPastEnd, QStringLiteral("Input past end of file"));
            // Entries are written below as mm-dd-yyyy,resistance,hours,code. split always yields
            // at least one field, so fields[0] exists; the size check protects fields[1].
            const QStringList fields = lines.last().split(',');
            const QDate day = QDate::fromString(fields[0].trimmed(), QStringLiteral("MM-dd-yyyy"));
            if (!day.isValid() || fields.size() < 2)
                throw OrvalisError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
            // A result stored as not graded is no evaluation.
            if (fields.size() >= 4 && Vb::Val(fields[3]) == kNotGraded) return true;
            const QDate calibrated = CalibrationDay();
            // The stored resistance is graded again instead of trusting the stored code, which
            // also refreshes gSurfaceEval[1]. The entry counts when it falls on or after the
            // calibration day, or when there is no valid calibration day.
            if (SurfaceEvalTestAnalysis(float(Vb::Val(fields[1]))).graded &&
                (!calibrated.isValid() || day >= calibrated))
                gSurfaceEval[0] = 0;
            return true;
        }
        const SurfaceGrade g = SurfaceEvalTestAnalysis(gFinalR);
        // An ungraded test is still appended, with code -1, which the read path above recognises.
        const QString line = Vb::FormatDate(AppClock().Now(), "mm-dd-yyyy") + "," +
                             Vb::Format(gFinalR, "0.000") + "," + Vb::Format(gHobbsHours, "0.00") + "," +
                             QString::number(g.code);
        // Creates the folder on the first write, so the append does not fail on a missing
        // directory.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString why;
        if (!TextFile::AppendLine(path, line, &why)) throw OrvalisError(kErrPathFileAccess, why);
        // Writing an ungraded result still returns true, but gSurfaceEval[0] stays -1.
        if (g.graded) gSurfaceEval[0] = 0;
        return true;
    } catch (const std::exception& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modFileUtils.okReadWriteSurfaceEval"),
                              Description(e) + (bRead ? " Reading file: " : " Writing file: ") + path);
        gSurfaceEval[0] = -1;
        return false;
    }
}

SurfaceDialogView SurfaceDialogActivate(bool forDataEval) {
    SurfaceDialogView v;
    // Baseline mode takes precedence, so forDataEval is ignored during a baseline test.
    if (gbBaseLineTest) {
        v.caption = v.title = QStringLiteral("Baseline Test Instructions");
        v.message = QStringLiteral(
            "Clean test surfaces, place 2 drops of water on the center of the test stage, close the test "
            "surfaces, and hit Start Baseline Test.");
        v.okCaption = QStringLiteral("Start Baseline Test");
        v.helpContext = kHelpBaselineInstructions;
    } else if (!forDataEval) {
        v.caption = QStringLiteral("Surface-Evaluation Test");
        v.title = QStringLiteral("Surface-Evaluation Test Instructions");
        v.message = QStringLiteral(
            "Clean test surfaces, place 1 drop of silicone oil on the center of the stage, close the test "
            "surfaces, and hit Start Surface Test.");
        v.okCaption = QStringLiteral("Start Surface Test");
    } else {
        // Results mode zeroes the command and turns the heaters off before grading. It returns
        // early, so acquisition is not stopped, and Cancel is hidden.
        gCurrentCmd = 0;
        modUtils::WriteAnalogCommand(gCurrentCmd, 0);
        modUtils::SetHeatersLine(false, false);
        const SurfaceGrade g = SurfaceEvalTestAnalysis(gFinalR);
        v.caption = QStringLiteral("Surface-Evaluation Results");
        v.title = QStringLiteral("Surface-Evaluation Data Summary");
        v.message = g.message;
        v.okCaption = QStringLiteral("OK");
        v.gradeVisible = true;
        v.gradeText = g.gradeText;
        v.gradeColour = g.colour;
        v.cancelVisible = false;
        return v;
    }
    // Only the instruction modes stop A/D reads; SurfaceDialogCancel restarts them.
    modDasCalls::StopADReads();
    return v;
}

void SurfaceDialogOk() {
    MainWindowServices& w = frmMainSvc();
    // Surface is checked before baseline. Each retick flag is cleared before Start is pressed, so
    // a later OK does not start the test again.
    if (gbReTickSurface) {
        w.SetValue(MainCtl::SurfaceTestCheckBox, 1);
        gbSurfaceTest = true;
        w.SurfaceTestHit();
        gbReTickSurface = false;
        w.StartButtonHit();
    } else if (gbReTickBaseLine) {
        w.SetValue(MainCtl::BaseLineCheckBox, 1);
        gbBaseLineTest = true;
        w.BaseLineTestHit();
        gbReTickBaseLine = false;
        w.StartButtonHit();
    }
}

void SurfaceDialogCancel() {
    MainWindowServices& w = frmMainSvc();
    if (gbBaseLineTest) {
        gbBaseLineTest = false;
        w.SetValue(MainCtl::BaseLineCheckBox, 0);
        w.BaseLineTestHit();
    } else {
        gbSurfaceTest = false;
        w.SetValue(MainCtl::SurfaceTestCheckBox, 0);
        w.SurfaceTestHit();
    }
    // Both retick flags are cleared whichever mode was cancelled, so a later OK starts nothing.
    gbReTickBaseLine = gbReTickSurface = false;
    modDasCalls::StartADReads();
}

}  // namespace modFileUtils
