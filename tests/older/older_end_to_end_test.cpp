// Whole tests of the older program on the simulated model-9100 instrument, each tick
// raised by the module's buffer-done event: the result, and what the finished test
// leaves in its data file, spreadsheet and report.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "sequencer/power_loop.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"

namespace {

class OlderEndToEnd : public OlderTestRig {
  protected:
    // What the finished test's report needs: the fonts and the logo.
    void InstallReportResources() {
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }
};

// Without a baseline the program measures the whole path between the two test surfaces:
// the head's own part and the sample.
TEST_F(OlderEndToEnd, AFinishedTestReportsTheResistanceBetweenTheTestSurfaces) {
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 5; }));
    Sim::Instrument& sim = Sim::TheInstrument();
    const double path = sim.plantParams().r23Head + sim.Now().sampleResistance;
    EXPECT_NEAR(gFinalR, path, 0.005 * path);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// A temperature batch of the stock sample, 50 °C then 60 °C: the second step's starting power,
// the first step's scaled to its own distance from the coolant, would lie past the heater's ceiling
// of that moment; it starts under that ceiling, the computed heater temperature stays under its
// limit, and both steps are saved without an over-temperature abort.
TEST_F(OlderEndToEnd, ATemperatureBatchsStepsStartUnderTheCeilingAndAreBothSaved) {
    InstallReportResources();
    SysParams[kSp_BatchType] = 1.0;
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QStringLiteral("0");
    SysParams[kSp_Batch] = QStringLiteral("50");
    SysParams[kSp_Batch + 1] = QStringLiteral("60");
    window_.SetValue(MainCtl::BatchCheck, 1);  // the operator ticks the batch box
    ASSERT_TRUE(gbTempBatch);
    prompt_.AllowModeless("frmResistWaitForTemp");  // a step may wait for the head
    double hottestTj = 0;
    bool started = false;
    PressStart();
    ASSERT_TRUE(RunUntil(
        [&] {
            if (gTestState >= 1) hottestTj = std::max(hottestTj, double(modControl::ComputedTj()));
            started = started || gTestState != -2;
            return started && gTestState == -2;
        },
        4 * 3600));
    EXPECT_TRUE(prompt_.AllAnswered());
    for (const SeenPrompt& p : prompt_.Seen())
        EXPECT_NE(p.title.toStdString(), "Critical Overtemp Error!") << p.text.toStdString();
    EXPECT_LT(hottestTj, gConst[16]) << "the computed heater temperature past its limit";
    const QString dataFile = gsDataFolder + "Sample1_TIM.txt";
    for (const char* test : {"Test #1", "Test #2"})
        EXPECT_GT(Vb::Val(modFileUtils::ReadIniValue(dataFile, test, "R")), 0) << test << " not saved";
}

// The ready state that follows a finished test switches the power stage off, the drive at 0 V.
TEST_F(OlderEndToEnd, TheReadyStateAfterAFinishedTestSwitchesTheStageOff) {
    InstallReportResources();
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 2; }));
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }));
    RunUntil([] { return false; }, 5);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_LT(std::fabs(Sim::TheInstrument().Now().analogOut[0]), 0.001);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// A baseline of the same head without a sample, then the sample measured against the
// baseline file that test wrote: what is left is the sample's own resistance.
TEST_F(OlderEndToEnd, ASampleMeasuredAgainstABaselineReportsItsOwnResistance) {
    RunBaselineTest("Base1");
    const QString baselineFile = modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt";
    ASSERT_EQ(Profile::SectionNames(baselineFile).size(), 6) << "one section a power point";

    RunSampleAgainstBaseline("Base1");
    ASSERT_EQ(gTestState, 5);
    const double sample = Sim::TheInstrument().Now().sampleResistance;
    EXPECT_NEAR(gFinalR, sample, 0.005 * sample);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// The finished test's files in the older program's form: the data file's time stamp
// under its key with a trailing blank, the report under the test number without a
// letter and with its temperature in "deg. C", and the spreadsheet as one
// tab-separated file whose row ends with the time.
TEST_F(OlderEndToEnd, AFinishedTestLeavesItsFilesInTheOlderForm) {
    InstallReportResources();
    window_.SetText(MainCtl::Comment, "Film 7");
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 5; }));
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }));

    const QString dataFile = gsDataFolder + "Sample1_TIM.txt";
    const QStringList lines = QString::fromLatin1(ReadBytes(dataFile)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << "no data file";
    EXPECT_EQ(lines.first(), "[Test #1]");
    const QStringList stamp = lines.filter(QRegularExpression("^Date/Time"));
    ASSERT_EQ(stamp.size(), 1) << lines.join("\n").toStdString();
    EXPECT_TRUE(stamp[0].startsWith("Date/Time ="))
        << "the key with its trailing blank: " << stamp[0].toStdString();
    const QString r = modFileUtils::ReadIniValue(dataFile, "Test #1", "R");
    EXPECT_GT(Vb::Val(r), 0.2) << r.toStdString();

    const QString report = gsDataFolder + "Sample1_1.pdf";
    ASSERT_TRUE(QFileInfo::exists(report));
    ExpectValidPdf(report);
    const ToolResult text = RunTool("pdftotext", {"-layout", report, "-"});
    ASSERT_EQ(text.exitCode, 0);
    const QString shown = QString::fromUtf8(text.output);
    EXPECT_TRUE(shown.contains("R = " + r)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QRegularExpression("Sample Temperature = \\S+ deg\\. C")))
        << shown.toStdString();

    EXPECT_FALSE(QFileInfo::exists(gsDataFolder + "Sample1.csv")) << "the older program writes no .csv";
    const QStringList rows = QString::fromLatin1(ReadBytes(gsDataFolder + "Sample1.xls")).split("\r\n");
    ASSERT_EQ(rows.size(), 3) << "a header, one row and the end";
    // A result saved at a limited sample temperature carries its note after the time.
    QStringList cells = rows[1].split('\t');
    if (cells.last().startsWith("Sample temperature limited (")) cells.removeLast();
    EXPECT_EQ(cells.size(), 12) << "ten values, the date and the time, no tab at the end: "
                                << rows[1].toStdString();
    EXPECT_EQ(rows[1].split('\t').first(), "1   Film 7");
}

}  // namespace
