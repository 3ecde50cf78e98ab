// The file structure: objects, numbering, offsets, catalog, links and outlines,
// and what is left on disk when a document is not finished.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "pdf/pdf_printer.h"
#include "pdf/pdf_viewer.h"
#include "platform/errors.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

class PdfDocument : public ::testing::Test {
  protected:
    TempDataRoot env;
    // The clock is pinned to a fixed moment so the document's creation stamp is known in advance;
    // the empty-page test matches it to the second.
    VirtualClock clock{QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6))};
    ScopedClock useClock{&clock};
    // Message boxes the printer raises are answered from what a test expects here; only the viewer
    // test expects one.
    ScriptedPrompt prompts;

    QString Path(const QString& name) const { return env.file(name); }

    // A Letter page in points, as the report sets it up.
    static void LetterInPoints(PDFPrinter& pdf) {
        // Unit code 0 makes every coordinate a point and format 3 is the 612 by 792 Letter page,
        // so a y of 100 from the top lands at 792 − 100 = 692 in the written page.
        pdf.PDFSetUnit(0);
        pdf.PDFFormatPage(qint32{3});
    }
};

TEST_F(PdfDocument, EmptyPageHasExactStructure) {
    const QString path = Path("empty.pdf");
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        LetterInPoints(pdf);
        pdf.PDFBeginDoc();
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
    }
    const QByteArray pdf = ReadBytes(path);
    // The header is exactly "%PDF-1.3\r\n", ten bytes, which is why object 1 (the info dictionary)
    // sits at offset 10 in the cross-reference line below.
    EXPECT_TRUE(pdf.startsWith("%PDF-1.3\r\n1 0 obj\r\n"));
    EXPECT_TRUE(pdf.contains("\r\n0000000010 00000 n\r\n"));
    EXPECT_TRUE(pdf.contains("/CreationDate (D:20260203140506)\r\n"));
    // With one page and no fonts, object 2 is the page's content stream, here empty, and its
    // length is kept in object 3 by reference rather than written inline.
    EXPECT_EQ(ObjectText(pdf, 2), "2 0 obj\r\n<< /Length 3 0 R\r\n >>\r\nstream\r\nendstream\r\nendobj\r\n");
    EXPECT_EQ(ObjectText(pdf, 3), "3 0 obj\r\n0\r\nendobj\r\n");
    // No fonts, no images: the page tree is object 2n + 2.
    EXPECT_TRUE(
        pdf.contains("%DEBUT_OBJ/%\r\n4 0 obj\r\n<< /Type /Pages\r\n/Kids [\r\n6 0 R\r\n]\r\n/Count 1\r\n"));
    // Object 5 is the page's resource dictionary: both sub-dictionaries stay present, just empty.
    EXPECT_TRUE(ObjectText(pdf, 5).contains("/XObject << \r\n>>\r\n/Font << \r\n>>\r\n>>\r\n"));
    EXPECT_TRUE(ObjectText(pdf, 6).contains("/MediaBox [ 0 0 612 792]\r\n"));
    // Both checks come from the shared PDF test support and run on every document these tests
    // write.
    ExpectExactXref(pdf);
    ExpectValidPdf(path);
}

