// The file itself: header, objects, page tree, resources, pages, catalog,
// cross-reference table and trailer, with the byte offset of every object.
#include <algorithm>
#include <cerrno>

#include "pdf/pdf_printer.h"
#include "pdf/pdf_viewer.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/replacing_file.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

namespace {
const QByteArray kObjBegin = QByteArrayLiteral("%DEBUT_OBJ/%");
const QByteArray kObjEnd = QByteArrayLiteral("%FIN_OBJ/%");
// "%DEBUT_OBJ/%" is 12 bytes plus CR LF; WriteObject adds this so the recorded offset points at "N
// 0 obj" instead of the marker.
constexpr int kObjBeginBytes = 14;  // the marker line and its CR LF

QString N(qint64 v) { return QString::number(v); }
}  // namespace

PDFPrinter::PDFPrinter() { PDFInit(); }

// An unfinished document is dropped with its temporary file; an older file of
// the same name stays as it was.
PDFPrinter::~PDFPrinter() = default;

// ---- Helpers ---------------------------------------------------------------------

void PDFPrinter::AppendLine(QByteArray& buffer, const QString& text) {
    // Text is encoded in Windows-1252, which matches the WinAnsiEncoding declared for every font.
    // Every line ends in CR LF.
    buffer += TextFile::EncodeCp1252(text);
    buffer += "\r\n";
}

void PDFPrinter::AppendLine(QByteArray& buffer, const QByteArray& bytes) {
    buffer += bytes;
    buffer += "\r\n";
}

QString PDFPrinter::FormatNumber(double value, int decimals) {
    return Vb::Format(value, QStringLiteral("0.") + QString(decimals, '0'));
}

