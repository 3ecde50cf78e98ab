// Lines, rectangles, ellipses and polygons. The colour, dash and width operators
// of a shape are written before its path: inside a path they are not allowed.
#include <algorithm>
#include <cmath>

#include "pdf/pdf_printer.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

QString PDFPrinter::BuildDashPattern(qint32 code) {
    // Dash lengths are given in user units and truncated to whole points. At the centimetre scale,
    // d(16) = 453 and d(8) = 226, so code 1 gives "[453 226 ] 0 d"; in points it is "[16 8 ] 0 d".
    auto d = [this](double m) { return QString::number(static_cast<long>(m * scale)); };
    switch (code) {
        case 0:
            // An empty dash array means a solid line.
            return QStringLiteral("[] 0 d");
        case 1:
            return "[" + d(16) + " " + d(8) + " ] 0 d";
        case 2:
            return "[" + d(8) + " " + d(7) + " " + d(2) + " " + d(7) + " ] 0 d";
        case 3:
            return "[" + d(8) + " " + d(4) + " " + d(2) + " " + d(4) + " " + d(2) + " " + d(4) + " ] 0 d";
        default:
            MsgBox("Line style code is incorrect : " + QString::number(code) + "." + kCrLf +
                       "The Line style used is solid.",
                   Vb::vbOKOnly | Vb::vbCritical, QStringLiteral("Line Style - Vellumor 4.0"));
            return QStringLiteral("[] 0 d");
    }
}

// The pattern is kept as text and written before each line or shape.
void PDFPrinter::PDFSetLineStyle(qint32 pLineStyle) { lineStyle = BuildDashPattern(pLineStyle); }

// Mode 0 strokes only in the line colour, mode 1 fills only in the draw colour, and mode 2 does
// both. Unknown codes are reported and take mode 2.
void PDFPrinter::PDFSetDrawMode(qint32 pDrawMode) {
    switch (pDrawMode) {
        case 0:
            drawMode.clear();
            return;
        case 1:
            drawMode = QStringLiteral("D");
            return;
        case 2:
            drawMode = QStringLiteral("DB");
            return;
        default:
            MsgBox("Incorrect trace code : " + QString::number(pDrawMode) + "." + kCrLf +
                       "The type of tracing used will be edge and filled.",
                   Vb::vbOKOnly | Vb::vbCritical, QStringLiteral("Rectangle Object - Vellumor 4.0"));
            drawMode = QStringLiteral("DB");
    }
}

// lineColor holds a stroking operator such as "0 G", and drawColor the matching fill form "0 g".
void PDFPrinter::PDFSetLineColor(qint64 gColor) {
    lineColor = ColorFromNumber(gColor, QStringLiteral("LINE"));
}
void PDFPrinter::PDFSetLineColor(const QString& gColor) {
    lineColor = ColorFromHtml(gColor, QStringLiteral("LINE"));
}
void PDFPrinter::PDFSetLineColor(int red, int green, int blue) {
    lineColor = BuildColorOperator(red, green, blue, QStringLiteral("LINE"));
}
void PDFPrinter::PDFSetDrawColor(qint64 gColor) {
    drawColor = ColorFromNumber(gColor, QStringLiteral("BORDER"));
}
void PDFPrinter::PDFSetDrawColor(const QString& gColor) {
    drawColor = ColorFromHtml(gColor, QStringLiteral("BORDER"));
}
void PDFPrinter::PDFSetDrawColor(int red, int green, int blue) {
    drawColor = BuildColorOperator(red, green, blue, QStringLiteral("BORDER"));
}

// Takes coordinates already in points from the bottom; PDFDrawEllipse converts them before
// calling.
QString PDFPrinter::BuildCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) const {
    return FormatNumber(x1, 2) + ' ' + FormatNumber(y1, 2) + ' ' + FormatNumber(x2, 2) + ' ' +
           FormatNumber(y2, 2) + ' ' + FormatNumber(x3, 2) + ' ' + FormatNumber(y3, 2) + " c";
}

// Point converts user units to page points, so callers pass positions as the user gave them.
void PDFPrinter::WriteMoveTo(double x, double y) { AppendLine(pageContent, Point(x, y) + " m"); }
void PDFPrinter::WriteLineTo(double x, double y) { AppendLine(pageContent, Point(x, y) + " l"); }

