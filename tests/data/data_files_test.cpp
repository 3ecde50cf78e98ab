// The test data file and the baseline file against files written by hand from their
// layout, read back by the baseline reader; damaged files give their message and lose
// nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/remote_stores.h"
#include "core/system_file.h"
#include "data/baseline_file.h"
#include "data/data_file.h"
#include "data/test_data_services.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/prompt.h"
#include "sequencer/baseline_checks.h"
#include "sequencer/sequencer_globals.h"
#include "tests/data/data_file_test_env.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/sequencer/sequencer_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace {

// Two results go into one data file: a single sample written with true, then, half an hour later
// on the rig clock, a batch step written with false. The fixture holds both, so the file is
// compared byte for byte and any change to either result's layout fails the test.
TEST_F(DataFileTest, ResultsAreWrittenAsTheLayoutSays) {
    FinishSample();
    gsBaselineChoice = "Base1";
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));

    // A continuous, repeating batch step in fixed-thickness mode with the temperature pegged.
    clock_.Advance(30 * 60 * 1000);
    SysParams[kSp_ThicknessData] = 2.0;
    gContCount = 3;
    gLoopCount = 2;
    gBatchText = " (2 of 3)";
    gTsampPegged = 1;
    gsBaselineChoice = "None";
    window_.SetText(MainCtl::TimeKeeper, "42.0");
    ASSERT_TRUE(testDataSvc().WriteDataToFile(false));

    ExpectFileIsFixture(gsDataFilePath, "Sample1_TIM.txt");
    // After the write, gBatchText holds the rewritten form " (batch: #2 of 3)" rather than the "
    // (2 of 3)" set above.
    EXPECT_EQ(gBatchText, " (batch: #2 of 3)") << "the batch text stays as written";
    // 100 W is the gPowerReadings value FinishSample set.
    EXPECT_FLOAT_EQ(testDataSvc().GetLastTestPower(), 100.0f);
}

// Each save also appends its result to TestLog.txt under gsLogPath, with CRLF line endings.
TEST_F(DataFileTest, TheTestLogEchoesEachResult) {
    FinishSample();
    gsBaselineChoice = "Base1";
    ASSERT_TRUE(testDataSvc().WriteDataToFile(false));
    const QString log = QString::fromLatin1(ReadBytes(gsLogPath + "TestLog.txt"));
    // The echo opens with a rule of 27 '=' followed by the Sample ID line, and closes with the
    // Date/Time line followed by the same rule. Finding the opening before the closing shows one
    // whole block.
    const QString rule = QString(27, '=');
    const qsizetype first = log.indexOf(rule + "\r\nSample ID =  S1 epoxy\r\n");
    ASSERT_GE(first, 0) << log.toStdString();
    // The stamp is built from the rig clock's start time, serial 2024, gsVersion and gPressKit,
    // all set in the fixture's SetUp.
    const qsizetype last =
        log.indexOf("Date/Time =  01-05-2026/09:00:00  S/N:2024 v1.2.3  Kit:1\r\n" + rule + "\r\n");
    EXPECT_GT(last, first);
    // gsBaselineChoice is Base1 here, yet the log leaves that key out.
    EXPECT_FALSE(log.contains("Baseline Data File")) << "the baseline name is not echoed";
}

// A saved result reaches the remote data store under the same path below the data root.
TEST_F(DataFileTest, TheSavedDataFileIsCopiedToTheRemoteStore) {
    FinishSample();
    // The store lies outside the data root, so the copy cannot be the data file itself.
    const QString store = root_.appDir() + "/share/";  // outside the data root
    QDir().mkpath(store);
    modIO::SetRemoteStore(0, store);
    ASSERT_TRUE(testDataSvc().WriteDataToFile(false));
    // The copy must sit at the same path relative to the data folder as the data file does.
    const QString relative = QDir(gsCommonDataPath + "Data/").relativeFilePath(gsDataFilePath);
    EXPECT_EQ(ReadBytes(store + relative), ReadBytes(gsDataFilePath)) << relative.toStdString();
    // Clearing store 0 stops later tests in the same process from copying there.
    modIO::SetRemoteStore(0, QString());
}

// Only gTestState 5 counts as finished. With 4, the write still reports success but no file
// appears, so the caller sees no error.
TEST_F(DataFileTest, AnUnfinishedTestWritesNothing) {
    FinishSample();
    gTestState = 4;
    EXPECT_TRUE(testDataSvc().WriteDataToFile(true));
    EXPECT_FALSE(QFileInfo::exists(gsDataFilePath));
}

