// The error log's restart, the operating-hours file with the sleeve pull-down, the
// power log and the thermocouple-error block.
#include "core/logs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "platform/text_file.h"
#include "tests/support/fakes.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

using namespace modFileUtils;

namespace {

// Joins the lines with newlines into one std::string, so a mismatch is printed as readable text in
// the failure message.
std::string Joined(const QStringList& lines) { return lines.join("\n").toStdString(); }

class LogsTest : public ::testing::Test {
  protected:
    // Each test starts with fresh folder paths, zero operating hours, a data-file name and serial
    // number 1234, which is why the hours file is "HobbsMeter 1234.dat". The launch entry written
    // here means TestLog.txt already holds two lines before a test adds any.
    void SetUp() override {
        SetFolderPaths();
        gHobbsHours = 0;
        gsDataFileName = "s1";
        SysParams[kSp_SerialNumber] = 1234.0;
        TestLog(kTl_Launch, QString());
    }
    QString LogFile(const QString& name) const { return gsLogPath + name; }
    // ReadLines hands back the lines without their CRLF endings, which is why the expected lists
    // below carry none.
    QStringList Lines(const QString& name) const {
        QStringList lines;
        TextFile::ReadLines(LogFile(name), lines);
        return lines;
    }

    // Members are built in order: the temporary data root first, then a virtual clock fixed at one
    // moment, which ScopedClock installs for the whole test. Because of this, every time stamp the
    // logs write is predictable.
    TempDataRoot root;
    VirtualClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53))};
    ScopedClock useClock{&clock};
    FakeMainWindow window;
};

TEST_F(LogsTest, ErrorLogRestartsAboveFiftyThousandBytes) {
    const QByteArray line = "boom s1 03-14-2026 09:26:53\r\n";
    struct Case {
        int sizeBefore;  // -1: no file
        bool restarted;
    };
    // The cases trace the restart rule. With no file (-1) the log is created holding only the new
    // line. An empty file and one of exactly 50000 bytes get the line appended. At 50001 bytes the
    // old text is dropped and only the new line remains.
    const Case cases[] = {{-1, true}, {0, false}, {50000, false}, {50001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeBefore);
        // std::max turns the -1 "no file" marker into an empty array.
        const QByteArray before(std::max(c.sizeBefore, 0), 'x');
        // Removing the file first keeps each case independent of the one before it.
        QFile::remove(LogFile("ErrorLog.txt"));
        if (c.sizeBefore >= 0) WriteBytes(LogFile("ErrorLog.txt"), before);
        ErrorLog("boom");
        EXPECT_EQ(ReadBytes(LogFile("ErrorLog.txt")), c.restarted ? line : before + line);
    }
}

// One row of the operating-hours table: the file before, the minutes text handed in, the hours
// text returned, the file after, the sleeve-expiration parameter before and after, and the failure
// text the message box must show.
struct HobbsCase {
    const char* name;
    QByteArray fileBefore;  // empty with noFile: the file does not exist
    bool noFile;
    QString minutes;
    QString result;        // "" after a report
    QByteArray fileAfter;  // empty with noFile: still no file
    double sleeveBefore;
    double sleeveAfter;
    QString report;  // text of the reported failure, "" for none
};

