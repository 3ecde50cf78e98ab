// The coded test log: the line of every record code on a fixed virtual clock, the
// hold-back and once-only rules, the test-start block and the launch rotation.
#include "core/test_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "platform/global_state.h"
#include "platform/signals.h"
#include "platform/text_file.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

using namespace modFileUtils;

namespace {

// The degree sign followed by C, as the expected lines spell it; DegreeSignIsOneByte checks that
// the file holds the sign as the single byte 0xB0.
const QString kDeg = QStringLiteral("\u00B0C");

// Lines as one readable text for failure messages.
std::string Joined(const QStringList& lines) { return lines.join("\n").toStdString(); }

// A status line: the text padded to 40 characters, then the time.
QString StatusLine(const QString& text, const QString& time) {
    // Example: "Status: Heating" is 15 characters, so 25 spaces bring it to 40 before "at
    // 09:27:23". leftJustified does not cut longer text, so a 38-character status gets two spaces,
    // as the kTl_StatusAlways row expects.
    return ("Status: " + text).leftJustified(40, ' ') + "at " + time;
}

// Each test gets a fresh data root, a virtual clock standing at kStart and a fake main window. The
// values TestLog reads come from the fixture's `values` member, so a test or a row can change them
// before the next call.
class TestLogTest : public ::testing::Test {
  protected:
    // Loops call SetUp again after ResetAllGlobals, so it must restore everything a row may
    // change: the clock time, the globals set here and every field of `values`.
    void SetUp() override {
        SetFolderPaths();
        // Needed when a row's loop calls SetUp again; otherwise the clock would keep the time the
        // previous row advanced it to.
        clock.SetNow(kStart);
        gsVersion = "v1.0.0";
        SysParams[kSp_SerialNumber] = 1234.0;
        SysParams[kSp_TesterModel] = 9121.0;
        // A full reset, so one row's setup lambda cannot leak into the next row.
        values = TestLogValues{};
        values.elapsedMinText = "12.5";
        values.tc1Target = 85.26f;
        values.tc1Mean20 = 101.04f;
        values.stagePower = 42.36f;
        values.powerCmd = 35;
        values.heatersOn = true;
        values.chillerSetPt = 18;
        // The lambda returns a copy of `values` at each call, so changes made after SetUp reach
        // the next TestLog call.
        SetTestLogValuesSource([this] { return values; });
    }
    // Clears the source so nothing calls the lambda after the fixture that `this` points to is
    // gone.
    void TearDown() override { SetTestLogValuesSource(nullptr); }

    // gsLogPath ends in a separator, so the name is appended directly; the unwritable-log test
    // chops that last character to get the folder itself.
    QString LogPath(const QString& name = "TestLog.txt") const { return gsLogPath + name; }
    QStringList Lines(const QString& name = "TestLog.txt") const {
        QStringList lines;
        TextFile::ReadLines(LogPath(name), lines);
        return lines;
    }
    // Lines written after the two banner lines of the launch.
    QStringList Written() const { return Lines().mid(2); }
    // Seconds become whole milliseconds, for example 2.4 s becomes 2400 ms, so sub-second steps
    // reach the rounding rules exactly.
    void Advance(double seconds) { clock.Advance(qint64(seconds * 1000)); }