// In each case, the filled sections get full stamps and one more section, at the expected number,
// gets a short stamp. Tracing {1, 15}: section 15 is used, but the gap after 1 is 13, which is
// more than ten, so 2 is returned. Tracing {2}: the gap before it is only one, so 3 follows.
TEST_F(DataFileTest, TheNextResultGoesAfterTheLastUsedSection) {
    struct Case {
        std::vector<int> filled;
        int next;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, 6},
        {{1, 2, 9}, 10},
        {{1, 15}, 2},  // a gap of more than ten is filled from its start
        {{2}, 3},
        {{}, 1},
    };
    const QString file = gsDataFolder + "Gaps_TIM.txt";
    QDir().mkpath(gsDataFolder);
    for (const Case& c : cases) {
        QByteArray bytes;
        for (int n : c.filled)
            bytes += "[Test #" + QByteArray::number(n) + "]\r\nDate/Time= 01-05-2026/09:00:00  S/N:1\r\n";
        // A short stamp counts as free at its own place.
        bytes += "[Test #" + QByteArray::number(c.next) + "]\r\nDate/Time= 01-05-2026\r\n";
        // The file is rewritten for each case. The profile cache is cleared so the reader does not
        // keep the previous case's sections.
        WriteBytes(file, bytes);
        Profile::ClearCache();
        EXPECT_EQ(modFileUtils::NextSectionNumber(file), c.next) << bytes.toStdString();
    }
    // A file that does not exist starts at section 1.
    EXPECT_EQ(modFileUtils::NextSectionNumber(gsDataFolder + "Missing_TIM.txt"), 1);
}

// The report for section 3 takes the bare name if it is free. Otherwise it takes the first letter
// suffix not on disk.
TEST_F(DataFileTest, AReportNameTakesTheNextFreeLetter) {
    QDir().mkpath(gsDataFolder);
    EXPECT_EQ(modFileUtils::ReportFileName(3), gsDataFolder + "Sample1_3.pdf");
    WriteBytes(gsDataFolder + "Sample1_3.pdf", "x");
    WriteBytes(gsDataFolder + "Sample1_3A.pdf", "x");
    EXPECT_EQ(modFileUtils::ReportFileName(3), gsDataFolder + "Sample1_3B.pdf");
    // With A through Z all taken, the name moves on to two letters rather than overwriting an
    // older report.
    for (char c = 'B'; c <= 'Z'; ++c) WriteBytes(gsDataFolder + "Sample1_3" + QChar(c) + ".pdf", "x");
    EXPECT_EQ(modFileUtils::ReportFileName(3), gsDataFolder + "Sample1_3AA.pdf")
        << "no older report is replaced";
}

// A report needs the PDF flag, the fonts and the logo in place. pdftotext extracts its text so the
// values FinishSample set can be searched for.
TEST_F(DataFileTest, AFinishedTestWritesItsReport) {
    FinishSample();
    SysParams[kSp_PDFdataWrite] = 1.0;
    InstallFonts(root_.appDir());
    WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    const QString report = gsDataFolder + "Sample1_1.pdf";
    ExpectValidPdf(report);
    const ToolResult text = RunTool("pdftotext", {"-layout", report, "-"});
    ASSERT_EQ(text.exitCode, 0);
    for (const char* line :
         {"Sample ID = S1 epoxy", "R = 0.200 K/W", "Sample Temperature = 55 °C", "Contact Area = 1.000 in^2"})
        EXPECT_TRUE(QString::fromUtf8(text.output).contains(QString::fromUtf8(line))) << line;

    // Neither a batch step nor a baseline point has a report.
    gBatchText = " (1 of 2)";
    // With a batch text set, this second finished result would be section 2, yet no Sample1_2.pdf
    // appears.
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    EXPECT_FALSE(QFileInfo::exists(gsDataFolder + "Sample1_2.pdf"));
}