TEST_F(PdfDocument, ObjectNumbersFollowFontsAndImages) {
    // Loading the metrics adds 14 font objects from 4 to 17, pushing the page tree from 4 to 18,
    // one past the last font.
    const QString fonts = InstallFonts(env.appDir());
    const QString path = Path("numbers.pdf");
    const QString logo = ResourceFile("Logosml.jpg");
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        pdf.PDFLoadAfm(fonts);
        LetterInPoints(pdf);
        pdf.PDFBeginDoc();
        pdf.PDFSetFont(0, 12, 0);
        pdf.PDFTextOut("x", 10, 10);
        double w = 350, h = 80;
        pdf.PDFImage(logo, 80, 60, w, h);
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
    }
    const QByteArray pdf = ReadBytes(path);
    // The 14 fonts sorted by name: objects 4..17, Helvetica the eighth.
    EXPECT_TRUE(ObjectText(pdf, 4).contains(
        "/Name /F1\r\n/BaseFont /Courier-Bold\r\n/Encoding /WinAnsiEncoding\r\n"));
    EXPECT_TRUE(ObjectText(pdf, 11).contains("/Name /F8\r\n/BaseFont /Helvetica\r\n"));
    // Family 0 at style 0 is Helvetica, so the stream names /F8 and the resources point /F8 at
    // object 4 + (8 − 1) = 11.
    EXPECT_TRUE(StreamOf(pdf, 2).contains("/F8 12.00 Tf\r\n"));
    EXPECT_TRUE(ObjectText(pdf, 18).contains("<< /Type /Pages\r\n/Kids [\r\n21 0 R\r\n]"));
    const QByteArray resources = ObjectText(pdf, 19);
    // The image gets its own object, 20, between the resources and the page, and is listed by that
    // number under its generated name.
    EXPECT_TRUE(resources.contains("/XObject << \r\n/ImgJPEG1 20 0 R\r\n>>\r\n"));
    EXPECT_TRUE(resources.contains("/F8 11 0 R \r\n"));
    EXPECT_TRUE(ObjectText(pdf, 20).contains("/Filter [/DCTDecode ]\r\n"));
    EXPECT_TRUE(
        ObjectText(pdf, 21).contains("/Parent 18 0 R\r\n/MediaBox [ 0 0 612 792]\r\n/Resources 19 0 R\r\n"
                                     "/Contents 2 0 R\r\n"));
    EXPECT_TRUE(ObjectText(pdf, 22).contains("/Type /Catalog\r\n/Pages 18 0 R\r\n"));
    // Size counts object 0 too, so 22 numbered objects give 23.
    EXPECT_TRUE(pdf.contains("<< /Size 23\r\n/Root 22 0 R\r\n/Info 1 0 R\r\n"));
    ExpectExactXref(pdf);
    ExpectValidPdf(path);

    // The picture is embedded byte for byte.
    const ToolResult raw = RunTool("qpdf", {"--show-object=20", "--raw-stream-data", path});
    EXPECT_EQ(raw.output, ReadBytes(logo));
}

TEST_F(PdfDocument, TwoPagesKeepMarkersAndOffsets) {
    const QString path = Path("two.pdf");
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        LetterInPoints(pdf);
        pdf.PDFBeginDoc();
        pdf.PDFSetLineWidth(1);
        pdf.PDFDrawLine(10, 10, 100, 10);
        pdf.PDFEndPage();
        pdf.PDFOrientation(0);  // the second page is landscape
        pdf.PDFNewPage();
        pdf.PDFDrawLine(10, 20, 100, 20);
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
        EXPECT_EQ(pdf.PDFNbPage(), 2);
    }
    const QByteArray pdf = ReadBytes(path);
    // Each object is wrapped in begin and end marker comments; object 3, the first page's length,
    // follows right after the first page's stream.
    EXPECT_TRUE(pdf.contains("endstream\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n%DEBUT_OBJ/%\r\n3 0 obj\r\n"));
    // The second page's content is object 4 and its length object 5; the page tree then takes 2n +
    // 2 = 6, resources 7 and the pages 8 and 9.
    const QByteArray page2 = StreamOf(pdf, 4);
    EXPECT_TRUE(page2.startsWith("%DEBUT_OBJ/%\r\n"));
    // The stored length includes the marker the stream opens with, so the marker bytes count in
    // the stream's size.
    EXPECT_EQ(ObjectText(pdf, 5), "5 0 obj\r\n" + QByteArray::number(page2.size()) + "\r\nendobj\r\n");
    EXPECT_TRUE(ObjectText(pdf, 8).contains("/MediaBox [ 0 0 612 792]"));
    // The orientation call swapped width and height for the second page only; the first keeps its
    // portrait box.
    EXPECT_TRUE(ObjectText(pdf, 9).contains("/MediaBox [ 0 0 792 612]"));
    EXPECT_TRUE(pdf.contains("/Count 2\r\n"));
    ExpectExactXref(pdf);
    ExpectValidPdf(path);
}

// An empty optional means the matching setter is never called; present lines must appear with
// their CRLF ending, absent texts must not appear anywhere in the catalog.
struct CatalogCase {
    const char* name;
    std::optional<qint32> zoom, layout, prefs;
    bool thumbs, outlines;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

class PdfCatalog : public PdfDocument, public ::testing::WithParamInterface<CatalogCase> {};

TEST_P(PdfCatalog, WritesViewerEntries) {
    const CatalogCase& c = GetParam();
    const QString path = Path(QString("catalog_%1.pdf").arg(c.name));
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        LetterInPoints(pdf);
        if (c.zoom) pdf.PDFSetZoomMode(*c.zoom);
        if (c.layout) pdf.PDFSetLayoutMode(*c.layout);
        if (c.prefs) pdf.PDFSetViewerPreferences(*c.prefs);
        pdf.PDFUseThumbs(c.thumbs);
        pdf.PDFUseOutlines(c.outlines);
        pdf.PDFBeginDoc();
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
    }
    const QByteArray pdf = ReadBytes(path);
    // One page and no fonts puts the catalog at object 7, after the page tree 4, resources 5 and
    // the page 6 its OpenAction names.
    const QByteArray catalog = ObjectText(pdf, 7);
    for (const char* line : c.present) EXPECT_TRUE(catalog.contains(QByteArray(line) + "\r\n")) << line;
    for (const char* text : c.absent) EXPECT_FALSE(catalog.contains(text)) << text;
    ExpectValidPdf(path);
}

