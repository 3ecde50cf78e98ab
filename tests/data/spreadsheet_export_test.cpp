// The spreadsheet rows of saved results against files written by hand from their layout;
// a file that cannot be written gives the message and loses nothing.
#include "data/spreadsheet_export.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "core/remote_stores.h"
#include "data/data_file.h"
#include "tests/data/data_file_test_env.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/file_size_limit.h"

namespace {

// Both paths derive from gsDataFolder and gsDataFileName, so a test that renames the data file
// moves them too. SetColumnCode writes the station column file that the sample-ID split reads.
class SpreadsheetExport : public DataFileTest {
  protected:
    QString Xls() const { return gsDataFolder + gsDataFileName + ".xls"; }
    QString Csv() const { return gsDataFolder + gsDataFileName + ".csv"; }
    void SetColumnCode(const QByteArray& bytes) { WriteBytes(gsCommonDataPath + "xlsColCode.txt", bytes); }
    // The two results of the data-file fixture: a plain one and a continuous, repeating
    // batch step in fixed-thickness mode.
    void SaveTwoResults() {
        FinishSample();
        gsBaselineChoice = "Base1";
        ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
        // Thirty minutes on the test clock separate the two results, so the second row's time
        // differs from the first's.
        clock_.Advance(30 * 60 * 1000);
        SysParams[kSp_ThicknessData] = 2.0;
        gContCount = 3;
        gLoopCount = 2;
        gBatchText = " (2 of 3)";
        gTsampPegged = 1;
        window_.SetText(MainCtl::TimeKeeper, "42.0");
        ASSERT_TRUE(testDataSvc().WriteDataToFile(false));
    }
};

// The first save creates each file with its header and the second only appends, so both files are
// compared byte for byte with their hand-written counterparts.
TEST_F(SpreadsheetExport, EachResultIsAppendedToBothFilesUnderOneHeader) {
    SaveTwoResults();
    ExpectFileIsFixture(Xls(), "Sample1.xls");
    ExpectFileIsFixture(Csv(), "Sample1.csv");
}

// Only the column file's first line, "Lot", is used. The spreadsheets split the sample ID at it,
// the data file keeps the ID whole, and the PDF report gains a "Lot = 42A" line.
TEST_F(SpreadsheetExport, TheStationColumnCodeAddsAColumnFromTheSampleId) {
    SetColumnCode("Lot\r\nnot read\r\n");
    gsDataFileName = "Lot";
    gsDataFilePath = gsDataFolder + "Lot_TIM.txt";
    window_.SetText(MainCtl::Comment, "S1 epoxy Lot 42A");
    FinishSample();
    SysParams[kSp_PDFdataWrite] = 1.0;
    InstallFonts(root_.appDir());
    WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    ExpectFileIsFixture(Xls(), "Lot.xls");
    ExpectFileIsFixture(Csv(), "Lot.csv");
    EXPECT_EQ(modFileUtils::ReadIniValue(gsDataFilePath, "Test #1", "Sample ID"), "S1 epoxy Lot 42A")
        << "the data file keeps the whole sample ID";
    // pdftotext with "-layout" and "-" writes the report's text to standard output; the exit code
    // is checked before the text is searched.
    const ToolResult text = RunTool("pdftotext", {"-layout", gsDataFolder + "Lot_1.pdf", "-"});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.output.contains("Sample ID = S1 epoxy Lot 42A")) << text.output.toStdString();
    EXPECT_TRUE(text.output.contains("Lot = 42A")) << "the report's extra line";
}

TEST_F(SpreadsheetExport, TheSampleIdIsSplitAtTheColumnTitle) {
    struct Case {
        const char* columnFile;  // nullptr: no file
        const char* sampleId;
        const char* title;
        const char* idPart;
        const char* extra;
    };
    // The split happens at the title's first occurrence: "S1 Lot 7 Lot 8" gives "S1" and "7 Lot
    // 8". Runs of spaces around the title are dropped. A first line without a line end still
    // counts. An ID without the title stays whole. An empty first line, an empty file or no file
    // give no title and empty parts.
    const Case cases[] = {
        {"Lot\r\n", "S1 epoxy Lot 42A", "Lot", "S1 epoxy", "42A"},
        {"Lot\r\n", "S1 epoxy  Lot   42A", "Lot", "S1 epoxy", "42A"},
        {"Lot\r\n", "S1 epoxy Lot", "Lot", "S1 epoxy", ""},
        {"Lot\r\n", "Lot 42A", "Lot", "", "42A"},
        {"Lot\r\n", "S1 epoxy", "Lot", "S1 epoxy", ""},  // no title in it: the ID stays whole
        {"Lot", "S1 Lot 7 Lot 8", "Lot", "S1", "7 Lot 8"},
        {"\r\nLot\r\n", "S1 Lot 7", "", "", ""},  // an empty first line: no column
        {"", "S1 Lot 7", "", "", ""},
        {nullptr, "S1 Lot 7", "", "", ""},
    };
    for (const Case& c : cases) {
        // Removed before each case so the previous case's column file cannot take part.
        QFile::remove(gsCommonDataPath + "xlsColCode.txt");
        if (c.columnFile) SetColumnCode(c.columnFile);
        QString idPart = "old", title = "old", extra = "old";
        modFileUtils::SplitSampleId(c.sampleId, idPart, title, extra);
        EXPECT_EQ(title, c.title) << c.sampleId;
        EXPECT_EQ(idPart, c.idPart) << c.sampleId;
        EXPECT_EQ(extra, c.extra) << c.sampleId;
    }
}