// Two baseline points are written: 250 W, then 150 W, twenty minutes apart. The check values
// include ratios taken over gConst[23] and gConst[24] from SetUp: 0.080/0.075 ≈ 1.067 and
// 0.055/0.050 = 1.1. The files reach their fixture form only after CompleteBaselineFiles, which
// reports any failure through `why`.
TEST_F(DataFileTest, ABaselineFileAndItsCheckFileFollowTheLayout) {
    FinishBaselinePoint(250, 62.5f, 4, 85, 60, 50);
    gPowerCmd = 250;
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    clock_.Advance(20 * 60 * 1000);
    FinishBaselinePoint(150, 50, 3, 65, 40, 34);
    gPowerCmd = 150;
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    ASSERT_TRUE(testDataSvc().SaveBLCheck(0.080f, 0.055f, 0.080f / 0.075f, 0.055f / 0.050f, 1.0f, 1.8f));
    QString why;
    ASSERT_TRUE(testDataSvc().CompleteBaselineFiles(&why)) << why.toStdString();

    ExpectFileIsFixture(BaselinePath(), "Base1_ZEVOD.txt");
    EXPECT_EQ(testDataSvc().GetBLCheckFileName(), modFileUtils::BaselineFolder() + "/Base1_CHK.txt");
    ExpectFileIsFixture(testDataSvc().GetBLCheckFileName(), "Base1_CHK.txt");
}

// A baseline is written under its partial name: the files of its name stay as they were until
// it is complete, then hold its points alone and its own checks (or no check file when it
// checked nothing), nothing left under the partial name.
TEST_F(DataFileTest, ANewBaselineReplacesTheOldOneOnlyWhenComplete) {
    const QString checkFile = modFileUtils::BaselineFolder() + "/Base1_CHK.txt";
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "with its checks" : "without checks");
        // Older files under both names must survive until completion, so each pass starts by
        // putting them back.
        PutBaseline("older baseline");
        WriteBytes(checkFile, "older check");
        gbBaseLineTest = true;
        gsDataFileName = "Base1";
        window_.SetListIndex(MainCtl::BaseLineCombo, 0);
        // The list index 0 is "None". Starting a baseline test this way reads no baseline but
        // still returns true.
        ASSERT_TRUE(testDataSvc().ReadBaseLineFile());  // the baseline test starts

        FinishBaselinePoint(250, 62.5f, 4, 85, 60, 50);
        ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
        if (checked) {
            ASSERT_TRUE(
                testDataSvc().SaveBLCheck(0.080f, 0.055f, 0.080f / 0.075f, 0.055f / 0.050f, 1.0f, 1.8f));
        }
        FinishBaselinePoint(150, 50, 3, 65, 40, 34);
        // The clock moves on so the second point gets a later stamp than the first.
        clock_.Advance(20 * 60 * 1000);
        ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
        EXPECT_EQ(ReadBytes(BaselinePath()), "older baseline") << "kept until the baseline is complete";
        EXPECT_EQ(ReadBytes(checkFile), "older check");

        QString why;
        ASSERT_TRUE(testDataSvc().CompleteBaselineFiles(&why)) << why.toStdString();
        EXPECT_EQ(Profile::SectionNames(BaselinePath()), (QStringList{"Test #1", "Test #2"}))
            << "the new test's two points alone";
        if (checked)
            EXPECT_TRUE(ReadBytes(checkFile).startsWith("At Power = "));
        else
            EXPECT_FALSE(QFileInfo::exists(checkFile)) << "the older check is another baseline's";
        // Hidden files are listed too, so any leftover file matching Base1* raises this count
        // above two with checks, or above one without.
        EXPECT_EQ(
            QDir(modFileUtils::BaselineFolder()).entryList({"Base1*"}, QDir::Files | QDir::Hidden).size(),
            checked ? 2 : 1);
    }
}

// ReadBaseline selects list item 1, "Base1", with gbBaseLineTest off. Rows 1 and 2 take each
// point's power and RA. Row 3 stays 0 because the fixture has two points.
TEST_F(DataFileTest, TheBaselineReaderTakesEachUsableSection) {
    PutBaseline(Fixture("Base1_ZEVOD.txt"));
    ASSERT_TRUE(ReadBaseline());
    EXPECT_EQ(gsBaselineChoice, "Base1");
    EXPECT_FLOAT_EQ(gBaselineTable[1][1], 250);
    EXPECT_FLOAT_EQ(gBaselineTable[1][2], 0.040f);
    EXPECT_FLOAT_EQ(gBaselineTable[2][1], 150);
    EXPECT_FLOAT_EQ(gBaselineTable[2][2], 0.040f);
    EXPECT_FLOAT_EQ(gBaselineTable[3][1], 0);
    // The first point's data string gives Tc1 85 and Tc2 60 at 250 W, so (85 − 60)/250 = 0.1.
    EXPECT_FLOAT_EQ(modUtils::InternalResistanceStats(1, 250, true), (85.0f - 60.0f) / 250.0f)
        << "the data strings reach the internal-resistance table";

    // The same file in metric units gives its RA in cm².
    gbEnglishUnits = false;
    // In metric units the 0.040 K-in²/W RA is divided by 0.155, which gives about 0.258 K-cm²/W.
    ASSERT_TRUE(ReadBaseline());
    EXPECT_FLOAT_EQ(gBaselineTable[1][2], 0.040f / 0.155f);
}