TEST_F(LogsTest, OperatingHours) {
    const QByteArray started = "01/02/2020\r\n";
    // Worked numbers: 90 minutes become 1.50 hours. 120.00 plus 30 minutes gives 120.50, so a
    // sleeve at 300 is lowered to 120.50 + 79 = 199.5, while one at 200.5 (exactly 80 hours ahead)
    // stays. A "0.00" read on 120.00 lowers 300 to 199. Every failing case returns an empty string
    // and leaves the file's bytes as they were.
    const HobbsCase cases[] = {
        {"start-up read without a file creates nothing", "", true, "0.00", "0.00", "", 300, 300, ""},
        {"first minutes start the file today", "", true, "90", "1.50", "03/14/2026\r\n1.50\r\n", 300, 300,
         ""},
        {"minutes are added, the start date kept", started + "120.00\r\n", false, "30", "120.50",
         started + "120.50\r\n", 190, 190, ""},
        {"the sleeve is pulled down to hours + 79", started + "120.00\r\n", false, "30", "120.50",
         started + "120.50\r\n", 300, 199.5, ""},
        {"exactly 80 hours ahead is left", started + "120.00\r\n", false, "30", "120.50",
         started + "120.50\r\n", 200.5, 200.5, ""},
        {"a read adds nothing and writes nothing", started + "120.00\r\n", false, "0.00", "120.00",
         started + "120.00\r\n", 300, 199, ""},
        {"a text that is no number adds nothing", started + "7\r\n", false, "soon", "7.00", started + "7\r\n",
         0, 0, ""},
        {"an empty file", "", false, "30", "", "", 300, 300, "No data found in Hobbs File"},
        {"a first line that is no date", "yesterday\r\n5\r\n", false, "30", "", "yesterday\r\n5\r\n", 300,
         300, "Date Error in Hobbs File"},
        {"a second line that is no number", started + "many\r\n", false, "30", "", started + "many\r\n", 300,
         300, "Type mismatch"},
        {"no second line", started, false, "30", "", started, 300, 300, "Input past end of file"},
        {"negative hours", started + "-5\r\n", false, "30", "", started + "-5\r\n", 300, 300,
         "Operating hours not valid in Hobbs File: -5"},
        {"hours beyond single precision", started + "1E+39\r\n", false, "30", "", started + "1E+39\r\n", 300,
         300, "Operating hours not valid in Hobbs File: 1E+39"},
        {"hours beyond any number", started + "1E+999\r\n", false, "0.00", "", started + "1E+999\r\n", 300,
         300, "Operating hours not valid in Hobbs File: 1E+999"},
        {"minutes beyond single precision", started + "120.00\r\n", false, "1E+41", "",
         started + "120.00\r\n", 300, 300, "Overflow"},
    };
    const QString path = LogFile("HobbsMeter 1234.dat");
    for (const HobbsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed and rewritten only when the case has one, so an empty fileBefore
        // with noFile false means an existing, empty file.
        QFile::remove(path);
        if (!c.noFile) WriteBytes(path, c.fileBefore);
        SysParams[kSp_SleeveExpiration] = c.sleeveBefore;
        ScriptedPrompt prompt;
        if (!c.report.isEmpty()) prompt.ExpectMsgBox("Error in HobbsMeterUpdate: \r" + c.report, Vb::vbOK);
        EXPECT_EQ(HobbsMeterUpdate(c.minutes).toStdString(), c.result.toStdString());
        // The file must exist afterwards unless the case began without one and expects none, as
        // the plain start-up read does.
        EXPECT_EQ(QFileInfo::exists(path), !(c.noFile && c.fileAfter.isEmpty()));
        EXPECT_EQ(ReadBytes(path).toStdString(), c.fileAfter.toStdString());
        EXPECT_DOUBLE_EQ(SysParamNum(kSp_SleeveExpiration), c.sleeveAfter);
    }
}

// A year-first date is accepted too; 15 minutes add 0.25 to 10.25, and gHobbsHours keeps the new
// total as a float.
TEST_F(LogsTest, OperatingHoursAreKeptForTheSleeveReminder) {
    WriteBytes(LogFile("HobbsMeter 1234.dat"), "2020-01-02\r\n10.25\r\n");
    EXPECT_EQ(HobbsMeterUpdate("15"), "10.50");
    EXPECT_FLOAT_EQ(gHobbsHours, 10.5f);
}

// A day-first date written under a UK locale is accepted and written back unchanged, while 30
// minutes add 0.50 to 10.00. The default locale is restored right after the call so later tests
// see the usual one.
TEST_F(LogsTest, OperatingHoursFromADayFirstSystemKeepCounting) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));  // dd/MM/yyyy
    const QString path = LogFile("HobbsMeter 1234.dat");
    WriteBytes(path, "25/12/2025\r\n10.00\r\n");
    const QString hours = HobbsMeterUpdate("30");
    QLocale::setDefault(previous);
    EXPECT_EQ(hours, "10.50");
    EXPECT_EQ(ReadBytes(path), "25/12/2025\r\n10.50\r\n");
}

// Through a symbolic link the hours are still read: a "0.00" read returns 7.00. An update,
// however, is refused with a message and an empty result, and both the target's bytes and the link
// itself are left in place.
TEST_F(LogsTest, AnOperatingHoursFileThatIsALinkIsReadButNeverRewritten) {
    const QString path = LogFile("HobbsMeter 1234.dat");
    const QString target = root.file("elsewhere.dat");
    WriteBytes(target, "01/02/2020\r\n7\r\n");
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_EQ(HobbsMeterUpdate("0.00"), "7.00");
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox("Error in HobbsMeterUpdate: \rCould not write to HobbsMeter 1234.dat (it is a link)");
    EXPECT_EQ(HobbsMeterUpdate("30"), "");
    EXPECT_EQ(ReadBytes(target), "01/02/2020\r\n7\r\n");
    EXPECT_EQ(EntryType(path), "link");
}

