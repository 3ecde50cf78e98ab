/*
 * Tests modUtils helpers: error reports by mode, delays and waits, time arithmetic that wraps at
 * midnight, numeric entry checks, screen checks, button looks, message and prompt forms, and path
 * and date checks. Time-based tests install a VirtualClock through a ScopedClock, so Delay,
 * WaitUntil and TimeLeft read its time, and the checks read back its monotonic milliseconds and
 * how many event passes were made. Each ScriptedPrompt takes the place of dialogs while it lives:
 * it holds the message boxes and forms a block expects and records what was shown. UtilsTest gives
 * each test its own data root and reads TestLog.txt back to count logged reports.
 */
#include "core/utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <stdexcept>

#include "core/globals.h"
#include "core/test_log.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "tests/support/test_env.h"

namespace {

// Every time falls on one fixed day, so midnight cases can check that they roll into the next day.
QDateTime At(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 3, 9), QTime(h, m, s, ms)); }

class UtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(gsLogPath);  // made by the launch record in the program
    }
    void TearDown() override { modUtils::SetScreenMetricsProvider(nullptr); }
    // The log is decoded as Latin-1.
    QString TestLogText() const { return QString::fromLatin1(ReadBytes(gsLogPath + "TestLog.txt")); }
    TempDataRoot data;
};

// Mode 0 shows the whole report as critical, mode 1 shows only the description as an exclamation,
// and any other mode only logs. All four calls log, so the report appears four times.
TEST_F(UtilsTest, ReportErrorLogsAndShowsByMode) {
    // "\r" separates where the error was met from its description.
    const QString report = "Error in modX.Proc: \rdisk full";
    {
        ScriptedPrompt p;
        p.ExpectMsgBox(report, Vb::vbOK, Vb::vbCritical | Vb::vbOKOnly, "");
        modUtils::ReportError(0, "modX.Proc", "disk full");
        ASSERT_EQ(p.Seen().size(), 1u);
        EXPECT_EQ(p.Seen()[0].text, report);  // the whole report, description on its own line
    }
    {
        ScriptedPrompt p;
        p.ExpectMsgBox("disk full", Vb::vbOK, Vb::vbExclamation | Vb::vbOKOnly, "");
        modUtils::ReportError(1, "modX.Proc", "disk full");
        EXPECT_EQ(p.Seen()[0].text, "disk full");
    }
    {
        ScriptedPrompt p;  // any other mode only logs
        modUtils::ReportError(12, "modX.Proc", "disk full");
        modUtils::ReportError(-1, "modX.Proc", "disk full");
    }
    EXPECT_EQ(TestLogText().count(report), 4);
}

// A change to a window shown that fails once its tick has returned is reported as an error met
// there: logged, and shown behind what the tick kept.
TEST_F(UtilsTest, AChangeToAShownWindowThatFailsIsReported) {
    const QString report = "Error in ChangeShownWindow: \rthe caption could not be set";
    ScriptedPrompt p;
    {
        // While the TickMark lives, the window change and the message box are held back. The
        // failing change is reported only after processEvents, once the tick has ended.
        const TickMark tick;
        ChangeShownWindow([] { throw std::runtime_error("the caption could not be set"); });
        MsgBoxAfterTick("Chiller not responding", Vb::vbOKOnly);
    }
    // The expectations are set after the block because nothing is shown until events run. The kept
    // message comes first and the failure report second.
    p.ExpectMsgBox("Chiller not responding");
    p.ExpectMsgBox(report, Vb::vbOK, Vb::vbCritical | Vb::vbOKOnly, "");
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.AllAnswered());
    EXPECT_EQ(TestLogText().count(report), 1);
}

TEST_F(UtilsTest, DelayMeasuresElapsedTimeAndLetsEventsIn) {
    VirtualClock vc(At(12, 0, 0));
    ScopedClock use(&vc);
    modUtils::Delay(0);
    modUtils::Delay(-3);
    EXPECT_EQ(vc.MonotonicMs(), 0);
    EXPECT_EQ(vc.DoEventsCalls(), 0);

    modUtils::Delay(0.4f);
    EXPECT_GE(vc.MonotonicMs(), 400);
    EXPECT_LT(vc.MonotonicMs(), 410);
    EXPECT_GE(vc.DoEventsCalls(), 40);
}