// The third row is written after the bar file is removed, so that file is made again with a metric
// header, while the .xls file keeps its English header from the first row.
TEST_F(SpreadsheetExport, OnlyANewFileGetsAHeaderInTheUnitsOfTheDay) {
    const QStringList row{Xls(), "1  A", " 0.1",  " 0.1", " 2.0",  " 0.0100",
                          " 50", "55",   " 1.00", "1.0",  " 1.000"};
    QDir().mkpath(gsDataFolder);
    modFileUtils::WriteExcelFile(row, 1);
    gbEnglishUnits = false;
    modFileUtils::WriteExcelFile(row, 2);
    QFile::remove(Csv());
    modFileUtils::WriteExcelFile(row, 3);

    // The ten values after the path, joined by tabs, followed by the test clock's date and time
    // and a final tab.
    const QString line = row.mid(1).join('\t') + "\t01-05-2026\t09:00:00\t";
    const QStringList xls = QString::fromLatin1(ReadBytes(Xls())).split("\r\n");
    // Split on CRLF, a header, three rows and the empty piece after the last CRLF make 5; the
    // remade bar file gives 3.
    ASSERT_EQ(xls.size(), 5) << "a header, three rows and the end";
    EXPECT_TRUE(xls[0].contains("RA (K-in.^2/W)")) << "the header of the day the file was made";
    EXPECT_EQ(xls[1], line);
    EXPECT_EQ(xls[3], line);
    const QStringList csv = QString::fromLatin1(ReadBytes(Csv())).split("\r\n");
    ASSERT_EQ(csv.size(), 3) << "the bar file made again with its own header";
    EXPECT_EQ(csv[0],
              QString::fromUtf8("Sample ID|R (K/W)|RA (K-cm^2/W)|Accuracy Est. (%)|Sample Thick. (cm)|"
                                "Contact Press. (kPa)|Sample Temp. (°C)|App. Thermal Cond. (W/mK)|"
                                "Test Dur. (min.)|Contact Area (cm^2)|Date|Time"));
    EXPECT_EQ(csv[1], QString(line).replace('\t', '|'));
}

// Neither a baseline nor a surface result creates either spreadsheet file.
TEST_F(SpreadsheetExport, BaselineAndSurfaceResultsHaveNoRow) {
    for (bool surface : {false, true}) {
        FinishSample();
        gbBaseLineTest = !surface;
        gbSurfaceTest = surface;
        ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    }
    EXPECT_FALSE(QFileInfo::exists(Xls()));
    EXPECT_FALSE(QFileInfo::exists(Csv()));
}

// Remote store 0 is set only around the save; each copy lands at its path relative to the common
// Data folder.
TEST_F(SpreadsheetExport, BothFilesReachTheRemoteStore) {
    const QString store = root_.appDir() + "/share/";
    QDir().mkpath(store);
    modIO::SetRemoteStore(0, store);
    FinishSample();
    ASSERT_TRUE(testDataSvc().WriteDataToFile(true));
    modIO::SetRemoteStore(0, QString());
    for (const QString& file : {Xls(), Csv()}) {
        const QString relative = QDir(gsCommonDataPath + "Data/").relativeFilePath(file);
        EXPECT_EQ(ReadBytes(store + relative), ReadBytes(file)) << relative.toStdString();
    }
}

