// The one-page test report: layout, rendering, texts, and what a failure leaves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "pdf/test_report.h"
#include "platform/text_file.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The expected button and icon style for every WritePDF failure box.
constexpr int kWarningBox = Vb::vbOKOnly | Vb::vbExclamation;

class PdfReport : public ::testing::Test {
  protected:
    // The constructor installs the fonts and copies the logo into the common data folder as
    // Logosml.jpg, where the report finds it when the data folder has no PDFlogo.jpg. It also sets
    // SysParams[0], whose value appears in the report title.
    PdfReport() {
        InstallFonts(env.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
        gsDataFolder = gsCommonDataPath + "Data/Run 1/";
        QDir().mkpath(gsDataFolder);
        gsDataFilePath = "/home/lab/Orvalis/Data/Run 1/Film_TIM.txt";  // printed only
        SysParams[0] = 9121.0;
        QDir().mkpath(gsLogPath);
        // Remote copies are recorded instead of made, so each test can check which files would
        // have been copied.
        modPDFWriter::SetRemoteCopy([this](const QString& p) { remoteCopies << p; });
    }
    ~PdfReport() override {
        // The hook captures this, so it is cleared before the fixture goes away; otherwise a later
        // write would call into a destroyed object.
        modPDFWriter::SetRemoteCopy({});
        ResetCoreGlobals();
    }

    QString ReportPath() const { return gsDataFolder + "Film_7.pdf"; }

    // The first entry is the report path and the rest are result lines, trimmed or padded to
    // results entries. For example, Lines(11) appends "Extra = 11", because the list has 11
    // entries when it is padded.
    QStringList Lines(int results = 10) const {
        QStringList lines{ReportPath(),
                          "Sample ID = Film (lot 7) \\ batch B",
                          "R = 0.1234",
                          "RA = 0.4560",
                          "Accuracy Estimate = 2.5",
                          "Sample Thickness = 0.0050",
                          "Contact Pressure = 50.0",
                          QString::fromUtf8("Sample Temperature = 50 °C"),
                          "Apparent Thermal Cond. = 1.23",
                          "Test Duration = 22.5",
                          "Contact Area = 1.000"};
        while (lines.size() > results + 1) lines.removeLast();
        while (lines.size() < results + 1) lines << QString("Extra = %1").arg(lines.size());
        return lines;
    }

    TempDataRoot env;
    // The fixed time is what the report prints on its "Date / Time" line, in month-day-year order.
    VirtualClock clock{QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6))};
    ScopedClock useClock{&clock};
    ScriptedPrompt prompts;
    // Lines of the error log ("ErrorLog.txt").
    QStringList ErrorLog() const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "ErrorLog.txt", lines);
        return lines;
    }
    QStringList remoteCopies;
};