// From 23:59:58, a 5 s delay ends at 00:00:03 on March 10, and from 23:59:57.5 at 00:00:02.5. Each
// must still last 5000 to 5009 ms.
TEST_F(UtilsTest, DelayAcrossMidnightEndsOnTime) {
    // Deadlines that wrap past midnight and one just short of 86400.
    for (const QDateTime& start : {At(23, 59, 58), At(23, 59, 59, 999), At(23, 59, 57, 500)}) {
        VirtualClock vc(start);
        ScopedClock use(&vc);
        modUtils::Delay(5);
        EXPECT_GE(vc.MonotonicMs(), 5000);
        EXPECT_LT(vc.MonotonicMs(), 5010);
        EXPECT_EQ(vc.Now().date(), QDate(2026, 3, 10));
    }
}

TEST_F(UtilsTest, DelayWithoutEventsDoesNotHangOnAStoppedClock) {
    VirtualClock vc(At(23, 59, 59));
    ScopedClock use(&vc);
    // Passing true keeps Delay from letting events in, so DoEventsCalls stays 0. The test finishes
    // only if Delay still ends in that mode.
    modUtils::Delay(0.05f, true);
    EXPECT_EQ(vc.DoEventsCalls(), 0);
}

// From 23:59:58.9, WaitUntil(3) crosses both a whole second and midnight, yet it must last 3000 to
// 3009 ms. WaitUntil(0) takes no time.
TEST_F(UtilsTest, WaitUntilLastsAtLeastTheSecondsAsked) {
    // Started just before a whole second and just before midnight.
    for (const QDateTime& start : {At(23, 59, 58, 900), At(10, 0, 0, 999), At(10, 0, 0)}) {
        VirtualClock vc(start);
        ScopedClock use(&vc);
        modUtils::WaitUntil(3);
        EXPECT_GE(vc.MonotonicMs(), 3000);
        EXPECT_LT(vc.MonotonicMs(), 3010);
        EXPECT_GT(vc.DoEventsCalls(), 0);
    }
    VirtualClock vc(At(10, 0, 0));
    ScopedClock use(&vc);
    modUtils::WaitUntil(0);
    EXPECT_EQ(vc.MonotonicMs(), 0);
}

// TimeLeft gives the seconds from now to a deadline counted from midnight, rounded half to even. A
// difference beyond 50000 either way is moved by a day: at 23:59:40 (86380) a deadline of 10 gives
// -86370 + 86400 = 30, and at noon 50001 becomes 50001 - 86400.
TEST_F(UtilsTest, TimeLeftWrapsAtMidnight) {
    const struct {
        QDateTime now;
        int deadline;
        int expected;
    } cases[] = {
        {At(23, 59, 40), 10, 30},         // deadline after midnight, wrapped
        {At(23, 59, 40), 86410, 30},      // the same deadline not wrapped
        {At(0, 0, 10), 86390, -20},       // passed just before midnight
        {At(0, 0, 10), 86420, 10},        // unwrapped deadline still ahead after midnight
        {At(0, 0, 30), 86420, -10},       // and passed
        {At(12, 0, 0), 43170, -30},       // 30 s ago
        {At(12, 0, 0, 600), 43201, 0},    // less than half a second ahead
        {At(12, 0, 0, 500), 43201, 0},    // half a second: to even
        {At(11, 59, 59, 500), 43201, 2},  // one and a half: to even
        {At(12, 0, 0), 43200 + 50000, 50000},
        {At(12, 0, 0), 43200 + 50001, 50001 - 86400},
        {At(12, 0, 0), 43200 - 50001, 86400 - 50001},
    };
    for (const auto& c : cases) {
        VirtualClock vc(c.now);
        ScopedClock use(&vc);
        EXPECT_EQ(modUtils::TimeLeft(c.deadline), c.expected)
            << c.now.toString().toStdString() << " " << c.deadline;
    }
}

