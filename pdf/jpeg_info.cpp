/*
 * Checks that a JPEG file can be embedded unchanged in a PDF and gathers what the image entry
 * needs. ReadJpegInfo reads the whole file and hands the bytes to ParseJpeg. ParseJpeg tests the
 * start and end markers, then walks the marker segments up to the start of scan. On the way it
 * takes the resolution unit from an APP0 segment and the size and component count from a frame
 * header. Both return an empty text on success or a refusal text; info is reset first, and data is
 * filled only on success.
 */
#include "pdf/jpeg_info.h"

#include <QFile>

#include "platform/text_file.h"

namespace {

const QString kNotJpeg = QStringLiteral("Fichier image non JPEG.");
const QString kBadMarkers = QStringLiteral("Marqueur de début JPEG ou marqueur de fin JPEG non valide.");
const QString kDamaged = QStringLiteral("Fichier image JPEG tronqué ou endommagé.");

// Below this a file cannot hold a picture worth embedding.
constexpr qsizetype kMinJpegSize = 250;

// The cast to unsigned char keeps a byte such as 0xFF at 255 instead of a negative value where
// char is signed.
int Byte(const QByteArray& b, qsizetype pos) { return static_cast<unsigned char>(b[pos]); }
// Big-endian 16-bit value: bytes FF D8 give 0xFFD8.
int Word(const QByteArray& b, qsizetype pos) { return Byte(b, pos) * 256 + Byte(b, pos + 1); }

}  // namespace

QString ParseJpeg(const QByteArray& bytes, JpegInfo& info) {
    info = JpegInfo();
    const qsizetype size = bytes.size();
    if (size < kMinJpegSize) return kNotJpeg;
    // The end marker must be the last two bytes, so a file with bytes after it is refused.
    if (Word(bytes, 0) != 0xFFD8 || Word(bytes, size - 2) != 0xFFD9) return kBadMarkers;

    // Walk the marker segments up to the start of the scan; every read is bounded.
    bool haveFrame = false;
    qsizetype pos = 2;
    for (;;) {
        if (pos + 1 >= size || Byte(bytes, pos) != 0xFF) return kDamaged;
        // Extra 0xFF bytes before a marker are padding; pos advances so that pos + 1 always holds
        // the marker code.
        while (Byte(bytes, pos + 1) == 0xFF) {  // fill bytes
            if (++pos + 1 >= size) return kDamaged;
        }
        const int marker = Byte(bytes, pos + 1);
        // TEM and RST0..RST7 stand alone with no length field, so only the two marker bytes are
        // skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
            pos += 2;
            continue;
        }
        // A second start or an end marker before the scan means the stream is broken; pos + 3 must
        // exist to read the length.
        if (marker == 0xD8 || marker == 0xD9 || pos + 3 >= size) return kDamaged;
        const int length = Word(bytes, pos + 2);
        // The length counts its own two bytes but not the marker, so the segment ends at pos + 2 +
        // length.
        if (length < 2 || pos + 2 + length > size) return kDamaged;

        if (marker == 0xDA) break;  // start of scan: the picture data follow
        if (marker == 0xE0 && length >= 10) {
            // The unit byte is nine bytes past the length field; length >= 10 keeps it inside the
            // segment.
            const int unit = Byte(bytes, pos + 11);
            if (unit > 2) {
                return QStringLiteral("Erreur de résolution d'image , l'Opcode est ") +
                       QString::number(unit) + QStringLiteral("Les Opcodes valides sont  0, 1, 2.");
            }
            static const char* const kUnits[] = {"Dots", "Dots/inch (DPI)", "Dots/cm"};
            info.resolutionUnit = QString::fromLatin1(kUnits[unit]);
        } else if ((marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7)) {
            if (length < 8) return kDamaged;
            // Frame header: height at pos + 5, width at pos + 7, component count at pos + 9, all
            // inside the 8 bytes checked above.
            info.height = Word(bytes, pos + 5);
            info.width = Word(bytes, pos + 7);
            const int components = Byte(bytes, pos + 9);
            switch (components) {
                case 1:
                    info.colorSpace = QStringLiteral("DeviceGray");
                    break;
                case 3:
                    info.colorSpace = QStringLiteral("DeviceRGB");
                    break;
                case 4:
                    info.colorSpace = QStringLiteral("DeviceCMYK");
                    break;
                default:
                    // A PDF image needs one of the three colour spaces.
                    return QStringLiteral("Nombre de composantes couleur non supporté : ") +
                           QString::number(components) + QStringLiteral(".");
            }
            if (info.width == 0 || info.height == 0) return kDamaged;
            haveFrame = true;
        }
        // Skips the two marker bytes and the segment they announce.
        pos += length + 2;
    }
    // Reaching the scan without a frame header leaves no size to embed.
    if (!haveFrame) return kDamaged;
    info.data = bytes;
    return QString();
}

QString ReadJpegInfo(const QString& path, JpegInfo& info) {
    info = JpegInfo();
    QFile file;
    if (!TextFile::OpenChecked(file, path, TextFile::Use::Read)) return kNotJpeg;
    if (file.size() < kMinJpegSize) return kNotJpeg;
    const QByteArray bytes = file.readAll();
    // A short read counts as damage, not as a file too small.
    if (bytes.size() != file.size()) return kDamaged;
    return ParseJpeg(bytes, info);
}
