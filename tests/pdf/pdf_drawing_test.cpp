// What the drawing members put into a page: text, fonts, colours, lines, shapes,
// cells; and the operator messages of the setters.
#include <gtest/gtest.h>

#include <functional>

#include "pdf/pdf_printer.h"
#include "platform/errors.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/test_env.h"

namespace {

// Every message about a bad setter code is an OK-only box with the critical icon.
constexpr int kErrorBox = Vb::vbOKOnly | Vb::vbCritical;

class PdfDrawing : public ::testing::Test {
  protected:
    TempDataRoot env;
    VirtualClock clock;
    ScopedClock useClock{&clock};
    ScriptedPrompt prompts;
    // The font metrics are installed once per test and loaded into each document Draw writes.
    QString fonts = InstallFonts(env.appDir());

    // One Letter page in points with the fonts loaded; returns the page's content
    // after checking that the document is sound.
    QByteArray Draw(const std::function<void(PDFPrinter&)>& draw) {
        // Each call writes a new numbered file, so one test can draw several documents without
        // overwriting.
        const QString path = env.file(QString("drawing%1.pdf").arg(++documents));
        {
            PDFPrinter pdf;
            pdf.PDFfileName(path);
            pdf.PDFLoadAfm(fonts);
            pdf.PDFSetUnit(0);
            pdf.PDFFormatPage(qint32{3});
            pdf.PDFBeginDoc();
            // Helvetica at 12 is selected before the drawing, which is why plain text on these
            // pages starts with "/F8 12.00 Tf".
            pdf.PDFSetFont(0, 12, 0);
            draw(pdf);
            pdf.PDFEndPage();
            pdf.PDFEndDoc();
        }
        ExpectValidPdf(path);
        // Object 2 is the first page's content stream, the one the drawing went into.
        return StreamOf(ReadBytes(path), 2);
    }
    int documents = 0;
};

TEST_F(PdfDrawing, FontCodesAndStylesGiveStandardNames) {
    const struct {
        qint32 family, style;
        const char* name;
    } cases[] = {{0, 0, "Helvetica"},
                 {0, 1, "Helvetica-Oblique"},
                 {0, 2, "Helvetica-Bold"},
                 {0, 12, "Helvetica-BoldOblique"},
                 {0, 21, "Helvetica-BoldOblique"},
                 {1, 0, "Courier"},
                 {1, 1, "Courier-Oblique"},
                 {2, 0, "Times-Roman"},
                 {2, 1, "Times-Italic"},
                 {2, 2, "Times-Bold"},
                 {2, 123, "Times-BoldItalic"},
                 {3, 2, "Symbol-Bold"},
                 {4, 0, "ZapfDingbats"}};
    PDFPrinter pdf;
    for (const auto& c : cases) {
        pdf.PDFSetFont(c.family, 10, c.style);
        EXPECT_EQ(pdf.CurrentFont(), c.name) << c.family << "/" << c.style;
    }
}

// Each of the 14 standard fonts has its metrics beside the program: selected, it is
// measured and written, and the page names it by its number in the font list.
TEST_F(PdfDrawing, EveryStandardFontCanBeSelectedMeasuredAndWritten) {
    const struct {
        qint32 family, style;
        const char* name;
    } cases[] = {{0, 0, "Helvetica"},      {0, 1, "Helvetica-Oblique"},
                 {0, 2, "Helvetica-Bold"}, {0, 12, "Helvetica-BoldOblique"},
                 {1, 0, "Courier"},        {1, 1, "Courier-Oblique"},
                 {1, 2, "Courier-Bold"},   {1, 12, "Courier-BoldOblique"},
                 {2, 0, "Times-Roman"},    {2, 1, "Times-Italic"},
                 {2, 2, "Times-Bold"},     {2, 12, "Times-BoldItalic"},
                 {3, 0, "Symbol"},         {4, 0, "ZapfDingbats"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int number = 0;
        const QByteArray page = Draw([&](PDFPrinter& pdf) {
            pdf.PDFSetFont(c.family, 10, c.style);
            ASSERT_EQ(pdf.CurrentFont(), c.name);
            // A page names a font by its position in the loaded list plus one, so the first font
            // in the list is /F1.
            number = int(pdf.FontNames().indexOf(c.name)) + 1;
            EXPECT_GT(pdf.PDFGetStringWidth("abc", QString(), 10), 0);
            pdf.PDFTextOut("abc", 80, 100);
        });
        ASSERT_GT(number, 0) << "no metrics for the font";
        EXPECT_TRUE(page.contains("/F" + QByteArray::number(number) + " 10.00 Tf")) << page.constData();
    }
}

TEST_F(PdfDrawing, TextIsPlacedEscapedAndMappedToTheCodePage) {
    const QByteArray page = Draw([](PDFPrinter& pdf) {
        // Text at (80, 100) is placed at 81.00 692.00: one point right and flipped from the top;
        // the degree sign is written as its single WinAnsi byte.
        pdf.PDFTextOut(QString::fromUtf8("(a)\\b 25 °C"), 80, 100);
        // The length 6 keeps the embedded NUL in the string; NUL, CR and LF are all dropped,
        // leaving "(xyz)".
        pdf.PDFTextOut(QString::fromUtf8("x\0y\r\nz", 6), 80, 120);
    });
    EXPECT_TRUE(
        page.startsWith("q 0 g \r\n%DEBUT_TEXT/%\r\nBT\r\n81.00 692.00 Td\r\n/F8 12.00 Tf\r\n"
                        "(\\(a\\)\\\\b 25 \xB0"
                        "C) Tj\r\nET\r\nQ\r\n%FIN_TEXT/%\r\n"))
        << page.constData();
    EXPECT_TRUE(page.contains("(xyz) Tj\r\n"));
}

TEST_F(PdfDrawing, SizeZeroUnderlineAndRotationApplyAsSet) {
    const QByteArray page = Draw([](PDFPrinter& pdf) {
        // Style 3 underlines only once, so a single filled bar appears, just below the first
        // text's baseline at 690.11.
        pdf.PDFSetFont(0, 0, 3);  // size 0 stands for 10; style 3 underlines the next text only
        pdf.PDFTextOut("first", 80, 100);
        pdf.PDFTextOut("second", 80, 120);
        pdf.PDFSetRotation(45);
        pdf.PDFTextOut("turned", 100, 100);
        pdf.PDFTextOut("straight", 100, 140);
    });
    EXPECT_TRUE(page.contains("/F8 10.00 Tf\r\n(first) Tj\r\nET\r\n"));
    EXPECT_EQ(page.count(" re f\r\n"), 1);
    EXPECT_TRUE(page.contains("(first) Tj\r\nET\r\n81.00 690.11 "));  // the bar follows the first text
    EXPECT_TRUE(
        page.contains("BT\r\n0.70711 0.70711 -0.70711 0.70711 100.00 692.00 Tm\r\n/F8 10.00 Tf\r\n(turned)"));
    // The text after the turned one is placed with Td again, so the rotation covered only the next
    // text.
    EXPECT_TRUE(page.contains("BT\r\n101.00 652.00 Td\r\n/F8 10.00 Tf\r\n(straight)"));
}

TEST_F(PdfDrawing, ColourFormsGiveOperators) {
    PDFPrinter pdf;
    pdf.PDFSetTextColor(qint64{0});
    EXPECT_EQ(pdf.PDFGetTextColor(), "0.000 0.000 0.000 rg");
    pdf.PDFSetTextColor(QStringLiteral("#FF8000"));
    // Each channel is divided by 255: 128 / 255 gives 0.502.
    EXPECT_EQ(pdf.PDFGetTextColor(), "1.000 0.502 0.000 rg");
    pdf.PDFSetTextColor(128, 128, 128);
    EXPECT_EQ(pdf.PDFGetTextColor(), "0.502 0.502 0.502 rg");
    pdf.PDFSetTextColor(qint64{255});
    // A number is read with red in its low byte, so 255 is red while 0xFF0000 below is blue.
    EXPECT_EQ(pdf.PDFGetTextColor(), "1.000 0.000 0.000 rg");
    pdf.PDFSetLineColor(qint64{0xFF0000});
    // The line colour is a stroke colour and so uses the uppercase RG operator, unlike text and
    // draw colours.
    EXPECT_EQ(pdf.PDFGetLineColor(), "0.000 0.000 1.000 RG");
    pdf.PDFSetDrawColor(QStringLiteral("#000000"));
    EXPECT_EQ(pdf.PDFGetDrawColor(), "0.000 0.000 0.000 rg");

    // A text without "#" is told and taken as black; a malformed one or a number out
    // of range is an error and leaves the colour as it was.
    prompts.ExpectMsgBox("HTML color code is invalid red.\r\nThe color used will be black.", Vb::vbOK,
                         kErrorBox, "HTML Color - Vellumor 4.0");
    pdf.PDFSetTextColor(QStringLiteral("red"));
    EXPECT_EQ(pdf.PDFGetTextColor(), "0.000 0.000 0.000 rg");
    // Red is set first so the failed calls below can be seen to leave the colour unchanged.
    pdf.PDFSetTextColor(qint64{255});
    for (const QString& bad : {QStringLiteral("#12"), QStringLiteral("#GG0000")})
        EXPECT_THROW(pdf.PDFSetTextColor(bad), OrvalisError) << bad.toStdString();
    EXPECT_THROW(pdf.PDFSetTextColor(qint64{-1}), OrvalisError);
    EXPECT_THROW(pdf.PDFSetTextColor(qint64{0x1000000}), OrvalisError);
    EXPECT_EQ(pdf.PDFGetTextColor(), "1.000 0.000 0.000 rg");
}

TEST_F(PdfDrawing, BadSetterCodesAreToldAndReplacedByTheDefault) {
    const struct {
        const char* title;
        const char* text;
        std::function<void(PDFPrinter&)> set;
        std::function<void(PDFPrinter&)> check;
    } cases[] = {
        {"Layout Mode", "Layout incorrect : 4.\r\nThe Layout used will be the simple Layout.",
         [](PDFPrinter& p) { p.PDFSetLayoutMode(4); },
         [](PDFPrinter& p) { EXPECT_EQ(p.PDFGetLayoutMode(), 0); }},
        {"Code Unité de Mesure", "Incorrect unit of measure : 7.\r\nThe measuring units will be centimeters.",
         [](PDFPrinter& p) {
             // Points are set first because centimetres is the starting unit, so only a real
             // fallback shows in the check.
             p.PDFSetUnit(0);
             p.PDFSetUnit(7);
         },
         [](PDFPrinter& p) { EXPECT_EQ(p.PDFGetUnit(), "cm"); }},
        {"Page Orientation Type", "Code orientation for page is incorrect : 5.",
         [](PDFPrinter& p) { p.PDFOrientation(5); },
         [](PDFPrinter& p) { EXPECT_EQ(p.PDFGetPageHeight(), 842); }},
        {"Page Format", "Format of page is incorrect : 9.\r\nThe page will be formatted in A4 format.",
         [](PDFPrinter& p) {
             // Letter is set first so the fallback to A4 width 595.28 can be told apart from the
             // starting format.
             p.PDFFormatPage(qint32{3});
             p.PDFFormatPage(qint32{9});
         },
         [](PDFPrinter& p) { EXPECT_EQ(p.PDFGetPageWidth(), 595.28); }},
        {"Font Name",
         "Font name is incorrect : 7.\r\nThe font used is New Times Roman, non-bold, non-italic.",
         [](PDFPrinter& p) { p.PDFSetFont(7, 12, 2); },
         [](PDFPrinter& p) { EXPECT_EQ(p.CurrentFont(), "Times-Roman"); }},
        {"Line Style", "Line style code is incorrect : 9.\r\nThe Line style used is solid.",
         [](PDFPrinter& p) { p.PDFSetLineStyle(9); }, [](PDFPrinter&) {}},
        {"Rectangle Object", "Incorrect trace code : 5.\r\nThe type of tracing used will be edge and filled.",
         [](PDFPrinter& p) { p.PDFSetDrawMode(5); }, [](PDFPrinter&) {}},
        {"Code Alignment",
         "Code alignment is incorrect : 9.\r\nThe alignment used will be left justification.",
         [](PDFPrinter& p) { p.PDFSetAlignement(9); },
         [](PDFPrinter& p) { EXPECT_EQ(p.PDFGetAlignement(), "Left"); }},
    };
    for (const auto& c : cases) {
        // A new printer for each case keeps one fallback from hiding the next.
        PDFPrinter pdf;
        prompts.ExpectMsgBox(QString::fromUtf8(c.text), Vb::vbOK, kErrorBox,
                             QString::fromUtf8(c.title) + " - Vellumor 4.0");
        c.set(pdf);
        EXPECT_TRUE(prompts.AllAnswered()) << c.title;
        c.check(pdf);
    }
}

TEST_F(PdfDrawing, PageFormatsOrientationAndMargins) {
    PDFPrinter pdf;
    // The starting format is A4; its 595.28 by 841.89 point size is rounded to whole points.
    pdf.PDFOrientation(1);  // A4 rounded to whole points
    EXPECT_EQ(pdf.PDFGetPageWidth(), 595);
    EXPECT_EQ(pdf.PDFGetPageHeight(), 842);
    pdf.PDFFormatPage(qint32{3});
    pdf.PDFOrientation(0);
    EXPECT_EQ(pdf.PDFGetPageWidth(), 792);
    // Each orientation call swaps the sides, so calling it twice brings Letter back to portrait
    // width 612.
    pdf.PDFOrientation(0);
    EXPECT_EQ(pdf.PDFGetPageWidth(), 612);
    pdf.PDFSetMargins(2, 3, -1, -1);
    EXPECT_EQ(pdf.PDFGetRightMargin(), 2);
    EXPECT_EQ(pdf.PDFGetBottomMargin(), 3);
    pdf.PDFSetLeftMargin(2.5);
    // Margins are rounded to whole units half to even: 2.5 gives 2 while 3.5 gives 4.
    EXPECT_EQ(pdf.PDFGetLeftMargin(), 2);
    pdf.PDFSetLeftMargin(3.5);
    EXPECT_EQ(pdf.PDFGetLeftMargin(), 4);
    EXPECT_EQ(pdf.PDFGetUnit(), "cm");
    pdf.PDFSetUnit(1);
    EXPECT_EQ(pdf.PDFGetUnit(), "mm");
}

TEST_F(PdfDrawing, LineOperatorsComeBeforeThePath) {
    double x = 0, y = 0;
    const QByteArray page = Draw([&](PDFPrinter& pdf) {
        pdf.PDFSetLineStyle(0);
        pdf.PDFSetLineWidth(1.0);
        pdf.PDFDrawLine(80, 50, 530, 50);
        x = pdf.PDFGetX();
        y = pdf.PDFGetY();
    });
    // Dash, stroke colour and width come first, then the path from y 792 − 50 = 742.
    EXPECT_TRUE(
        page.startsWith("%DEBUT_LN/%\r\n[] 0 d\r\n0 G\r\n1.00 w\r\n80.00 742.00 m\r\n530.00 742.00 l\r\n"
                        "S\r\n%FIN_LN/%\r\n"))
        << page.constData();
    // The current position after a line is its end point in the caller's coordinates, not the
    // flipped ones.
    EXPECT_EQ(x, 530);
    EXPECT_EQ(y, 50);
}

TEST_F(PdfDrawing, DashPatternsFollowTheUnit) {
    const struct {
        qint32 unit, style;
        const char* dash;
    } cases[] = {{0, 1, "[16 8 ] 0 d"},
                 {0, 2, "[8 7 2 7 ] 0 d"},
                 {0, 3, "[8 4 2 4 2 4 ] 0 d"},
                 {1, 1, "[45 22 ] 0 d"}};
    for (const auto& c : cases) {
        const QByteArray page = Draw([&](PDFPrinter& pdf) {
            pdf.PDFSetUnit(c.unit);
            pdf.PDFSetLineStyle(c.style);
            pdf.PDFDrawLine(1, 1, 2, 2);
        });
        EXPECT_TRUE(page.contains(QByteArray("%DEBUT_LN/%\r\n") + c.dash + "\r\n")) << c.dash;
    }
}

TEST_F(PdfDrawing, ShapesAndTheirSideEffects) {
    QString drawAfterHor, textAfterRect;
    const QByteArray page = Draw([&](PDFPrinter& pdf) {
        pdf.PDFSetLineStyle(0);
        pdf.PDFSetLineColor(qint64{255});
        pdf.PDFDrawLineHor(10, 10, 50);
        // Drawing a horizontal line also set the draw colour to the line's red.
        drawAfterHor = pdf.PDFGetDrawColor();
        pdf.PDFSetLineColor(qint64{0});
        pdf.PDFSetDrawMode(2);
        pdf.PDFSetLineWidth(1);
        pdf.PDFDrawRectangle(80, 80, 100, 20);
        textAfterRect = pdf.PDFGetTextColor();
        pdf.PDFSetDrawMode(0);
        pdf.PDFDrawEllipse(100, 100, 50, 0);
        pdf.PDFDrawPolygon({10, 10, 60, 10, 35, 40});
    });
    EXPECT_EQ(drawAfterHor, "1.000 0.000 0.000 rg");
    // A rectangle in draw mode 2 leaves the text colour white.
    EXPECT_EQ(textAfterRect, "1.000 1.000 1.000 rg");
    // The rectangle at (80, 80) starts at 792 − 80 = 712 with a height of −20, so it extends down
    // the page; "B" fills and strokes it.
    EXPECT_TRUE(page.contains("1.00 w\r\n80.00 712.00 100.00 -20.00 re B\r\n%FIN_RECT/%"));
    // A circle 50 wide about (125, 125): it starts at its left and passes its top.
    EXPECT_TRUE(page.contains("100.00 667.00 m\r\n100.00 680.75 111.25 692.00 125.00 692.00 c\r\n"));
    EXPECT_TRUE(page.contains("150.00 667.00 c\r\n") && page.contains("125.00 642.00 c\r\n"));
    EXPECT_TRUE(
        page.contains("%DEBUT_POLY/%\r\n[] 0 d\r\n1.00 w\r\n10.00 782.00 m\r\n60.00 782.00 l\r\n"
                      "35.00 752.00 l\r\n10.00 782.00 l\r\ns\r\n%FIN_POLY/%"));
}

TEST_F(PdfDrawing, PolygonNeedsPairsOfCoordinates) {
    PDFPrinter pdf;
    // Both an odd count of coordinates and an empty list are errors, raised without a document
    // being open.
    EXPECT_THROW(pdf.PDFDrawPolygon({1, 2, 3}), OrvalisError);
    EXPECT_THROW(pdf.PDFDrawPolygon({}), OrvalisError);
}

TEST_F(PdfDrawing, CellsWrapAndDrawTheirEdges) {
    const QByteArray page = Draw([](PDFPrinter& pdf) {
        pdf.PDFSetFont(0, 10, 0);
        pdf.PDFSetBorder(2345);
        pdf.PDFCell("aaaaaaaaaaaa bbbbbbbbbbbb cccccccccccc", 50, 50, 100, 12);
    });
    EXPECT_TRUE(page.contains("(aaaaaaaaaaaa) Tj") && page.contains("(bbbbbbbbbbbb) Tj") &&
                page.contains("(cccccccccccc) Tj"));
    // First line left, top and right; then left and right; the last adds the bottom.
    EXPECT_EQ(page.count(" l S"), 3 + 2 + 3);
    // The cell's edges start 3 points left of its x of 50 and end at 147, and the top sits at 792
    // − 50 = 742.
    EXPECT_TRUE(page.contains("47.00 742.00 m 147.00 742.00 l S "));  // top of the first line
    // Three lines of 12 points take the bottom to 742 − 3 × 12 = 706.
    EXPECT_TRUE(page.contains("47.00 706.00 m 147.00 706.00 l S "));  // bottom of the third
}

TEST_F(PdfDrawing, CellTextEdgesFillAndJustification) {
    const struct {
        const char* name;
        qint32 border;
        bool fill;
        qint32 align;
        const char* text;
        double width;
        std::vector<const char*> present;
        int edges;
        int lines;
    } cases[] = {
        {"frame and fill", 1, true, 0, "a(b)\\c", 100, {"(a\\(b\\)\\\\c) Tj", " re f\r"}, 4, 1},
        {"left and right", 45, false, 1, "abc", 100, {"(abc) Tj"}, 2, 1},
        {"no edges", 0, false, 2, "abc", 100, {"(abc) Tj"}, 0, 1},
        {"empty text", 1, false, 1, "", 100, {"() Tj"}, 4, 1},
        {"long word is cut", 0, false, 1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 50, {}, 0, 4},
        {"justified",
         0,
         false,
         3,
         "aaaaaaaaaaaa bbbbbbbbbbbb cccccccccccc",
         100,
         {" Tw\r\n", "0 Tw\r\n%FIN_CELL/%"},
         0,
         3},
        {"line break", 0, false, 1, "one\r\ntwo\r\n", 100, {"(one) Tj", "(two) Tj"}, 0, 2},
    };
    for (const auto& c : cases) {
        const QByteArray page = Draw([&](PDFPrinter& pdf) {
            pdf.PDFSetFont(0, 10, 0);
            pdf.PDFSetBorder(c.border);
            pdf.PDFSetFill(c.fill);
            pdf.PDFSetAlignement(c.align);
            pdf.PDFCell(c.text, 50, 50, c.width, 12);
        });
        for (const char* p : c.present) EXPECT_TRUE(page.contains(p)) << c.name << ": " << p;
        // Each edge is one " l S" segment, and each written line of text opens its own BT block.
        EXPECT_EQ(page.count(" l S"), c.edges) << c.name;
        EXPECT_EQ(page.count("BT\r\n"), c.lines) << c.name;
        if (c.align == 3) {
            // Justified text sets word spacing on every line and adds one reset to 0 at the cell's
            // end, so lines + 1 Tw operators appear.
            EXPECT_EQ(page.count(" Tw\r\n"), c.lines + 1) << c.name;
        }
    }
}

}  // namespace
