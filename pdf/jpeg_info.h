#pragma once
// What the PDF writer needs to know of a JPEG file to embed it unchanged: the pixel
// size and colour components from the frame header, and the file's bytes.
#include <QByteArray>
#include <QString>

struct JpegInfo {
    int width = 0;       // pixels
    int height = 0;      // pixels
    QString colorSpace;  // "DeviceGray", "DeviceRGB" or "DeviceCMYK"
    int bitsPerComponent = 8;
    QString filter = QStringLiteral("DCTDecode");
    QString resolutionUnit;  // "Dots", "Dots/inch (DPI)", "Dots/cm" or empty
    QByteArray data;         // the whole file
};

// Reads and checks a JPEG file. Returns an empty text when it can be embedded,
// otherwise the reason it is refused, as shown to the operator.
QString ReadJpegInfo(const QString& path, JpegInfo& info);
// The same check on bytes already read.
QString ParseJpeg(const QByteArray& bytes, JpegInfo& info);
