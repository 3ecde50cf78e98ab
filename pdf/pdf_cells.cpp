// Cells (word-wrapped text in a box with edges, fill and alignment) and links.
#include <cmath>

#include "pdf/pdf_printer.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

void PDFPrinter::PDFSetAlignement(qint32 gAlignement) {
    switch (gAlignement) {
        case 0:
            alignment = QStringLiteral("C");
            return;
        case 1:
            alignment = QStringLiteral("L");
            return;
        case 2:
            alignment = QStringLiteral("R");
            return;
        case 3:
            alignment = QStringLiteral("FJ");
            return;
        default:
            // Any code other than 0 to 3 is reported to the operator, and left alignment is used
            // instead.
            MsgBox("Code alignment is incorrect : " + QString::number(gAlignement) + "." + kCrLf +
                       "The alignment used will be left justification.",
                   Vb::vbOKOnly | Vb::vbCritical, QStringLiteral("Code Alignment - Vellumor 4.0"));
            alignment = QStringLiteral("L");
    }
}

// Full justification and an unset alignment both read back as Left.
QString PDFPrinter::PDFGetAlignement() const {
    if (alignment == QLatin1String("C")) return QStringLiteral("Center");
    if (alignment == QLatin1String("R")) return QStringLiteral("Right");
    return QStringLiteral("Left");
}

void PDFPrinter::PDFSetBorder(qint32 gBorder) {
    static const char* const kSingle[] = {"0", "1", "T", "B", "L", "R"};
    // Codes 0 to 5 pick one entry of kSingle. Any other number is read digit by digit, with 4, 5,
    // 2 and 3 adding L, R, T and B: 42 gives LT and 2345 gives LRTB. Repeated and other digits add
    // nothing, so a number with none of these digits leaves the border empty.
    if (gBorder >= 0 && gBorder <= 5) {
        border = QString::fromLatin1(kSingle[gBorder]);
        return;
    }
    const QString digits = QString::number(gBorder);
    border.clear();
    if (digits.contains('4')) border += 'L';
    if (digits.contains('5')) border += 'R';
    if (digits.contains('2')) border += 'T';
    if (digits.contains('3')) border += 'B';
}

