// Starting state, the font list from the AFM folder, text widths, bookmarks.
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/globals.h"
#include "pdf/pdf_printer.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

// Resets the writer to its starting state before a document. The font list is reloaded only when
// the AFM folder exists as a directory, so a missing folder keeps whatever list was loaded before.
// Everything else is reset unconditionally: objects, pages, links, colours, margins, the single A4
// page format and the document info strings.
void PDFPrinter::PDFInit() {
    if (afmFolder.isEmpty()) afmFolder = gsAppPath;
    // The program folder normally holds no metrics; a report names its own folder.
    if (QFileInfo(afmFolder).isDir()) PDFLoadAfm(afmFolder);
    // One placeholder entry is kept so that object number k can index xrefOffsets[k] directly.
    xrefOffsets.assign(1, 0);
    pageObjects.clear();
    pageLinks.clear();
    fontObjects.clear();
    // About 28.35 points per user unit, so positions are in centimetres until PDFSetUnit changes
    // it.
    scale = 72 / 2.54;
    formatIndex = 1;
    linkCount = 0;
    underlineOn = italicOn = boldOn = false;
    // With the centimetre scale this is CInt(28.3465 / 28.35) = CInt(0.99988) = 1, a margin of one
    // unit.
    const int defaultMargin = Vb::CInt(scale / 28.35);
    // Passing -1 for right and bottom makes them copy the left and top values.
    PDFSetMargins(defaultMargin, defaultMargin, -1, -1);
    // 1 / 10.0 * 28.3465 = 2.83 rounds to 3, the same value as the member's default.
    cellMargin = Vb::CInt(defaultMargin / 10.0 * scale);
    curX = leftMargin;
    curY = topMargin;
    lineWidth = 0.567;
    objectBuffer.clear();
    pageContent.clear();
    lineColor = QStringLiteral("0 G");
    drawColor = QStringLiteral("0 g");
    textColor = QStringLiteral("0 g");
    // Slot 0 is format index 1, the A4 size in points.
    pageWidths.assign(1, 595.28);
    pageHeights.assign(1, 841.89);
    producer.clear();
    author.clear();
    creator.clear();
    keywords.clear();
    subject.clear();
}

// Replaces the font list with the names of the .afm files in the folder, without the extension. A
// missing or empty path throws. A folder with no .afm file returns early and leaves both the list
// and afmFolder as they were.
void PDFPrinter::PDFLoadAfm(const QString& sPathAFM) {
    const QDir dir(sPathAFM);
    if (sPathAFM.isEmpty() || !dir.exists())
        throw OrvalisError(kErrPathNotFound, QStringLiteral("Path not found: %1").arg(sPathAFM));
    // Sorted by name, so the font numbers do not depend on the file system.
    QStringList names = dir.entryList(QDir::Files, QDir::NoSort);
    // Sorting is case-sensitive by code unit, so "Zapf" comes before "arial"; FontNumber relies on
    // this order.
    std::sort(names.begin(), names.end());
    QStringList taken;
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".afm"), Qt::CaseInsensitive)) taken << name.chopped(4);
    // Leaves the previous font list in place, so a folder without metrics never empties it.
    if (taken.isEmpty()) return;
    fontNames = taken;
    afmFolder = sPathAFM;
}

// The cache key is the full AFM path, so the same font name in two folders gets two entries. A
// file that cannot be read throws rather than giving zero widths.
const Afm::WidthTable& PDFPrinter::WidthsOf(const QString& fontName) {
    const QString path = QDir(afmFolder).filePath(fontName + QStringLiteral(".afm"));
    auto it = widthCache.constFind(path);
    if (it != widthCache.constEnd()) return *it;
    Afm::WidthTable widths;
    if (!Afm::Widths(path, widths))
        throw OrvalisError(kErrFileNotFound, QStringLiteral("Font metrics not found: %1").arg(path));
    return *widthCache.insert(path, widths);
}

// The AFM widths are in thousandths of the font size. For example, three characters of width 500
// at size 10 give 1500 * 10 / 1000 = 15 points. Empty text gives 0.
double PDFPrinter::PDFGetStringWidth(const QString& text, const QString& fontName, int in_FSize) {
    const Afm::WidthTable& widths = WidthsOf(fontName.isEmpty() ? currentFont : fontName);
    long sum = 0;
    // The cast makes bytes 128 to 255 index the upper half of the table instead of going negative.
    for (char c : TextFile::EncodeCp1252(text)) sum += widths[static_cast<unsigned char>(c)];
    return static_cast<double>(sum) * in_FSize / 1000;
}