// The colour lines of a closed shape, by draw mode.
void PDFPrinter::WriteShapeColors() {
    // An empty mode writes only the stroke colour, "D" only the fill colour, and "DB" both.
    if (drawMode.isEmpty()) {
        AppendLine(pageContent, lineColor);
    } else {
        AppendLine(pageContent, drawColor);
        if (drawMode == QLatin1String("DB")) AppendLine(pageContent, lineColor);
    }
}

// Horizontal and vertical lines take the line colour as the fill colour too.
void PDFPrinter::FillFromLineColor() {
    // Turns "1 0 0 RG" into "1 0 0 rg" and "0 G" into "0 g". The result stays in drawColor, so
    // later filled shapes use it too.
    drawColor =
        lineColor.endsWith(QLatin1String("RG")) ? lineColor.chopped(2) + "rg" : lineColor.chopped(1) + "g";
}

void PDFPrinter::PDFDrawLine(double x1, double y1, double x2, double y2) {
    // Lines starting with % are PDF comments. The two markers only bracket the line's operators in
    // the page content.
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_LN/%"));
    AppendLine(pageContent, lineStyle);
    AppendLine(pageContent, lineColor);
    AppendLine(pageContent, FormatNumber(lineWidth * scale, 2) + " w");
    WriteMoveTo(x1, y1);
    WriteLineTo(x2, y2);
    AppendLine(pageContent, QByteArrayLiteral("S"));
    AppendLine(pageContent, QByteArrayLiteral("%FIN_LN/%"));
    // The current position becomes the larger of each end coordinate, not necessarily an end
    // point.
    curX = std::max(x1, x2);
    curY = std::max(y1, y2);
}

void PDFPrinter::PDFDrawLineHor(double x, double y, double W) {
    // Overwrites drawColor as a side effect, before the line is written.
    FillFromLineColor();
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_LNH/%"));
    AppendLine(pageContent, lineStyle);
    AppendLine(pageContent, lineColor);
    AppendLine(pageContent, FormatNumber(lineWidth * scale, 2) + " w");
    WriteMoveTo(x, y);
    WriteLineTo(x + W, y);
    AppendLine(pageContent, QByteArrayLiteral("S"));
    AppendLine(pageContent, QByteArrayLiteral("%FIN_LNH/%"));
    curX = x + W;
    curY = y;
}

void PDFPrinter::PDFDrawLineVer(double x, double y, double h) {
    FillFromLineColor();
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_LNV/%"));
    AppendLine(pageContent, lineStyle);
    AppendLine(pageContent, lineColor);
    AppendLine(pageContent, FormatNumber(lineWidth * scale, 2) + " w");
    WriteMoveTo(x, y);
    WriteLineTo(x, y + h);
    AppendLine(pageContent, QByteArrayLiteral("S"));
    AppendLine(pageContent, QByteArrayLiteral("%FIN_LNV/%"));
    curX = x;
    curY = y + h;
}

void PDFPrinter::PDFDrawRectangle(double x, double y, double W, double h, const QString& URLLink) {
    // "s" closes and strokes, "f" fills, and "B" fills and strokes. "re" closes the path itself,
    // so no "h" is needed.
    const QString op = drawMode.isEmpty() ? QStringLiteral("s") : drawMode == QLatin1String("D") ? "f" : "B";
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_RECT/%"));
    WriteShapeColors();
    AppendLine(pageContent, lineStyle);
    AppendLine(pageContent, FormatNumber(lineWidth * scale, 2) + " w");
    // Point gives the top-left corner, and the negative height draws downward. For x = 1, y = 2, W
    // = 3 and h = 1 cm on A4 this is 28.35 785.20 85.04 -28.35.
    AppendLine(pageContent, Point(x, y) + ' ' + FormatNumber(W * scale, 2) + ' ' +
                                FormatNumber(-h * scale, 2) + " re " + op);
    // By the header's number form, 0xFFFFFF is white. It stays the text colour after the
    // rectangle.
    PDFSetTextColor(qint64{0xFFFFFF});
    linkText = QStringLiteral("LINK");
    linkShape = QStringLiteral("RECTANGLE");
    // The rectangle's width, rounded, is kept for the link placed just after.
    linkBoxWidth = Vb::CLng(W);
    PlaceShapeLink(URLLink, QStringLiteral("RECTANGLE"), std::floor(x + 5), std::floor(y + h / 2));
    AppendLine(pageContent, QByteArrayLiteral("%FIN_RECT/%"));
    // Cleared so that later links are not taken as part of a rectangle.
    linkShape.clear();
    curX = x;
    curY = y + h;
}