// One write must produce a valid file with exact cross-reference offsets, one remote copy of that
// path, no log entry and no message box.
TEST_F(PdfReport, LaysOutThePageAndPassesTheChecks) {
    modPDFWriter::WritePDF(Lines(), 7);
    const QString path = ReportPath();
    const QByteArray pdf = ReadBytes(path);
    ExpectValidPdf(path);
    ExpectExactXref(pdf);
    EXPECT_EQ(remoteCopies, QStringList{path});
    EXPECT_TRUE(ErrorLog().isEmpty());

    // The 14 fonts: page tree 18, resources 19, logo 20, page 21, catalog 22.
    EXPECT_TRUE(ObjectText(pdf, 1).contains("/Title (Test PDF File)\r\n"));
    // Object 20 is the default logo, 700 x 160 pixels.
    EXPECT_TRUE(ObjectText(pdf, 20).contains("/Width 700\r\n/Height 160\r\n/ColorSpace /DeviceRGB\r\n"));
    const QByteArray catalog = ObjectText(pdf, 22);
    EXPECT_TRUE(
        catalog.contains("/OpenAction [21 0 R /FitH null]\r\n/PageMode /UseOutlines\r\n"
                         "/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n>>\r\n"));
    // The catalog asks for outlines mode but writes neither an /Outlines entry nor a page layout.
    EXPECT_FALSE(catalog.contains("/Outlines") || catalog.contains("/PageLayout"));

    const QByteArray page = StreamOf(pdf, 2);
    // The stream opens with the top rule at y 742 (792 - 50), from x 80 to 530, and then the logo
    // at 80, 652 at 350 x 80.
    EXPECT_TRUE(
        page.startsWith("%DEBUT_LN/%\r\n[] 0 d\r\n0 G\r\n1.00 w\r\n80.00 742.00 m\r\n530.00 742.00 l\r\nS\r\n"
                        "%FIN_LN/%\r\nq\r\n350.00 0 0 80.00 80.00 652.00 cm /ImgJPEG1 Do Q\r\n"))
        << page.left(300).constData();
    // Result lines step down 15 points from y 499: sample ID at 484, temperature at 394, contact
    // area at 349. Parentheses and backslashes are escaped in PDF strings, and the degree sign is
    // the single byte 0xB0.
    const struct {
        const char* position;
        const char* font;
        const char* text;
    } texts[] = {
        {"144.00 604.00", "/F5 16.00", "Brenmark Conduvant 9121 Test Report"},
        {"176.00 584.00", "/F8 12.00", "\\(thermal property measurement per ASTM 5470\\)"},
        {"81.00 534.00", "/F8 12.00", "=================================="},
        {"81.00 524.00", "/F8 12.00", "Date / Time = 02-03-2026 / 14:05:06"},
        {"81.00 499.00", "/F8 12.00", "Test #7"},
        {"81.00 484.00", "/F8 12.00", "Sample ID = Film \\(lot 7\\) \\\\ batch B"},
        {"81.00 394.00", "/F8 12.00",
         "Sample Temperature = 50 \xB0"
         "C"},
        {"81.00 349.00", "/F8 12.00", "Contact Area = 1.000"},
        {"81.00 309.00", "/F8 12.00", "=================================="},
        {"307.00 8.00", "/F7 8.00", "Page 1"},
    };
    for (const auto& t : texts) {
        // Each text is a BT block with its position, then its font and size, then the string.
        const QByteArray block =
            QByteArray("BT\r\n") + t.position + " Td\r\n" + t.font + " Tf\r\n(" + t.text + ") Tj\r\n";
        EXPECT_TRUE(page.contains(block)) << block.constData();
    }
    // The data file path is printed as given, although it does not exist.
    EXPECT_TRUE(page.contains(QByteArray("81.00 324.00 Td\r\n/F8 12.00 Tf\r\n(Data File = ") +
                              gsDataFilePath.toUtf8() + ") Tj"));
    // The footer rule is at 42 (792 - 750).
    EXPECT_TRUE(page.contains("0 G\r\n1.00 w\r\n80.00 42.00 m\r\n530.00 42.00 l\r\nS\r\n"));  // footer rule
    // The empty watermark, from the end of the page and of the document.
    EXPECT_EQ(
        page.count("BT\r\n0.70711 0.70711 -0.70711 0.70711 222.55 423.63 Tm\r\n/F5 50.00 Tf\r\n() Tj\r\n"),
        2);
    EXPECT_TRUE(prompts.Seen().empty());
}

