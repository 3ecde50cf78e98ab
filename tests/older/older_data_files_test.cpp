// The older program's data file, spreadsheet rows, test report and qualification report
// against files written by hand from their layouts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/folders.h"
#include "core/logs.h"
#include "data/data_file.h"
#include "instrument/chiller/chiller_control.h"
#include "older/files_older.h"
#include "platform/profile.h"
#include "sequencer/sequencer_globals.h"
#include "tests/older/older_test_env.h"
#include "tests/pdf/pdf_test_support.h"

namespace {

// A station with English units, serial number 2024 and the data file Tests/Sample1; a
// sample ID holding the marker of the station's extra spreadsheet column.
class OlderDataFiles : public OlderDasTest {
  protected:
    void SetUp() override {
        OlderDasTest::SetUp();
        StartModule();
        modFileUtils::SetFolderPaths();
        SysParams[kSp_TestSampleArea] = 1.0;
        SysParams[kSp_SerialNumber] = 2024.0;
        SysParams[kSp_ThicknessData] = 0.0;
        SysParams[kSp_PDFdataWrite] = 0.0;
        SysParams[kSp_GaugeNullTemp] = 22.0;
        gsVersion = "v1.2.3";
        gPressKit = 1;
        gConst[7] = 1.0f;    // nominal area, in²
        gConst[17] = 10.0f;  // resistance to the room
        gConst[22] = 0.05f;  // upper contact resistance
        gConst[23] = 0.075f;
        gConst[24] = 0.050f;
        gAmbientTemp = 22;
        gChillerSetPt = 18;
        gsDataFolder = modFileUtils::DataRootFolder() + "/Tests/";
        gsDataFileName = "Sample1";
        gsDataFilePath = gsDataFolder + "Sample1_TIM.txt";
        gsBaselineChoice = "None";
        WriteBytes(gsCommonDataPath + "xlsColCode.txt", "Lot\r\n");
        window_.SetText(MainCtl::ContactPress, "50");
        window_.SetText(MainCtl::Comment, "S1 epoxy Lot 42A");
        window_.SetText(MainCtl::TimeKeeper, "12.5");
    }
    void TearDown() override {
        gbBaseLineTest = gbSurfaceTest = false;
        gBatchText.clear();
        gContCount = gLoopCount = 0;
        gTsampPegged = 0;
        OlderDasTest::TearDown();
    }
    // Tc2 70 °C over Tc3 45 °C at 100 W on 1 in², less a 0.050 interface RA: R 0.200 K/W.
    void FinishSample() {
        gTestState = 5;
        gReadings[1][3] = gReadings[2][3] = 22;
        gReadings[1][5] = 80;
        gReadings[2][5] = 70;
        gReadings[3][5] = 45;
        gVIReadings[1][5] = 50;
        gVIReadings[2][5] = 2;
        gPowerReadings[5] = gPowerReadings[6] = 100;
        gBaselineTable[1][2] = 0.050f;
        gFinalR = gFinalRA = 0.2f;
        gThickness = 0.01f;
        gConvergence = 0.5f;
    }
    QString Xls() const { return gsDataFolder + gsDataFileName + ".xls"; }
    void PutDataFile(const QByteArray& bytes) {
        QDir().mkpath(gsDataFolder);
        WriteBytes(gsDataFilePath, bytes);
        Profile::ClearCache();
    }
};

// Section 1 holds a result; section 2 was left without an R and is written over, and the
// next result follows it. Only the tab-separated spreadsheet is written, each row ending
// with the time; the sample ID stays whole although it holds the column marker.
TEST_F(OlderDataFiles, TwoResultsGoToTheirSectionsAndTheirSpreadsheetRows) {
    PutDataFile(Fixture("Sample1_before_TIM.txt"));
    FinishSample();
    gsBaselineChoice = "Base1";
    ASSERT_TRUE(modFileUtils::WriteDataToFile(true));
    clock().Advance(30 * 60 * 1000);
    FinishSample();
    SysParams[kSp_ThicknessData] = 2.0;
    gContCount = 3;
    gLoopCount = 2;
    gBatchText = " (2 of 3)";
    gTsampPegged = 1;
    gsBaselineChoice = "None";
    window_.SetText(MainCtl::TimeKeeper, "42.0");
    ASSERT_TRUE(modFileUtils::WriteDataToFile(false));
    ExpectFileIsFixture(gsDataFilePath, "Sample1_TIM.txt");
    ExpectFileIsFixture(Xls(), "Sample1.xls");
    EXPECT_FALSE(QFileInfo::exists(gsDataFolder + "Sample1.csv"));
}

TEST_F(OlderDataFiles, ANewResultTakesTheFirstSectionWithoutAnRAboveTheLimit) {
    struct Case {
        const char* file;  // nullptr: no data file yet
        int next;
    };
    const Case cases[] = {
        {nullptr, 1},
        {"[Test #1]\r\nR= 0.200 K/W\r\n", 2},
        {"[Test #1]\r\nR= 0.200 K/W\r\n[Test #2]\r\nR= 0.0001 K/W\r\n[Test #3]\r\nR= 1.0 K/W\r\n", 2},
        {"[Test #1]\r\nR= 0.200 K/W\r\n[Test #2]\r\nR= 0.00011 K/W\r\n", 3},
        {"[Test #1]\r\nR= 0.000 K/W\r\nDate/Time = 01-04-2026/17:00:00\r\n", 1},  // saved with R 0
        {"[Test #1]\r\nSample ID= x\r\n[Test #2]\r\nR= 0.200 K/W\r\n", 1},        // no R at all
    };
    for (const Case& c : cases) {
        QFile::remove(gsDataFilePath);
        if (c.file) PutDataFile(c.file);
        EXPECT_EQ(modFileUtils::NextSectionNumber(gsDataFilePath), c.next) << (c.file ? c.file : "no file");
    }
}

// The report of a test number is written over the one of that number, without the extra
// column's line and with the temperature in " deg. C".
TEST_F(OlderDataFiles, TheReportOfATestNumberReplacesTheOneThere) {
    SysParams[kSp_PDFdataWrite] = 1.0;
    InstallFonts(root_.appDir());
    WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    QDir().mkpath(gsDataFolder);
    const QString report = gsDataFolder + "Sample1_1.pdf";
    WriteBytes(report, "the report of an earlier result");
    FinishSample();
    ASSERT_TRUE(modFileUtils::WriteDataToFile(true));
    EXPECT_FALSE(QFileInfo::exists(gsDataFolder + "Sample1_1A.pdf"));
    ExpectValidPdf(report);
    const ToolResult text = RunTool("pdftotext", {"-layout", report, "-"});
    ASSERT_EQ(text.exitCode, 0);
    const QString page = QString::fromUtf8(text.output);
    EXPECT_TRUE(page.contains("Test #1")) << page.toStdString();
    EXPECT_TRUE(page.contains("Sample ID = S1 epoxy Lot 42A")) << page.toStdString();
    EXPECT_TRUE(page.contains("Sample Temperature = 55 deg. C")) << page.toStdString();
    EXPECT_FALSE(page.contains("Lot = 42A")) << "no line of an extra column";
}

// The older program has no surface evaluation: a stale surface flag keeps neither the
// report nor the spreadsheet row from a result.
TEST_F(OlderDataFiles, EveryResultButABaselineGetsItsSpreadsheetRow) {
    for (bool baseline : {true, false}) {
        FinishSample();
        gbBaseLineTest = baseline;
        gbSurfaceTest = true;
        ASSERT_TRUE(modFileUtils::WriteDataToFile(true));
        EXPECT_EQ(QFileInfo::exists(Xls()), !baseline);
    }
}

TEST_F(OlderDataFiles, TheQualificationReportHasItsFixedHeaderAndOneLineACall) {
    const QString path = gsDataFolder + "9100QualData.xls";
    QDir().mkpath(gsDataFolder);
    short count = 6;
    QStringList first{path, "18", "75.0", "74.8", "52.1", "50", "0.0102"};
    modFileUtils::ReportQualTest(first, count);
    QStringList second{path, "20", "80.0", "79.9", "55.0", "100", "0.0098", "not written"};
    modFileUtils::ReportQualTest(second, count);
    ExpectFileIsFixture(path, "9100QualData.xls");

    struct Failure {
        const char* what;
        QString path;
        short count;
    };
    const QString folder = gsDataFolder + "AFolder.xls";
    QDir().mkpath(folder);
    const Failure failures[] = {
        {"an element missing below the count", path, 7},
        {"a folder where the report should be", folder, 6},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        const QByteArray before = ReadBytes(path);
        ScriptedPrompt prompt;
        prompt.ExpectMsgBox("Error in modFileUtils.ReportQualTest: ");
        QStringList row{f.path, "18", "75.0", "74.8", "52.1", "50", "0.0102"};
        short n = f.count;
        modFileUtils::ReportQualTest(row, n);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
}

// A power log that cannot be written is reported, and the program goes on.
TEST_F(OlderDataFiles, AnUnwritableLogFolderGivesTheMessageAndThePowerLogIsLeft) {
    QDir(gsLogPath).removeRecursively();
    WriteBytes(QDir::cleanPath(gsLogPath), "a file where the log folder should be");
    // The error's own line to the test log fails in the same folder and says so first.
    prompt_.ExpectMsgBox("Error in TestLog");
    prompt_.ExpectMsgBox("Error in SavePowerHistory: \rCould not write to PowerLog.txt");
    modFileUtils::SavePowerHistory({{0, 0, 0, 0, 0, 0}, {0, 10, -2.5f, 35, 1.25f, 7}});
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(end_.calls, 0);
    EXPECT_TRUE(QFileInfo(QDir::cleanPath(gsLogPath)).isFile());
}

}  // namespace