// A file written in cm² is turned back into in²: 0.258 × 0.155 ≈ 0.040.
TEST_F(DataFileTest, AMetricBaselineIsConvertedToTheUnitsInUse) {
    QByteArray bytes = Fixture("Base1_ZEVOD.txt");
    bytes.replace("Contact Area= 1.000 in^2", "Contact Area= 8.561 cm^2");
    bytes.replace("RA= 0.040 K-in^2/W", "RA= 0.258 K-cm^2/W");
    PutBaseline(bytes);
    ASSERT_TRUE(ReadBaseline());
    EXPECT_FLOAT_EQ(gBaselineTable[1][2], 0.258f * 0.155f);
}

TEST_F(DataFileTest, NoBaselineLeavesTheTableEmpty) {
    // The preset 0.3 shows that choosing "None" clears the table rather than leaving it untouched.
    gBaselineTable[1][2] = 0.3f;
    window_.SetListIndex(MainCtl::BaseLineCombo, 0);
    ASSERT_TRUE(testDataSvc().ReadBaseLineFile());
    EXPECT_EQ(gsBaselineChoice, "None");
    EXPECT_FLOAT_EQ(gBaselineTable[1][2], 0);
}

// Each missing name gives its own exclamation box and refuses the start. The data file name is
// checked first, then the baseline selection.
TEST_F(DataFileTest, ATestWithoutNamesDoesNotStart) {
    gsDataFileName.clear();
    prompt_.ExpectMsgBox(
        "Data file name missing\r\n\r\nTest data cannot be saved\r\nwithout a data file name", Vb::vbOK,
        Vb::vbExclamation, "File Naming Error");
    EXPECT_FALSE(testDataSvc().ReadBaseLineFile());

    gsDataFileName = "Sample1";
    window_.ListClear(MainCtl::BaseLineCombo);
    prompt_.ExpectMsgBox("Baseline selection missing\r\n\r\nAll tests require a baseline file selection",
                         Vb::vbOK, Vb::vbExclamation, "File Naming Error");
    EXPECT_FALSE(testDataSvc().ReadBaseLineFile());
}

// A damaged baseline gives its message, the test does not start, and nothing is lost:
// the file is as it was and the baseline in use stays.
struct Damage {
    // Each case maps the fixture's bytes to a damaged file. The expected message tells which check
    // refused it.
    const char* name;
    std::function<QByteArray(QByteArray)> damage;
    const char* message;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedBaseline : public DataFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedBaseline, GivesItsMessageAndLosesNothing) {
    const QByteArray bytes = GetParam().damage(Fixture("Base1_ZEVOD.txt"));
    PutBaseline(bytes);
    // The preset row and choice show that a refused read changes neither the table nor the
    // baseline in use.
    gBaselineTable[1][1] = 111;
    gsBaselineChoice = "Older";
    prompt_.ExpectMsgBox(GetParam().message);
    EXPECT_FALSE(ReadBaseline());
    EXPECT_EQ(ReadBytes(BaselinePath()), bytes);
    EXPECT_FLOAT_EQ(gBaselineTable[1][1], 111);
    EXPECT_EQ(gsBaselineChoice, "Older");
}

// Several damages share this message, and so does the missing-file case.
const char* kInvalid = "Invalid Base-line Date File Content\r\nFile: ";