// At 72 dpi, one pixel is one point, so the page is 612 x 792 pixels and row r is y = 792 - r.
TEST_F(PdfReport, RendersLikeTheReference) {
    modPDFWriter::WritePDF(Lines(), 7);
    Pixels page;
    ASSERT_TRUE(RenderPage(ReportPath(), env.file("page"), page));
    ASSERT_EQ(page.width, 612);
    ASSERT_EQ(page.height, 792);
    auto dark = [&](int x, int y) {
        const uint8_t* p = &page.rgb[(static_cast<size_t>(y) * page.width + x) * 3];
        return p[0] + p[1] + p[2] < 3 * 128;
    };
    // Rules across the page, the title frames' sides, and the logo's place.
    for (int row : {50, 150, 165, 168, 237, 240, 750}) {
        int count = 0;
        // Each point also looks at the rows just above and below, so a rule shifted one pixel by
        // anti-aliasing still counts. More than 440 of the 450 columns must be dark.
        for (int x = 80; x < 530; ++x) count += dark(x, row) || dark(x, row - 1) || dark(x, row + 1);
        EXPECT_GT(count, 440) << "rule at row " << row;
    }
    for (int column : {80, 83, 527, 530}) {
        int count = 0;
        // The 65 rows from 170 to 234 are counted, and a count of exactly 65 means each frame side
        // is dark along its full height.
        for (int y = 170; y < 235; ++y)
            count += dark(column, y) || dark(column - 1, y) || dark(column + 1, y);
        EXPECT_EQ(count, 65) << "frame side at column " << column;
    }
    // This is where the 350 x 80 logo is drawn, 60 pixels below the top.
    int logoInk = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 80; x < 430; ++x) logoInk += dark(x, y);
    EXPECT_GT(logoInk, 2000);

    const QString reference = QStringLiteral(FIXTURES_DIR "/report_72dpi.png");
    // With this variable set, the rendered page replaces the reference and the comparison is
    // skipped.
    if (qEnvironmentVariableIsSet("ORVALIS_WRITE_REFERENCE")) {
        QFile::remove(reference);
        ASSERT_TRUE(QFile::copy(env.file("page.png"), reference));
        GTEST_SKIP() << "reference written to " << reference.toStdString();
    }
    Pixels expected;
    ASSERT_TRUE(ReadPng(reference, expected));
    ASSERT_EQ(expected.width, page.width);
    ASSERT_EQ(expected.height, page.height);
    // Allow a few stray pixels from another rasteriser version; one changed
    // character already moves about twenty.
    int differing = 0;
    // A pixel differs when any channel is off by more than 32.
    for (size_t i = 0; i < page.rgb.size(); i += 3) {
        int diff = 0;
        for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(page.rgb[i + c] - expected.rgb[i + c]));
        differing += diff > 32;
    }
    EXPECT_LE(differing, 10) << differing << " pixels differ from " << reference.toStdString();
}

