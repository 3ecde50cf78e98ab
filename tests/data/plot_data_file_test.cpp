// Reading data files for a plot: the points of the chosen keys, and the refusals.
#include "data/plot_data_file.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/data_services.h"
#include "data/plot_choice.h"
#include "data/test_data_services.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"

namespace {

// Builds one "[Test #n]" block with CRLF line ends and the keys in the order Sample ID, RA,
// Accuracy Estimate, Sample Thickness. The default accuracy " 2.5 %" is read as 0.025, as the
// expected z values show.
QByteArray Section(int n, const QByteArray& thickness, const QByteArray& ra,
                   const QByteArray& accuracy = " 2.5 %", const QByteArray& sampleId = " S1") {
    return "[Test #" + QByteArray::number(n) + "]\r\nSample ID=" + sampleId + "\r\nRA=" + ra +
           "\r\nAccuracy Estimate=" + accuracy + "\r\nSample Thickness=" + thickness + "\r\n";
}
// A thickness marked "in, nominal" makes the file English and the thickness nominal; kRA carries
// the English RA unit.
const QByteArray kNominal = " 0.0100  in, nominal";
const QByteArray kRA = " 0.200 K-in^2/W";

class PlotDataFile : public ::testing::Test {
  protected:
    // testDataSvc() is pointed at the real data-file services only for the test's span and set
    // back to null after it.
    void SetUp() override { SetTestDataServices(&TheDataFileServices()); }
    void TearDown() override { SetTestDataServices(nullptr); }

    // Each case rewrites the same path, so the profile cache is cleared to make the reader see the
    // new bytes instead of whatever it kept from the case before.
    bool Read(const QByteArray& bytes) {
        WriteBytes(path_, bytes);
        Profile::ClearCache();
        return testDataSvc().ReadPlotDataFile(path_, x_, y_, z_, err_);
    }

    TempDataRoot root_;
    ScriptedPrompt prompt_;
    // This initialiser uses root_, which is declared first and so is constructed before path_.
    QString path_ = root_.file("Plot_TIM.txt");
    QVector<float> x_, y_, z_;
    QString err_;
};

// Two results whose accuracy reads as 0.027 (2.7 %); the thickness flag is false because the
// second result's thickness is not marked nominal.
TEST_F(PlotDataFile, TheHandWrittenDataFileGivesItsTwoResults) {
    ASSERT_TRUE(Read(ReadBytes(QStringLiteral(FIXTURES_DIR "/Sample1_TIM.txt"))));
    EXPECT_EQ(x_, (QVector<float>{0.01f, 0.01f}));
    EXPECT_EQ(y_, (QVector<float>{0.2f, 0.2f}));
    EXPECT_EQ(z_, (QVector<float>{0.027f, 0.027f}));
    EXPECT_TRUE(gbPlotEnglishUnits);
    EXPECT_FALSE(gbPlotNominalThickness) << "the second result has a gauged thickness";
}

TEST_F(PlotDataFile, PointsComeFromTheChosenKeysInSectionOrder) {
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<float> x, y, z;
        bool english, nominal;
    };
    // With the default selection, x comes from Sample Thickness and y from RA. Points follow
    // section numbers, not file order: sections 2 then 1 give y {0.2, 0.3}. Missing numbers are
    // skipped, an accuracy of " - " gives 0, a sample ID holding "Test #1" starts no section, and
    // section 251 is still read.
    const Case cases[] = {
        {"gaps are skipped",
         Section(1, kNominal, kRA) + Section(3, " 0.0200  in, nominal", " 0.300 K-in^2/W"),
         {0.01f, 0.02f},
         {0.2f, 0.3f},
         {0.025f, 0.025f},
         true,
         true},
        {"sections in any order",
         Section(2, kNominal, " 0.300 K-in^2/W") + Section(1, kNominal, kRA),
         {0.01f, 0.01f},
         {0.2f, 0.3f},
         {0.025f, 0.025f},
         true,
         true},
        {"no accuracy estimate", Section(1, kNominal, kRA, " - "), {0.01f}, {0.2f}, {0}, true, true},
        {"metric",
         Section(1, " 0.0254  cm, nominal", " 1.290 K-cm^2/W"),
         {0.0254f},
         {1.29f},
         {0.025f},
         false,
         true},
        {"a sample ID naming a section",
         Section(1, kNominal, kRA, " 2.5 %", " Test #1 rerun"),
         {0.01f},
         {0.2f},
         {0.025f},
         true,
         true},
        {"more than 250 results",
         Section(1, kNominal, kRA) + Section(251, kNominal, kRA),
         {0.01f, 0.01f},
         {0.2f, 0.2f},
         {0.025f, 0.025f},
         true,
         true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(c.file)) << c.name << ": " << err_.toStdString();
        EXPECT_EQ(x_, QVector<float>(c.x.begin(), c.x.end())) << c.name;
        EXPECT_EQ(y_, QVector<float>(c.y.begin(), c.y.end())) << c.name;
        EXPECT_EQ(z_, QVector<float>(c.z.begin(), c.z.end())) << c.name;
        EXPECT_EQ(gbPlotEnglishUnits, c.english) << c.name;
        EXPECT_EQ(gbPlotNominalThickness, c.nominal) << c.name;
    }
}

