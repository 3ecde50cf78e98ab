// The font list from the AFM folder and text widths from the metrics.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "pdf/afm_metrics.h"
#include "pdf/pdf_printer.h"
#include "platform/errors.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

class PdfMetrics : public ::testing::Test {
  protected:
    TempDataRoot env;
    ScriptedPrompt prompts;
    QString fonts = InstallFonts(env.appDir());
};

TEST_F(PdfMetrics, StringWidthsFollowTheMetricsByWindows1252Code) {
    // Widths in thousandths from the AFM files (Helvetica: A 667, W 944, i 222,
    // space 278, C 722, degree 400, eacute 556, endash 556, question 556,
    // quotesingle 191, grave 333; Times-Roman: T 611, e 444, s 389, t 278; Courier 600;
    // Symbol: Alpha 722; ZapfDingbats: a10 692).
    const struct {
        const char* text;
        const char* font;
        int size;
        double width;
    } cases[] = {
        {"", "Helvetica", 10, 0},
        {"ab", "Helvetica", 0, 0},
        {"A", "Helvetica", 10, 6.67},
        {"AW i", "Helvetica", 12, (667 + 944 + 278 + 222) * 12 / 1000.0},
        {"°C", "Helvetica", 10, 11.22},
        {"'", "Helvetica", 10, 1.91},  // quotesingle, not the standard encoding's quoteright
        {"`", "Helvetica", 10, 3.33},  // grave, not quoteleft
        {"é", "Helvetica", 10, 5.56},
        {"\u2013", "Helvetica", 10, 5.56},  // en dash, 0x96 in the code page
        {"\u4e2d", "Helvetica", 10, 5.56},  // outside the code page: shown and measured as "?"
        {"Test", "Times-Roman", 10, 17.22},
        {"Courier text", "Courier", 9, 64.8},
        {"A", "Symbol", 10, 7.22},
        {"A", "ZapfDingbats", 10, 6.92},
        {"A\r\nA", "Helvetica", 10, 13.34},  // line breaks have no width
    };
    PDFPrinter pdf;
    pdf.PDFLoadAfm(fonts);
    for (const auto& c : cases)
        EXPECT_NEAR(pdf.PDFGetStringWidth(QString::fromUtf8(c.text), c.font, c.size), c.width, 1e-9)
            << c.text << " in " << c.font;
    // An empty font name measures in the current font.
    pdf.PDFSetFont(0, 10, 2);
    EXPECT_NEAR(pdf.PDFGetStringWidth("A", QString(), 10), 7.22, 1e-9);
}

TEST_F(PdfMetrics, FontListIsTheSortedAfmFilesOfTheFolder) {
    PDFPrinter pdf;
    EXPECT_TRUE(pdf.FontNames().isEmpty());  // the program folder itself holds none
    pdf.PDFLoadAfm(fonts);
    const QStringList names = pdf.FontNames();
    ASSERT_EQ(names.size(), 14) << "the 14 standard fonts";
    EXPECT_EQ(names.first(), "Courier-Bold");
    EXPECT_EQ(names.indexOf("Helvetica"), 7);
    EXPECT_EQ(names.indexOf("Symbol"), 8);
    EXPECT_EQ(names.last(), "ZapfDingbats");

    // Only names ending in ".afm" count; a folder without any keeps the list.
    const QString other = env.file("other");
    QDir().mkpath(other);
    WriteBytes(other + "/notes.afm.txt", "x");
    WriteBytes(other + "/Mono.afm", "StartCharMetrics 1\nC 65 ; WX 500 ; N A ;\nEndCharMetrics\n");
    pdf.PDFLoadAfm(other);
    EXPECT_EQ(pdf.FontNames(), QStringList{"Mono"});
    EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("AA", "Mono", 10), 10);
    const QString empty = env.file("empty");
    QDir().mkpath(empty);
    pdf.PDFLoadAfm(empty);
    EXPECT_EQ(pdf.FontNames(), QStringList{"Mono"});
}

TEST_F(PdfMetrics, MissingFolderOrMetricsAreErrors) {
    PDFPrinter pdf;
    EXPECT_THROW(pdf.PDFLoadAfm(env.file("nowhere")), OrvalisError);
    pdf.PDFLoadAfm(fonts);
    EXPECT_THROW(pdf.PDFGetStringWidth("x", "Palatino", 10), OrvalisError);
    EXPECT_THROW(pdf.PDFGetStringWidth("x", QString(), 10), OrvalisError);  // no font chosen yet
}

TEST(AfmReader, AChangedFileIsReadAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Helvetica.afm");
    const auto write = [&path](int width, const QByteArray& padding) {
        WriteBytes(path, "StartCharMetrics 1\nC 65 ; WX " + QByteArray::number(width) +
                             " ; N A ; B 0 0 0 0\nEndCharMetrics\n" + padding);
    };
    Afm::WidthTable widths{};
    write(667, "");
    ASSERT_TRUE(Afm::Widths(path, widths));
    EXPECT_EQ(widths['A'], 667);
    write(700, "Comment longer\n");  // within the same second, told apart by its size
    ASSERT_TRUE(Afm::Widths(path, widths));
    EXPECT_EQ(widths['A'], 700);
    QFile::remove(path);
    EXPECT_FALSE(Afm::Widths(path, widths)) << "a file gone is gone";
}

TEST(AfmReader, ReadsOnlyRegularFilesSoNothingBlocks) {
    for (const SpecialCase& c : kSpecials) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Helvetica.afm");
        if (!MakeSpecial(path, c.kind)) continue;
        if (c.kind == Special::LinkToFile)
            WriteBytes(LinkTarget(path),
                       "StartCharMetrics 1\nC 65 ; WX 667 ; N A ; B 0 0 0 0\nEndCharMetrics\n");
        Afm::WidthTable widths{};
        EXPECT_EQ(Afm::ReadWidths(path, widths), c.kind == Special::LinkToFile) << c.name;
        EXPECT_EQ(widths['A'], c.kind == Special::LinkToFile ? 667 : 0) << c.name;
    }
}

}  // namespace