    TempDataRoot root;
    const QDateTime kStart{QDate(2026, 3, 14), QTime(9, 26, 53)};
    // Declared before useClock because members are built in declaration order, and useClock takes
    // this clock's address.
    VirtualClock clock{kStart};
    ScopedClock useClock{&clock};
    FakeMainWindow window;
    TestLogValues values;
};

// The launch ignores its text. It writes only the two banner lines: the date as MM-dd-yyyy, two
// spaces around the time, and CR LF endings. Afterwards the test state reads -2.
TEST_F(TestLogTest, LaunchWritesTheBannerInWindows1252WithCrLf) {
    TestLog(kTl_Launch, "ignored");
    EXPECT_EQ(
        ReadBytes(LogPath()),
        QByteArray("Orvalis v1.0.0  Launched: 03-14-2026  09:26:53 S/N: 1234\r\nConduvant Model: 9121\r\n"));
    EXPECT_EQ(gTestState, -2);
}

// A zero serial number or model leaves the field empty rather than writing 0.
TEST_F(TestLogTest, ZeroSerialAndModelAreWrittenEmpty) {
    SysParams[kSp_SerialNumber] = 0.0;
    SysParams[kSp_TesterModel] = 0.0;
    TestLog(kTl_Launch, QString());
    EXPECT_EQ(
        Joined(Lines()),
        Joined(QStringList({"Orvalis v1.0.0  Launched: 03-14-2026  09:26:53 S/N: ", "Conduvant Model: "})));
}

// One row: a record code, its text, the lines expected after the banner, and an optional change to
// the values. The change runs after the launch and the 30 s step, just before the record.
struct RecordCase {
    short code;
    QString text;
    QStringList expected;  // lines written to the test log; empty: nothing
    std::function<void(TestLogValues&)> setup = nullptr;
};

// Each row relaunches at 09:26:53 and waits 30 s, so timed lines read 09:27:23 and the 3 s and 20
// s hold-backs shown further down cannot drop the record.
TEST_F(TestLogTest, EveryRecordCodeWritesItsLine) {
    // The tail of records that carry the elapsed time, built from values.elapsedMinText "12.5".
    const QString suffix = " @ Elapsed 12.5 min";
    // Notable rows: tc1Target 85.26 prints as 85.3. Empty text writes nothing for kTl_Status and
    // kTl_Plain. kTl_NewTc1Target with text writes the text on its own line first. An
    // elapsedMinText of "0.0" drops the tail. kTl_Convergence writes only in state 4 and adds "%".
    // Power keeps three places, so 1234 shows as 234. Unchanged state writes nothing. The
    // kTl_NoMacro codes ignore their text. Codes 30 and -1 write nothing.
    const RecordCase cases[] = {
        {kTl_Status, "Heating", {StatusLine("Heating", "09:27:23")}},
        {kTl_Status, "", {}},
        {kTl_InitTc1Target, "18", {"InitTc1Target: 85.3" + kDeg + "  chiller SP: 18" + kDeg}},
        {kTl_NewTc1Target, "Raise", {"Raise", "NewTc1Target: 85.3" + kDeg + suffix}},
        {kTl_NewTc1Target, "", {"NewTc1Target: 85.3" + kDeg + suffix}},
        {kTl_ChillerTemp, "Chiller warm", {"Chiller warm" + suffix}},
        {kTl_ChillerTemp,
         "Chiller warm",
         {"Chiller warm"},
         [](TestLogValues& v) { v.elapsedMinText = "0.0"; }},
        {kTl_BaseTemp, "Base drifting", {"Base drifting" + suffix}},
        {kTl_Tc1AboveMax, "ignored", {"Tc1 above max @ 101.0" + kDeg + suffix}},
        {kTl_TjAboveMax, "ignored", {"Computed Tj is above max limit @ power of 42.4 W" + suffix}},
        {kTl_Dated, "Note", {"Note on 03-14-2026 at 09:27:23"}},
        {kTl_ChillerLog, "Set 18", {}},
        {kTl_ChillerError, "No reply", {"Chiller Error: No reply on 03-14-2026 at 09:27:23"}},
        {kTl_SampleTemp, "Sample far", {"Sample far" + suffix}},
        {kTl_Elapsed, "Error in X", {"Error in X  " + suffix}},
        {kTl_Timed, "EnterTest: ", {"EnterTest:   09:27:23"}},
        {kTl_StateChange,
         "GateControl: ",
         {"GateControl: Teststate changed from -2 to 20  @ P =  35W " + suffix},
         [](TestLogValues&) { gTestState = 20; }},
        {kTl_StateChange,
         "",
         {"Teststate changed from -2 to -1  @ P =    W " + suffix},
         [](TestLogValues& v) {
             // State -1 is right-aligned in two places, and a power command of 0 leaves the power
             // field as three blanks.
             gTestState = -1;
             v.powerCmd = 0;
         }},
        {kTl_StateChange, "", {}},
        {kTl_StateChange,
         "",
         {"Teststate changed from -2 to  5  @ P = 234W " + suffix},
         [](TestLogValues& v) {
             // State 5 prints as " 5". A 1234 W command keeps only its last three digits, the same
             // as kTl_Power with "1234".
             gTestState = 5;
             v.powerCmd = 1234;
         }},
        {kTl_Convergence, "0.8", {"Convergence: 0.8%" + suffix}, [](TestLogValues&) { gTestState = 4; }},
        {kTl_Convergence, "0.8", {}, [](TestLogValues&) { gTestState = 3; }},
        {kTl_Heaters, "", {"Heaters turned ON" + suffix}},
        {kTl_Heaters, "", {"Heaters turned OFF" + suffix}, [](TestLogValues& v) { v.heatersOn = false; }},
        {kTl_TestFinished, " OK", {"Test Finished OK @ time 09:27:23  @ Elapsed 12.5 min"}},
        {kTl_StatusAlways,
         "Tc1 exceeds hi-limit-trip-temp",
         {"Status: Tc1 exceeds hi-limit-trip-temp  at 09:27:23"}},
        {kTl_CalcRestimates, "R=0.1", {"CalcRestimates: R=0.1  " + suffix}},
        {kTl_Power, "85", {"Power @  85 W  " + suffix}},
        {kTl_Power, "1234", {"Power @ 234 W  " + suffix}},
        {kTl_Plain, "plain", {"plain"}},
        {kTl_Plain, "", {}},
        {kTl_MacroCreated, "m1", {"Macro file created: m1"}},
        {kTl_NoMacro, "x", {"No Macro file created in Macro-Test Mode."}},
        {kTl_NoMacro + 1, "", {"No Macro file created in Limited-Operator Mode."}},
        {kTl_NoMacro + 2, "", {"No Macro file created: sample temperature not achieved."}},
        {kTl_NoMacro + 3, "", {"No Macro file created: Loop or Continuous test modes excluded."}},
        {kTl_NoMacro + 4, "", {"No Macro file created: temperature batch tests excluded."}},
        {kTl_NoMacro + 5, "", {"No Macro file created: Macro file is locked."}},
        {30, "x", {}},
        {-1, "x", {}},
    };
    // All rows share one fixture, so each row resets globals and reruns SetUp itself instead of
    // relying on a fresh test.
    for (const RecordCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " text '" + c.text.toStdString() + "'");
        ResetAllGlobals();  // each row starts from the start values, as a case does
        SetUp();
        // Relaunching moves the previous row's TestLog.txt to TestLog1.txt (see the rotation
        // test), so Written() holds only this row's lines.
        TestLog(kTl_Launch, QString());
        Advance(30);
        // Runs after the launch, so a state set here, such as 20, is logged as a change from the
        // launch's -2.
        if (c.setup) c.setup(values);
        TestLog(c.code, c.text);
        // Written() skips the two banner lines, so an empty expectation means the record wrote
        // nothing.
        EXPECT_EQ(Joined(Written()), Joined(c.expected));
    }
}

