// Font selection, text output, rotation, underline and the colour forms.
#include <cmath>

#include "pdf/pdf_printer.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

// Each decimal digit of str_Style is a flag: any '1' sets italic, any '2' bold, any '3' underline.
// For example, style 12 with Times gives "Times-BoldItalic", and with Helvetica gives
// "Helvetica-BoldOblique". Underline is only ever switched on here; PDFTextOut switches it off
// after one call.
void PDFPrinter::PDFSetFont(qint32 str_Fontname, int in_FontSize, qint32 str_Style) {
    static const char* const kFamilies[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
    // An index outside 0..4 warns the operator and falls back to plain Times-Roman, leaving
    // underline as it was.
    if (str_Fontname < 0 || str_Fontname > 4) {
        MsgBox("Font name is incorrect : " + QString::number(str_Fontname) + "." + kCrLf +
                   "The font used is New Times Roman, non-bold, non-italic.",
               Vb::vbOKOnly | Vb::vbCritical, QStringLiteral("Font Name - Vellumor 4.0"));
        italicOn = boldOn = false;
        currentFont = QStringLiteral("Times-Roman");
        fontSize = in_FontSize;
        return;
    }
    const QString styles = QString::number(str_Style);
    italicOn = styles.contains('1');
    boldOn = styles.contains('2');
    if (styles.contains('3')) underlineOn = true;

    // Only Times names its styles Italic and Roman; the other families use Oblique and take no
    // suffix when plain.
    const bool times = str_Fontname == 2;
    QString name = QString::fromLatin1(kFamilies[str_Fontname]);
    if (italicOn && boldOn)
        name += times ? "-BoldItalic" : "-BoldOblique";
    else if (italicOn)
        name += times ? "-Italic" : "-Oblique";
    else if (boldOn)
        name += "-Bold";
    else if (times)
        name += "-Roman";
    currentFont = name;
    fontSize = in_FontSize;
}

// Line height in page units: the point size times the unit scale.
double PDFPrinter::PDFTextHeight() const { return fontSize * scale; }

void PDFPrinter::PDFTextOut(const QString& str_Text, double x, double y) {
    // A coordinate of 0 means the current position, so an explicit 0 cannot be asked for.
    if (x == 0) x = curX;
    if (y == 0) y = curY;
    const int n = FontNumber();
    // A size of 0 becomes 10 and stays 10 for later calls.
    if (fontSize == 0) fontSize = 10;
    // The colour is set inside q/Q, so the saved graphics state is restored after the text and the
    // colour does not carry over to later drawing.
    if (!textColor.isEmpty()) AppendLine(pageContent, "q " + textColor + " ");
    QString underline;
    // The underline rectangle is built now but appended after ET, because a filled path cannot sit
    // inside a BT/ET text object.
    if (underlineOn) underline = BuildUnderline(false, str_Text, x * scale, y * scale);
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_TEXT/%"));
    AppendLine(pageContent, QByteArrayLiteral("BT"));
    // A rotation lasts for one call: Tm sets both the angle and the position, so Td is not
    // written.
    if (rotation != 0) {
        WriteRotation(rotation, x, y);
        rotation = 0;
    } else {
        // y is measured from the top, so it is flipped against the page height, and the left
        // margin is added to x.
        AppendLine(pageContent, FormatNumber((leftMargin + x) * scale, 2) + ' ' +
                                    FormatNumber(CurrentPageHeight() - y * scale, 2) + " Td");
    }
    AppendLine(pageContent, "/F" + QString::number(n) + ' ' + FormatNumber(fontSize, 2) + " Tf");
    AppendLine(pageContent, "(" + EscapeText(str_Text) + ") Tj");
    AppendLine(pageContent, QByteArrayLiteral("ET"));
    if (underlineOn) AppendLine(pageContent, underline);
    if (!textColor.isEmpty()) AppendLine(pageContent, QByteArrayLiteral("Q"));
    AppendLine(pageContent, QByteArrayLiteral("%FIN_TEXT/%"));
    underlineOn = false;
    // After the text, the position moves right by the string's width and down by one font size,
    // ready for the next call.
    const double w = PDFGetStringWidth(str_Text, currentFont, fontSize);
    curX = x + w;
    curY = y + fontSize;
}

// The rotation's pi has always been 3.1416; 45 degrees gives 0.70711 either way.
void PDFPrinter::WriteRotation(double angle, double x, double y) {
    if (angle == 0) return;
    // Converts degrees to radians. For 30 degrees this gives cos 0.86602 and sin 0.50000, so the
    // matrix reads "0.86602 -0.50000 0.50000 0.86602 x y Tm".
    const double r = angle * 3.1416 / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    AppendLine(pageContent, FormatNumber(c, 5) + ' ' + FormatNumber(-s, 5) + ' ' + FormatNumber(s, 5) + ' ' +
                                FormatNumber(c, 5) + ' ' + FormatNumber(x * scale, 2) + ' ' +
                                FormatNumber(CurrentPageHeight() - y * scale, 2) + " Tm");
}

// Returns a thin filled rectangle, "x y w h re f". Its width is the text width plus, for each
// blank, one more space width and the word spacing. When word spacing is set, one cellMargin is
// taken off for each blank plus one. The height is -0.002 times the width, so for w = 200 the bar
// is 0.4 thick and hangs below y.
QString PDFPrinter::BuildUnderline(bool cellPath, const QString& text, double xp, double yp) {
    // This width is used below as thousandths of the font size, to lower the bar under the
    // baseline.
    const double up = Vb::CInt(PDFGetStringWidth(QStringLiteral("up"), QString(), fontSize));
    const int blanks = static_cast<int>(text.count(' '));
    const double bw = PDFGetStringWidth(QStringLiteral(" "), QString(), fontSize);
    const double tw = PDFGetStringWidth(text, QString(), fontSize);
    double w = tw + blanks * bw + blanks * wordSpacing;
    if (wordSpacing != 0) w -= (blanks + 1) * cellMargin;
    const double h = -0.002 * w;
    double x, y;
    // On the cell path the coordinates are already in page units, so the bar only drops 3 and
    // loses one more cellMargin of width.
    if (cellPath) {
        x = xp;
        y = yp - 3;
        w -= cellMargin;
    } else {
        x = Vb::CInt(leftMargin * scale + xp);
        y = CurrentPageHeight() - (yp - up / 1000 * fontSize) - 2;
    }
    return FormatNumber(x, 2) + ' ' + FormatNumber(y, 2) + ' ' + FormatNumber(w, 2) + ' ' +
           FormatNumber(h, 2) + " re f";
}

// ---- Colours -----------------------------------------------------------------------

QString PDFPrinter::BuildColorOperator(int red, int green, int blue, const QString& kind) {
    // Each 0..255 channel becomes a fraction with three decimals, so (255,128,0) gives "1.000
    // 0.502 0.000". A kind of "LINE" selects the stroke operator RG; any other kind selects the
    // fill operator rg.
    return FormatNumber(red / 255.0, 3) + ' ' + FormatNumber(green / 255.0, 3) + ' ' +
           FormatNumber(blue / 255.0, 3) + (kind == QLatin1String("LINE") ? " RG" : " rg");
}

QString PDFPrinter::ColorFromNumber(qint64 number, const QString& kind) {
    if (number < 0 || number > 0xFFFFFF)
        throw OrvalisError(kErrOverflow, QStringLiteral("Colour number out of range: %1").arg(number));
    // The number packs red in the low byte, green in the middle byte and blue in the high byte.
    // For example, 33023 (0x0080FF) gives red 255, green 128, blue 0.
    const int blue = static_cast<int>(number / 65536);
    const int green = static_cast<int>((number - blue * 65536LL) / 256);
    const int red = static_cast<int>(number - blue * 65536LL - green * 256LL);
    return BuildColorOperator(red, green, blue, kind);
}

void PDFPrinter::ParseHtmlColor(const QString& html, int& red, int& green, int& blue) {
    // The code is padded on the left with zeros and only its last six characters are kept. For
    // example, "#1A2B3C" gives 26, 43, 60.
    const QString t = (QStringLiteral("000000") + html).right(6);
    bool okR = false, okG = false, okB = false;
    const int r = t.mid(0, 2).toInt(&okR, 16);
    const int g = t.mid(2, 2).toInt(&okG, 16);
    const int b = t.mid(4, 2).toInt(&okB, 16);
    // If any pair is not hex, this throws, and the output references are left untouched.
    if (!okR || !okG || !okB)
        throw OrvalisError(kErrTypeMismatch, QStringLiteral("Bad colour code: %1").arg(html));
    red = r;
    green = g;
    blue = b;
}

QString PDFPrinter::ColorFromHtml(const QString& html, const QString& kind) {
    // A missing '#' only warns and gives black. A code with '#' but bad digits throws from
    // ParseHtmlColor instead.
    if (!html.startsWith('#')) {
        MsgBox("HTML color code is invalid " + html + "." + kCrLf + "The color used will be black.",
               Vb::vbOKOnly | Vb::vbCritical, QStringLiteral("HTML Color - Vellumor 4.0"));
        return BuildColorOperator(0, 0, 0, kind);
    }
    int r = 0, g = 0, b = 0;
    ParseHtmlColor(html, r, g, b);
    return BuildColorOperator(r, g, b, kind);
}

// The stored operator text is used by every later PDFTextOut until another colour is set.
void PDFPrinter::PDFSetTextColor(qint64 gColor) {
    textColor = ColorFromNumber(gColor, QStringLiteral("TEXT"));
}
void PDFPrinter::PDFSetTextColor(const QString& gColor) {
    textColor = ColorFromHtml(gColor, QStringLiteral("TEXT"));
}
void PDFPrinter::PDFSetTextColor(int red, int green, int blue) {
    textColor = BuildColorOperator(red, green, blue, QStringLiteral("TEXT"));
}