void PDFPrinter::PDFCell(const QString& str_Text, double x, double y, double W, double h) {
    if (fontSize == 0) fontSize = 10;  // 0 stands for 10 here as for every text
    // Width budget for one line, the inner width scaled by 10 / fontSize: W = 100 and cellMargin =
    // 2 give 96 at size 10 and 80 at size 12.
    const double wmax = (W - 2 * cellMargin) * 10 / fontSize;

    // Spreads the border over the wrapped lines: every line keeps the side edges, the first line
    // adds the top, and the last line adds the bottom after the loop.
    const QString startBorder = border;
    QString nextBorder;
    if (startBorder.contains('L')) nextBorder += 'L';
    if (startBorder.contains('R')) nextBorder += 'R';
    QString firstBorder = nextBorder + (startBorder.contains('T') ? "T" : "");
    // "1" and "LRTB" both mean a closed box; the letter tests alone would give nothing for "1".
    if (startBorder == QLatin1String("1") || startBorder == QLatin1String("LRTB")) {
        firstBorder = QStringLiteral("LRT");
        nextBorder = QStringLiteral("LR");
    }

    // A line break ends the line there; one at the very end is dropped.
    QString text = str_Text;
    // Only one trailing break is dropped: text ending in two CR LF still ends with an empty line.
    if (text.endsWith(kCrLf))
        text.chop(2);
    else if (text.endsWith('\n'))
        text.chop(1);
    const qsizetype len = text.size();

    // Lines starting with % are PDF comments, so these markers bracket the cell in the content
    // stream without drawing anything.
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_CELL/%"));
    // i, j and s are 1-based positions: i is the next character, j the start of the current line,
    // and s the last space on that line or -1. l sums the rounded widths taken so far.
    qsizetype i = 1, j = 1, s = -1;
    int l = 0;
    QString b = firstBorder;
    double cy = y;
    // Moves down one line height and restarts the line at i with no space seen; every later line
    // gets only the side edges.
    auto nextLine = [&] {
        cy += h;
        j = i;
        s = -1;
        l = 0;
        b = nextBorder;
    };
    while (i <= len) {
        const QChar c = text[i - 1];
        if (c == '\r' || c == '\n') {
            border = b;
            WriteCellLine(text.mid(j - 1, i - j), x - cellMargin, cy, W, h);
            // CR LF counts as a single break.
            i += (c == '\r' && i < len && text[i] == '\n') ? 2 : 1;
            nextLine();
            continue;
        }
        if (c == ' ') s = i;
        l += Vb::CInt(PDFGetStringWidth(QString(c), QString(), fontSize));
        if (l <= wmax) {
            ++i;
            continue;
        }
        border = b;
        // With no space on the line, it breaks just before the character that overflowed.
        if (s == -1) {
            if (i == j) ++i;  // a single character wider than the cell still makes a line
            WriteCellLine(text.mid(j - 1, i - j), x, cy, W, h);
        } else {
            // Breaks at the last space and drops it. For "ab cd" overflowing at d: j = 1 and s =
            // 3, so the line is "ab" and the next one starts at i = 4.
            WriteCellLine(text.mid(j - 1, s - j), x - cellMargin, cy, W, h);
            i = s + 1;
        }
        nextLine();
    }
    // Only the last line written gets the bottom edge.
    if (startBorder == QLatin1String("1") || startBorder.contains('B')) b += 'B';
    border = b;
    WriteCellLine(text.mid(j - 1, i - j), x - cellMargin, cy, W, h);

    // Underlining and justification end with the cell; "0 Tw" resets the word spacing so that
    // later text is not spread.
    underlineOn = false;
    if (alignment == QLatin1String("FJ")) {
        AppendLine(pageContent, QByteArrayLiteral("0 Tw"));
        wordSpacing = 0;
    }
    AppendLine(pageContent, QByteArrayLiteral("%FIN_CELL/%"));
}

void PDFPrinter::WriteCellLine(const QString& text, double x, double y, double W, double h) {
    const QByteArray shown = EscapeText(text);
    const int n = FontNumber();
    if (fontSize == 0) fontSize = 10;
    if (!lineColor.isEmpty()) AppendLine(pageContent, lineColor.trimmed());
    if (!drawColor.isEmpty()) AppendLine(pageContent, drawColor);

    QStringList parts;
    if (fillOn)
        parts << Point(x, y) + ' ' + FormatNumber(W * scale, 2) + ' ' + FormatNumber(-h * scale, 2) + " re f";
    AppendLine(pageContent, FormatNumber(lineWidth * scale, 2) + " w");
    const QString edges = border.toUpper();
    if (edges.contains('L')) parts << Point(x, y) + " m " + Point(x, y + h) + " l S";
    if (edges.contains('T')) parts << Point(x, y) + " m " + Point(x + W, y) + " l S ";
    if (edges.contains('R')) parts << Point(x + W, y) + " m " + Point(x + W, y + h) + " l S ";
    if (edges.contains('B')) parts << Point(x, y + h) + " m " + Point(x + W, y + h) + " l S ";
    // The edges are used up here, so a later call draws none until border is set again.
    border = QStringLiteral("0");
    if (alignment.isEmpty()) alignment = QStringLiteral("L");

    const double tw = PDFGetStringWidth(text, QString(), fontSize);
    // d is the text's offset from the line's left edge: twice the margin, or the gap left over for
    // right or centred text.
    int d = 2 * cellMargin;
    if (alignment == QLatin1String("R")) {
        d = Vb::CInt(W * scale - cellMargin - Vb::CInt(tw));
    } else if (alignment == QLatin1String("C")) {
        d = Vb::CInt((W * scale - Vb::CInt(tw)) / 2);
    } else if (alignment == QLatin1String("FJ")) {
        const int blanks = static_cast<int>(text.count(' '));
        // Spreads the free width over the spaces: W * scale = 200, cellMargin = 2, tw = 150 and 4
        // spaces give (200 - 10 - 150) / 4 = 10. With no space, the divisor 1 avoids a division by
        // zero.
        wordSpacing = (W * scale - (blanks + 1) * cellMargin - tw) / (blanks == 0 ? 1 : blanks);
        AppendLine(pageContent, FormatNumber(wordSpacing * scale, 3) + " Tw");
    }
    if (!parts.isEmpty()) AppendLine(pageContent, parts.join('\r'));

    // Baseline at mid-line less 0.3 * fontSize, measured from the page bottom: page height 842, y
    // = 10, h = 6, scale 1 and size 10 give 842 - (13 + 3) = 826.
    const double textY = CurrentPageHeight() - ((y + h / 2) * scale + 0.3 * fontSize);
    QString underline;
    if (underlineOn) underline = BuildUnderline(true, text, x * scale + d, textY);
    // The colour is set inside q ... Q, so it does not stay in force for later content.
    if (!textColor.isEmpty()) {
        AppendLine(pageContent, "q " + textColor + " ");
        if (underlineOn) AppendLine(pageContent, underline);
    }
    AppendLine(pageContent, QByteArrayLiteral("BT"));
    AppendLine(pageContent, "/F" + QString::number(n) + ' ' + QString::number(fontSize) + " Tf");
    AppendLine(pageContent, FormatNumber(x * scale + d, 2) + ' ' + FormatNumber(textY, 2) + " Td");
    AppendLine(pageContent, "(" + shown + ") Tj");
    AppendLine(pageContent, QByteArrayLiteral("ET"));
    if (!textColor.isEmpty()) AppendLine(pageContent, QByteArrayLiteral("Q"));
    // Leaves the current position at the line's right edge and bottom, where PDFLink starts when
    // it is given zero coordinates.
    curX = x + W;
    curY = y + h;
}

