// Reading JPEG files for embedding, and placing them on a page.
#include <gtest/gtest.h>

#include "pdf/jpeg_info.h"
#include "pdf/pdf_printer.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

// Each case gives the input bytes, the text ParseJpeg must return (empty for an accepted file),
// and, for accepted files only, the size and colour space read from the frame header.
TEST(JpegReader, ChecksFilesAndReadsTheFrameHeader) {
    // This text is shared by the inputs whose start or end marker is wrong: bytes after the end
    // marker, a cut-off file, and bytes that are not a JPEG at all.
    const QString markers = QString::fromUtf8("Marqueur de début JPEG ou marqueur de fin JPEG non valide.");
    // This text is shared by files whose markers are right but whose segments cannot be walked up
    // to a frame header.
    const QString damaged = QString::fromUtf8("Fichier image JPEG tronqué ou endommagé.");
    // The default built file is 100 x 40 with three components, as the "rgb" case shows.
    const QByteArray good = MakeJpeg();
    const struct {
        const char* name;
        QByteArray bytes;
        QString refused;  // empty: accepted
        int width, height;
        const char* colorSpace;
    } cases[] = {
        {"rgb", good, {}, 100, 40, "DeviceRGB"},
        {"grey", MakeJpeg([](JpegParts& p) { p.components = 1; }), {}, 100, 40, "DeviceGray"},
        {"cmyk",
         MakeJpeg([](JpegParts& p) {
             // Four components map to DeviceCMYK, and the odd sizes show the width and height come
             // from the frame rather than from the defaults.
             p.components = 4;
             p.width = 7;
             p.height = 9;
         }),
         {},
         7,
         9,
         "DeviceCMYK"},
        {"fill bytes before the frame",
         MakeJpeg([](JpegParts& p) { p.beforeFrame = "\xFF\xFF\xFF"; }),
         {},
         100,
         40,
         "DeviceRGB"},
        {"unit 2", MakeJpeg([](JpegParts& p) { p.unit = 2; }), {}, 100, 40, "DeviceRGB"},
        // Segment lengths are two bytes: blocks of 256 bytes and more before the frame.
        {"application block of 300 bytes",
         MakeJpeg([](JpegParts& p) {
             // The length field 0x012C is 300, and it counts its own two bytes: 2 + 6 ("Exif\0\0")
             // + 292 = 300. A reader that took only the low byte would get 44 and stop inside the
             // payload.
             p.beforeFrame =
                 QByteArray("\xFF\xE1\x01\x2C", 4) + QByteArray("Exif\0\0", 6) + QByteArray(292, '\x01');
             p.components = 1;
             p.width = 321;
             p.height = 123;
         }),
         {},
         321,
         123,
         "DeviceGray"},
        {"Huffman table segment of exactly 256 bytes",
         MakeJpeg([](JpegParts& p) {
             // One code each of 2 to 15 bits and 223 of 16 bits: 237 symbols.
             QByteArray table("\xFF\xC4\x01\x00\x10\x00", 6);
             // The segment length is 0x0100 = 256: 2 length bytes, 1 class byte (0x10), 16 count
             // bytes and 237 symbols. A single-byte reading of the length would give 0.
             table += QByteArray(14, '\x01') + char(223);
             // Each symbol value from 0 to 236 appears once, matching the 237 codes counted above.
             for (int symbol = 0; symbol < 237; ++symbol) table += char(symbol);
             p.beforeFrame = table;
             p.components = 4;
             p.width = 640;
             p.height = 480;
         }),
         {},
         640,
         480,
         "DeviceCMYK"},
        {"two components", MakeJpeg([](JpegParts& p) { p.components = 2; }),
         QString::fromUtf8("Nombre de composantes couleur non supporté : 2."), 0, 0, ""},
        {"resolution unit 3", MakeJpeg([](JpegParts& p) { p.unit = 3; }),
         QString::fromUtf8("Erreur de résolution d'image , l'Opcode est 3Les Opcodes valides sont  0, 1, 2."),
         0, 0, ""},
        {"under 250 bytes", good.left(100) + "\xFF\xD9", "Fichier image non JPEG.", 0, 0, ""},
        {"bytes after the end", good + "x", markers, 0, 0, ""},
        {"truncated", good.left(good.size() - 30), markers, 0, 0, ""},
        {"not a JPEG", QByteArray(400, 'a'), markers, 0, 0, ""},
        {"no frame before the scan", MakeJpeg([](JpegParts& p) { p.frame = false; }), damaged, 0, 0, ""},
        {"segment past the end",
         QByteArray("\xFF\xD8\xFF\xE1\xFF\xF0", 6) + QByteArray(300, '\0') + "\xFF\xD9", damaged, 0, 0, ""},
        {"garbage between segments", good.left(20) + QByteArray("\x00\x01", 2) + good.mid(20), damaged, 0, 0,
         ""},
    };
    for (const auto& c : cases) {
        JpegInfo info;
        // The returned text is the refusal message itself, so a refused case checks the exact
        // wording shown to the user.
        EXPECT_EQ(ParseJpeg(c.bytes, info), c.refused) << c.name;
        // Refused cases make no claim about what is left in info.
        if (!c.refused.isEmpty()) continue;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.colorSpace, c.colorSpace) << c.name;
        // Every accepted case here has 8 bits per component, whatever its colour space.
        EXPECT_EQ(info.bitsPerComponent, 8) << c.name;
        // The whole input is kept unchanged in info.data, including fill bytes and application
        // blocks.
        EXPECT_EQ(info.data, c.bytes) << c.name;
    }
}