// Text extraction must give back the parentheses, the backslash and the degree sign unescaped.
TEST_F(PdfReport, SpecialCharactersComeOutInTheText) {
    modPDFWriter::WritePDF(Lines(), 7);
    const ToolResult text = RunTool("pdftotext", {"-layout", "-enc", "UTF-8", ReportPath(), "-"});
    ASSERT_EQ(text.exitCode, 0);
    const QString shown = QString::fromUtf8(text.output);
    for (const char* expected : {"Sample ID = Film (lot 7) \\ batch B", "Sample Temperature = 50 °C",
                                 "(thermal property measurement per ASTM 5470)", "Test #7", "Page 1"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << text.output.constData();
}

// Each case first writes an "older report" and then breaks the write. The failed run must leave
// that file byte for byte, no other file in the data folder, one log line and no remote copy.
TEST_F(PdfReport, FailedWriteKeepsTheOlderReport) {
    const struct {
        const char* name;
        std::function<void()> breakIt;
        QString path;
        const char* description;
    } cases[] = {
        {"folder missing", [] {}, gsDataFolder + "gone/Film_7.pdf", "Cannot create "},
        {"no font metrics", [this] { QDir(gsAppPath + "Fonts").removeRecursively(); }, ReportPath(),
         "Path not found: "},
    };
    for (const auto& c : cases) {
        WriteBytes(ReportPath(), "older report");
        // The first case breaks nothing and writes to a folder that does not exist. The second
        // deletes the fonts, which stay deleted for any later case.
        c.breakIt();
        // The log is removed so that only this case's line is counted.
        QFile::remove(gsLogPath + "ErrorLog.txt");
        QStringList lines = Lines();
        lines[0] = c.path;
        prompts.ExpectMsgBox("Error in WritePDF: " + QString(c.description), Vb::vbOK, kWarningBox,
                             QString());
        modPDFWriter::WritePDF(lines, 7);
        ASSERT_TRUE(prompts.AllAnswered()) << c.name;
        const QString shown = prompts.Seen().back().text;
        EXPECT_TRUE(shown.endsWith(" for file " + c.path)) << shown.toStdString();
        const QStringList logged = ErrorLog();
        ASSERT_EQ(logged.size(), 1) << c.name;
        // The log line repeats the shown message after its own prefix, followed by a space.
        EXPECT_TRUE(
            logged[0].startsWith("Write PDF Error:" + shown.mid(QString("Error in WritePDF: ").size()) + " "))
            << logged[0].toStdString();
        EXPECT_EQ(ReadBytes(ReportPath()), "older report") << c.name;
        EXPECT_EQ(QDir(gsDataFolder).entryList(QDir::Files), QStringList{"Film_7.pdf"}) << c.name;
        EXPECT_TRUE(remoteCopies.isEmpty()) << c.name;
    }
}

// A bad PDFlogo.jpg in the data folder does not fall back to Logosml.jpg. The reader's message is
// shown, and the report is written without any image, so /Size drops to 22.
TEST_F(PdfReport, BadOrMissingLogoGivesACompleteReportWithoutIt) {
    const QByteArray logo = ReadBytes(ResourceFile("Logosml.jpg"));
    const struct {
        const char* name;
        QByteArray dataLogo;  // PDFlogo.jpg in the data folder; empty: none
        bool commonLogo;      // Logosml.jpg in the common data folder
        const char* message;
    } cases[] = {
        {"truncated", logo.left(logo.size() / 2), true, "marqueur de fin JPEG non valide."},
        {"not a JPEG", QByteArray(1000, 'x'), true, "marqueur de fin JPEG non valide."},
        {"too short", logo.left(100), true, "Fichier image non JPEG."},
        {"no logo at all", QByteArray(), false, "Fichier image non JPEG."},
    };
    for (const auto& c : cases) {
        QFile::remove(gsDataFolder + "PDFlogo.jpg");
        if (!c.dataLogo.isEmpty()) WriteBytes(gsDataFolder + "PDFlogo.jpg", c.dataLogo);
        if (!c.commonLogo) QFile::remove(gsCommonDataPath + "Logosml.jpg");
        WriteBytes(ReportPath(), "older report");
        remoteCopies.clear();
        prompts.ExpectMsgBox(QString::fromUtf8(c.message), Vb::vbOK, Vb::vbCritical,
                             "Fichier Image - Vellumor 4.0");
        modPDFWriter::WritePDF(Lines(), 7);
        EXPECT_TRUE(prompts.AllAnswered()) << c.name;
        const QByteArray pdf = ReadBytes(ReportPath());
        EXPECT_TRUE(pdf.startsWith("%PDF-1.3")) << c.name;
        EXPECT_FALSE(pdf.contains("/ImgJPEG")) << c.name;
        EXPECT_TRUE(pdf.contains("<< /Size 22\r\n")) << c.name;  // no image object
        ExpectExactXref(pdf);
        ExpectValidPdf(ReportPath());
        EXPECT_EQ(remoteCopies, QStringList{ReportPath()}) << c.name;
    }
    // Logo problems are shown to the user but not written to the error log.
    EXPECT_TRUE(ErrorLog().isEmpty());
}

// The data folder logo takes the image object's place, and its stream is the file's bytes
// unchanged.
TEST_F(PdfReport, DataFolderLogoComesFirst) {
    const QByteArray own = MakeJpeg([](JpegParts& p) {
        p.width = 320;
        p.height = 64;
    });
    WriteBytes(gsDataFolder + "PDFlogo.jpg", own);
    modPDFWriter::WritePDF(Lines(), 7);
    const ToolResult raw = RunTool("qpdf", {"--show-object=20", "--raw-stream-data", ReportPath()});
    EXPECT_EQ(raw.output, own);
}

// Test number 0 prints "Test #" with no number. Each result line past 10 moves the closing rule
// down 15 points: 31 lines put it at 309 - 21 * 15 = -6, still on one page.
TEST_F(PdfReport, ResultLineCountsAndTestNumbers) {
    const struct {
        int results;
        short testNo;
        const char* present;
    } cases[] = {
        {10, 0, "81.00 499.00 Td\r\n/F8 12.00 Tf\r\n(Test #) Tj"},
        {10, 12, "(Test #12) Tj"},
        {11, 7, "81.00 294.00 Td\r\n/F8 12.00 Tf\r\n(==="},
        {31, 7, "81.00 -6.00 Td\r\n/F8 12.00 Tf\r\n(==="},  // below the page: still one page
    };
    for (const auto& c : cases) {
        modPDFWriter::WritePDF(Lines(c.results), c.testNo);
        const QByteArray pdf = ReadBytes(ReportPath());
        EXPECT_TRUE(StreamOf(pdf, 2).contains(c.present)) << c.results << " lines, test " << c.testNo;
        EXPECT_TRUE(pdf.contains("/Count 1\r\n"));
        ExpectValidPdf(ReportPath());
    }
}

}  // namespace