INSTANTIATE_TEST_SUITE_P(
    DataFiles, DamagedBaseline,
    ::testing::Values(
        Damage{"TruncatedInItsDataString", [](QByteArray b) { return b.left(b.indexOf("62.50") + 3); },
               "BaseLine File is Corrupt or Obsolete:"},
        Damage{"TruncatedBeforeItsRA", [](QByteArray b) { return b.left(b.indexOf("RA=")); }, kInvalid},
        Damage{"WrongSection",
               [](QByteArray b) {
                   // With no [Test #1], the reader finds no first section.
                   b.replace("[Test #1]", "[Test #7]");
                   return b;
               },
               kInvalid},
        Damage{"FirstRAAtTheFloor",
               [](QByteArray b) {
                   // Lowering the first point's RA to 0.010 is refused as invalid content, not as
                   // corruption.
                   b.replace("RA= 0.040", "RA= 0.010");
                   return b;
               },
               kInvalid},
        Damage{"DataStringWithoutComma",
               [](QByteArray b) {
                   // With its separators changed and its tail cut, the data string has no comma.
                   // That reaches a different message from the truncations.
                   b.replace("250.0,62.50,", "250.0;62.50;");
                   b.replace("4.00,85.0,60.0,50.0,0.00,0.000,18", "4.00");
                   return b;
               },
               "Error in ReadBaseLineFile: "},
        Damage{"BinaryJunk",
               [](QByteArray) {
                   QByteArray junk;
                   // A fixed, repeatable run of 4096 bytes replaces the file entirely.
                   for (int i = 0; i < 4096; ++i) junk += char((i * 151 + 7) % 256);
                   return junk;
               },
               kInvalid},
        Damage{"Huge",
               [](QByteArray b) {
                   // Appending kMaxDataFileBytes bytes puts the file over the size limit, whatever
                   // it holds.
                   b += QByteArray(int(kMaxDataFileBytes), 'x');
                   return b;
               },
               kInvalid},
        Damage{"Empty", [](QByteArray) { return QByteArray(); }, kInvalid}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// The folder exists but the file does not. The date check reports first, then the content check,
// in that order.
TEST_F(DataFileTest, AMissingBaselineIsReportedTwice) {
    QDir().mkpath(modFileUtils::BaselineFolder());
    prompt_.ExpectMsgBox("Error in okBaselineDate: ");
    prompt_.ExpectMsgBox(kInvalid);
    EXPECT_FALSE(ReadBaseline());
}

// The calibration date is set relative to the file's own modification day. On the same day or one
// day later the read goes ahead. Two days later the operator is asked.
TEST_F(DataFileTest, ABaselineOlderThanTheCalibrationIsAskedAbout) {
    PutBaseline(Fixture("Base1_ZEVOD.txt"));
    const QDate fileDay = QFileInfo(BaselinePath()).lastModified().date();
    struct Case {
        int daysAfterFile;
        bool asked;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SysParams[kSp_CalibrationDate] = fileDay.addDays(c.daysAfterFile).toString("MM-dd-yyyy");
        // Answering No makes the read fail.
        if (c.asked) prompt_.ExpectMsgBox("predates the last Instrument Calibration", Vb::vbNo);
        EXPECT_EQ(ReadBaseline(), !c.asked) << c.daysAfterFile;
        if (c.asked) {
            // Answering Yes accepts the older baseline, and the read succeeds.
            prompt_.ExpectMsgBox("Do you want to accept reduced accuracy", Vb::vbYes, Vb::vbYesNo,
                                 "Obsolete Baseline File");
            EXPECT_TRUE(ReadBaseline());
        }
    }
}

// A save that fails also leaves the ticks running that were running: the safety checks go
// on watching the heater.
TEST_F(DataFileTest, AFailedSaveLeavesTheDataFileAsItWas) {
    FinishSample();
    QDir().mkpath(gsDataFolder);
    // StartADReads turns the acquisition timer on, so each failure below can be checked against
    // it.
    modDasCalls::StartADReads();
    // A data file far too large for a result file is not rewritten.
    const QByteArray huge = Fixture("Sample1_TIM.txt") + QByteArray(int(kMaxDataFileBytes), ';');
    WriteBytes(gsDataFilePath, huge);
    // The oversized file is refused before anything is written. The message names the "Beginning"
    // step, and the file keeps its full size.
    prompt_.ExpectMsgBox("Error in WriteDataToFile @,Beginning: ");
    EXPECT_FALSE(testDataSvc().WriteDataToFile(true));
    EXPECT_EQ(ReadBytes(gsDataFilePath).size(), huge.size());
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());

    // A folder where the data file should be is never replaced.
    QFile::remove(gsDataFilePath);
    // With a folder in the file's place, the failure comes at the "Starting txt write" step, and
    // the folder is left as it is.
    QDir().mkpath(gsDataFilePath);
    prompt_.ExpectMsgBox("Error in WriteDataToFile @,Starting txt write: ");
    EXPECT_FALSE(testDataSvc().WriteDataToFile(true));
    EXPECT_TRUE(QFileInfo(gsDataFilePath).isDir());
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());
}

