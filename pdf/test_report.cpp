/*
 * Writes the one-page PDF report of a test. WritePDF configures a PDFPrinter with the file named
 * in lines[0] and fonts from the application folder, then begins the document. DrawPage then draws
 * the header rules, the logo, the double-framed title, the date and time, the test number, the
 * result lines and the page footer. Any std::exception is shown to the operator and logged, and
 * the function returns without making the remote copy. Only a report that was written is passed to
 * gRemoteCopy.
 */
#include "pdf/test_report.h"

#include <QFileInfo>

#include "core/globals.h"
#include "core/logs.h"
#include "core/system_file.h"
#include "pdf/pdf_printer.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"

namespace modPDFWriter {
namespace {

// Empty until SetRemoteCopy installs a function; while it is empty, no copy is made.
std::function<void(const QString&)> gRemoteCopy;

const QString kMakerWebAddress = QStringLiteral("www.brenmark.example");
const QString kRule = QStringLiteral("==================================");

// Page layout in points from the top-left corner.
constexpr double kLeft = 80;
constexpr double kRight = 530;
constexpr double kLineStep = 15;

void DrawPage(PDFPrinter& pdf, const QStringList& lines, short testNo) {
    pdf.PDFSetLineStyle(0);
    pdf.PDFSetLineWidth(1.0);
    pdf.PDFDrawLine(kLeft, 50, kRight, 50);

    QString logo = gsDataFolder + QStringLiteral("PDFlogo.jpg");
    // If the folder's own logo is missing, the common one is used; that second path is not
    // checked.
    if (!QFileInfo(logo).isFile()) logo = gsCommonDataPath + QStringLiteral("Logosml.jpg");
    double logoWidth = 350, logoHeight = 80;
    pdf.PDFImage(logo, kLeft, 60, logoWidth, logoHeight);
    pdf.PDFDrawLine(kLeft, 150, kRight, 150);

    pdf.PDFSetFont(2, 14, 2);
    pdf.PDFSetDrawColor(qint64{0xFFFFFF});
    pdf.PDFSetTextColor(qint64{0});
    pdf.PDFSetAlignement(0);
    pdf.PDFSetBorder(1);
    pdf.PDFSetFill(true);

    // Title frame, with an inner frame 3 points inside.
    for (double inset : {0.0, 3.0}) {
        // Inset 0 draws the outer box (80..530 by 165..240); inset 3 draws the inner box (83..527
        // by 168..237).
        const double l = kLeft + inset, r = kRight - inset, t = 165 + inset, b = 240 - inset;
        pdf.PDFDrawLine(l, t, r, t);
        pdf.PDFDrawLine(l, t, l, b);
        pdf.PDFDrawLine(r, t, r, b);
        pdf.PDFDrawLine(l, b, r, b);
    }

    pdf.PDFSetFont(0, 16, 2);
    pdf.PDFSetTextColor(qint64{0});
    pdf.PDFTextOut("Brenmark Conduvant " + Vb::Str(SysParamNum(kSp_TesterModel)) + " Test Report", 143, 188);
    pdf.PDFSetFont(0, 12, 0);
    pdf.PDFTextOut(QStringLiteral("(thermal property measurement per ASTM 5470)"), 175, 208);
    pdf.PDFTextOut(kMakerWebAddress, 245, 228);

    pdf.PDFSetFont(0, 12, 0);
    const QDateTime now = AppClock().Now();
    pdf.PDFTextOut(kRule, kLeft, 258);
    pdf.PDFTextOut("Date / Time = " + Vb::FormatDate(now, QStringLiteral("mm-dd-yyyy")) + " / " +
                       Vb::FormatDate(now, QStringLiteral("hh:nn:ss")),
                   kLeft, 268);
    pdf.PDFTextOut(kRule, kLeft, 278);
    // Test number 0 prints "Test #" with no number after it.
    pdf.PDFTextOut("Test #" + (testNo == 0 ? QString() : QString::number(testNo)), kLeft, 293);
    double y = 293;
    // lines[0] is the path, so printing starts at index 1, 15 points apart: lines[1] at 308,
    // lines[2] at 323. With no result lines, y stays at 293 and the data-file line lands at 318.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        y = 293 + kLineStep * static_cast<double>(i);
        pdf.PDFTextOut(lines[i], kLeft, y);
    }
    pdf.PDFTextOut("Data File = " + gsDataFilePath, kLeft, y + 25);
    pdf.PDFTextOut(kRule, kLeft, y + 40);

    pdf.PDFSetLineStyle(0);
    pdf.PDFSetLineWidth(1.0);
    pdf.PDFDrawLine(kLeft, 750, kRight, 750);
    pdf.PDFSetFont(0, 8, 1);
    pdf.PDFSetTextColor(qint64{0});
    // The label starts at the middle of the page (its width is taken at size 0).
    const QString label = "Page " + QString::number(pdf.PDFPageNumber());
    const double w = pdf.PDFGetStringWidth(label, QString(), 0);
    pdf.PDFTextOut(label, pdf.PDFGetPageWidth() / 2 - w, pdf.PDFGetPageHeight() - pdf.PDFTextHeight());
}

}  // namespace

void SetRemoteCopy(std::function<void(const QString&)> copy) { gRemoteCopy = std::move(copy); }

void WritePDF(const QStringList& lines, short testNo) {
    const QString path = lines.value(0);
    try {
        PDFPrinter pdf;
        pdf.PDFTitle(QStringLiteral("Test PDF File"));
        pdf.PDFfileName(path);
        pdf.PDFLoadAfm(gsAppPath + QStringLiteral("Fonts"));
        pdf.PDFConfirm(false);
        pdf.PDFView(false);
        pdf.PDFFiligran(QString());
        pdf.PDFSetViewerPreferences(21);
        pdf.PDFFormatPage(qint32{3});
        pdf.PDFOrientation(1);
        pdf.PDFSetUnit(0);
        pdf.PDFSetZoomMode(1);
        pdf.PDFSetLayoutMode(3);
        pdf.PDFUseOutlines(true);
        pdf.PDFUseThumbs(false);
        pdf.PDFBeginDoc();
        DrawPage(pdf, lines, testNo);
        pdf.PDFEndPage();
        pdf.PDFEndDoc();
    } catch (const std::exception& e) {
        // An OrvalisError gives its own description; any other exception falls back to what().
        const auto* err = dynamic_cast<const OrvalisError*>(&e);
        const QString description = err ? err->Description() : QString::fromLocal8Bit(e.what());
        // A continuous test goes on to its next result.
        MsgBoxAfterTick("Error in WritePDF: " + description + " for file " + path,
                        Vb::vbOKOnly | Vb::vbExclamation);
        modFileUtils::ErrorLog("Write PDF Error:" + description + " for file " + path);
        return;
    }
    // Reached only after PDFEndDoc returned without throwing.
    if (gRemoteCopy) gRemoteCopy(path);
}

}  // namespace modPDFWriter