// A chiller-log record writes to ChillerLog.txt with a date and the unadvanced time 09:26:53;
// TestLog.txt keeps just its two banner lines. The next launch deletes ChillerLog.txt.
TEST_F(TestLogTest, ChillerRecordsGoToTheChillerLogWhichTheLaunchDeletes) {
    TestLog(kTl_Launch, QString());
    TestLog(kTl_ChillerLog, "Set 18");
    EXPECT_EQ(Joined(Lines("ChillerLog.txt")), "Set 18 on 03-14-2026 at 09:26:53");
    EXPECT_EQ(Lines().size(), 2);
    TestLog(kTl_Launch, QString());
    EXPECT_FALSE(QFileInfo::exists(LogPath("ChillerLog.txt")));
}

TEST_F(TestLogTest, DegreeSignIsOneByte) {
    TestLog(kTl_Launch, QString());
    TestLog(kTl_InitTc1Target, "18");
    // Compares raw bytes, so a two-byte encoding of the sign or a bare LF ending would fail.
    EXPECT_TRUE(
        ReadBytes(LogPath()).endsWith("InitTc1Target: 85.3\xB0"
                                      "C  chiller SP: 18\xB0"
                                      "C\r\n"));
}

// Trace: "A" at launch time is held, 0 s after the banner. At +3 s "A" is written (09:26:56). At
// +13 s a repeated "A" is held, but "B" is written (09:27:06). "C" 2.4 s later is held. At 2.6 s,
// which rounds to 3, "C" is written, and the printed time drops the fraction (09:27:08).
TEST_F(TestLogTest, StatusIsHeldBackWhenRepeatedOrWithinThreeSeconds) {
    TestLog(kTl_Launch, QString());
    TestLog(kTl_Status, "A");  // within 3 s of the launch
    Advance(3);
    TestLog(kTl_Status, "A");
    Advance(10);
    TestLog(kTl_Status, "A");  // same text
    TestLog(kTl_Status, "B");  // new text, 10 s after the last line
    Advance(2.4);
    TestLog(kTl_Status, "C");  // 2.4 s rounds to 2
    Advance(0.2);
    TestLog(kTl_Status, "C");  // 2.6 s rounds to 3
    EXPECT_EQ(Joined(Written()), Joined(QStringList({StatusLine("A", "09:26:56"), StatusLine("B", "09:27:06"),
                                                     StatusLine("C", "09:27:08")})));
}

