#pragma once
// The PDF document writer: one object writes one PDF 1.3 file, uncompressed, with
// the standard Type1 fonts measured from AFM files, text, lines and shapes, cells,
// links and JPEG images. Positions are user units from the top-left corner of the
// page, y downward. The file is written under a temporary name and only takes its
// own name when PDFEndDoc completes it, so a failed document never replaces an
// older file.
//
// Bad codes given to a setter are told to the operator (error icon, title ending in
// "Vellumor 4.0") and replaced by a default; every other failure throws OrvalisError.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "pdf/afm_metrics.h"
#include "pdf/jpeg_info.h"

class ReplacingFile;

class PDFPrinter {
  public:
    PDFPrinter();
    ~PDFPrinter();
    PDFPrinter(const PDFPrinter&) = delete;
    PDFPrinter& operator=(const PDFPrinter&) = delete;

    // ---- Document
    void PDFBeginDoc();
    void PDFNewPage();
    void PDFEndPage();
    void PDFEndDoc();

    // ---- Document, page and viewer settings
    void PDFPathConfiguration(const QString& sPathConfig);
    void PDFSetViewerPreferences(qint32 pViewerPref);
    void PDFFiligran(const QString& sFiligran);
    void PDFSetZoomMode(qint32 pZoomMode);
    std::optional<qint32> PDFGetZoomMode() const { return zoomMode; }
    void PDFUseThumbs(bool on) { miniaturesOn = on; }
    void PDFUseOutlines(bool boOutlines) { outlinesOn = boOutlines; }
    void PDFSetLayoutMode(qint32 pLayoutMode);
    std::optional<qint32> PDFGetLayoutMode() const { return layoutMode; }
    void PDFSetUnit(qint32 unitCode);
    QString PDFGetUnit() const;
    void PDFOrientation(qint32 orientation);
    void PDFFormatPage(qint32 formatCode);
    void PDFFormatPage(double widthPt, double heightPt);
    int PDFPageNumber() const { return pageCount; }
    int PDFNbPage() const { return nbPage; }
    void PDFProducer(const QString& s) { producer = s; }
    void PDFSubject(const QString& s) { subject = s; }
    void PDFKeywords(const QString& s) { keywords = s; }
    void PDFCreator(const QString& s) { creator = s; }
    void PDFAuthor(const QString& s) { author = s; }
    void PDFTitle(const QString& s) { title = s; }
    void PDFfileName(const QString& path);
    QString PDFGetFileName() const { return fileName; }
    void PDFConfirm(bool boConfirm) { confirmOn = boConfirm; }
    void PDFView(bool boView) { viewOn = boView; }
    void PDFPageHeight(double in_PageHeight);
    void PDFPageWidth(double in_PageWidth);
    double PDFGetPageHeight() const;
    double PDFGetPageWidth() const;
    void PDFSetLeftMargin(double in_left);
    void PDFSetRightMargin(double in_right);
    void PDFSetTopMargin(double in_top);
    void PDFSetBottomMargin(double in_bottom);
    void PDFSetCellMargin(double in_cell);
    double PDFGetLeftMargin() const { return leftMargin; }
    double PDFGetRightMargin() const { return rightMargin; }
    double PDFGetTopMargin() const { return topMargin; }
    double PDFGetBottomMargin() const { return bottomMargin; }
    double PDFGetCellMargin() const { return cellMargin; }
    void PDFSetMargins(int in_left, int in_top, int in_right = -1, int in_bottom = -1);
    int PDFGetX() const;
    int PDFGetY() const;

    // ---- Defaults and font metrics
    void PDFInit();
    void PDFLoadAfm(const QString& sPathAFM);
    QStringList FontNames() const { return fontNames; }
    // Width in points of the text in the font (empty name: the current font) at the size.
    double PDFGetStringWidth(const QString& text, const QString& fontName, int in_FSize);
    void PDFSetBookmark(const QString& bookmarkTitle, int iLevel, double y = -1);