// A path that cannot be opened gets the same message as a file too short to be a JPEG, not an
// error of its own.
TEST(JpegReader, UnreadableFileIsNotAJpeg) {
    JpegInfo info;
    EXPECT_EQ(ReadJpegInfo("/nonexistent/x.jpg", info), "Fichier image non JPEG.");
}

// Only the link to a regular file holding a valid JPEG is accepted. Every other special kind must
// be refused with the short-file message, and a read that blocked would hang the test instead of
// failing it.
TEST(JpegReader, ReadsOnlyRegularFilesSoNothingBlocks) {
    for (const SpecialCase& c : kSpecials) {
        QTemporaryDir dir;
        const QString path = dir.filePath("PDFlogo.jpg");
        // Kinds that cannot be created here are skipped.
        if (!MakeSpecial(path, c.kind)) continue;
        if (c.kind == Special::LinkToFile) WriteBytes(LinkTarget(path), MakeJpeg());
        JpegInfo info;
        EXPECT_EQ(ReadJpegInfo(path, info),
                  c.kind == Special::LinkToFile ? QString() : "Fichier image non JPEG.")
            << c.name;
    }
}

// The fixture gives each test a temporary data root, a virtual clock installed for the test's
// lifetime, and scripted answers to message boxes.
class PdfImages : public ::testing::Test {
  protected:
    TempDataRoot env;
    VirtualClock clock;
    // This member is declared after clock, so the clock exists before it is installed and outlives
    // the scope that installs it.
    ScopedClock useClock{&clock};
    ScriptedPrompt prompts;
};

