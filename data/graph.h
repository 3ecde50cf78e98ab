#pragma once
// The chart wrapper: the plotting code never styles the chart itself. clsGraph binds a
// chart control, resets it, applies one of five colour schemes, scales the axes to
// rounded ranges and adds series, tool tips, the legend and text annotations.
//
// The chart control is a model the wrapper fills (ChartModel) plus what only a drawn
// chart knows: the pixel positions of the axes after layout, the legend's size and the
// picture. The Qt Charts widget (data/forms/chart_widget.h) draws the model; tests bind
// a control of their own with fixed pixel positions.
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

// Colours are 0x00BBGGRR (red in the low byte), as everywhere on the main window.
namespace ChartColour {
// The 16-colour palette; a number outside 0 to 15 throws.
int Palette(int number);
// (NOT c) AND 0xFFFFFF.
constexpr int Complement(int c) { return ~c & 0xFFFFFF; }
// WCAG contrast ratio of two colours (1 to 21).
double Contrast(int a, int b);
}  // namespace ChartColour

// The control's axis numbers.
enum class ChartAxis { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Series kinds, tool kinds and styles as the chart control numbers them.
namespace ChartKind {
constexpr int kLine = 0;
constexpr int kBar = 1;
constexpr int kPoint = 4;
constexpr int kToolColorBand = 5;
constexpr int kToolColorLine = 6;
constexpr int kToolMarksTip = 8;
constexpr int kToolAnnotation = 10;
}  // namespace ChartKind

struct ChartAxisState {
    double min = 0;
    double max = 0;
    double increment = 0;
    int minorCount = 0;
    bool logarithmic = false;
    int lineColor = 0;
    int labelColor = 0;
    int titleColor = 0;
    bool ticksVisible = true;
    bool minorTicksVisible = true;
    int ticksColor = 0;
    bool gridVisible = false;
    int gridColor = 0;
    bool minorGridVisible = false;
    int minorGridColor = 0;
    QString labelFormat;  // the number pattern of the whole part ("#,##0"); the decimals follow the increment
    QString title;
    int titleFontSize = 7;
    int labelFontSize = 5;
};

struct ChartSeries {
    int kind = ChartKind::kLine;
    int color = 0;
    QString title;
    bool inLegend = false;
    int markerStyle = 0;  // 0 square, 1 circle, 2 triangle, 3 down triangle, 4 cross,
                          // 5 diagonal cross, 6 star, 7 diamond
    int markerSize = 1;   // half the marker's width, in pixels
    bool markersVisible = true;
    int lineStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash dot, 4 dash dot dot, 5 none
    QVector<QPointF> points;
};

struct ChartTool {
    int kind = 0;
    int series = -1;  // marks tip: the series it belongs to
    QString text;     // annotation
    double left = 0;
    double top = 0;
    int color = 0;
    int boxColor = 0;
    int fontSize = 7;
    bool underline = false;
    ChartAxis axis = ChartAxis::Left;  // colour line and band
    double value = 0;                  // colour line; band: low end
    double high = 0;                   // band: high end
};

struct ChartCanvasText {
    QString text;
    int x = 0;
    int y = 0;
    int fontSize = 7;
};

// Everything the wrapper sets on a chart.
struct ChartModel {
    QStringList header;
    int headerFontSize = 7;
    int titleColor = 0;
    int background = 0xFFFFFF;
    bool gradientVisible = false;
    int gradientStart = 0xFFFFFF;
    int gradientEnd = 0xFFFFFF;
    int backWallColor = 0xFFFFFF;
    bool backWallVisible = true;
    bool backWallTransparent = false;
    bool axesVisible = true;
    std::array<ChartAxisState, 4> axes;  // by ChartAxis
    bool legendVisible = true;
    int legendLeft = 0;
    int legendTop = 0;
    int legendColor = 0xFFFFFF;
    int legendFontSize = 7;
    QVector<ChartSeries> series;
    QVector<ChartTool> tools;
    QVector<ChartCanvasText> canvasTexts;  // gone at the next reset

    ChartAxisState& Axis(ChartAxis a) { return axes[static_cast<size_t>(a)]; }
    const ChartAxisState& Axis(ChartAxis a) const { return axes[static_cast<size_t>(a)]; }
};

// A chart the wrapper can draw on.
class ChartControl {
  public:
    virtual ~ChartControl() = default;
    ChartModel& Model() { return model_; }
    const ChartModel& Model() const { return model_; }
    // Lays the chart out now from the model: afterwards the axis positions hold.
    virtual void Refresh() = 0;
    // Pixel position of an axis line after the last layout: x of the left and right
    // axes, y of the top and bottom axes.
    virtual int AxisPosition(ChartAxis axis) const = 0;
    // The legend's width and height in pixels after the last layout.
    virtual QSize LegendSize() const = 0;
    virtual QSize CanvasSize() const = 0;
    // The chart as drawn now, saved in the format ("JPG", "BMP", "PNG"); false when
    // the file could not be written.
    virtual bool SaveImage(const QString& path, const char* format) = 0;