    // ---- Text
    void PDFSetFont(qint32 str_Fontname, int in_FontSize, qint32 str_Style);
    QString CurrentFont() const { return currentFont; }
    void PDFTextOut(const QString& str_Text, double x, double y);
    double PDFTextHeight() const;
    void PDFSetRotation(double pAngle) { rotation = -pAngle; }
    // Colours: a number blue * 65536 + green * 256 + red, an HTML text "#RRGGBB",
    // or the three parts.
    void PDFSetTextColor(qint64 gColor);
    void PDFSetTextColor(const QString& gColor);
    void PDFSetTextColor(int red, int green, int blue);
    QString PDFGetTextColor() const { return textColor; }

    // ---- Lines, shapes and colours
    void PDFSetLineStyle(qint32 pLineStyle);
    void PDFSetLineWidth(double pLineWidth) { lineWidth = pLineWidth; }
    void PDFSetDrawMode(qint32 pDrawMode);
    void PDFSetLineColor(qint64 gColor);
    void PDFSetLineColor(const QString& gColor);
    void PDFSetLineColor(int red, int green, int blue);
    void PDFSetDrawColor(qint64 gColor);
    void PDFSetDrawColor(const QString& gColor);
    void PDFSetDrawColor(int red, int green, int blue);
    QString PDFGetLineColor() const { return lineColor; }
    QString PDFGetDrawColor() const { return drawColor; }
    void PDFDrawLine(double x1, double y1, double x2, double y2);
    void PDFDrawLineHor(double x, double y, double W);
    void PDFDrawLineVer(double x, double y, double h);
    void PDFDrawRectangle(double x, double y, double W, double h, const QString& URLLink = QString());
    void PDFDrawEllipse(double x, double y, double rx, double ry, const QString& URLLink = QString());
    void PDFDrawPolygon(const std::vector<double>& pParam);

    // ---- Cells and links
    void PDFSetAlignement(qint32 gAlignement);
    QString PDFGetAlignement() const;
    void PDFSetBorder(qint32 gBorder);
    void PDFSetFill(bool bFill) { fillOn = bFill; }
    void PDFCell(const QString& str_Text, double x, double y, double W, double h);
    void PDFLink(double x, double y, const QString& str_Text, const QString& str_Link);

    // ---- JPEG images
    double PDFImageWidth(const QString& pFileName);
    double PDFImageHeight(const QString& pFileName);
    // A W or h of 0 is computed from the picture and handed back.
    void PDFImage(const QString& pFileName, double x, double y, double& W, double& h,
                  const QString& URLLink = QString());

    // The two-decimal (or n-decimal) form of a number in the file: "1234.57", "-2.00".
    static QString FormatNumber(double value, int decimals);
    // Text as a PDF literal string body: Windows-1252, with "\", "(" and ")" escaped
    // and NUL, CR and LF dropped.
    static QByteArray EscapeText(const QString& text);

  private:
    struct PageLink {
        double x, y, w, h;  // points, y from the bottom of the page
        QString target;
    };
    struct Bookmark {
        QString title;
        int level = 0;
        double y = 0;
        int page = 1;
        int parent = -1, prev = -1, next = -1, first = -1, last = -1;
    };

    // Output and bookkeeping (pdf_document.cpp)
    static void AppendLine(QByteArray& buffer, const QString& text);
    static void AppendLine(QByteArray& buffer, const QByteArray& bytes);
    void WriteRaw(const QByteArray& bytes);
    // Writes objectBuffer as object `number` (its "obj" line `markerBytes` into the write).
    void WriteObject(int number, int markerBytes = 0);
    int BeginObject();
    void WriteHeader();
    void WriteInfo();
    void BeginContent(int number);
    void EndContent();
    void WriteFonts();
    void WriteFont(const QString& subtype, const QString& baseFont, const QString& encoding);
    void WritePages();
    void WriteResources();
    void WritePage(int page);
    void WriteCatalog();
    void WriteXrefTrailer();
    void WriteImageObject(int index);
    void WriteOutlines();
    double PageHeightAt(int index) const;
    double CurrentPageHeight() const { return PageHeightAt(formatIndex); }
    void GrowFormats();
    QString Point(double x, double y) const;  // "X Y" of a user-unit point, in points