// A full disk cuts the rewrite of a data file short: the file stays as it was and the
// operator is told. The data file a result is added to, and the baseline file a new
// baseline's first result replaces.
TEST_F(DataFileTest, AFullDiskLeavesTheDataFileAndTheBaselineAsTheyWere) {
    QDir().mkpath(gsDataFolder);
    WriteBytes(gsDataFilePath, Fixture("Sample1_TIM.txt"));
    PutBaseline(Fixture("Base1_ZEVOD.txt"));
    const QString logs = gsLogPath;
    // Each save runs under a 200-byte FileSizeLimit that ends with the inner block, before the log
    // path is restored and anything is checked. The last prompt must carry the "File too large"
    // text.
    const auto save = [&](const char* message) {
        prompt_.ExpectMsgBox(message);
        // Clearing the log path keeps the test log from being written under the limit.
        gsLogPath.clear();  // the test log is no file under test here
        bool saved = true;
        {
            const FileSizeLimit full(200);
            saved = testDataSvc().WriteDataToFile(true);
        }
        gsLogPath = logs;
        EXPECT_FALSE(saved);
        ASSERT_FALSE(prompt_.Seen().empty());
        EXPECT_TRUE(prompt_.Seen().back().text.contains("File too large"))
            << prompt_.Seen().back().text.toStdString();
    };

    FinishSample();
    save("Error in WriteDataToFile @,Starting txt write: ");
    EXPECT_EQ(ReadBytes(gsDataFilePath), Fixture("Sample1_TIM.txt"));

    gbBaseLineTest = true;
    gsDataFileName = "Base1";
    // Reading with gbBaseLineTest set starts a baseline test named Base1 over the existing
    // baseline file.
    ASSERT_TRUE(testDataSvc().ReadBaseLineFile());
    FinishBaselinePoint(250, 62.5f, 4, 85, 60, 50);
    save("Error in WriteDataToFile @,Starting txt write: ");
    EXPECT_EQ(ReadBytes(BaselinePath()), Fixture("Base1_ZEVOD.txt"));
    // Only the original baseline file is left, with no partial file beside it.
    EXPECT_EQ(QDir(modFileUtils::BaselineFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Base1_ZEVOD.txt"});
    EXPECT_TRUE(prompt_.AllAnswered());
}

TEST_F(DataFileTest, AResultCutShortIsCompletedByTheNextOne) {
    FinishSample();
    QDir().mkpath(gsDataFolder);
    // The file is cut inside its second section, just before Sample Temperature. The first section
    // stays whole.
    const QByteArray golden = Fixture("Sample1_TIM.txt");
    const QByteArray first = golden.left(golden.indexOf("[Test #2]"));
    const QByteArray cut = golden.left(golden.indexOf("Sample Temperature", first.size()));
    WriteBytes(gsDataFilePath, cut);
    // The next save rewrites section 2 in full rather than adding section 3 after the broken one.
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    const QByteArray written = ReadBytes(gsDataFilePath);
    EXPECT_TRUE(written.startsWith(first)) << "the whole result before it is kept";
    EXPECT_EQ(modFileUtils::ReadIniValue(gsDataFilePath, "Test #2", "Date/Time"),
              "01-05-2026/09:00:00  S/N:2024 v1.2.3  Kit:1");
    EXPECT_EQ(modFileUtils::ReadIniValue(gsDataFilePath, "Test #2", "Sample Temperature"), "55 °C");
    EXPECT_FALSE(written.contains("[Test #3]"));
}

TEST_F(DataFileTest, JunkInADataFileIsKeptBeforeTheNewResult) {
    FinishSample();
    gsBaselineChoice = "Base1";
    QDir().mkpath(gsDataFolder);
    QByteArray junk;
    // A fixed run of bytes, with CR and LF left out, then ends in one CRLF, so the junk forms a
    // single line ahead of the result.
    for (int i = 0; i < 2048; ++i) {
        const char c = char((i * 37 + 11) % 256);
        if (c != '\r' && c != '\n') junk += c;
    }
    junk += "\r\n";
    WriteBytes(gsDataFilePath, junk);
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    const QByteArray written = ReadBytes(gsDataFilePath);
    EXPECT_TRUE(written.startsWith(junk));
    const QByteArray golden = Fixture("Sample1_TIM.txt");
    // Everything after the junk is exactly the fixture's first result.
    EXPECT_EQ(written.mid(junk.size()), golden.left(golden.indexOf("[Test #2]")));
}

}  // namespace