void PDFPrinter::PDFLink(double x, double y, const QString& str_Text, const QString& str_Link) {
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_LINK/%"));
    underlineOn = true;
    double w = 0, h = fontSize;
    QString shown;
    // The clickable box depends on the kind of link: the last image's size, the width of linkText,
    // linkBoxWidth, or the measured text. Only a plain text link shows text.
    if (imageLinkOn) {
        PDFSetTextColor(qint64{0xFF0000});
        w = std::floor(lastImageWidth);
        h = std::floor(lastImageHeight);
    } else if (linkShape == QLatin1String("ELLIPSE")) {
        w = std::floor(PDFGetStringWidth(linkText, QString(), fontSize));
    } else if (linkShape == QLatin1String("RECTANGLE")) {
        w = linkBoxWidth;
    } else {
        w = std::floor(PDFGetStringWidth(str_Text, QString(), fontSize));
        shown = str_Text;
    }
    // A zero coordinate means the current position.
    if (x == 0) x = curX;
    if (y == 0) y = curY;
    PDFTextOut(shown, x, y);
    // The link state is cleared so the next text is not drawn as a link; the target falls back to
    // the shown text.
    imageLinkOn = false;
    underlineOn = false;
    linkShape.clear();
    RecordLink(x, y, w, h, str_Link.isEmpty() ? str_Text : str_Link);
    AppendLine(pageContent, QByteArrayLiteral("%FIN_LINK/%"));
}

void PDFPrinter::RecordLink(double x, double y, double w, double h, const QString& target) {
    ++linkCount;
    // Grows the per-page lists so the current page, pageCount, has its own list to receive the
    // link.
    if (static_cast<int>(pageLinks.size()) < pageCount) pageLinks.resize(pageCount);
    pageLinks[pageCount - 1].push_back(
        {x * scale, CurrentPageHeight() - y * scale, w * scale, h * scale, target});
}

void PDFPrinter::PlaceShapeLink(const QString& link, const QString& kind, double x, double y) {
    // "IMAGE" sizes the link from the last image; the link text also serves as the target.
    imageLinkOn = kind == QLatin1String("IMAGE");
    if (!link.isEmpty()) PDFLink(x, y, link, QString());
    linkText.clear();
    imageLinkOn = false;
}