// INT_MIN overflows the difference, which is reported as an Overflow error, and the result is 0.
TEST_F(UtilsTest, TimeLeftOverflowIsReportedAndGivesZero) {
    VirtualClock vc(At(12, 0, 0));
    ScopedClock use(&vc);
    ScriptedPrompt p;
    p.ExpectMsgBox("Error in modUtils.TimeLeft: \rOverflow");
    EXPECT_EQ(modUtils::TimeLeft(INT_MIN), 0);
}

// When the text left of the caret is no longer a partial number, the character before the caret is
// removed, the caret moves back one and a beep is asked for. For "1a2" with the caret at 2, this
// gives "12" with the caret at 1.
TEST(NumericEntry, TakesBackTheCharacterThatSpoilsTheNumber) {
    const struct {
        const char* text;
        int caret;
        const char* text2;
        int caret2;
        bool beep;
    } cases[] = {
        {"", 0, "", 0, false},     {"-", 1, "-", 1, false},       {".", 1, ".", 1, false},
        {"12", 2, "12", 2, false}, {"-1.5", 4, "-1.5", 4, false}, {"1e5", 3, "1e5", 3, false},
        {"12a", 3, "12", 2, true}, {"1a2", 2, "12", 1, true},     {"12.5.", 5, "12.5", 4, true},
        {"-.", 2, "-", 1, true},   {"+", 1, "", 0, true},         {"1e", 2, "1", 1, true},
        {"a", 0, "a", 0, true},  // nothing left of the caret to take back
        {"x", 9, "", 0, true},   // a caret past the end counts as at the end
    };
    for (const auto& c : cases) {
        const modUtils::NumericEntry r = modUtils::CheckNumericEntry(c.text, c.caret);
        EXPECT_EQ(r.text, c.text2) << c.text;
        EXPECT_EQ(r.caret, c.caret2) << c.text;
        EXPECT_EQ(r.beep, c.beep) << c.text;
    }
}

// A physical height below 900 px shows the warning form, and below 768 px the mode is not ok.
// heightPx is scaled by 1.25, so only the physical height decides.
TEST_F(UtilsTest, ScreenCheckAndSize) {
    const struct {
        double heightPx;
        bool notice;
        bool ok;
    } cases[] = {
        {1080, false, true}, {900, false, true}, {899, true, true}, {768, true, true}, {767, true, false}};
    for (const auto& c : cases) {
        modUtils::SetScreenMetricsProvider([&] {
            modUtils::ScreenMetrics s;
            s.physicalHeightPx = c.heightPx;
            s.heightPx = c.heightPx / 1.25;  // scaled desktop: the check takes the physical size
            s.twipsPerPixelY = 12;
            return s;
        });
        ScriptedPrompt p;
        if (c.notice) p.ExpectForm("frmSystemVideoModeWarning");
        EXPECT_EQ(modUtils::VideoModeOk(), c.ok) << c.heightPx;
    }
    modUtils::SetScreenMetricsProvider(nullptr);
    // With no provider set, the screen here measures 1920 by 1080 pixels at 15 twips per pixel.
    EXPECT_FLOAT_EQ(modUtils::ScreenWidth(false), 1920 * 15);
    EXPECT_FLOAT_EQ(modUtils::ScreenHeight(true), 1080 * 15);
    ScriptedPrompt p;
    EXPECT_TRUE(modUtils::VideoModeOk());
}

TEST(ButtonLook, GreyWhenDisabled) {
    // A disabled button gets a grey caption (0x808080) and a tint brightness of 50; an enabled one
    // gets white and 20.
    const modUtils::ButtonLook off = modUtils::ButtonLookFor(false);
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(off.tintBrightness, 50);
    EXPECT_EQ(off.captionColour, 0x808080);
    const modUtils::ButtonLook on = modUtils::ButtonLookFor(true);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.tintBrightness, 20);
    EXPECT_EQ(on.captionColour, 0xFFFFFF);
}

// The text and title reach the form as its "message" and "title" arguments.
TEST_F(UtilsTest, GeneralMessageGoesToItsForm) {
    ScriptedPrompt p;
    p.ExpectForm("frmGeneralMessage");
    modUtils::ShowGeneralMessage("Thickness out of range", "Macro-Test Error");
    ASSERT_EQ(p.Seen().size(), 1u);
    EXPECT_EQ(p.Seen()[0].args.value("message").toString(), "Thickness out of range");
    EXPECT_EQ(p.Seen()[0].args.value("title").toString(), "Macro-Test Error");
}