// Launch at 23:59:50, "Before" 5 s later, "After" 10 s after that at 00:00:05. A gap taken from
// the time of day alone would come out negative and hold the line; the expectation is that it is
// written.
TEST_F(TestLogTest, StatusCountsOnAcrossMidnight) {
    clock.SetNow(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 50)));
    TestLog(kTl_Launch, QString());
    Advance(5);
    TestLog(kTl_Status, "Before");
    Advance(10);
    TestLog(kTl_Status, "After");
    EXPECT_EQ(Joined(Written()),
              Joined(QStringList({StatusLine("Before", "23:59:55"), StatusLine("After", "00:00:05")})));
}

TEST_F(TestLogTest, OnceOnlyRecordsWriteTheTextThenTheClearingLine) {
    struct Case {
        short code;
        QString cleared;
    };
    // The base-temperature clearing line has two spaces before "@", unlike the other two.
    const Case cases[] = {{kTl_ChillerTemp, "Chiller temperature is OK @ Elapsed 12.5 min"},
                          {kTl_BaseTemp, "Base temperature has stabilized  @ Elapsed 12.5 min"},
                          {kTl_SampleTemp, "Sample temp. is not close @ Elapsed 12.5 min"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ResetAllGlobals();  // each row starts from the start values, as a case does
        SetUp();
        TestLog(kTl_Launch, QString());
        // "Off" is written, the repeated "Off" is held, the first empty text writes the clearing
        // line, the second empty text writes nothing, and "Again" is written as a new notice.
        for (const char* text : {"Off", "Off", "", "", "Again"}) TestLog(c.code, text);
        EXPECT_EQ(Joined(Written()),
                  Joined(QStringList({"Off @ Elapsed 12.5 min", c.cleared, "Again @ Elapsed 12.5 min"})));
    }
}

// Without the finish, the second "Warm" would be held as a repeat; lines[1] is the finish line
// itself.
TEST_F(TestLogTest, TestFinishedRearmsTheOnceOnlyRecords) {
    TestLog(kTl_Launch, QString());
    TestLog(kTl_ChillerTemp, "Warm");
    TestLog(kTl_TestFinished, "");
    TestLog(kTl_ChillerTemp, "Warm");  // written again: the finish cleared the notice
    const QStringList lines = Written();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Warm @ Elapsed 12.5 min");
    EXPECT_EQ(lines[2], "Warm @ Elapsed 12.5 min");
}

// Trace from the first record at t=0: "1" is written; "2" at 30 s and "3" at 60 s are held; "4" at
// 61 s is written. Estimates "a" at 61 s is written, "b" 99 s later is held, and "c" at 100 s is
// written. Convergence therefore needs more than 60 s, and estimates need at least 100 s.
TEST_F(TestLogTest, ConvergenceAtMostOnceAMinuteAndEstimatesEveryHundredSeconds) {
    TestLog(kTl_Launch, QString());
    gTestState = 4;
    TestLog(kTl_Convergence, "1");
    Advance(30);
    TestLog(kTl_Convergence, "2");
    Advance(30);
    TestLog(kTl_Convergence, "3");  // exactly 60 s: not more than 60
    Advance(1);
    TestLog(kTl_Convergence, "4");
    TestLog(kTl_CalcRestimates, "a");
    Advance(99);
    TestLog(kTl_CalcRestimates, "b");
    Advance(1);
    TestLog(kTl_CalcRestimates, "c");
    EXPECT_EQ(Joined(Written()),
              Joined(QStringList({"Convergence: 1% @ Elapsed 12.5 min", "Convergence: 4% @ Elapsed 12.5 min",
                                  "CalcRestimates: a   @ Elapsed 12.5 min",
                                  "CalcRestimates: c   @ Elapsed 12.5 min"})));
}

// In calibration mode with calibration state 10, both the plain and the elapsed record are
// dropped; with state 3 the plain record is written.
TEST_F(TestLogTest, CalibrationModeLogsOnlyGaugeZeroing) {
    TestLog(kTl_Launch, QString());
    gbCalib = true;
    gCalibState = 10;
    TestLog(kTl_Plain, "idle");
    TestLog(kTl_Elapsed, "error report");
    gCalibState = 3;
    TestLog(kTl_Plain, "zeroing");
    EXPECT_EQ(Joined(Written()), Joined(QStringList({"zeroing"})));
}

// One start row: a name for the trace, the changes for that case, and the whole expected block.
struct StartCase {
    const char* name;
    std::function<void(TestLogValues&)> setup;
    QStringList expected;
};

// The block is a rule of 60 '=' characters, the start line with folder/file and date/time, the
// rule again, a conditions line and a chiller line, plus a PCM line when values.pcmTest is set.
// The leading apostrophe appears only for the plain test title.
TEST_F(TestLogTest, TestStartBlock) {
    const QString rule(60, '=');
    const QString head = "'     03-14-2026  09:27:23";
    const QString chiller = "   Chiller: 10-35  SetPt: 18" + kDeg + " Fixed / SERIAL";
    const StartCase cases[] = {
        {"plain test",
         [](TestLogValues&) {},
         {rule, "Starting Test: 'Run A/s1" + head, rule, "    Samp T: 60     Press: 50 psi", chiller}},
        {"no commanded temperature, metric",
         [this](TestLogValues&) {
             // An empty commanded temperature prints "Samp T Unspecified", and metric units print
             // the pressure in kPa.
             window.controls.SetText(MainCtl::TempCommTxt, "");
             gbEnglishUnits = false;
         },
         {rule, "Starting Test: 'Run A/s1" + head, rule, "   Samp T Unspecified     Press: 50 kPa", chiller}},
        {"baseline",
         [this](TestLogValues&) {
             window.controls.SetText(MainCtl::TempCommTxt, "");
             gbBaseLineTest = true;
         },
         {rule, "Starting Baseline Test: Run A/s1" + head, rule, "     Press: 50 psi", chiller}},
        {"pressure batch, macro",
         [](TestLogValues& v) {
             // Pressure batch with batchIndex 1: the pressure comes from SysParams[kSp_Batch + 1]
             // ("40"), after the batch text. The macro flag gives the "Macro-Test" title with no
             // apostrophe.
             gbPressBatch = gbMacroTest = true;
             gBatchText = "Step 2 of 3";
             v.batchIndex = 1;
         },
         {rule, "Starting Macro-Test: Run A/s1" + head, rule, "   Batch P: Step 2 of 3: 40 psi    Samp T: 60",
          chiller}},
        {"temperature batch, surface, manual variable chiller, PCM",
         [](TestLogValues& v) {
             // Temperature batch with the default batchIndex 0 takes "25" from kSp_Batch. Chiller
             // fixed-temp and control both 0 print "Variable / MANUAL" where 1 and 1 print "Fixed
             // / SERIAL".
             gbTempBatch = gbSurfaceTest = true;
             gBatchText = "Step 1 of 3";
             SysParams[kSp_ChillerFixedTemp] = 0.0;
             SysParams[kSp_ChillerControl] = 0.0;
             v.pcmTest = true;
             v.pcmMeltTemp = 65;
             v.pcmMeltMinutes = 30;
         },
         {rule, "Starting Surface Quality Test: Run A/s1" + head, rule,
          "   Batch T: Step 1 of 3: 25" + kDeg + "     Press: 50 psi",
          "   Chiller: 10-35  SetPt: 18" + kDeg + " Variable / MANUAL",
          "   PCM Melt Temp: 65" + kDeg + "  PCM Bake Time: 30 min"}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAllGlobals();  // each row starts from the start values, as a case does
        SetUp();
        // Set after SetUp, since ResetAllGlobals and SetUp leave these inputs to each row.
        gsDataFileName = "s1";
        window.controls.SetText(MainCtl::DataFolderCombo, "Run A");
        window.controls.SetText(MainCtl::ContactPress, "50");
        window.controls.SetText(MainCtl::TempCommTxt, "60");
        SysParams[kSp_SampleTemp] = 60.0;
        SysParams[kSp_ChillerMin] = 10.0;
        SysParams[kSp_ChillerMax] = 35.0;
        SysParams[kSp_ChillerFixedTemp] = 1.0;
        SysParams[kSp_ChillerControl] = 1.0;
        SysParams[kSp_Batch] = QString("25");
        SysParams[kSp_Batch + 1] = QString("40");
        TestLog(kTl_Launch, QString());
        // A start within 20 s of the launch is held, so the rows wait 30 s.
        Advance(30);
        c.setup(values);
        TestLog(kTl_TestStart, "ignored");
        EXPECT_EQ(Joined(Written()), Joined(c.expected));
    }
}

// Trace: a start 19 s after the launch is held, one at 20 s writes the 5-line block, and a new
// batch step is written. The same step 30 s later is held. A start 10 s after a status line is
// held, so only the status line is added. After a finish, the old step "Step 1 of 2" is written
// again.
TEST_F(TestLogTest, TestStartIsHeldBackWithinTwentySecondsAndForTheSameBatchStep) {
    TestLog(kTl_Launch, QString());
    Advance(19);
    TestLog(kTl_TestStart, QString());  // 19 s after the launch
    EXPECT_EQ(Written().size(), 0);
    Advance(1);
    TestLog(kTl_TestStart, QString());
    const qsizetype afterFirst = Written().size();
    EXPECT_EQ(afterFirst, 5);

    gbPressBatch = true;
    gBatchText = "Step 1 of 2";
    Advance(30);
    TestLog(kTl_TestStart, QString());
    const qsizetype afterBatch = Written().size();
    // Compared with GT, not an exact count, because the batch block's length is not pinned here.
    EXPECT_GT(afterBatch, afterFirst);
    Advance(30);
    TestLog(kTl_TestStart, QString());  // the same batch step again
    EXPECT_EQ(Written().size(), afterBatch);

    Advance(30);
    TestLog(kTl_Status, "Between");
    Advance(10);
    gBatchText = "Step 2 of 2";
    TestLog(kTl_TestStart, QString());  // 10 s after a status line
    EXPECT_EQ(Written().size(), afterBatch + 1);
    TestLog(kTl_TestFinished, QString());
    gBatchText = "Step 1 of 2";
    Advance(30);
    TestLog(kTl_TestStart, QString());  // a finish forgets the last batch step
    EXPECT_GT(Written().size(), afterBatch + 2);
}

// A start that waits (for the head to cool) asks for its record at every tick: a test has it once,
// and the next test its own, as does a running test's next result (a step from it to -1).
TEST_F(TestLogTest, TestStartIsWrittenOnceATest) {
    TestLog(kTl_Launch, QString());
    // Counts only plain test titles, which carry the apostrophe.
    const auto records = [this] { return Written().filter("Starting Test: '").size(); };
    // An hour of one-second ticks, all asking for the start record, still gives one record.
    for (int tick = 0; tick < 3600; ++tick) {
        Advance(1);
        TestLog(kTl_TestStart, QString());
    }
    EXPECT_EQ(records(), 1);
    // A step to -1 within the same test does not allow a second record.
    gTestState = -1;  // the state the start logs after its record
    TestLog(kTl_StateChange, "StartTestPrep: ");
    Advance(1);
    TestLog(kTl_TestStart, QString());
    EXPECT_EQ(records(), 1) << "the same test's record again";
    // Going through -2 and then -1 marks a new test, whose start is recorded.
    gTestState = -2;  // the test ended
    TestLog(kTl_StateChange, "TerminateTest: ");
    gTestState = -1;  // the next test's start
    TestLog(kTl_StateChange, "StartTestPrep: ");
    Advance(1);
    TestLog(kTl_TestStart, QString());
    EXPECT_EQ(records(), 2);
    // A running state 5 followed by -1 also allows a new record.
    gTestState = 5;  // it runs, then steps to its next result
    TestLog(kTl_StateChange, "GateControl5: ");
    gTestState = -1;
    TestLog(kTl_StateChange, "StartTestPrep: ");
    Advance(30);
    TestLog(kTl_TestStart, QString());
    EXPECT_EQ(records(), 3) << "the next result's start not recorded";
}

TEST_F(TestLogTest, RotationKeepsTwentyCopies) {
    // Launch i (0-based) happens at 09:26:53 + i minutes; the banner time tells them apart.
    auto bannerOf = [](int launch) {
        return "Orvalis v1.0.0  Launched: 03-14-2026  " +
               QTime(9, 26, 53).addSecs(60 * launch).toString("hh:mm:ss") + " S/N: 1234";
    };
    // 22 launches, one minute apart, each followed by one plain line that tags the launch.
    for (int i = 0; i < 22; ++i) {
        TestLog(kTl_Launch, QString());
        TestLog(kTl_Plain, "launch " + QString::number(i));
        Advance(60);
    }
    // The current log holds the last launch, 21; copy n holds launch 21 - n, so copy 20 is launch
    // 1 and launch 0 has been dropped.
    EXPECT_EQ(Lines().value(0), bannerOf(21));
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const QStringList copy = Lines("TestLog" + QString::number(n) + ".txt");
        EXPECT_EQ(copy.value(0), bannerOf(21 - n));
        EXPECT_EQ(copy.value(2), "launch " + QString::number(21 - n));
    }
    EXPECT_FALSE(QFileInfo::exists(LogPath("TestLog21.txt")));
    // The current log plus 20 copies; no ChillerLog.txt, since no chiller record was written.
    EXPECT_EQ(QDir(gsLogPath).entryList(QDir::Files).size(), 21);
}

TEST_F(TestLogTest, AnUnwritableLogIsReportedOnceWithoutLooping) {
    TestLog(kTl_Launch, QString());
    // The log folder turns into a file: every append fails from now on.
    QDir(gsLogPath).removeRecursively();
    // chopped(1) drops the trailing separator, giving the folder's own path, now taken by a
    // one-byte file.
    WriteBytes(gsLogPath.chopped(1), "x");
    ScriptedPrompt prompt;
    // The message names the record code (22, as kTl_Plain's code reads in the next test) and the
    // test state, and is answered once. Seen() staying at one shows the failure did not prompt
    // again.
    prompt.ExpectMsgBox("Error in TestLog, RecCode=22 @ TestState = -2: ", Vb::vbOK);
    TestLog(kTl_Plain, "lost");
    ASSERT_EQ(prompt.Seen().size(), 1u);
    EXPECT_EQ(prompt.Seen()[0].style & Vb::kIconMask, Vb::vbCritical);
}

// A log that cannot be written is told once, not at every record: the same failure is told
// again only once a line has been written since; a different one (another log, another cause)
// is told at once.
TEST_F(TestLogTest, AnUnwritableLogIsToldOnceUntilItChanges) {
    TestLog(kTl_Launch, QString());
    // A log's name taken by a folder, or given back.
    const auto takeName = [this](const QString& name, bool taken) {
        QFile::remove(LogPath(name));
        if (taken)
            QDir().mkpath(LogPath(name));
        else
            QDir(LogPath(name)).removeRecursively();
    };
    // One step: a label for the trace, a change made first, the code recorded with text "a line",
    // and the expected message start, or nullptr when no message may appear.
    struct Step {
        const char* what;
        std::function<void()> change;
        short code;
        const char* told;  // the window's text begins so; nullptr: none
    };
    // The first failure is told. The same log failing for the same cause stays silent across other
    // codes and states. Another log, or the launch's rotation with a different cause (an empty
    // RecCode), is told. Coming back to the first cause is told again. After a written line, the
    // same failure is told again. The chiller log, unwritten since its message, stays silent.
    const Step steps[] = {
        {"the test log's name taken by a folder", [&] { takeName("TestLog.txt", true); }, kTl_Plain,
         "Error in TestLog, RecCode=22 @ TestState = -2: \rCould not write to TestLog.txt"},
        {"a record of another code in another state", [] { gTestState = 3; }, kTl_Elapsed, nullptr},
        {"a state change", [] { gTestState = 4; }, kTl_StateChange, nullptr},
        {"the chiller log's name taken too: another log", [&] { takeName("ChillerLog.txt", true); },
         kTl_ChillerLog, "Error in TestLog, RecCode=9 @ TestState = 4: \rCould not write to ChillerLog.txt"},
        {"each log again", nullptr, kTl_Plain, nullptr},
        {"the chiller log again", nullptr, kTl_ChillerLog, nullptr},
        {"a launch that cannot rotate the logs: another cause", nullptr, kTl_Launch,
         "Error in TestLog, RecCode= @ TestState = 4: \rPermission denied: ChillerLog.txt"},
        {"the first cause again", nullptr, kTl_Plain,
         "Error in TestLog, RecCode=22 @ TestState = 4: \rCould not write to TestLog.txt"},
        {"the test log's name given back: the line is written", [&] { takeName("TestLog.txt", false); },
         kTl_Plain, nullptr},
        {"taken again after that line", [&] { takeName("TestLog.txt", true); }, kTl_Plain,
         "Error in TestLog, RecCode=22 @ TestState = 4: \rCould not write to TestLog.txt"},
        {"the chiller log, still not written since", nullptr, kTl_ChillerLog, nullptr},
    };
    ScriptedPrompt prompt;
    size_t told = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change) step.change();
        if (step.told) prompt.ExpectMsgBox(QString::fromLatin1(step.told), Vb::vbOK);
        TestLog(step.code, "a line");
        EXPECT_TRUE(prompt.AllAnswered());
        // The expected count grows by one exactly on steps that name a message.
        EXPECT_EQ(prompt.Seen().size(), told += step.told ? 1 : 0);
    }
}