  private:
    ChartModel model_;
};

// The five colours of one scheme.
class clsColorScheme {
  public:
    void ComplementColorScheme();
    void SetColorScheme(int clrTitle, int clrAxisPen, int clrAxisLabel, int clrAxisTitle, int clrBkg);
    // The palette colours of the numbers (each taken modulo 16).
    void SetQBColorScheme(int clrTitle, int clrAxisPen, int clrAxisLabel, int clrAxisTitle, int clrBkg);
    int titleColor() const { return title_; }
    int axisPenColor() const { return axisPen_; }
    int axisLblColor() const { return axisLabel_; }
    int axisTitleColor() const { return axisTitle_; }
    int bkgColor() const { return bkg_; }

  private:
    int title_ = 0;
    int axisPen_ = 0;
    int axisLabel_ = 0;
    int axisTitle_ = 0;
    int bkg_ = 0;
};

// The rounded axis range: min and max in, rounded min, max, increment and minor tick
// count out, in single precision. Nothing changes when min exceeds max.
void NiceAxisRange(float& max, float& min, float& increment, short& minorCount, bool exact);

// One label of an axis: the value it stands at and its text.
struct ChartAxisLabel {
    double value = 0;
    QString text;
};
// The labels of an axis: at each multiple of its increment within its range (the first
// label rounded to the increment, as the chart control always placed it), each with
// the decimals the increment needs, so a label names the value it stands at. None
// without an increment or a range.
QVector<ChartAxisLabel> AxisLabels(const ChartAxisState& axis);

class clsGraph {
  public:
    clsGraph();

    ChartControl* GrCtrl() const { return ctrl_; }
    void SetGrCtrl(ChartControl* ctrl) { ctrl_ = ctrl; }
    bool PrintMode() const { return printMode_; }
    void SetPrintMode(bool on) { printMode_ = on; }
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on) { fullScreen_ = on; }
    QString XAxisTitle() const { return xTitle_; }
    void SetXAxisTitle(const QString& title);
    QString YAxisTitle() const { return yTitle_; }
    void SetYAxisTitle(const QString& title);
    QString GrTitle() const { return title_; }
    void SetGrTitle(const QString& title);
    int GrType() const { return type_; }
    void SetGrType(int type) { type_ = type; }
    int GrClrScheme() const { return scheme_; }
    // Ignored while no chart is bound; applies the scheme's colours to the chart.
    void SetGrClrScheme(int scheme);
    const clsColorScheme& Scheme(int scheme) const { return schemes_.at(static_cast<size_t>(scheme - 1)); }

    // Binds the chart, applies the scheme, resets the chart and, for a typed graph,
    // sets its titles. Nothing happens without a chart.
    void SetupGraph(ChartControl* ctrl, int grType, const QString& title, int clrScheme, bool fullScreen);
    void SetAxesScaling(float xMin, float xMax, float yMin, float yMax, bool xAxisExactRange);
    // The colour to draw palette number n with in the current scheme.
    int CheckQBColor(int n) const;
    // What the data are drawn on: the back wall, or the background where it is transparent.
    int PlotAreaColor() const;
    // The colour, or where it hardly shows on the plot area a lighter (on a dark
    // ground) or darker shade of it: every series must be seen.
    int VisibleColor(int colour) const;

    // Kinds 0 line, 1 bar, 4 point; the series is the chart's last.
    void AddSeries(int seriesType, int ptType, int colour, const QString& name, bool visPts, int lineStyle);
    void AddMarkerToolTips();
    // The text ends near rightPos at 10 pixels a character; leftPos is not used.
    void AddAnnotation(const QString& msg, float leftPos, float topPos, float rightPos, int colour,
                       bool clear, bool underline);
    void ModifyAnnotation(int idx, const QString& msg, float leftPos, float topPos, int colour,
                          bool underline);
    // 0 upper left, 1 lower left, 2 upper right, 3 lower right of the plot area.
    void SetLegend(int position);
    void AddColorLine(ChartAxis axis, float value, int colour, bool clear);
    void AddColorBand(ChartAxis axis, float low, float high, int colour, bool clear);
    void AddZeroTjBar(float syk, int colour);
    void AddDate();
    // The enhanced metafile and its printing: no procedure calls them (the chart is
    // saved as a picture). The metafile is a Windows form, so each tells the operator
    // and writes or prints nothing.
    bool ExportEmf(ChartControl* chart, QString& path);
    QString PrintEmf(const QString& path);

  private:
    ChartControl& Ctrl() const;  // throws without a chart
    void ResetGraph();
    void ApplyTitles();

    ChartControl* ctrl_ = nullptr;
    bool printMode_ = false;
    bool fullScreen_ = false;
    QString xTitle_;
    QString yTitle_;
    QString title_;
    int type_ = 0;
    int scheme_ = 1;
    std::array<clsColorScheme, 5> schemes_;
};