// Fonts are numbered from 1 in the order of fontNames. An empty current font counts as font 1, and
// a name missing from the list gives 0, since indexOf returns -1.
int PDFPrinter::FontNumber() const {
    if (currentFont.isEmpty()) return 1;
    return static_cast<int>(fontNames.indexOf(currentFont)) + 1;
}

// A y of -1 takes the current position. The page is the one being written, so a bookmark set
// before the first page has page 0, which WriteOutlines clamps to 1.
void PDFPrinter::PDFSetBookmark(const QString& bookmarkTitle, int iLevel, double y) {
    Bookmark b;
    b.title = bookmarkTitle;
    b.level = iLevel;
    b.y = y == -1 ? curY : y;
    b.page = pageCount;
    bookmarks.push_back(b);
    // This only makes outlineRoot nonzero once a bookmark exists. WriteOutlines replaces it with
    // the real object number.
    outlineRoot = static_cast<int>(bookmarks.size());
}

// The first pass links the bookmarks into a tree by position, and the second writes one object per
// bookmark and then the outline root. With levels 0, 1, 1, 0, bookmark 0 gets first 1, last 2 and
// next 3, bookmark 1 gets next 2, and bookmark 2 gets prev 1.
void PDFPrinter::WriteOutlines() {
    const int count = static_cast<int>(bookmarks.size());
    std::vector<int> last;  // position of the last bookmark seen at each level
    int previousLevel = 0;
    for (int i = 0; i < count; ++i) {
        Bookmark& b = bookmarks[i];
        // A level may rise by one at a time; anything else is taken as the next level down.
        b.level = std::clamp(b.level, 0, static_cast<int>(last.size()));
        if (b.level > 0) {
            b.parent = last[b.level - 1];
            bookmarks[b.parent].last = i;
            if (b.level > previousLevel) bookmarks[b.parent].first = i;
        } else {
            // The value count makes ref() point at the object written right after all the
            // bookmarks, which is the root.
            b.parent = count;  // the outline root
        }
        // At i = 0, last is still empty, so last[b.level] would be out of range without the i > 0
        // check.
        if (b.level <= previousLevel && i > 0) {
            const int p = last[b.level];
            bookmarks[p].next = i;
            b.prev = p;
        }
        // Shrinking drops deeper levels, so a later sibling links to the right entry and not to a
        // stale child.
        last.resize(b.level + 1);
        last[b.level] = i;
        previousLevel = b.level;
    }

    const int n = objectCount + 1;
    // ref() assumes the bookmark objects get consecutive numbers from objectCount + 1, so bookmark
    // i is object n + i.
    auto ref = [n](int position) { return QString::number(n + position) + " 0 R"; };
    for (int i = 0; i < count; ++i) {
        const Bookmark& b = bookmarks[i];
        const int number = BeginObject();
        // Keeps the destination inside the pages actually written.
        const int page = std::clamp(b.page, 1, static_cast<int>(pageObjects.size()));
        AppendLine(objectBuffer, QString::number(number) + " 0 obj");
        AppendLine(objectBuffer, "<</Title (" + EscapeText(b.title) + ")");
        AppendLine(objectBuffer, "/Parent " + ref(b.parent));
        if (b.prev >= 0) AppendLine(objectBuffer, "/Prev " + ref(b.prev));
        if (b.next >= 0) AppendLine(objectBuffer, "/Next " + ref(b.next));
        if (b.first >= 0) AppendLine(objectBuffer, "/First " + ref(b.first));
        if (b.last >= 0) AppendLine(objectBuffer, "/Last " + ref(b.last));
        AppendLine(objectBuffer, "/Dest [" + QString::number(pageObjects[page - 1]) + " 0 R /XYZ 0 " +
                                     FormatNumber(PageHeightAt(page) - b.y * scale, 2) + " null]");
        AppendLine(objectBuffer, QByteArrayLiteral("/Count 0>>"));
        AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
        WriteObject(number);
    }
    outlineRoot = BeginObject();
    AppendLine(objectBuffer, QString::number(outlineRoot) + " 0 obj");
    AppendLine(objectBuffer, "<</Type /Outlines /First " + ref(0));
    // /Last is the last top-level bookmark.
    AppendLine(objectBuffer, "/Last " + ref(last.empty() ? 0 : last[0]) + ">>");
    AppendLine(objectBuffer, QByteArrayLiteral("endobj"));
    WriteObject(outlineRoot);
}