// A file-size limit (`ulimit -f`, a service's LimitFSIZE=, limits.conf) that the next line
// would pass: the line fails and is told, the log keeps every line it had, whole, and the
// program goes on (the limit's signal does not end it); with room again the next line follows
// on a line of its own.
TEST_F(TestLogTest, AFileSizeLimitFailsTheLineAndTheProgramGoesOn) {
    // The block runs in a child process; its checks come back as stderr lines that the parent
    // matches, and its _Exit(0) skips teardown, so the block removes the data folders itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit is set to the log's size plus 10 bytes, so the longer line must fail. The child
    // must exit 0, so the file-size signal may not end it. The limit is restored before printing
    // because stderr is a file as well. The log must stay byte for byte as before, and the next
    // line must stand on its own line.
    EXPECT_EXIT(
        {
            Signals::TakeAtStart();
            TestLog(kTl_Launch, QString());
            const QByteArray before = ReadBytes(LogPath());
            rlimit room = {};
            getrlimit(RLIMIT_FSIZE, &room);
            rlimit full = room;
            full.rlim_cur = rlim_t(before.size() + 10);
            {
                // What is told waits until stderr, a file here too, has room again.
                ScriptedPrompt prompt;
                prompt.ExpectMsgBox("Error in TestLog");
                setrlimit(RLIMIT_FSIZE, &full);
                TestLog(kTl_Plain, "a line longer than the room the limit leaves");
                setrlimit(RLIMIT_FSIZE, &room);
                for (const SeenPrompt& seen : prompt.Seen())
                    std::fprintf(stderr, "told: %s\n", qPrintable(seen.text));
            }
            if (ReadBytes(LogPath()) == before) std::fputs("the log kept its lines whole\n", stderr);
            TestLog(kTl_Plain, "with room again");
            if (Lines().mid(2) == QStringList{"with room again"})
                std::fputs("the next line follows\n", stderr);
            QDir(root.root()).removeRecursively();
            QDir(root.appDir()).removeRecursively();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr("told: Error in TestLog"),
                         ::testing::HasSubstr("the log kept its lines whole\nthe next line follows\n")));
}

// The working folder is the temporary root, so a log written through the cleared relative path
// would land there and be seen. It is restored before the check.
TEST_F(TestLogTest, NothingIsWrittenBeforeTheFolderPathsAreSet) {
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(root.root());
    gsLogPath.clear();
    TestLog(kTl_Launch, QString());
    TestLog(kTl_Plain, "early");
    QDir::setCurrent(cwd);
    EXPECT_TRUE(QDir(root.root()).entryList(QDir::Files).isEmpty());
}

}  // namespace