TEST_F(UtilsTest, SpreadsheetProgramIsLookedForOnThePath) {
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir bin;
    // With PATH holding only an empty folder, no spreadsheet program is found and the install
    // prompt form is shown.
    qputenv("PATH", bin.path().toUtf8());
    {
        ScriptedPrompt p;
        p.ExpectForm("frmSystemExcelInstallPrompt");
        modUtils::CheckExcelInstalled();
    }
    QFile office(bin.path() + "/soffice");
    ASSERT_TRUE(office.open(QIODevice::WriteOnly));
    office.write("#!/bin/sh\n");
    office.close();
    // Owner read and execute permissions make the stub count as a runnable soffice on the path, so
    // nothing is shown.
    office.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    {
        ScriptedPrompt p;  // found: nothing is shown
        modUtils::CheckExcelInstalled();
    }
    qputenv("PATH", oldPath);
}

TEST_F(UtilsTest, FileAndFolderTests) {
    QDir().mkpath(data.file("LiveUpdate/sub"));
    WriteBytes(data.file("LiveUpdate/Orvalis_1.2.zip"), "zip");
    WriteBytes(data.file("LiveUpdate/.hidden"), "h");
    WriteBytes(data.file("LiveUpdate/run[1].txt"), "r");
    QDir().mkpath(data.file("Empty"));
    const QString dir = data.file("LiveUpdate");

    // IsFile matches names without regard to case and accepts the wildcards * and ?. It does not
    // find hidden files, and a trailing slash finds a file in the folder. IsDirectory is true for
    // a file's path too, and backslashes are accepted as separators.
    const struct {
        QString path;
        bool isFile;
        bool isDirectory;
    } cases[] = {
        {"", false, false},
        {dir + "/Orvalis_1.2.zip", true, true},  // a file's path counts as a folder too
        {dir + "/ORVALIS_1.2.ZIP", true, true},  // names compare without regard to case
        {dir + "/Orvalis*.zip", true, true},
        {dir + "/Orvalis?1.2.zip", true, true},
        {dir + "/Setup*.exe", false, false},
        {dir + "/run[1].txt", true, true},
        {dir + "/.hidden", false, false},
        {dir + "/sub", false, true},
        {dir, false, true},
        {dir + "/", true, true},  // a folder listing finds its file
        {data.file("Empty") + "/", false, true},
        {dir + "/missing.txt", false, false},
        {data.file("Nowhere/x.txt"), false, false},
        {data.root() + "\\LiveUpdate\\Orvalis_1.2.zip", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modUtils::IsFile(c.path), c.isFile) << c.path.toStdString();
        EXPECT_EQ(modUtils::IsDirectory(c.path), c.isDirectory) << c.path.toStdString();
    }
}

// DaysSinceDate counts days from the date to today, a later date giving a negative count. Text
// that is not a date, or a count outside 16 bits, gives 7000. From 12/31/2025 to 03/10/2026 it is
// 31 + 28 + 10 = 69, and a time after noon counts as the next day.
TEST(DaysSinceDate, CountsDaysAndRefusesNonDates) {
    VirtualClock vc(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    ScopedClock use(&vc);
    const struct {
        const char* text;
        short days;
    } cases[] = {
        {"", 7000},
        {"not a date", 7000},
        {"03/10/2026", 0},
        {"03/09/2026", 1},
        {"3/9/2026", 1},
        {"03-01-2026", 9},
        {"2026-03-01", 9},
        {"12/31/2025", 69},
        {"3/9/26", 1},
        {"03/15/2026", -5},          // a date in the future
        {"03/09/2026 13:00:00", 0},  // the afternoon rounds to the next day
        {"03/09/2026 11:59:59", 1},
        {"01/01/1900", 7000},  // beyond the 16-bit range
        {"13/45/2026", 7000},
    };
    for (const auto& c : cases) EXPECT_EQ(modUtils::DaysSinceDate(c.text), c.days) << c.text;
}

}  // namespace