// The lower-case ".jpeg" is accepted, but the upper-case ".JPG" is refused, so the extension test
// is case-sensitive. A refused file returns 0 after a critical message box.
TEST_F(PdfImages, FileNamesMustEndInJpgOrJpeg) {
    const QByteArray jpeg = MakeJpeg();
    WriteBytes(env.file("a.jpeg"), jpeg);
    WriteBytes(env.file("b.JPG"), jpeg);
    WriteBytes(env.file("noext"), jpeg);
    PDFPrinter pdf;
    EXPECT_EQ(pdf.PDFImageWidth(env.file("a.jpeg")), 100);
    // The expected box is queued before the call that shows it.
    prompts.ExpectMsgBox(
        QString::fromUtf8("Format d'image non supportée.\r\nSeule les images de types JPG sont "
                          "supportées.\r\nImpossible d'inclure l'image dans le fichier PDF."),
        Vb::vbOK, Vb::vbCritical, "Fichier Image - Vellumor 4.0");
    EXPECT_EQ(pdf.PDFImageHeight(env.file("b.JPG")), 0);
    // A name with no extension gets a different message; only part of its text is checked here.
    prompts.ExpectMsgBox(QString::fromUtf8("ne possède pas d'extension."));
    EXPECT_EQ(pdf.PDFImageWidth(env.file("noext")), 0);
}

TEST_F(PdfImages, PicturesAreSizedPlacedAndNamedInOrder) {
    const QString logo = ResourceFile("Logosml.jpg");  // 700 x 160 pixels
    const QString path = env.file("images.pdf");
    double autoW = -1, pixelW = -1, pixelH = -1;
    {
        PDFPrinter pdf;
        pdf.PDFfileName(path);
        // With unit 0, sizes come out unchanged in the cm operator (350 becomes 350.00), so they
        // are in points.
        pdf.PDFSetUnit(0);
        // The page is 792 points high, as the placement numbers below show.
        pdf.PDFFormatPage(qint32{3});
        pdf.PDFBeginDoc();
        double w = 350, h = 80;
        // Width and height are passed by reference; when both are non-zero they are used as given.
        pdf.PDFImage(logo, 80, 60, w, h);
        // With width 0, the width follows the aspect ratio: 50 * 700 / 160 = 218.75. It is written
        // back into w2.
        double w2 = 0, h2 = 50;
        pdf.PDFImage(logo, 80, 200, w2, h2);
        autoW = w2;
        // With both 0, the picture's pixel size, 700 x 160, is used and written back.
        double w3 = 0, h3 = 0;
        pdf.PDFImage(logo, 0, 300, w3, h3);
        pixelW = w3;
        pixelH = h3;
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
    }
    EXPECT_DOUBLE_EQ(autoW, 50.0 * 700 / 160);
    EXPECT_EQ(pixelW, 700);
    EXPECT_EQ(pixelH, 160);
    const QByteArray pdf = ReadBytes(path);
    const QByteArray page = StreamOf(pdf, 2);
    // The y value is measured from the bottom of the page: 792 - 60 - 80 = 652, 792 - 200 - 50 =
    // 542, and 792 - 300 - 160 = 332.
    EXPECT_TRUE(page.contains("q\r\n350.00 0 0 80.00 80.00 652.00 cm /ImgJPEG1 Do Q\r\n"));
    EXPECT_TRUE(page.contains("q\r\n218.75 0 0 50.00 80.00 542.00 cm /ImgJPEG2 Do Q\r\n"));
    EXPECT_TRUE(page.contains("q\r\n700.00 0 0 160.00 0.00 332.00 cm /ImgJPEG3 Do Q\r\n"));
    // No fonts: resources 5, the images 6 to 8 in order, the page 9.
    EXPECT_TRUE(ObjectText(pdf, 5).contains("/ImgJPEG1 6 0 R\r\n/ImgJPEG2 7 0 R\r\n/ImgJPEG3 8 0 R\r\n"));
    // /Length equals the size of the logo file, so the JPEG is embedded whole.
    EXPECT_TRUE(
        ObjectText(pdf, 7).contains("/Width 700\r\n/Height 160\r\n/ColorSpace /DeviceRGB\r\n"
                                    "/BitsPerComponent 8\r\n/Length " +
                                    QByteArray::number(ReadBytes(logo).size()) + "\r\n/Name /ImgJPEG2>>"));
    ExpectExactXref(pdf);
    ExpectValidPdf(path);
}

}  // namespace
