// A whole test on the simulated instrument leaves what a finished test leaves: its
// section in the data file, its spreadsheet rows and its one-page report.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/globals.h"
#include "platform/profile.h"
#include "sim/instrument.h"
#include "tests/data/data_file_rig.h"
#include "tests/pdf/pdf_test_support.h"

namespace {

class FinishedTestFiles : public DataFileRig {
  protected:
    void SetUp() override {
        DataFileRig::SetUp();
        SysParams[kSp_PDFdataWrite] = 1.0;
        // The pressure the operator set; the macro the test leaves behind records it.
        window_.SetText(MainCtl::ContactPress, "30");
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }
};

TEST_F(FinishedTestFiles, ASampleTestEndsWithItsDataFileRowsAndReport) {
    window_.SetText(MainCtl::Comment, "Film 7");
    PressStart();
    TickUntil([] { return gTestState == 5; });
    ASSERT_EQ(gTestState, 5);
    TickUntil([] { return gTestState == -2; });
    ASSERT_EQ(gTestState, -2);

    const QString dataFile = gsDataFolder + "Sample1_TIM.txt";
    const QString r = modFileUtils::ReadIniValue(dataFile, "Test #1", "R");
    ASSERT_TRUE(r.endsWith(" K/W")) << r.toStdString();
    EXPECT_GT(Vb::Val(r), 0.2) << "the simulated sample with the head, as no baseline is chosen";

    for (const char* ext : {".xls", ".csv"}) {
        const QStringList lines =
            QString::fromLatin1(ReadBytes(gsDataFolder + "Sample1" + ext)).split("\r\n");
        ASSERT_EQ(lines.size(), 3) << ext << ": a header, one row and the end";
        const QString separator = QString::fromLatin1(ext) == ".xls" ? "\t" : "|";
        EXPECT_TRUE(lines[0].startsWith("Sample ID" + separator + "R (K/W)" + separator)) << ext;
        const QStringList cells = lines[1].split(separator);
        ASSERT_EQ(cells.size(), 13) << ext << ": twelve fields, each followed by the separator";
        EXPECT_EQ(cells[0], "1   Film 7");
        EXPECT_EQ(cells[1], " " + r.chopped(4)) << "R as the data file has it";
    }

    const QString report = gsDataFolder + "Sample1_1.pdf";
    ExpectValidPdf(report);
    const ToolResult text = RunTool("pdftotext", {"-layout", report, "-"});
    ASSERT_EQ(text.exitCode, 0);
    const QString shown = QString::fromUtf8(text.output);
    EXPECT_TRUE(shown.contains("Sample ID = Film 7")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("R = " + r)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Test #1")) << shown.toStdString();
}

// A sample of 0.1 K/W commanded to 50 °C, which the bench's chiller set point of 18 °C keeps below
// its command: the result is told as limited on the status bar and marked in the data file, the
// spreadsheet rows and the report.
TEST_F(FinishedTestFiles, ALimitedResultIsToldAndMarkedWhereverItIsKept) {
    Sim::SampleSpec sample;
    sample.resistance = 0.1;
    Sim::TheInstrument().SetSample(sample);
    SysParams[kSp_SampleTemp] = 50.0;
    PressStart();
    bool started = false;
    TickUntil([&started] {
        started = started || gTestState != -2;
        return started && gTestState == -2;
    });
    ASSERT_TRUE(started && gTestState == -2) << "the test did not end";
    EXPECT_TRUE(prompt_.AllAnswered());

    const QString saved =
        modFileUtils::ReadIniValue(gsDataFolder + "Sample1_TIM.txt", "Test #1", "Sample Temperature");
    ASSERT_TRUE(saved.endsWith(" °C (limited)")) << saved.toStdString();
    const QString temp = saved.section(' ', 0, 0);
    EXPECT_LT(Vb::Val(temp), 48) << "a limited result below its command";
    EXPECT_TRUE(window_.StatusText(1).startsWith("Result saved at a limited sample temperature: " + temp +
                                                 " °C (50 °C commanded)"))
        << window_.StatusText(1).toStdString();
    for (const char* ext : {".xls", ".csv"}) {
        const QStringList lines =
            QString::fromLatin1(ReadBytes(gsDataFolder + "Sample1" + ext)).split("\r\n");
        ASSERT_EQ(lines.size(), 3) << ext;
        const QStringList cells = lines[1].split(QString::fromLatin1(ext) == ".xls" ? "\t" : "|");
        ASSERT_GT(cells.size(), 6) << ext;
        // The cell stays a number: the mark goes beside the row.
        EXPECT_EQ(cells[6].toStdString(), temp.toStdString()) << ext << ": the sample temperature's cell";
        bool number = false;
        cells[6].toDouble(&number);
        EXPECT_TRUE(number) << ext << ": " << cells[6].toStdString();
        ASSERT_EQ(cells.size(), 14) << ext;
        EXPECT_EQ(cells[12], QString::fromUtf8("Sample temperature limited (50 °C commanded)")) << ext;
    }
    const ToolResult text = RunTool("pdftotext", {"-layout", gsDataFolder + "Sample1_1.pdf", "-"});
    ASSERT_EQ(text.exitCode, 0);
    const QString shown = QString::fromUtf8(text.output);
    EXPECT_TRUE(shown.contains("Sample Temperature = " + temp + " °C (limited)")) << shown.toStdString();
}

}  // namespace