void PDFPrinter::PDFDrawEllipse(double x, double y, double rx, double ry, const QString& URLLink) {
    // A zero ry draws a circle.
    if (ry == 0) ry = rx;
    // rx and ry are the full width and height, so the ellipse spans x to x + rx and y to y + ry.
    // For rx = 4 and ry = 2, the centre is (x + 2, y + 1).
    const double a = rx / 2, b = ry / 2;
    const double cx = x + a, cy = y + b;
    // Control points at 0.55 of each half-axis approximate a quarter ellipse with one cubic curve.
    const double ca = a * 11 / 20, cb = b * 11 / 20;
    const double H = CurrentPageHeight();
    auto X = [this](double v) { return v * scale; };
    // Flips y so that the top-down user units become points from the bottom of the page.
    auto Y = [this, H](double v) { return H - v * scale; };
    const QString op = drawMode.isEmpty()               ? QStringLiteral("s")
                       : drawMode == QLatin1String("D") ? "h f"
                                                        : "B";

    WriteShapeColors();
    AppendLine(pageContent, lineStyle);
    AppendLine(pageContent, FormatNumber(lineWidth * scale, 2) + " w");
    // The four curves run from the left middle to the top, the right, the bottom and back to the
    // left.
    WriteMoveTo(x, cy);
    AppendLine(pageContent, BuildCurveTo(X(x), Y(cy - cb), X(cx - ca), Y(y), X(cx), Y(y)));
    AppendLine(pageContent, BuildCurveTo(X(cx + ca), Y(y), X(x + rx), Y(cy - cb), X(x + rx), Y(cy)));
    AppendLine(pageContent, BuildCurveTo(X(x + rx), Y(cy + cb), X(cx + ca), Y(y + ry), X(cx), Y(y + ry)));
    AppendLine(pageContent, BuildCurveTo(X(cx - ca), Y(y + ry), X(x), Y(cy + cb), X(x), Y(cy)));
    // "h f" closes the path before filling, because these curves are not closed by themselves.
    AppendLine(pageContent, op);
    PDFSetTextColor(qint64{0xFFFFFF});
    linkText = QStringLiteral("LINK");
    linkShape = QStringLiteral("ELLIPSE");
    // The link is placed at floor(x - a), floor(cy - cb), left of and above the centre.
    PlaceShapeLink(URLLink, QStringLiteral("ELLIPSE"), std::floor(x - a), std::floor(cy - cb));
    linkShape.clear();
    curX = x;
    curY = cy;
}

void PDFPrinter::PDFDrawPolygon(const std::vector<double>& pParam) {
    // An empty or odd list throws. A single pair is accepted and draws a line back to the same
    // point.
    if (pParam.size() < 2 || pParam.size() % 2 != 0) {
        throw OrvalisError(
            kErrSubscript,
            QStringLiteral("A polygon needs pairs of coordinates, not %1 values").arg(pParam.size()));
    }
    const QString op = drawMode.isEmpty()               ? QStringLiteral("s")
                       : drawMode == QLatin1String("D") ? "h f"
                                                        : "B";
    WriteShapeColors();
    AppendLine(pageContent, QByteArrayLiteral("%DEBUT_POLY/%"));
    AppendLine(pageContent, lineStyle);
    AppendLine(pageContent, FormatNumber(lineWidth * scale, 2) + " w");
    WriteMoveTo(pParam[0], pParam[1]);
    // For {0, 0, 4, 0, 2, 3} this moves to (0, 0) and draws lines to (4, 0) and (2, 3).
    for (size_t i = 2; i + 1 < pParam.size(); i += 2) WriteLineTo(pParam[i], pParam[i + 1]);
    // The explicit line back to the first point closes the outline even with "s" and "B". Unlike
    // the other shapes, the current position is left unchanged.
    WriteLineTo(pParam[0], pParam[1]);
    AppendLine(pageContent, op);
    AppendLine(pageContent, QByteArrayLiteral("%FIN_POLY/%"));
}
