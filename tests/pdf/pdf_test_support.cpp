/*
 * Helpers for the PDF tests. They run external tools such as qpdf and pdftoppm, check a written
 * PDF's cross-reference table byte for byte, cut an object's text or stream out of the file, build
 * a small JPEG, copy font metrics, and decode pdftoppm's PNG into RGB. RenderPage chains RunTool
 * with ReadPng, and StreamOf builds on ObjectText. The PDF helpers expect CRLF line ends
 * throughout.
 */
#include "tests/pdf/pdf_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

// Waits at most 60 s. On a timeout it returns exitCode -1 with empty output, and a crashed tool
// also gives -1, so only 0 means success.
ToolResult RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll();
    return r;
}

void ExpectValidPdf(const QString& path) {
    const ToolResult r = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(r.exitCode, 0) << r.output.constData();
    EXPECT_FALSE(r.output.contains("WARNING")) << r.output.constData();
}

// Reads the startxref offset and checks that "xref\r\n0 " sits there, then reads the count. It
// steps through 20-byte entries, checking that entry k points at "k 0 obj\r\n". For a count of 3:
// the free entry, entries 1 and 2, then the trailer with /Size 3 at the next 20-byte slot.
void ExpectExactXref(const QByteArray& pdf) {
    const qsizetype tail = pdf.lastIndexOf("startxref\r\n");
    ASSERT_GE(tail, 0);
    // 11 is the length of "startxref\r\n". The number runs up to the next CRLF.
    const qint64 xrefAt = pdf.mid(tail + 11, pdf.indexOf("\r\n", tail + 11) - tail - 11).toLongLong();
    ASSERT_TRUE(pdf.mid(xrefAt).startsWith("xref\r\n0 ")) << xrefAt;
    // 8 skips "xref\r\n0 " to reach the entry count.
    const qsizetype countAt = xrefAt + 8;
    const int size = pdf.mid(countAt, pdf.indexOf("\r\n", countAt) - countAt).toInt();
    qsizetype entry = pdf.indexOf("\r\n", countAt) + 2;
    ASSERT_EQ(pdf.mid(entry, 20), QByteArray("0000000000 65535 f\r\n"));
    for (int k = 1; k < size; ++k) {
        entry += 20;
        const QByteArray line = pdf.mid(entry, 20);
        ASSERT_TRUE(line.endsWith(" 00000 n\r\n")) << "entry " << k << ": " << line.constData();
        const qint64 offset = line.left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(k) + " 0 obj\r\n"))
            << "object " << k << " is not at " << offset;
    }
    EXPECT_TRUE(pdf.mid(entry + 20).startsWith("trailer\r\n<< /Size " + QByteArray::number(size) + "\r\n"));
    EXPECT_TRUE(pdf.endsWith("%%EOF\r\n"));
}

QByteArray ObjectText(const QByteArray& pdf, int n) {
    const QByteArray head = QByteArray::number(n) + " 0 obj\r\n";
    // A match must sit at the start or follow a newline, so "2 0 obj" is not found inside "12 0
    // obj". The increment below skips that newline.
    qsizetype at = pdf.startsWith(head) ? 0 : pdf.indexOf("\n" + head);
    if (at < 0) return QByteArray();
    if (at > 0) ++at;
    const qsizetype end = pdf.indexOf("endobj\r\n", at);
    // The result includes "endobj\r\n" (8 bytes). It is empty when the object is absent.
    return pdf.mid(at, end + 8 - at);
}

QByteArray StreamOf(const QByteArray& pdf, int n) {
    const QByteArray obj = ObjectText(pdf, n);
    // 8 is the length of "stream\r\n". lastIndexOf takes the final "endstream", and any line end
    // before it stays in the result.
    const qsizetype from = obj.indexOf("stream\r\n") + 8;
    return obj.mid(from, obj.lastIndexOf("endstream") - from);
}

namespace {
// Two bytes, big-endian, as JPEG lengths are stored.
QByteArray Word(int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); }

// The length counts its own two bytes but not the marker: a 65-byte payload gives 0x0043.
QByteArray Segment(int marker, const QByteArray& payload) {
    return QByteArray("\xFF") + char(marker) + Word(payload.size() + 2) + payload;
}

}  // namespace

