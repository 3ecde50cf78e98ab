// JPEG pictures, embedded unchanged as DCT image objects.
#include <QFileInfo>

#include "pdf/pdf_printer.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"

// A continuous test's report goes on without the picture, and the test with it.
void PDFPrinter::ImageMessage(const QString& reason) {
    // Shows the reason, followed by a fixed line, with an OK button and an error icon. The callers
    // then return false or 0, so no image is drawn.
    MsgBoxAfterTick(reason + QStringLiteral("\r\nImpossible d'inclure l'image dans le fichier PDF."),
                    Vb::vbOKOnly | Vb::vbCritical, QStringLiteral("Fichier Image - Vellumor 4.0"));
}

bool PDFPrinter::CheckImageName(const QString& pFileName) {
    // Only the file-name part is checked, so a dot in a folder name does not count as an
    // extension.
    if (!QFileInfo(pFileName).fileName().contains('.')) {
        ImageMessage("Le fichier image " + pFileName + " ne possède pas d'extension.");
        return false;
    }
    // endsWith is case-sensitive here, so "photo.JPG" is refused.
    if (!pFileName.endsWith(QLatin1String("jpg")) && !pFileName.endsWith(QLatin1String("jpeg"))) {
        ImageMessage(QStringLiteral(
            "Format d'image non supportée.\r\nSeule les images de types JPG sont supportées."));
        return false;
    }
    return true;
}

bool PDFPrinter::LoadImage(const QString& pFileName, JpegInfo& info) {
    if (!CheckImageName(pFileName)) return false;
    // ReadJpegInfo returns an empty string on success; otherwise its text is the reason shown to
    // the operator.
    const QString refused = ReadJpegInfo(pFileName, info);
    if (refused.isEmpty()) return true;
    ImageMessage(refused);
    return false;
}

// Returns the width read from the JPEG, the same value later written as /Width, or 0 when the file
// is refused.
double PDFPrinter::PDFImageWidth(const QString& pFileName) {
    JpegInfo info;
    return LoadImage(pFileName, info) ? info.width : 0;
}

double PDFPrinter::PDFImageHeight(const QString& pFileName) {
    JpegInfo info;
    return LoadImage(pFileName, info) ? info.height : 0;
}

void PDFPrinter::PDFImage(const QString& pFileName, double x, double y, double& W, double& h,
                          const QString& URLLink) {
    JpegInfo info;
    if (!LoadImage(pFileName, info)) return;
    // With both sizes 0, one sample becomes one point. For example, 600 samples at the centimetre
    // scale give 600 / 28.35 = 21.16 cm.
    if (W == 0 && h == 0) {
        W = info.width / scale;
        h = info.height / scale;
    }
    // With one size 0, the aspect ratio is kept. For a 400 x 300 picture with h = 3, W = 3 * 400 /
    // 300 = 4.
    if (W == 0) W = h * info.width / info.height;
    if (h == 0) h = W * info.height / info.width;
    imageTable.push_back(std::move(info));
    // Image n is imageTable[n - 1], the same 1-based pairing WriteImageObject uses and the name
    // /ImgJPEGn.
    const int n = ++imageCount;
    AppendLine(pageContent, QByteArrayLiteral("q"));
    // The cm matrix stretches the unit image to W by h points. Its origin is the bottom-left
    // corner, so y is the page height minus the bottom edge: on A4 with y = 1 and h = 2 cm, 841.89
    // - 85.04 = 756.85.
    AppendLine(pageContent, FormatNumber(W * scale, 2) + " 0 0 " + FormatNumber(h * scale, 2) + ' ' +
                                FormatNumber(x * scale, 2) + ' ' +
                                FormatNumber(CurrentPageHeight() - (y + h) * scale, 2) + " cm /ImgJPEG" +
                                QString::number(n) + " Do Q");
    lastImageWidth = W;
    lastImageHeight = h;
    PlaceShapeLink(URLLink, QStringLiteral("IMAGE"), x, y);
    curX = (x + W) * scale;
    curY = (y + h) * scale;
}

// The JPEG bytes go into the stream as read. /Length is their byte count, and DCTDecode leaves the
// decoding to the viewer.
void PDFPrinter::WriteImageObject(int index) {
    const JpegInfo& image = imageTable.at(index - 1);
    const int number = BeginObject();
    AppendLine(objectBuffer, QString::number(number) + " 0 obj");
    AppendLine(objectBuffer, QByteArrayLiteral("<</Type /XObject"));
    AppendLine(objectBuffer, QByteArrayLiteral("/Subtype /Image"));
    AppendLine(objectBuffer, QByteArrayLiteral("/Filter [/DCTDecode ]"));
    AppendLine(objectBuffer, "/Width " + QString::number(image.width));
    AppendLine(objectBuffer, "/Height " + QString::number(image.height));
    AppendLine(objectBuffer, "/ColorSpace /" + image.colorSpace);
    AppendLine(objectBuffer, "/BitsPerComponent " + QString::number(image.bitsPerComponent));
    AppendLine(objectBuffer, "/Length " + QString::number(image.data.size()));
    AppendLine(objectBuffer, "/Name /ImgJPEG" + QString::number(index) + ">>");
    AppendLine(objectBuffer, QByteArrayLiteral("stream"));
    AppendLine(objectBuffer, image.data);
    AppendLine(objectBuffer, QByteArrayLiteral("endstream"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(number);
}