// The export of the file that cannot be written fails with the message; the data file and
// the other spreadsheet file take the result all the same, and no file loses a row it had.
TEST_F(SpreadsheetExport, AnUnwritableSpreadsheetFileGivesTheMessageAndLosesNothing) {
    // After the two saved results this save writes section 3, so the next free section number is
    // 4.
    SaveTwoResults();
    const QByteArray csvBefore = ReadBytes(Csv());
    QFile::remove(Xls());
    QDir().mkpath(Xls());  // a folder where the file should be
    FinishSample();
    prompt_.ExpectMsgBox("Error in modFileUtils.WriteExcelFile: ");
    EXPECT_TRUE(testDataSvc().WriteDataToFile(true));
    EXPECT_EQ(modFileUtils::NextSectionNumber(gsDataFilePath), 4) << "the result itself is saved";
    const QByteArray csv = ReadBytes(Csv());
    ASSERT_TRUE(csv.startsWith(csvBefore)) << "the bar file keeps its rows";
    // The appended bytes end in CRLF, so a split on '\n' gives one row and an empty tail, which is
    // two pieces; the row starts with section number 3.
    const QList<QByteArray> added = csv.mid(csvBefore.size()).split('\n');
    EXPECT_EQ(added.size(), 2) << "the bar file takes the result's row";
    EXPECT_TRUE(added[0].startsWith("3  ")) << added[0].toStdString();

    // An unreadable station file stops the save before the data file is touched.
    QDir().rmdir(Xls());
    // A folder at the station file's path makes it unreadable, so the save fails and the data file
    // keeps its bytes.
    QDir().mkpath(gsCommonDataPath + "xlsColCode.txt");
    const QByteArray dataBefore = ReadBytes(gsDataFilePath);
    prompt_.ExpectMsgBox("Error in WriteDataToFile @,Starting txt write: ");
    EXPECT_FALSE(testDataSvc().WriteDataToFile(true));
    EXPECT_EQ(ReadBytes(gsDataFilePath), dataBefore);
}

TEST_F(SpreadsheetExport, AFullDiskGivesTheMessageAndLeavesNoHalfRow) {
    QDir().mkpath(gsDataFolder);
    // A long first row, so the files are far larger than the test log the message goes to.
    QStringList row{
        Xls(),   QString(200000, 'S'), " 0.1", " 0.1", " 2.0", " 0.0100", " 50", "55", " 1.00", "1.0",
        " 1.000"};
    modFileUtils::WriteExcelFile(row, 1);
    const QByteArray xlsBefore = ReadBytes(Xls());
    const QByteArray csvBefore = ReadBytes(Csv());
    row[1] = "2  second";
    {
        // The limit leaves 20 bytes beyond the current .xls size, less than the second row needs.
        // The 200000-character first row keeps the limit far above the size the test log reaches.
        // The limit is lifted when the block ends.
        const FileSizeLimit full(rlim_t(xlsBefore.size() + 20));
        prompt_.ExpectMsgBox("Error in modFileUtils.WriteExcelFile: ");
        modFileUtils::WriteExcelFile(row, 2);
    }
    EXPECT_TRUE(ReadBytes(Xls()) == xlsBefore) << "no half row";
    EXPECT_TRUE(ReadBytes(Csv()) == csvBefore) << "no half row in the bar file either";

    // With room again the row follows the old ones directly.
    modFileUtils::WriteExcelFile(row, 2);
    const QByteArray line =
        "2  second\t 0.1\t 0.1\t 2.0\t 0.0100\t 50\t55\t 1.00\t1.0\t 1.000\t01-05-2026\t09:00:00\t\r\n";
    EXPECT_TRUE(ReadBytes(Xls()) == xlsBefore + line);
    EXPECT_TRUE(ReadBytes(Csv()) == csvBefore + QByteArray(line).replace('\t', '|'));
}

// With a 20000-byte column title the header alone exceeds the 10000-byte limit, and the half-made
// file is removed so a later row starts it again with its header.
TEST_F(SpreadsheetExport, AFullDiskLeavesNoHeaderlessNewFile) {
    QDir().mkpath(gsDataFolder);
    // A long column title: the header alone is larger than the room left, the message is not.
    SetColumnCode(QByteArray(20000, 'T'));
    const QStringList row{Xls(),     "A",   "1",  " 0.1",  " 0.1", " 2.0",
                          " 0.0100", " 50", "55", " 1.00", "1.0",  " 1.000"};
    {
        const FileSizeLimit full(10000);
        prompt_.ExpectMsgBox("Error in modFileUtils.WriteExcelFile: ");
        modFileUtils::WriteExcelFile(row, 1);
    }
    EXPECT_FALSE(QFileInfo::exists(Xls())) << "the next row makes it again with its header";
}

// Two rows under one header are compared with their hand-written file. A folder at the report's
// path then gives the message and stays a folder.
TEST_F(SpreadsheetExport, TheQualificationReportAppendsUnderItsHeader) {
    const QString path = gsDataFolder + "QData-Sample1.xls";
    const QStringList header{QString(), "Set Pt", "Tc1Target", "Tc1", "Tc2", "Press", "Thickness"};
    QDir().mkpath(gsDataFolder);
    modFileUtils::ReportQualTest({path, "18", "75.0", "74.8", "52.1", "50", "0.0102"}, header);
    modFileUtils::ReportQualTest({path, "18", "75.0", "74.9", "52.0", "100", "0.0098"}, header);
    ExpectFileIsFixture(path, "QData-Sample1.xls");

    QFile::remove(path);
    QDir().mkpath(path);
    prompt_.ExpectMsgBox("Error in modFileUtils.ReportQualTest: ");
    modFileUtils::ReportQualTest({path, "18"}, header);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace
