// Document, page and viewer settings, the output file and the watermark.
#include <QFileInfo>
#include <cmath>

#include "pdf/pdf_printer.h"
#include "platform/prompt.h"
#include "platform/replacing_file.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

namespace {
// Appended to the topic to form every settings message title.
const QString kBanner = QStringLiteral(" - Vellumor 4.0");
const QString kCrLf = QStringLiteral("\r\n");

// Shows an OK-only error box; each caller then falls back to its default.
void SettingMessage(const QString& topic, const QString& text) {
    MsgBox(text, Vb::vbOKOnly | Vb::vbCritical, topic + kBanner);
}

struct PageFormat {
    double width, height;  // points
};
// Sizes in points, indexed by the format code 0 to 4. Code 0 is the A4 fallback used by
// PDFFormatPage.
constexpr PageFormat kFormats[] = {
    {595.28, 841.89}, {841.89, 1190.55}, {420.94, 595.28}, {612, 792}, {612, 1008}};
}  // namespace

// Only stores the folder; PDFInit is what reads the metrics from it.
void PDFPrinter::PDFPathConfiguration(const QString& sPathConfig) { afmFolder = sPathConfig; }

void PDFPrinter::PDFSetViewerPreferences(qint32 pViewerPref) {
    // The value is not range-checked here. The flag records that preferences were given at all.
    viewerPrefsSet = true;
    viewerPrefs = pViewerPref;
}

void PDFPrinter::PDFFiligran(const QString& sFiligran) {
    watermarkOn = true;
    watermarkText = sFiligran;
}

// Unlike the layout, the zoom is stored without a range check.
void PDFPrinter::PDFSetZoomMode(qint32 pZoomMode) { zoomMode = pZoomMode; }

void PDFPrinter::PDFSetLayoutMode(qint32 pLayoutMode) {
    // Codes 0 to 3 are kept as they are. Any other code is reported and replaced by 0.
    if (pLayoutMode >= 0 && pLayoutMode <= 3) {
        layoutMode = pLayoutMode;
        return;
    }
    SettingMessage(QStringLiteral("Layout Mode"), "Layout incorrect : " + QString::number(pLayoutMode) + "." +
                                                      kCrLf + "The Layout used will be the simple Layout.");
    layoutMode = 0;
}

void PDFPrinter::PDFSetUnit(qint32 unitCode) {
    switch (unitCode) {
        case 0:
            scale = 1;
            return;
        case 1:
            scale = 72 / 25.4;
            return;
        case 2:
            scale = 72 / 2.54;
            return;
        default:
            SettingMessage(QStringLiteral("Code Unité de Mesure"),
                           "Incorrect unit of measure : " + QString::number(unitCode) + "." + kCrLf +
                               "The measuring units will be centimeters.");
            scale = 72 / 2.54;
    }
}

QString PDFPrinter::PDFGetUnit() const {
    // The exact comparisons match because PDFSetUnit and PDFInit set scale from the same
    // expressions. Any other value gives an empty string.
    if (scale == 1) return QStringLiteral("pt");
    if (scale == 72 / 25.4) return QStringLiteral("mm");
    if (scale == 72 / 2.54) return QStringLiteral("cm");
    return QString();
}

// Writes slot formatIndex - 1, because the format list is 1-based.
void PDFPrinter::SetFormatEntry(double widthPt, double heightPt) {
    GrowFormats();
    pageWidths[formatIndex - 1] = widthPt;
    pageHeights[formatIndex - 1] = heightPt;
}

void PDFPrinter::PDFFormatPage(qint32 formatCode) {
    // Codes outside 0 to 4 are reported and replaced by A4.
    if (formatCode < 0 || formatCode > 4) {
        SettingMessage(QStringLiteral("Page Format"),
                       "Format of page is incorrect : " + QString::number(formatCode) + "." + kCrLf +
                           "The page will be formatted in A4 format.");
        formatCode = 0;
    }
    SetFormatEntry(kFormats[formatCode].width, kFormats[formatCode].height);
}

void PDFPrinter::PDFFormatPage(double widthPt, double heightPt) { SetFormatEntry(widthPt, heightPt); }

void PDFPrinter::PDFOrientation(qint32 orientation) {
    GrowFormats();
    // CInt rounds both sides to whole points first, so even portrait changes A4 to 595 x 842. Code
    // 0 swaps them to 842 x 595, and any code other than 0 or 1 is reported and kept as portrait.
    const double w = Vb::CInt(pageWidths[formatIndex - 1]);
    const double h = Vb::CInt(pageHeights[formatIndex - 1]);
    if (orientation == 0) {
        SetFormatEntry(h, w);
        return;
    }
    if (orientation != 1) {
        SettingMessage(QStringLiteral("Page Orientation Type"),
                       "Code orientation for page is incorrect : " + QString::number(orientation) + "." +
                           kCrLf + "The orientation of the page will be portrait mode.");
    }
    SetFormatEntry(w, h);
}

void PDFPrinter::PDFfileName(const QString& path) {
    fileName = path;
    // An empty path only clears the name and leaves any file already open in place.
    if (path.isEmpty()) return;
    // The document is written beside its final name and renamed over it only when
    // complete (PDFEndDoc); until then an older file of that name stays untouched.
    outputPath = QFileInfo(path).absoluteFilePath();
    // A link there is not written through, nor a FIFO or device replaced.
    const QString refusal = TextFile::Refusal(outputPath, TextFile::Use::Write);
    if (!refusal.isEmpty()) {
        // Failures do not throw here. The reason is kept in outputError and output is left empty.
        outputError = QStringLiteral("Cannot create %1: %2").arg(path, refusal);
        output.reset();
        return;
    }
    output = std::make_unique<ReplacingFile>(outputPath);
    if (!output->open(QIODevice::WriteOnly)) {
        outputError = QStringLiteral("Cannot create %1: %2").arg(path, output->errorString());
        output.reset();
    } else {
        // A successful open clears the error left by an earlier failed name.
        outputError.clear();
    }
}

void PDFPrinter::PDFPageHeight(double in_PageHeight) {
    GrowFormats();
    // Changes only the current format's height, leaving the width.
    pageHeights[formatIndex - 1] = in_PageHeight;
}

void PDFPrinter::PDFPageWidth(double in_PageWidth) {
    GrowFormats();
    pageWidths[formatIndex - 1] = in_PageWidth;
}

double PDFPrinter::PDFGetPageHeight() const { return PageHeightAt(formatIndex); }

double PDFPrinter::PDFGetPageWidth() const {
    // Clamps formatIndex to 1 through the list size, so index 0 reads the first format and too
    // high an index reads the last.
    const size_t i = std::min<size_t>(static_cast<size_t>(std::max(formatIndex, 1)), pageWidths.size()) - 1;
    return pageWidths.at(i);
}

void PDFPrinter::PDFSetLeftMargin(double in_left) { leftMargin = Vb::CInt(in_left); }
void PDFPrinter::PDFSetRightMargin(double in_right) { rightMargin = Vb::CInt(in_right); }
void PDFPrinter::PDFSetTopMargin(double in_top) { topMargin = Vb::CInt(in_top); }
void PDFPrinter::PDFSetBottomMargin(double in_bottom) { bottomMargin = Vb::CInt(in_bottom); }
void PDFPrinter::PDFSetCellMargin(double in_cell) { cellMargin = Vb::CInt(in_cell); }

void PDFPrinter::PDFSetMargins(int in_left, int in_top, int in_right, int in_bottom) {
    leftMargin = in_left;
    topMargin = in_top;
    // -1 copies the opposite margin; for example, PDFSetMargins(2, 3) gives right 2 and bottom 3.
    rightMargin = in_right == -1 ? in_left : in_right;
    bottomMargin = in_bottom == -1 ? in_top : in_bottom;
}

// The current position is rounded to a whole number for the caller.
int PDFPrinter::PDFGetX() const { return Vb::CInt(curX); }
int PDFPrinter::PDFGetY() const { return Vb::CInt(curY); }

// The watermark: pink Helvetica bold 50, turned by 45 degrees, placed by the writer's
// long-standing formula (its sine and cosine are of 45 radians, which puts it where
// the reports have always had it).
void PDFPrinter::DrawWatermark() {
    // Changes the current font and text colour and does not restore them, so text drawn afterwards
    // keeps them unless the caller sets them again.
    PDFSetFont(0, 50, 2);
    PDFSetTextColor(255, 192, 203);
    // The width is in points, measured with the font just set, because the empty name means the
    // current font.
    const double w = PDFGetStringWidth(watermarkText, QString(), 50);
    // sin(45) is about 0.851 and cos(45) about 0.525. With a width of 300, y = (255.3 + 841.89) /
    // 2.15 = 510.3 on A4.
    const double y = (std::sin(45.0) * w + PDFGetPageHeight()) / 2.15;
    const double x = (PDFGetPageWidth() - std::cos(45.0) * w) / 2.75;
    DrawRotatedText(x, y, watermarkText, 45);
}

void PDFPrinter::DrawRotatedText(double x, double y, const QString& text, double angle) {
    // PDFSetRotation stores the negated angle. Resetting it to 0 afterwards stops later text from
    // being turned.
    PDFSetRotation(angle);
    PDFTextOut(text, x, y);
    PDFSetRotation(0);
}
