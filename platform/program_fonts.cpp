/*
 * Declares each face as a function-local static, built on its first call and returned by
 * reference, so the pointers All() hands out stay the same for the whole run. FontOf turns a face
 * into a QFont: its family followed by its fallbacks in order, its style hint, its pixel size and
 * no hinting. StyleSheetFamilies gives the same family order as a quoted list for style sheets.
 * ApplyApplicationFont puts the proportional face on the application.
 */
#include "platform/program_fonts.h"

#include <QApplication>

namespace ProgramFonts {

namespace {
const QString kUrw = QStringLiteral("/usr/share/fonts/opentype/urw-base35/");
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
}  // namespace

const Face& Proportional() {
    static const Face face{QStringLiteral("Nimbus Sans"),
                           "fonts-urw-base35",
                           {kUrw + "NimbusSans-Regular.otf", kUrw + "NimbusSans-Bold.otf",
                            kUrw + "NimbusSans-Italic.otf", kUrw + "NimbusSans-BoldItalic.otf"},
                           {QStringLiteral("DejaVu Sans")},
                           QFont::SansSerif,
                           13};
    return face;
}

const Face& Fixed() {
    static const Face face{QStringLiteral("DejaVu Sans Mono"),
                           "fonts-dejavu-core",
                           {kDejaVu + "DejaVuSansMono.ttf", kDejaVu + "DejaVuSansMono-Bold.ttf"},
                           {QStringLiteral("Nimbus Mono PS")},
                           QFont::Monospace,
                           13};
    return face;
}

const Face& Serif() {
    static const Face face{QStringLiteral("DejaVu Serif"),
                           "fonts-dejavu-core",
                           {kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf"},
                           {QStringLiteral("Nimbus Roman")},
                           QFont::Serif,
                           13};
    return face;
}

QList<const Face*> All() { return {&Proportional(), &Fixed(), &Serif()}; }

QFont FontOf(const Face& face) {
    QFont font;
    // Qt tries the families in list order, so the face's own family wins wherever it is installed
    // and the fallbacks only fill in.
    font.setFamilies(QStringList{face.family} + face.fallbacks);
    font.setStyleHint(face.hint);
    font.setPixelSize(face.pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont FixedFont() { return FontOf(Fixed()); }

QFont Scaled(QFont font, double factor) {
    // pixelSize() is -1 for a font sized in points, which sends it to the point branch; a 13-pixel
    // font at factor 1.5 gives 19.5, rounded to 20.
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QString StyleSheetFamilies(const Face& face) {
    QStringList quoted;
    // Each name is double-quoted because family names hold blanks, giving for example "Nimbus
    // Sans", "DejaVu Sans".
    for (const QString& family : QStringList{face.family} + face.fallbacks) quoted << '"' + family + '"';
    return quoted.join(QStringLiteral(", "));
}

void ApplyApplicationFont() { QApplication::setFont(FontOf(Proportional())); }

}  // namespace ProgramFonts