    // Settings helpers (pdf_settings.cpp)
    void DrawWatermark();
    void DrawRotatedText(double x, double y, const QString& text, double angle);
    void SetFormatEntry(double widthPt, double heightPt);

    // Metrics (pdf_fonts.cpp)
    const Afm::WidthTable& WidthsOf(const QString& fontName);
    int FontNumber() const;

    // Text and colours (pdf_text.cpp)
    void WriteRotation(double angle, double x, double y);
    QString BuildUnderline(bool cellPath, const QString& text, double xp, double yp);
    void ParseHtmlColor(const QString& html, int& red, int& green, int& blue);
    static QString BuildColorOperator(int red, int green, int blue, const QString& kind);
    QString ColorFromNumber(qint64 number, const QString& kind);
    QString ColorFromHtml(const QString& html, const QString& kind);

    // Shapes (pdf_shapes.cpp)
    QString BuildDashPattern(qint32 code);
    QString BuildCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) const;
    void WriteMoveTo(double x, double y);
    void WriteLineTo(double x, double y);
    void WriteShapeColors();
    void FillFromLineColor();

    // Cells and links (pdf_cells.cpp)
    void WriteCellLine(const QString& text, double x, double y, double W, double h);
    void RecordLink(double x, double y, double w, double h, const QString& target);
    void PlaceShapeLink(const QString& link, const QString& kind, double x, double y);

    // Images (pdf_images.cpp)
    bool CheckImageName(const QString& pFileName);
    bool LoadImage(const QString& pFileName, JpegInfo& info);
    void ImageMessage(const QString& reason);

    // ---- Output
    std::unique_ptr<ReplacingFile> output;
    QString outputError;
    QByteArray objectBuffer;
    QByteArray pageContent;
    int objectCount = 0;
    qint64 byteOffset = 0;
    std::vector<qint64> xrefOffsets;  // by object number; entry 0 unused

    // ---- Pages
    int pageCount = 0;
    int nbPage = -1;
    int formatIndex = 1;
    std::vector<double> pageWidths;  // 1-based through formatIndex
    std::vector<double> pageHeights;
    std::vector<int> pageObjects;
    std::vector<std::vector<PageLink>> pageLinks;  // by page - 1
    int pagesObject = 0;
    int resourcesObject = 0;
    int catalogObject = 0;

    // ---- Resources
    QStringList fontNames;
    std::vector<int> fontObjects;
    QHash<QString, Afm::WidthTable> widthCache;  // by AFM path
    int imageCount = 0;
    std::vector<JpegInfo> imageTable;
    double lastImageWidth = 0;
    double lastImageHeight = 0;
    std::vector<Bookmark> bookmarks;
    int outlineRoot = 0;

    // ---- Settings
    QString afmFolder;
    QString fileName;
    QString outputPath;
    QString title, author, creator, keywords, subject, producer;
    QString watermarkText;
    bool confirmOn = false;
    bool viewOn = false;
    bool miniaturesOn = false;
    bool outlinesOn = false;
    bool viewerPrefsSet = false;
    bool watermarkOn = false;
    std::optional<qint32> zoomMode;
    std::optional<qint32> layoutMode;
    qint32 viewerPrefs = 0;
    double scale = 72.0 / 2.54;
    int leftMargin = 1, topMargin = 1, rightMargin = 1, bottomMargin = 1;
    int cellMargin = 3;
    double curX = 1, curY = 1;

    // ---- Text
    QString currentFont;
    int fontSize = 0;
    bool italicOn = false;
    bool boldOn = false;
    bool underlineOn = false;
    QString textColor = QStringLiteral("0 g");
    double rotation = 0;

    // ---- Lines and shapes
    QString lineColor = QStringLiteral("0 G");
    QString drawColor = QStringLiteral("0 g");
    QString lineStyle;
    double lineWidth = 0.567;
    QString drawMode;

    // ---- Cells and links
    QString alignment;
    QString border;
    bool fillOn = false;
    double wordSpacing = 0;
    QString linkText;
    QString linkShape;
    qint32 linkBoxWidth = 0;
    bool imageLinkOn = false;
    int linkCount = 0;
};