// Row 0 of the table is skipped, and only columns 1 to 4 of each later row are written. Each
// number is followed by a space, and non-negative numbers get a leading space, as in " 10 -2.5  35
// 1.25 ". The second dump goes to PowerLog1.txt instead of overwriting the first.
TEST_F(LogsTest, PowerDumpsNeverReplaceOneAnother) {
    const PowerHistoryTable table{
        {0, 99, 99, 99, 99, 99}, {0, 10, -2.5f, 35, 1.25f, 7}, {0, 11, 0, 40, 2, 7}};
    SavePowerHistory(table);
    SavePowerHistory(table);
    const QStringList expected{" 10 -2.5  35  1.25 ", " 11  0  40  2 "};
    EXPECT_EQ(Joined(Lines("PowerLog.txt")), Joined(expected));
    EXPECT_EQ(Joined(Lines("PowerLog1.txt")), Joined(expected));
}

// This runs for every entry kind in kSpecials and for both appended logs. Each write is refused
// with a message naming that kind's refusal, and ExpectUntouched checks that the entry is as it
// was. Any kind MakeSpecial cannot create here is skipped. Only the error log's message puts a
// carriage return after its prefix.
TEST_F(LogsTest, AppendedLogsNeverWriteThroughOrOverWhatIsNoRegularFile) {
    for (const SpecialCase& c : kSpecials) {
        SCOPED_TRACE(c.name);
        for (const QString name : {"ErrorLog.txt", "TcErrorLog.txt"}) {
            const QString path = LogFile(name);
            if (!MakeSpecial(path, c.kind)) continue;
            const std::string before = EntryType(path);
            ScriptedPrompt prompt;
            const QString refused = "Could not write to " + name + " (" + c.writeRefusal + ")";
            if (name == "ErrorLog.txt") {
                prompt.ExpectMsgBox("Error in ErrorLog: \r" + refused);
                ErrorLog("boom");
            } else {
                prompt.ExpectMsgBox("Error in WriteTcErrorFile: " + refused);
                WriteTcErrorFile({{0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6}});
            }
            ExpectUntouched(path, c, before);
            // Removing a folder, a file and any link target clears the name for the next kind.
            QDir(path).removeRecursively();
            QFile::remove(path);
            QFile::remove(LinkTarget(path));
        }
    }
}

// With a dangling link holding PowerLog.txt, the dump neither creates the link's target nor writes
// through it, and lands in PowerLog1.txt.
TEST_F(LogsTest, APowerDumpSkipsANameThatHoldsALink) {
    ASSERT_TRUE(MakeSpecial(LogFile("PowerLog.txt"), Special::DanglingLink));
    SavePowerHistory({{0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5}});
    EXPECT_EQ(EntryType(LinkTarget(LogFile("PowerLog.txt"))), "none");
    EXPECT_EQ(Joined(Lines("PowerLog1.txt")), " 1  2  3  4 ");
}

// Row 0 is skipped. Each later row gives six values after a two-space indent, each followed by
// twelve spaces, and a zero is written as nothing. Above the rows come a line of 40 '=' signs, a
// title with the clock's time, and the column names between two rule lines. The test log also
// gains a status line as its third line.
TEST_F(LogsTest, ThermocoupleErrorBlockAndItsTestLogLine) {
    const TcErrorTable table{
        {9, 9, 9, 9, 9, 9, 9}, {0, 120, 80, 25, 118, 79, 24}, {0, 121, 0, -3, 119, 80, 25}};
    WriteTcErrorFile(table);
    const QString b7(7, ' '), b8(8, ' '), b12(12, ' ');
    const QString rule =
        "-------" + b7 + "-------" + b7 + "-------" + b7 + "------" + b8 + "------" + b8 + "------";
    const QStringList expected{
        QString(40, '='),
        "Tc Error Log: 03-14-2026  09:26:53",
        rule,
        "Tc1Samp" + b7 + "Tc2Samp" + b7 + "Tc3Samp" + b7 + "Tc1Ave" + b8 + "Tc2Ave" + b8 + "Tc3Ave",
        rule,
        "  120" + b12 + "80" + b12 + "25" + b12 + "118" + b12 + "79" + b12 + "24" + b12,
        "  121" + b12 + b12 + "-3" + b12 + "119" + b12 + "80" + b12 + "25" + b12,
    };
    EXPECT_EQ(Joined(Lines("TcErrorLog.txt")), Joined(expected));
    EXPECT_EQ(Lines("TestLog.txt").value(2).toStdString(),
              "Status: Tc1 exceeds hi-limit-trip-temp  at 09:26:53");
}

// A folder in the log's place makes the write fail. The message box then shows the bare prefix,
// and no status line is added, so TestLog.txt keeps only the two lines from SetUp.
TEST_F(LogsTest, AnUnwritableThermocoupleLogWritesNoTestLogLine) {
    QDir().mkpath(LogFile("TcErrorLog.txt"));  // a folder in the file's place
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox("Error in WriteTcErrorFile: ", Vb::vbOK, Vb::vbOKOnly, "");
    WriteTcErrorFile({{0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(Lines("TestLog.txt").size(), 2);
}

}  // namespace