// Segments come in the order SOI, APP0 (density 72×72, unit from p.unit), DQT, beforeFrame, an
// optional SOF0 built from p, and SOS. Scan bytes follow, then EOI.
QByteArray MakeJpeg(const std::function<void(JpegParts&)>& change) {
    JpegParts p;
    if (change) change(p);
    QByteArray jpeg("\xFF\xD8");
    jpeg += Segment(
        0xE0, QByteArray("JFIF\0\x01\x01", 7) + char(p.unit) + Word(72) + Word(72) + QByteArray(2, '\0'));
    jpeg += Segment(0xDB, QByteArray(65, '\x10'));
    jpeg += p.beforeFrame;
    if (p.frame) {
        QByteArray sof = QByteArray(1, 8) + Word(p.height) + Word(p.width) + char(p.components);
        for (int c = 1; c <= p.components; ++c) sof += QByteArray(1, char(c)) + QByteArray("\x11\x00", 2);
        jpeg += Segment(0xC0, sof);
    }
    jpeg += Segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    // "\xFF\x00" is a stuffed byte inside scan data, not a marker.
    for (int i = 0; i < 40; ++i) jpeg += QByteArray("\x12\xFF\x00\x34", 4);
    jpeg += QByteArray("\xFF\xC0\x00\x11\x08\x00\x09\x00\x09\x01", 10);
    // An RST0 marker, which may occur within scan data without ending it.
    jpeg += QByteArray("\xFF\xD0\x56\x78", 4);
    jpeg += QByteArray(60, '\x2A');
    return jpeg + QByteArray("\xFF\xD9");
}

QString ResourceFile(const QString& name) { return QStringLiteral(ORVALIS_BUILD_APP_DIR "/") + name; }

QString InstallFonts(const QString& appDir) {
    const QString target = appDir + QStringLiteral("/Fonts");
    QDir().mkpath(target);
    const QDir source(ResourceFile(QStringLiteral("Fonts")));
    for (const QString& name : source.entryList({QStringLiteral("*.afm")}, QDir::Files))
        QFile::copy(source.filePath(name), target + "/" + name);
    return target;
}

namespace {
// The PNG Paeth predictor: it returns whichever of left, above or upper-left is nearest to a+b-c,
// with ties going to a, then b.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}
}  // namespace

bool ReadPng(const QString& path, Pixels& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray png = f.readAll();
    if (!png.startsWith("\x89PNG\r\n\x1a\n")) return false;
    int channels = 0;
    QByteArray idat;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence a step of 12
    // + len.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 len = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, len);
        if (type == "IHDR") {
            out.width = static_cast<int>(qFromBigEndian<quint32>(data.constData()));
            out.height = static_cast<int>(qFromBigEndian<quint32>(data.constData() + 4));
            if (data[8] != 8 || data[12] != 0) return false;  // 8 bits, not interlaced
            // Colour type 2 (RGB) gives 3 channels and type 0 (grey) gives 1. Any other type is
            // rejected.
            channels = data[9] == 2 ? 3 : data[9] == 0 ? 1 : 0;
            if (!channels) return false;
        } else if (type == "IDAT") {
            idat += data;
        }
        at += 12 + len;
    }
    const qsizetype stride = static_cast<qsizetype>(out.width) * channels;
    // Each row carries a leading filter byte: width 10 RGB gives a stride of 30 and rows of 31
    // bytes.
    const qsizetype raw = (stride + 1) * out.height;
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(raw), sized.data());
    // qUncompress needs the expected size as a 4-byte big-endian prefix before the zlib data.
    const QByteArray rows = qUncompress(sized + idat);
    if (rows.size() != raw) return false;

    std::vector<uint8_t> prev(stride, 0), cur(stride);
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const uint8_t*>(rows.constData()) + y * (stride + 1);
        const int filter = line[0];
        for (qsizetype i = 0; i < stride; ++i) {
            const int a = i >= channels ? cur[i - channels] : 0, b = prev[i],
                      c = i >= channels ? prev[i - channels] : 0;
            const int pred = filter == 1   ? a
                             : filter == 2 ? b
                             : filter == 3 ? (a + b) / 2
                             : filter == 4 ? Paeth(a, b, c)
                                           : 0;
            // The uint8_t cast wraps the sum modulo 256, as PNG filtering requires.
            cur[i] = static_cast<uint8_t>(line[1 + i] + pred);
        }
        for (int x = 0; x < out.width; ++x)
            for (int ch = 0; ch < 3; ++ch)
                out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + ch] =
                    cur[x * channels + (channels == 3 ? ch : 0)];
        // The decoded row becomes the "above" row for the next one.
        prev.swap(cur);
    }
    return true;
}

bool RenderPage(const QString& pdfPath, const QString& outBase, Pixels& out) {
    const ToolResult r = RunTool(QStringLiteral("pdftoppm"),
                                 {"-r", "72", "-png", "-singlefile", "-f", "1", "-l", "1", pdfPath, outBase});
    return r.exitCode == 0 && ReadPng(outBase + ".png", out);
}
