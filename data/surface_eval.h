#pragma once
// The surface evaluation: the thermal resistance of the bare, wetted test surfaces
// graded A to F against an ideal, its history file "SurfaceEvalTests.dat" (whose last
// line tells whether a new evaluation is due since the last calibration), and the logic
// of the dialog that gives the instructions before a baseline or surface test and shows
// the grade after a surface test.
#include <QString>

namespace modFileUtils {

constexpr float kIdealSurfaceR = 0.014f;   // K/W
constexpr float kLowestSurfaceR = 0.002f;  // below it the test is not graded
constexpr short kNotGraded = -1;           // grade code stored for such a test
constexpr int kHelpBaselineInstructions = 1215;
constexpr int kHelpSurfaceEval = 1216;

struct SurfaceGrade {
    bool graded = false;
    short code = kNotGraded;  // 0 A .. 4 F
    QString gradeText;        // "Grade: A" ...; empty when not graded
    int colour = -1;          // &HBBGGRR of the grade text; -1 leaves it
    QString message;
};
// The grade of a resistance (K/W). No state is touched.
SurfaceGrade GradeSurface(float r);

// Grades rin (gFinalR when 0) and keeps a graded result's code in gSurfaceEval[1].
SurfaceGrade SurfaceEvalTestAnalysis(float rin);

// bRead: grades the last evaluation of the history and sets gSurfaceEval[0] to 0 when it
// is not older than the calibration. Otherwise appends the finished surface test. False
// when there is no usable history or the write failed (reported); gSurfaceEval[0] is
// then -1, as it is after a result that could not be graded.
bool okReadWriteSurfaceEval(bool bRead);

// What the dialog shows in its mode.
struct SurfaceDialogView {
    QString caption, title, message, okCaption;
    bool gradeVisible = false;
    QString gradeText;
    int gradeColour = -1;
    bool cancelVisible = true;
    int helpContext = kHelpSurfaceEval;
};
// On each showing: the mode from gbBaseLineTest and forDataEval. The instructions stop
// acquisition; the results first switch the heater off.
SurfaceDialogView SurfaceDialogActivate(bool forDataEval);
// OK starts the test the box was ticked for; Cancel unticks it and restarts acquisition.
void SurfaceDialogOk();
void SurfaceDialogCancel();

}  // namespace modFileUtils
