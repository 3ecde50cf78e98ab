// The surface evaluation: grades, the history file against one written by hand from its
// layout, whether an evaluation is due, and the dialog's modes and buttons.
#include "data/surface_eval.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/test_data_services.h"
#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/sequencer_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

namespace {

// Each test here starts from fixed globals (Hobbs hours, calibration date) and a baseline folder
// that exists, so the history the evaluation reads and appends does not depend on an earlier test.
class SurfaceEvalTest : public SequencerTest {
  protected:
    // The base SetUp runs first. The folder paths are set before BaselineFolder() is asked for its
    // path and created. The calibration date 01-05-2026 is the day
    // TheLastEvaluationCountsFromTheCalibrationDayOn compares each history line against.
    void SetUp() override {
        SequencerTest::SetUp();
        modFileUtils::SetFolderPaths();
        SetTestDataServices(&TheDataFileServices());
        gHobbsHours = 123.45f;
        SysParams[kSp_CalibrationDate] = QStringLiteral("01-05-2026");
        QDir().mkpath(modFileUtils::BaselineFolder());
    }
    // Detaching the services keeps a later test from reaching this fixture's instance through
    // testDataSvc().
    void TearDown() override { SetTestDataServices(nullptr); }

    // The history file that okReadWriteSurfaceEval appends to and reads back. The tests remove,
    // write and compare it through this path.
    QString History() const { return modFileUtils::SurfaceEvalFilePath(true); }
};

// Each grade boundary is tried just below and at its value, so the lower bound of each band is
// inclusive: 0.0419 is A and 0.042 is B. The multiples in the messages fit an ideal of 0.014. For
// example, 0.021 / 0.014 is 1.5x, and 0.0419 shows 3.0x because 2.99 is rounded to one decimal.
// The lowest graded value, 0.002, is reported as 1x.
TEST_F(SurfaceEvalTest, ResistancesAreGradedAgainstTheIdeal) {
    struct Case {
        float r;
        const char* grade;  // "" not graded
        // -1 for a result outside the expected range; 0 to 4 for grades A to F.
        short code;
        // The expected colour as a raw integer. Grades C, D and F share one value.
        int colour;
        const char* message;
    };
    const char* intro = "This test-data indicates that the surface condition and alignment ";
    const Case cases[] = {
        {0.0019f, "", -1, -1,
         "Oops!  This surface test data does not seeem to be within the expected normal range."},
        {0.002f, "Grade: A", 0, 0x8000,
         "is good-to-excellent @ 1x ideal.\r\nNo other action is needed at this time."},
        {0.021f, "Grade: A", 0, 0x8000, "is good-to-excellent @ 1.5x ideal.\r\n"},
        {0.0419f, "Grade: A", 0, 0x8000, "@ 3.0x ideal."},
        {0.042f, "Grade: B", 1, 0x8080,
         "is showing significant degradation @ 3.0x ideal. causing erroneously high"},
        {0.056f, "Grade: B", 1, 0x8080, "@ 4.0x ideal."},
        {0.0699f, "Grade: B", 1, 0x8080, "@ 5.0x ideal."},
        {0.070f, "Grade: C", 2, 0xFF,
         "is substantially degraded @ 5.0x ideal.\r\nThis tester should be scheduled"},
        {0.084f, "Grade: C", 2, 0xFF, "@ 6.0x ideal."},
        {0.0979f, "Grade: C", 2, 0xFF, "@ 7.0x ideal."},
        {0.098f, "Grade: D", 3, 0xFF, "is POOR @ 7.0x ideal. needing IMMEDIATE refurbishment."},
        {0.112f, "Grade: D", 3, 0xFF, "@ 8.0x ideal."},
        {0.1399f, "Grade: D", 3, 0xFF, "@ 10.0x ideal."},
        {0.140f, "Grade: F", 4, 0xFF, "is VERY POOR @ 10.0x ideal. requiring IMMEDIATE refurbishment."},
        {0.168f, "Grade: F", 4, 0xFF, "This tester should NOT be used in this condition."},
    };
    for (const Case& c : cases) {
        // The resistance is traced, so a failing assertion names the case it came from.
        SCOPED_TRACE(c.r);
        const modFileUtils::SurfaceGrade g = modFileUtils::GradeSurface(c.r);
        // Only a non-negative code counts as graded.
        EXPECT_EQ(g.graded, c.code >= 0);
        EXPECT_EQ(g.gradeText, c.grade);
        EXPECT_EQ(g.code, c.code);
        EXPECT_EQ(g.colour, c.colour);
        // Only a fragment is matched. The whole message is printed when it is missing.
        EXPECT_TRUE(g.message.contains(c.message)) << g.message.toStdString();
        // Graded messages begin with the shared intro sentence. The out-of-range one begins with
        // "Oops!" instead.
        EXPECT_EQ(g.message.startsWith(intro), g.graded);
    }
}

// Two results are appended. The first is graded, the second is out of range, and each is stored
// with its own grade.
TEST_F(SurfaceEvalTest, EachSurfaceTestIsAppendedWithItsOwnGrade) {
    // Index 0 is whether an evaluation counts (0) or is due (-1), and index 1 is the last grade
    // code. The preset differs from what the write should leave, so a write that changes nothing
    // would fail.
    gSurfaceEval = {-1, 4};
    gFinalR = 0.021f;
    // false writes: 0.021 grades A, so both entries become 0.
    ASSERT_TRUE(testDataSvc().okReadWriteSurfaceEval(false));
    EXPECT_EQ(gSurfaceEval[0], 0);
    EXPECT_EQ(gSurfaceEval[1], 0);

    // Out of range: stored as not graded, and no evaluation that counts.
    gFinalR = 0.0019f;
    ASSERT_TRUE(testDataSvc().okReadWriteSurfaceEval(false));
    EXPECT_EQ(gSurfaceEval[0], -1);
    EXPECT_EQ(gSurfaceEval[1], 0) << "the last graded result stays";
    // The two appended lines, the ungraded one included, must equal the hand-written fixture byte
    // for byte.
    EXPECT_EQ(ReadBytes(History()), Fixture("SurfaceEvalTests.dat"));

    // true reads the file back. Its last line is the ungraded one, so index 0 stays -1.
    ASSERT_TRUE(testDataSvc().okReadWriteSurfaceEval(true));
    EXPECT_EQ(gSurfaceEval[0], -1) << "the last one read back does not count either";
}

// Dates are month-day-year. Only the last line of the history is used: a line dated on or after
// the calibration day counts, and an earlier one leaves an evaluation due.
TEST_F(SurfaceEvalTest, TheLastEvaluationCountsFromTheCalibrationDayOn) {
    struct Case {
        const char* name;
        QByteArray history;  // null: no file
        bool ok;
        // 0 means the last evaluation counts, and -1 means one is due.
        short needed;
        // 9 is no grade code, so it shows that the read left index 1 untouched.
        short grade;
        bool reported;
    };
    // A last line without its line end still parses. A missing file fails silently, while an empty
    // file or a line without a date fails with the error box.
    const Case cases[] = {
        {"on the calibration day", "12-01-2025,0.168,1.00,4\r\n01-05-2026,0.056,2.00,1\r\n", true, 0, 1,
         false},
        {"after it", "01-06-2026,0.084,2.00,2\r\n", true, 0, 2, false},
        {"the day before", "01-04-2026,0.056,2.00,1\r\n", true, -1, 1, false},
        {"no trailing line end", "01-05-2026,0.112,2.00,3", true, 0, 3, false},
        {"missing", QByteArray(), false, -1, 9, false},
        {"empty", "", false, -1, 9, true},
        {"no date", "0.056,2.00,1\r\n", false, -1, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no history. The "missing" case writes nothing after this.
        QFile::remove(History());
        if (!c.history.isNull()) WriteBytes(History(), c.history);
        gSurfaceEval = {0, 9};
        // The error box is expected only for the empty and undated histories.
        if (c.reported) prompt_.ExpectMsgBox("Error in modFileUtils.okReadWriteSurfaceEval");
        EXPECT_EQ(testDataSvc().okReadWriteSurfaceEval(true), c.ok);
        EXPECT_EQ(gSurfaceEval[0], c.needed);
        EXPECT_EQ(gSurfaceEval[1], c.grade);
    }
}

// One dialog has two modes, instructions and results, chosen by the baseline flag, the argument
// and the final resistance. Its OK and Cancel buttons act on the main window's test boxes.
TEST_F(SurfaceEvalTest, TheDialogShowsItsModeAndItsButtonsActOnTheTestTab) {
    gbBaseLineTest = true;
    modFileUtils::SurfaceDialogView v = modFileUtils::SurfaceDialogActivate(true);
    EXPECT_EQ(v.caption, "Baseline Test Instructions");
    EXPECT_EQ(v.okCaption, "Start Baseline Test");
    EXPECT_EQ(v.helpContext, modFileUtils::kHelpBaselineInstructions);
    EXPECT_FALSE(v.gradeVisible);
    EXPECT_TRUE(v.cancelVisible);

    // Cancel of the baseline instructions unticks its box and clears both re-tick flags.
    gbReTickBaseLine = gbReTickSurface = true;
    window_.SetValue(MainCtl::BaseLineCheckBox, 1);
    modFileUtils::SurfaceDialogCancel();
    EXPECT_FALSE(gbBaseLineTest);
    EXPECT_EQ(window_.Value(MainCtl::BaseLineCheckBox), 0);
    EXPECT_FALSE(gbReTickBaseLine || gbReTickSurface);
    // Cancel runs the baseline box's handler once, after unticking it.
    EXPECT_EQ(calls_.Count("BaseLineTestHit"), 1);

    v = modFileUtils::SurfaceDialogActivate(false);
    EXPECT_EQ(v.title, "Surface-Evaluation Test Instructions");
    EXPECT_EQ(v.okCaption, "Start Surface Test");
    // OK of the instructions ticks the box again and asks for the start.
    gbReTickSurface = true;
    modFileUtils::SurfaceDialogOk();
    EXPECT_TRUE(gbSurfaceTest);
    EXPECT_FALSE(gbReTickSurface);
    EXPECT_EQ(window_.Value(MainCtl::SurfaceTestCheckBox), 1);
    EXPECT_EQ(calls_.IndexOf("SurfaceTestHit") < calls_.IndexOf("StartButtonHit"), true);

    // 0.084 is 6.0x ideal, grade C, so the results view shows "Grade: C" and stores code 2 in
    // gSurfaceEval[1].
    gFinalR = 0.084f;
    // The surface test was ticked by the OK above and a final resistance is set, so Activate(true)
    // now opens the results, which have no Cancel button.
    v = modFileUtils::SurfaceDialogActivate(true);
    EXPECT_EQ(v.caption, "Surface-Evaluation Results");
    EXPECT_EQ(v.title, "Surface-Evaluation Data Summary");
    EXPECT_EQ(v.gradeText, "Grade: C");
    EXPECT_TRUE(v.gradeVisible);
    EXPECT_FALSE(v.cancelVisible);
    EXPECT_EQ(gSurfaceEval[1], 2);
    // The record is cleared so that only the calls made by the results' OK are counted.
    calls_.Clear();
    modFileUtils::SurfaceDialogOk();
    EXPECT_EQ(calls_.Count("StartButtonHit"), 0) << "the results' OK only closes";
}

}  // namespace