// Zoom codes give Fit, FitH or XYZ; a number beyond them is taken as a percentage, so 100 writes
// 1.00 and −5 writes −0.05; the report case asks for outlines yet, with no bookmarks, writes no
// /Outlines entry.
INSTANTIATE_TEST_SUITE_P(
    Modes, PdfCatalog,
    ::testing::Values(
        CatalogCase{"defaults",
                    {},
                    {},
                    {},
                    false,
                    false,
                    {"/OpenAction [6 0 R /Fit]", "/PageLayout /SinglePage"},
                    {"/PageMode", "/ViewerPreferences"}},
        CatalogCase{"report",
                    1,
                    3,
                    21,
                    false,
                    true,
                    {"/OpenAction [6 0 R /FitH null]", "/PageMode /UseOutlines",
                     "/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n>>"},
                    {"/PageLayout", "/Outlines", "/HideWindowUI"}},
        CatalogCase{
            "zoom2",
            2,
            1,
            {},
            true,
            false,
            {"/OpenAction [6 0 R /XYZ null null 1]", "/PageLayout /OneColumn", "/PageMode /UseThumbs"},
            {}},
        CatalogCase{"zoom100",
                    100,
                    2,
                    0,
                    false,
                    false,
                    {"/OpenAction [6 0 R /XYZ null null 1.00]", "/PageLayout /TwoColumnLeft",
                     "/ViewerPreferences<<\r\n>>"},
                    {}},
        CatalogCase{
            "zoomNeg",
            -5,
            0,
            654321,
            false,
            false,
            {"/OpenAction [6 0 R /XYZ null null -0.05]",
             "/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n/HideWindowUI true\r\n"
             "/DisplayDocTitle true\r\n/CenterWindow true\r\n/FitWindow true\r\n>>"},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfDocument, LinksAndBookmarksMakeValidAnnotationsAndOutlines) {
    const QString fonts = InstallFonts(env.appDir());
    const QString path = Path("links.pdf");
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        pdf.PDFLoadAfm(fonts);
        LetterInPoints(pdf);
        pdf.PDFUseOutlines(true);
        pdf.PDFBeginDoc();
        pdf.PDFSetFont(0, 10, 0);
        // The link at (100, 200) becomes a rectangle from y 592 down to 582, one font size of 10
        // below, and as wide as "Home" at that size; the backslash and parentheses of the target
        // are escaped.
        pdf.PDFLink(100, 200, "Home", "a\\b(c)");
        // Bookmark levels nest: "Details" at level 1 becomes the only child of the first entry,
        // while "Appendix" at level 0 is its sibling.
        pdf.PDFSetBookmark("Results (first)", 0, 100);
        pdf.PDFSetBookmark("Details", 1, 150);
        pdf.PDFSetBookmark("Appendix", 0, -1);
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
    }
    const QByteArray pdf = ReadBytes(path);
    // 14 fonts: pages 18, resources 19, page 20, outlines 21..23 and root 24, catalog 25.
    const QByteArray page = ObjectText(pdf, 20);
    EXPECT_TRUE(
        page.contains("/Annots [<</Type /Annot /Subtype /Link /Rect [100 592 126 582] /Border [0 0 0] "
                      "/A <</S /URI /URI (a\\\\b\\(c\\))>>>>\r\n]\r\n"))
        << page.constData();
    EXPECT_TRUE(
        ObjectText(pdf, 21).contains("<</Title (Results \\(first\\))\r\n/Parent 24 0 R\r\n/Next 23 0 R\r\n"
                                     "/First 22 0 R\r\n/Last 22 0 R\r\n/Dest [20 0 R /XYZ 0 692.00 null]"));
    EXPECT_TRUE(ObjectText(pdf, 22).contains("/Parent 21 0 R\r\n/Dest"));
    EXPECT_TRUE(ObjectText(pdf, 23).contains("/Parent 24 0 R\r\n/Prev 21 0 R\r\n/Dest"));
    EXPECT_TRUE(ObjectText(pdf, 24).contains("<</Type /Outlines /First 21 0 R\r\n/Last 23 0 R>>"));
    EXPECT_TRUE(ObjectText(pdf, 25).contains("/Outlines 24 0 R\r\n/PageMode /UseOutlines\r\n"));
    ExpectExactXref(pdf);
    ExpectValidPdf(path);
}

TEST_F(PdfDocument, MissingFolderFailsAtBeginWithoutAFile) {
    const QString path = Path("no/such/folder/x.pdf");
    PDFPrinter pdf;
    pdf.PDFfileName(path);
    try {
        // A folder that does not exist fails at the document's start, before anything is drawn,
        // and the error names the file.
        pdf.PDFBeginDoc();
        FAIL() << "no error";
    } catch (const OrvalisError& e) {
        EXPECT_TRUE(e.Description().contains("x.pdf")) << e.Description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PdfDocument, UnfinishedDocumentLeavesOlderFileAndNoTemporary) {
    const QString path = Path("kept.pdf");
    WriteBytes(path, "older report");
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        LetterInPoints(pdf);
        pdf.PDFBeginDoc();
        // The printer goes out of scope without its end call, so the document is never finished.
        pdf.PDFDrawLine(1, 1, 2, 2);
    }
    EXPECT_EQ(ReadBytes(path), "older report");
    // The listing shows nothing but the original file remains, so no other file is left behind in
    // the folder.
    EXPECT_EQ(QDir(env.root()).entryList(QDir::Files), QStringList{"kept.pdf"});
}

TEST_F(PdfDocument, AFullDiskLeavesTheOlderReportAndNoTemporary) {
    const QString path = Path("kept.pdf");
    WriteBytes(path, "older report");
    for (const int lines : {10, 2000}) {  // within the write buffer, and beyond it
        SCOPED_TRACE(lines);
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        LetterInPoints(pdf);
        // The size limit holds for this iteration only, so the 500-byte cap cannot reach the final
        // reads.
        const FileSizeLimit full(500);
        try {
            pdf.PDFBeginDoc();
            for (int i = 0; i < lines; ++i) pdf.PDFDrawLine(1, 1, 2, i);
            pdf.PDFEndPage();
            pdf.PDFEndDoc();
            ADD_FAILURE() << "no error";
        } catch (const OrvalisError& e) {
            // The error carries the file's name and the system's text for a file over the size
            // limit.
            EXPECT_TRUE(e.Description().contains("kept.pdf: File too large"))
                << e.Description().toStdString();
        }
    }
    EXPECT_EQ(ReadBytes(path), "older report");
    // Hidden files are listed too, so a leftover file whose name starts with a dot would also fail
    // the check.
    EXPECT_EQ(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
}

TEST_F(PdfDocument, AReportNeitherReplacesNorWritesThroughWhatIsNoRegularFile) {
    // For each special entry, a kind that cannot be made on this system is skipped; the entry type
    // read before is compared afterwards to show it was left as it was.
    for (const SpecialCase& c : kSpecials) {
        const QString path = Path("report.pdf");
        QFile::remove(path);
        QDir(path).removeRecursively();
        if (!MakeSpecial(path, c.kind)) continue;
        const std::string before = EntryType(path);
        {
            PDFPrinter pdf;
            pdf.PDFfileName(path);
            LetterInPoints(pdf);
            try {
                pdf.PDFBeginDoc();
                pdf.PDFEndPage();
                pdf.PDFEndDoc();
                ADD_FAILURE() << "no error for " << c.name;
            } catch (const OrvalisError& e) {
                EXPECT_TRUE(e.Description().contains("report.pdf")) << e.Description().toStdString();
            }
        }
        ExpectUntouched(path, c, before);
        // A link case may have made a target file, which is removed so the next kind starts from
        // an empty name.
        QFile::remove(LinkTarget(path));
    }
}

// The launcher takes a lambda with no captures, so the opened paths are collected in this global
// and cleared at the start of the test.
QStringList gOpened;

TEST_F(PdfDocument, FinishedDocumentIsConfirmedAndOpened) {
    gOpened.clear();
    PdfViewer::SetLauncher([](const QString& path) {
        gOpened << path;
        return true;
    });
    const QString path = Path("shown.pdf");
    // Confirmation shows this message box once the document is written, and viewing hands the
    // finished path to the launcher.
    prompts.ExpectMsgBox(QString::fromUtf8("Fichier PDF généré."), Vb::vbOK, Vb::vbOKOnly,
                         QString::fromUtf8("Génération du Fichier PDF - Vellumor 4.0"));
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        pdf.PDFConfirm(true);
        pdf.PDFView(true);
        pdf.PDFBeginDoc();
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
    }
    // The launcher is reset before the checks so a failed expectation cannot leave the fake one
    // for later tests.
    PdfViewer::SetLauncher(nullptr);
    EXPECT_EQ(gOpened, QStringList{path});
    ExpectValidPdf(path);
}

}  // namespace