// Every refusal returns false with a reason in err_, and the output vectors are left untouched: x_
// is preset to {9} and must still hold it afterwards.
TEST_F(PlotDataFile, AFileWithoutPlottablePointsIsRefusedWithItsReason) {
    QByteArray junk;
    // Since 151 is odd, every 256 consecutive values of i give each byte value once, so the 4096
    // bytes hold every value sixteen times.
    for (int i = 0; i < 4096; ++i) junk += char((i * 151 + 7) % 256);
    struct Case {
        const char* name;
        QByteArray file;
        QString error;
    };
    // 1E+39 and 4E+40 exceed the largest single-precision float (about 3.4E+38) and are refused as
    // overflow even though a double holds them. The 16 MiB of padding trips the size limit before
    // any parsing, and one English and one metric section together are refused as mixed.
    const Case cases[] = {
        {"x only", Section(1, kNominal, ""), "No valid points found."},
        {"y only", Section(1, "", kRA), "No valid points found."},
        {"truncated before its values", Section(1, kNominal, kRA).left(30), "No valid points found."},
        {"binary junk", junk, "No valid points found."},
        {"empty", "", "No valid points found."},
        {"mixed units", Section(1, kNominal, kRA) + Section(2, " 0.0254  cm, nominal", " 1.290 K-cm^2/W"),
         "Error: data file has mixed English/Metric data!\r\nThis datafile cannot be plotted."},
        {"huge", Section(1, kNominal, kRA) + QByteArray(16 * 1024 * 1024, ';'), "Data file too large: "},
        {"a number beyond any", Section(1, " 0.0544D4444444408 in", kRA), "Overflow"},
        {"a number beyond a single", Section(1, kNominal, " 1E+39 K-in^2/W"), "Overflow"},
        {"an accuracy beyond a single", Section(1, kNominal, kRA, " 4E+40 %"), "Overflow"},
        {"a section number beyond any", "[Test #1e999]\r\n" + Section(1, kNominal, kRA), "Overflow"},
    };
    for (const Case& c : cases) {
        x_ = {9};
        EXPECT_FALSE(Read(c.file)) << c.name;
        EXPECT_TRUE(err_.startsWith(c.error)) << c.name << ": " << err_.toStdString();
        EXPECT_EQ(x_, QVector<float>{9}) << c.name << ": the caller's points stay";
    }
}

// A repeated section number is reported through a message box, not err_, which stays empty.
TEST_F(PlotDataFile, TwoSectionsOfOneNumberAreRefused) {
    prompt_.ExpectMsgBox("Error: plotting data files contains two Test #2 data blocks");
    EXPECT_FALSE(Read(Section(2, kNominal, kRA) + Section(1, kNominal, kRA) + Section(2, kNominal, kRA)));
    EXPECT_TRUE(err_.isEmpty());
}

// A missing file, a folder with a data-file name and a blank path are all refused; the message
// quotes the path as given, spaces included.
TEST_F(PlotDataFile, AMissingFileIsAnInvalidPathname) {
    EXPECT_FALSE(testDataSvc().ReadPlotDataFile(root_.file("None_TIM.txt"), x_, y_, z_, err_));
    EXPECT_EQ(err_, "Invalid pathname: " + root_.file("None_TIM.txt"));
    QDir().mkpath(root_.file("Folder_TIM.txt"));
    EXPECT_FALSE(testDataSvc().ReadPlotDataFile(root_.file("Folder_TIM.txt"), x_, y_, z_, err_));
    EXPECT_FALSE(testDataSvc().ReadPlotDataFile("  ", x_, y_, z_, err_));
    EXPECT_EQ(err_, "Invalid pathname:   ");
}

// Each selection maps to its pair of keys; selection {3,-1} gives empty keys and still overwrites
// the caller's "old" values.
TEST_F(PlotDataFile, TheKeysFollowThePlotChoice) {
    struct Case {
        short x, y;
        const char *xKey, *yKey;
    };
    for (const Case& c :
         {Case{0, 0, "Sample Temperature", "Apparent Thermal Cond."}, Case{1, 1, "Contact Pressure", "RA"},
          Case{2, 2, "Sample Thickness", "Sample Thickness"}, Case{3, -1, "", ""}}) {
        gPlotSelection = {c.x, c.y};
        QString xKey = "old", yKey = "old";
        modFileUtils::GetPlotKeyNames(xKey, yKey);
        EXPECT_EQ(xKey, c.xKey);
        EXPECT_EQ(yKey, c.yKey);
    }
}

}  // namespace