// Drops NUL, CR and LF, and backslash-escapes the characters that have meaning inside a PDF
// literal string: a(b) becomes a\(b\).
QByteArray PDFPrinter::EscapeText(const QString& text) {
    const QByteArray bytes = TextFile::EncodeCp1252(text);
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        if (c == '\0' || c == '\r' || c == '\n') continue;
        if (c == '\\' || c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out;
}

void PDFPrinter::WriteRaw(const QByteArray& bytes) {
    if (!output) {
        throw OrvalisError(kErrPathNotFound,
                           outputError.isEmpty() ? QStringLiteral("No output file was given") : outputError);
    }
    // errno is cleared so that any value left after a failed write comes from this write.
    errno = 0;
    if (output->write(bytes) != bytes.size()) {
        throw OrvalisError(
            kErrDeviceIO, QStringLiteral("Cannot write %1: %2").arg(fileName, TextFile::WriteError(*output)));
    }
    // byteOffset counts every byte written so far and supplies the object offsets for the
    // cross-reference table.
    byteOffset += bytes.size();
}

// Object numbers come from this counter alone, so the order of calls fixes every number the file
// refers to.
int PDFPrinter::BeginObject() {
    objectBuffer.clear();
    return ++objectCount;
}

void PDFPrinter::WriteObject(int number, int markerBytes) {
    if (static_cast<int>(xrefOffsets.size()) <= number) xrefOffsets.resize(number + 1, 0);
    // Records where the object starts before writing it; markerBytes skips a marker line placed
    // ahead of the object header.
    xrefOffsets[number] = byteOffset + markerBytes;
    objectBuffer += "\r\n";
    WriteRaw(objectBuffer);
}

double PDFPrinter::PageHeightAt(int index) const {
    // A page without an entry of its own keeps the last one given.
    const size_t i = std::min<size_t>(static_cast<size_t>(std::max(index, 1)), pageHeights.size()) - 1;
    return pageHeights.at(i);
}

void PDFPrinter::GrowFormats() {
    if (static_cast<int>(pageWidths.size()) < formatIndex) {
        pageWidths.resize(formatIndex, 0);
        pageHeights.resize(formatIndex, 0);
    }
}

QString PDFPrinter::Point(double x, double y) const {
    // Converts to points and flips y, because PDF measures from the page bottom while callers
    // measure down from the top.
    return FormatNumber(x * scale, 2) + ' ' + FormatNumber(CurrentPageHeight() - y * scale, 2);
}

// ---- Document members ------------------------------------------------------------

void PDFPrinter::PDFBeginDoc() {
    pageCount = 1;
    imageCount = 0;
    objectCount = 0;
    byteOffset = 0;
    nbPage = 1;
    // Entry 0 is the cross-reference table's free entry. Info becomes object 1 and the first
    // content stream object 2, with its length in object 3.
    xrefOffsets.assign(1, 0);
    pageObjects.clear();
    pageLinks.clear();
    fontObjects.clear();
    imageTable.clear();
    objectBuffer.clear();
    WriteHeader();
    WriteInfo();
    BeginContent(BeginObject());
}

void PDFPrinter::PDFNewPage() {
    curX = leftMargin;
    curY = topMargin;
    linkCount = 0;
    ++pageCount;

    // The open content object is the last one numbered. Its length is taken before endstream is
    // added, because only the stream bytes count.
    const int content = objectCount;
    const qsizetype length = pageContent.size();
    objectBuffer += pageContent;
    pageContent.clear();
    AppendLine(objectBuffer, QByteArrayLiteral("endstream"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    AppendLine(objectBuffer, kObjEnd);
    WriteObject(content);

    // This number is content + 1, which the content's /Length reference written by BeginContent
    // expects. So nothing may be numbered between the two.
    const int lengthObject = BeginObject();
    AppendLine(objectBuffer, kObjBegin);
    AppendLine(objectBuffer, N(lengthObject) + " 0 obj");
    AppendLine(objectBuffer, N(length));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    AppendLine(objectBuffer, kObjEnd);
    WriteObject(lengthObject, kObjBeginBytes);

    // Page p's content ends up as object 2p: page 1 is 2, page 2 is 4, as WritePage assumes.
    BeginContent(BeginObject());
    AppendLine(pageContent, kObjBegin);
    if (watermarkOn) DrawWatermark();
}

void PDFPrinter::PDFEndPage() {
    // Starts a new format entry. A page without its own size copies the previous one's.
    ++formatIndex;
    GrowFormats();
    if (pageWidths[formatIndex - 1] == 0) {
        pageWidths[formatIndex - 1] = pageWidths[formatIndex - 2];
        pageHeights[formatIndex - 1] = pageHeights[formatIndex - 2];
    }
    if (watermarkOn) DrawWatermark();
}

void PDFPrinter::PDFEndDoc() {
    // The last open content stream is closed first. Then objects are numbered in the order the
    // reference arithmetic in WritePages and WriteResources relies on: fonts, page tree,
    // resources, images, pages, outlines, catalog.
    if (watermarkOn) DrawWatermark();
    EndContent();
    WriteFonts();
    WritePages();
    WriteResources();
    for (int i = 1; i <= imageCount; ++i) WriteImageObject(i);
    for (int i = 1; i <= pageCount; ++i) WritePage(i);
    if (!bookmarks.empty()) WriteOutlines();
    WriteCatalog();
    WriteXrefTrailer();
    WriteRaw(QByteArrayLiteral("%%EOF\r\n"));
    QString why;
    errno = 0;
    // The expected byte count goes with the commit. output is released either way, so a later
    // write reports that there is no output file.
    if (!TextFile::CommitComplete(*output, byteOffset, &why)) {
        output.reset();
        throw OrvalisError(kErrDeviceIO, QStringLiteral("Cannot save %1: %2").arg(fileName, why));
    }
    output.reset();

    if (confirmOn) {
        MsgBox(QStringLiteral("Fichier PDF généré."), Vb::vbOKOnly,
               QStringLiteral("Génération du Fichier PDF - Vellumor 4.0"));
    }
    if (viewOn) PdfViewer::Open(outputPath);
}

// ---- The parts of the file ---------------------------------------------------------

void PDFPrinter::WriteHeader() {
    objectCount = 0;
    xrefOffsets[0] = 0;
    WriteRaw(QByteArrayLiteral("%PDF-1.3\r\n"));
}

void PDFPrinter::WriteInfo() {
    const int number = BeginObject();
    // PDF date form, prefixed with D: in the entry below, for example D:20240131093000 for
    // 09:30:00 on 31 January 2024.
    const QString date = AppClock().Now().toString(QStringLiteral("yyyyMMddHHmmss"));
    AppendLine(objectBuffer, N(number) + " 0 obj");
    AppendLine(objectBuffer, QByteArrayLiteral("<<"));
    AppendLine(objectBuffer, "/Producer (" + EscapeText(producer) + ")");
    AppendLine(objectBuffer, "/Author (" + EscapeText(author) + ")");
    AppendLine(objectBuffer, "/CreationDate (D:" + date.toLatin1() + ")");
    AppendLine(objectBuffer, "/Creator (" + EscapeText(creator) + ")");
    AppendLine(objectBuffer, "/Keywords (" + EscapeText(keywords) + ")");
    AppendLine(objectBuffer, "/Subject (" + EscapeText(subject) + ")");
    AppendLine(objectBuffer, "/Title (" + EscapeText(title) + ")");
    AppendLine(objectBuffer, QByteArrayLiteral("/ModDate ()"));
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(number);
}

// Opens the stream of a page's content object; it is written when the page ends.
void PDFPrinter::BeginContent(int number) {
    objectBuffer.clear();
    AppendLine(objectBuffer, N(number) + " 0 obj");
    // Refers ahead to object number + 1, which the end of the page fills with the stream length.
    AppendLine(objectBuffer, "<< /Length " + N(number + 1) + " 0 R");
    AppendLine(objectBuffer, QByteArrayLiteral(" >>"));
    AppendLine(objectBuffer, QByteArrayLiteral("stream"));
    pageContent.clear();
}

void PDFPrinter::EndContent() {
    const int content = objectCount;
    const qsizetype length = pageContent.size();
    objectBuffer += pageContent;
    AppendLine(objectBuffer, QByteArrayLiteral("endstream"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(content);

    const int lengthObject = BeginObject();
    AppendLine(objectBuffer, N(lengthObject) + " 0 obj");
    AppendLine(objectBuffer, N(length));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(lengthObject);
}

void PDFPrinter::WriteFonts() {
    // Every font is declared Type1 with WinAnsiEncoding; its resource name /Fn follows its place
    // in fontObjects.
    for (const QString& name : fontNames)
        WriteFont(QStringLiteral("Type1"), name, QStringLiteral("WinAnsiEncoding"));
}

void PDFPrinter::WriteFont(const QString& subtype, const QString& baseFont, const QString& encoding) {
    const int number = BeginObject();
    fontObjects.push_back(number);
    AppendLine(objectBuffer, N(number) + " 0 obj");
    AppendLine(objectBuffer, QByteArrayLiteral("<< /Type /Font"));
    AppendLine(objectBuffer, "/Subtype /" + subtype);
    AppendLine(objectBuffer, "/Name /F" + N(static_cast<qint64>(fontObjects.size())));
    AppendLine(objectBuffer, "/BaseFont /" + baseFont);
    AppendLine(objectBuffer, "/Encoding /" + encoding);
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(number);
}

void PDFPrinter::WritePages() {
    pagesObject = BeginObject();
    AppendLine(objectBuffer, kObjBegin);
    AppendLine(objectBuffer, N(pagesObject) + " 0 obj");
    AppendLine(objectBuffer, QByteArrayLiteral("<< /Type /Pages"));
    AppendLine(objectBuffer, QByteArrayLiteral("/Kids ["));
    // Resources, the images and the pages follow in that order.
    for (int i = 1; i <= pageCount; ++i)
        AppendLine(objectBuffer, N(pagesObject + 1 + imageCount + i) + " 0 R");
    AppendLine(objectBuffer, QByteArrayLiteral("]"));
    AppendLine(objectBuffer, "/Count " + N(pageCount));
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(pagesObject, kObjBeginBytes);
    nbPage = pageCount;
    // Gives every page a link list, so WritePage can index pageLinks for each page even if no link
    // was recorded on it.
    pageLinks.resize(pageCount);
}

void PDFPrinter::WriteResources() {
    resourcesObject = BeginObject();
    AppendLine(objectBuffer, N(resourcesObject) + " 0 obj");
    AppendLine(objectBuffer, QByteArrayLiteral("<< /ProcSet [ /PDF /Text /ImageC]"));
    AppendLine(objectBuffer, QByteArrayLiteral("/XObject << "));
    for (int c = 1; c <= imageCount; ++c)
        AppendLine(objectBuffer, "/ImgJPEG" + N(c) + " " + N(resourcesObject + c) + " 0 R");
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("/Font << "));
    for (size_t j = 0; j < fontObjects.size(); ++j)
        AppendLine(objectBuffer, "/F" + N(static_cast<qint64>(j + 1)) + " " + N(fontObjects[j]) + " 0 R ");
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(resourcesObject);
}

void PDFPrinter::WritePage(int page) {
    const int number = BeginObject();
    pageObjects.push_back(number);
    // Pages beyond the last format entry use the last size.
    const size_t entry = std::min<size_t>(page, pageWidths.size()) - 1;
    AppendLine(objectBuffer, N(number) + " 0 obj");
    AppendLine(objectBuffer, QByteArrayLiteral("<< /Type /Page"));
    AppendLine(objectBuffer, "/Parent " + N(pagesObject) + " 0 R");
    AppendLine(objectBuffer,
               "/MediaBox [ 0 0 " + Vb::Str(pageWidths[entry]) + " " + Vb::Str(pageHeights[entry]) + "]");
    AppendLine(objectBuffer, "/Resources " + N(resourcesObject) + " 0 R");
    const auto& links = pageLinks[page - 1];
    if (!links.empty()) {
        QByteArray annots = "/Annots [";
        for (const PageLink& l : links) {
            // The link's y is already its top in page coordinates, so the rectangle runs down to y
            // - h.
            annots += "<</Type /Annot /Subtype /Link /Rect [" +
                      TextFile::EncodeCp1252(Vb::Str(l.x) + " " + Vb::Str(l.y) + " " + Vb::Str(l.x + l.w) +
                                             " " + Vb::Str(l.y - l.h)) +
                      "] /Border [0 0 0] ";
            // A link without a target has no action.
            if (l.target.isEmpty())
                annots += ">>\r\n";
            else
                annots += "/A <</S /URI /URI (" + EscapeText(l.target) + ")>>>>\r\n";
        }
        annots += "]";
        AppendLine(objectBuffer, annots);
    }
    // The content object of page p is object 2p (see PDFNewPage).
    AppendLine(objectBuffer, "/Contents " + N(2 * page) + " 0 R");
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    AppendLine(objectBuffer, kObjEnd);
    WriteObject(number);
}

void PDFPrinter::WriteCatalog() {
    catalogObject = BeginObject();
    const QString first = N(pageObjects.front());
    AppendLine(objectBuffer, N(catalogObject) + " 0 obj");
    AppendLine(objectBuffer, QByteArrayLiteral("<<"));
    AppendLine(objectBuffer, QByteArrayLiteral("/Type /Catalog"));
    AppendLine(objectBuffer, "/Pages " + N(pagesObject) + " 0 R");
    // 0 fits the page, 1 fits the width, 2 shows actual size, and any other value is a percentage:
    // 150 gives /XYZ null null 1.50.
    const qint32 zoom = zoomMode.value_or(0);
    if (zoom == 0)
        AppendLine(objectBuffer, "/OpenAction [" + first + " 0 R /Fit]");
    else if (zoom == 1)
        AppendLine(objectBuffer, "/OpenAction [" + first + " 0 R /FitH null]");
    else if (zoom == 2)
        AppendLine(objectBuffer, "/OpenAction [" + first + " 0 R /XYZ null null 1]");
    else
        AppendLine(objectBuffer,
                   "/OpenAction [" + first + " 0 R /XYZ null null " + FormatNumber(zoom / 100.0, 2) + "]");
    static const char* const kLayouts[] = {"/PageLayout /SinglePage", "/PageLayout /OneColumn",
                                           "/PageLayout /TwoColumnLeft"};
    const qint32 layout = layoutMode.value_or(0);
    // A layout outside 0..2 writes no entry.
    if (layout >= 0 && layout <= 2) AppendLine(objectBuffer, QByteArray(kLayouts[layout]));
    if (miniaturesOn) AppendLine(objectBuffer, QByteArrayLiteral("/PageMode /UseThumbs"));
    if (outlinesOn) {
        // An outline reference only when there is an outline tree to point at.
        if (!bookmarks.empty()) AppendLine(objectBuffer, "/Outlines " + N(outlineRoot) + " 0 R");
        AppendLine(objectBuffer, QByteArrayLiteral("/PageMode /UseOutlines"));
    }
    if (viewerPrefsSet) {
        // Each decimal digit of viewerPrefs enables one entry, in the table's order: 26 gives
        // HideMenubar and DisplayDocTitle.
        const QString digits = N(viewerPrefs);
        AppendLine(objectBuffer, QByteArrayLiteral("/ViewerPreferences<<"));
        static const struct {
            char digit;
            const char* entry;
        } kPrefs[] = {{'2', "/HideMenubar true"},  {'1', "/HideToolbar true"},
                      {'3', "/HideWindowUI true"}, {'6', "/DisplayDocTitle true"},
                      {'5', "/CenterWindow true"}, {'4', "/FitWindow true"}};
        for (const auto& p : kPrefs)
            if (digits.contains(QLatin1Char(p.digit))) AppendLine(objectBuffer, QByteArray(p.entry));
        AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    }
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(catalogObject);
}

void PDFPrinter::WriteXrefTrailer() {
    const qint64 xrefAt = byteOffset;
    // The catalog is the last object, so its number + 1 covers every entry.
    const int size = catalogObject + 1;
    objectBuffer.clear();
    AppendLine(objectBuffer, QByteArrayLiteral("xref"));
    AppendLine(objectBuffer, "0 " + N(size));
    AppendLine(objectBuffer, QByteArrayLiteral("0000000000 65535 f"));
    for (int k = 1; k <= catalogObject; ++k)
        AppendLine(objectBuffer, QString::number(xrefOffsets[k]).rightJustified(10, '0') + " 00000 n");
    AppendLine(objectBuffer, QByteArrayLiteral("trailer"));
    AppendLine(objectBuffer, "<< /Size " + N(size));
    AppendLine(objectBuffer, "/Root " + N(catalogObject) + " 0 R");
    // Info is always object 1, because WriteInfo numbers the first object after the header.
    AppendLine(objectBuffer, QByteArrayLiteral("/Info 1 0 R"));
    AppendLine(objectBuffer, QByteArrayLiteral(">>"));
    AppendLine(objectBuffer, QByteArrayLiteral("startxref"));
    AppendLine(objectBuffer, N(xrefAt));
    objectBuffer += "\r\n";
    WriteRaw(objectBuffer);
}
