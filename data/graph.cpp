/*
 * Holds the chart colour helpers, the axis-rounding and axis-label arithmetic, and clsGraph, which
 * writes all styling into the ChartModel of its bound ChartControl. A caller binds a control with
 * SetupGraph, sets ranges with SetAxesScaling, which runs NiceAxisRange once for each axis pair,
 * and then adds series and tools. Methods that change the model go through Ctrl(), which throws
 * error 91 without a control. SetGrClrScheme and the title setters instead leave the chart alone
 * while nothing is bound. Colours are ints with red in the low byte throughout.
 */
#include "data/graph.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "data/plot_choice.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

namespace ChartColour {

namespace {
// Red goes in the low byte: Rgb(255, 0, 0) is 0x0000FF.
constexpr int Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

constexpr std::array<int, 16> kPalette = {
    Rgb(0, 0, 0),       Rgb(0, 0, 128),   Rgb(0, 128, 0),   Rgb(0, 128, 128),
    Rgb(128, 0, 0),     Rgb(128, 0, 128), Rgb(128, 128, 0), Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(0, 0, 255),   Rgb(0, 255, 0),   Rgb(0, 255, 255),
    Rgb(255, 0, 0),     Rgb(255, 0, 255), Rgb(255, 255, 0), Rgb(255, 255, 255),
};

// Relative luminance: each sRGB channel is linearised, then weighted. White gives 1 and black
// gives 0.
double Luminance(int c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) +
           0.0722 * channel((c >> 16) & 0xFF);
}
}  // namespace

// Numbers outside 0 to 15 raise error 5. SetQBColorScheme wraps its numbers into range before
// calling here.
int Palette(int number) {
    if (number < 0 || number > 15)
        throw OrvalisError(5, QStringLiteral("Invalid procedure call or argument"));
    return kPalette[static_cast<size_t>(number)];
}

double Contrast(int a, int b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 offset keeps black finite: black against white gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace ChartColour

// ---- clsColorScheme -----------------------------------------------------------------

void clsColorScheme::ComplementColorScheme() {
    // Complements all five colours, so black becomes white and the reverse.
    for (int* c : {&title_, &axisPen_, &axisLabel_, &axisTitle_, &bkg_}) *c = ChartColour::Complement(*c);
}

void clsColorScheme::SetColorScheme(int clrTitle, int clrAxisPen, int clrAxisLabel, int clrAxisTitle,
                                    int clrBkg) {
    title_ = clrTitle;
    axisPen_ = clrAxisPen;
    axisLabel_ = clrAxisLabel;
    axisTitle_ = clrAxisTitle;
    bkg_ = clrBkg;
}

void clsColorScheme::SetQBColorScheme(int clrTitle, int clrAxisPen, int clrAxisLabel, int clrAxisTitle,
                                      int clrBkg) {
    // The double modulo maps negatives into range: -1 gives 15 and 17 gives 1.
    auto qb = [](int n) { return ChartColour::Palette(((n % 16) + 16) % 16); };
    SetColorScheme(qb(clrTitle), qb(clrAxisPen), qb(clrAxisLabel), qb(clrAxisTitle), qb(clrBkg));
}

// ---- NiceAxisRange ------------------------------------------------------------------

void NiceAxisRange(float& max, float& min, float& increment, short& minorCount, bool exact) {
    // When min exceeds max, every output is left untouched, increment and minorCount included.
    if (min > max) return;
    // Scaling by 0.99 moves a positive min down and a negative min toward zero.
    if (!exact) min = min * 0.99f;
    float range = max - min;
    // The range is padded by 5% when min is near zero or below it, and by 10% otherwise.
    if (!exact) range = range * (min < 0.0001f ? 1.05f : 1.1f);
    // The clamp keeps log10 defined: a zero range becomes 0.001.
    range = std::clamp(range, 0.001f, 10000.0f);
    // The exponent is one below that of the range, so the scaled range lies in [10, 100). A range
    // of 250 gives e = 1 and a scaled range of 25.
    const int e = static_cast<int>(std::floor(std::log10(range))) - 1;
    // The power of ten is a double and each scaled value is rounded to single once, as the
    // program always computed it: a single-precision power would put a range of 10 just
    // above 10 and give the next step.
    const double scale = std::pow(10.0, e);
    range = static_cast<float>(range / scale);
    min = static_cast<float>(min / scale);

    static constexpr float kSteps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1,  2,
                                       5,     10,    20,    50,   100,  200,  500};
    static constexpr bool kFiveStep[] = {false, false, true,  false, false, true,  false, false,
                                         true,  false, false, true,  false, false, true};
    size_t s = 0;
    while (s + 1 < std::size(kSteps) && !(kSteps[s] > range / 25)) ++s;
    float step = kSteps[s];
    float n = range / step;
    // d is the number of steps in one major increment: 2 after the 5-type steps and 5 after the
    // others. minorCount is d - 1.
    const float d = kFiveStep[s] ? 2.0f : 5.0f;
    // n is rounded up to a multiple of d, so the major ticks cover the range. With 12.5 steps and
    // d = 5, n becomes 15 and the range becomes 30.
    if (std::floor(n / d) * d < n) {
        n = std::floor(n / d) * d + d;
        const float span = n * step;
        // Rounded halves to even, as the default rounding mode does.
        range = span < 1 ? std::nearbyint(span * 10) / 10 : std::nearbyint(span);
    }
    // A positive min snaps max down to a step multiple and puts min n steps below it. Otherwise
    // max becomes the rounded range and min keeps its scaled value.
    if (min > 0.0001f) {
        max = std::floor((range + min) / step) * step;
        min = max - n * step;
    } else {
        max = range;
    }
    // Values are scaled back by the same double power. For 0..250 exact, the result is max 300,
    // min 0, step 20, increment 100 and minorCount 4.
    max = static_cast<float>(max * scale);
    min = static_cast<float>(min * scale);
    step = static_cast<float>(step * scale);
    increment = d * step;
    minorCount = static_cast<short>(d - 1);
}

// ---- Axis labels --------------------------------------------------------------------

namespace {

// The fewest decimals that write the increment exactly (its value held in single precision).
int DecimalsOf(double increment) {
    // The relative tolerance absorbs single-precision error: 0.2f times 10 is about 2.00000003, so
    // it returns 1.
    constexpr int kMostDecimals = 9;
    for (int decimals = 0; decimals < kMostDecimals; ++decimals) {
        const double scaled = increment * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-4 * scaled) return decimals;
    }
    return kMostDecimals;
}

}  // namespace

QVector<ChartAxisLabel> AxisLabels(const ChartAxisState& axis) {
    constexpr int kMostLabels = 1000;
    QVector<ChartAxisLabel> labels;
    // Written as negated comparisons so that NaN ends also produce no labels.
    if (!(axis.increment > 0) || !(axis.max > axis.min)) return labels;
    const int decimals = DecimalsOf(axis.increment);
    const double scale = std::pow(10.0, decimals);
    // The increment in whole units of its last decimal, so every label value is exact.
    const double units = std::nearbyint(axis.increment * scale);
    // Single-precision ends may lie a hair off a multiple: a label at the end still counts.
    const double slack = 1e-4;
    // For min 0.1, max 1.0 and increment 0.25: 10/25 = 0.4 rounds up to k = 1, 100/25 = 4 gives
    // last = 4, and the labels are 0.25, 0.50, 0.75 and 1.00.
    const double first = std::ceil(axis.min * scale / units - slack);
    const double last = std::floor(axis.max * scale / units + slack);
    // A span of more than 1000 labels returns none at all rather than a partial set.
    if (last - first > kMostLabels) return labels;
    QString pattern = axis.labelFormat.isEmpty() ? QStringLiteral("0") : axis.labelFormat;
    // For example "#,##0" becomes "#,##0.00" for two decimals.
    if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    for (double k = first; k <= last; ++k) {
        const double value = k * units / scale;
        labels.append({value, Vb::Format(value, pattern)});
    }
    return labels;
}

// ---- clsGraph -----------------------------------------------------------------------

clsGraph::clsGraph() {
    // Scheme n sits at index n - 1. Scheme 2 is scheme 1 complemented, scheme 4 is all black, and
    // scheme 5 uses raw colour values instead of palette numbers.
    schemes_[0].SetQBColorScheme(14, 13, 14, 14, 0);
    schemes_[1].SetQBColorScheme(14, 13, 14, 14, 0);
    schemes_[1].ComplementColorScheme();
    schemes_[2].SetQBColorScheme(0, 0, 0, 0, 7);
    schemes_[3].SetColorScheme(0, 0, 0, 0, 0);
    schemes_[4].SetColorScheme(0x804000, 0x804000, 0x804000, 0x804000, 0xFFFFFF);
}

ChartControl& clsGraph::Ctrl() const {
    if (!ctrl_) throw OrvalisError(91, QStringLiteral("Object variable or With block variable not set"));
    return *ctrl_;
}

void clsGraph::SetXAxisTitle(const QString& title) {
    xTitle_ = title;
    // The title is stored even when no chart is bound; ApplyTitles writes it later.
    if (ctrl_) ctrl_->Model().Axis(ChartAxis::Bottom).title = title;
}

void clsGraph::SetYAxisTitle(const QString& title) {
    yTitle_ = title;
    if (ctrl_) ctrl_->Model().Axis(ChartAxis::Left).title = title;
}

void clsGraph::SetGrTitle(const QString& title) {
    title_ = title;
    // Replaces the whole header with this one title.
    if (ctrl_) ctrl_->Model().header = QStringList{title};
}

void clsGraph::SetGrClrScheme(int scheme) {
    // While unbound, neither scheme_ is stored nor the range checked, so any number passes
    // silently.
    if (!ctrl_) return;
    if (scheme < 1 || scheme > 5) throw OrvalisError(380, QStringLiteral("Invalid property value"));
    scheme_ = scheme;
    const clsColorScheme& s = Scheme(scheme);
    ChartModel& m = ctrl_->Model();
    m.background = s.bkgColor();
    m.titleColor = s.titleColor();
    // All four axes are recoloured, top and right included.
    for (ChartAxisState& axis : m.axes) {
        axis.lineColor = s.axisPenColor();
        axis.labelColor = s.axisLblColor();
        axis.titleColor = s.axisTitleColor();
    }
}

void clsGraph::SetupGraph(ChartControl* ctrl, int grType, const QString& title, int clrScheme,
                          bool fullScreen) {
    // A null control returns at once and keeps any earlier binding.
    if (!ctrl) return;
    ctrl_ = ctrl;
    type_ = grType;
    SetGrTitle(title);
    // The scheme needs ctrl_, so binding comes first. fullScreen_ is set before ResetGraph reads
    // it. ResetGraph clears the header, so ApplyTitles writes it again for a typed graph.
    SetGrClrScheme(clrScheme);
    fullScreen_ = fullScreen;
    ResetGraph();
    if (type_ != 0) ApplyTitles();
}

void clsGraph::ResetGraph() {
    ChartModel& m = Ctrl().Model();
    m.series.clear();
    // Type 0 hides the legend and the axes.
    m.legendVisible = type_ != 0;
    m.tools.clear();
    m.canvasTexts.clear();
    m.axesVisible = type_ != 0;
    for (ChartAxisState& axis : m.axes) axis.logarithmic = false;
    m.header.clear();
    // Schemes 3 and 5 and print mode drop the gradient; the same condition makes the back wall
    // transparent further down.
    m.gradientVisible = scheme_ != 3 && scheme_ != 5 && !printMode_;
    m.gradientStart = 0xFFFFFF;
    m.gradientEnd = 0xC08080;
    for (ChartAxis a : {ChartAxis::Top, ChartAxis::Right}) {
        m.Axis(a).ticksVisible = false;
        m.Axis(a).minorTicksVisible = false;
    }
    for (ChartAxis a : {ChartAxis::Bottom, ChartAxis::Left}) {
        ChartAxisState& axis = m.Axis(a);
        axis.ticksVisible = true;
        axis.ticksColor = 0;
        // Bottom and left lines and ticks are set to 0 here, after SetGrClrScheme applied the
        // scheme's pen colour.
        axis.lineColor = 0;
        axis.gridVisible = !printMode_;
        axis.gridColor = 0xB0B48D;
        axis.minorGridVisible = !printMode_ && fullScreen_;
        axis.minorGridColor = 0xC08080;
        axis.minorTicksVisible = false;
        // Digit grouping; the decimals are those the increment needs (AxisLabels).
        axis.labelFormat = QStringLiteral("#,##0");
    }
    m.backWallColor = 0;
    m.backWallVisible = true;
    m.backWallTransparent = scheme_ == 3 || scheme_ == 5 || printMode_;
    m.legendLeft = 0;
    m.legendTop = 0;
    m.legendColor = printMode_ ? 0xFFFFFF : 0xC99292;
}

void clsGraph::ApplyTitles() {
    ChartModel& m = Ctrl().Model();
    QString plotTitle;
    modGraphics::GetAxisTitles(plotTitle, false, xTitle_, yTitle_);
    // The plot title from GetAxisTitles is used only when no title was set, and once copied into
    // title_ it stays for later calls.
    if (title_.isEmpty()) title_ = plotTitle;
    m.header << title_;
    m.Axis(ChartAxis::Bottom).title = xTitle_;
    m.Axis(ChartAxis::Left).title = yTitle_;
    const int titleSize = fullScreen_ ? 16 : 7;
    const int labelSize = fullScreen_ ? 11 : 5;
    m.headerFontSize = titleSize;
    for (ChartAxis a : {ChartAxis::Bottom, ChartAxis::Left}) {
        m.Axis(a).titleFontSize = titleSize;
        m.Axis(a).labelFontSize = labelSize;
    }
}

void clsGraph::SetAxesScaling(float xMin, float xMax, float yMin, float yMax, bool xAxisExactRange) {
    ChartModel& m = Ctrl().Model();
    float increment = 0;
    short minor = 0;
    // NiceAxisRange rounds the lambda's copies. If lo exceeds hi it changes nothing, and the pair
    // keeps the unrounded ends and the increment and minor count from the previous call: zero for
    // x, the x values for y.
    auto scale = [&](float lo, float hi, bool exact, ChartAxis a, ChartAxis b) {
        NiceAxisRange(hi, lo, increment, minor, exact);
        for (ChartAxis axis : {a, b}) {
            ChartAxisState& s = m.Axis(axis);
            s.min = lo;
            s.max = hi;
            s.increment = increment;
            s.minorCount = minor;
        }
    };
    scale(xMin, xMax, xAxisExactRange, ChartAxis::Bottom, ChartAxis::Top);
    // The y axes always get the padded, non-exact range.
    scale(yMin, yMax, false, ChartAxis::Left, ChartAxis::Right);
}

int clsGraph::CheckQBColor(int n) const {
    // -1 is treated as 0.
    if (n == -1) n = 0;
    // Scheme 3 draws every number with palette 0.
    if (scheme_ == 3) return ChartColour::Palette(0);
    if (scheme_ == 5) {
        if (n == 8) return 0xB48CF6;
        if (n == 9) return 0xFFC0C0;
        // Scheme 5 draws 14 as 2 and 15 as 0; the other schemes draw 2 as 10 and 7 as 15. Numbers
        // 8 and 9 get fixed raw colours, and numbers above 15 throw through Palette.
        if (n == 14) n = 2;
        if (n == 15) n = 0;
        return ChartColour::Palette(n);
    }
    if (n == 2) n = 10;
    if (n == 7) n = 15;
    if (n == 8) return 0xB48CF6;
    if (n == 9) return 0xFFC0C0;
    return ChartColour::Palette(n);
}

int clsGraph::PlotAreaColor() const {
    // Unbound, the current scheme's background stands in; scheme_ stays between 1 and 5, so Scheme
    // never throws here.
    if (!ctrl_) return Scheme(scheme_).bkgColor();
    const ChartModel& m = ctrl_->Model();
    return m.backWallVisible && !m.backWallTransparent ? m.backWallColor : m.background;
}

int clsGraph::VisibleColor(int colour) const {
    // Below 3:1 a thin line or a small marker is lost on its ground. A colour that does
    // not show is moved halfway to white on a dark ground (to black on a light one),
    // so it keeps its hue and stays apart from the palette's own light colours.
    constexpr double kEnough = 3.0;
    const int ground = PlotAreaColor();
    // The ground counts as dark when it contrasts more with white than with black.
    const bool darkGround = ChartColour::Contrast(ground, 0) < ChartColour::Contrast(ground, 0xFFFFFF);
    int c = colour;
    // At most four moves are made, and the result may still fall below 3:1. On a dark ground a
    // channel of 128 becomes 191, then 223.
    for (int step = 0; step < 4 && ChartColour::Contrast(c, ground) < kEnough; ++step) {
        int moved = 0;
        for (int shift : {0, 8, 16}) {
            const int v = (c >> shift) & 0xFF;
            moved |= (darkGround ? v + (255 - v) / 2 : v / 2) << shift;
        }
        c = moved;
    }
    return c;
}

void clsGraph::AddSeries(int seriesType, int ptType, int colour, const QString& name, bool visPts,
                         int lineStyle) {
    ChartModel& m = Ctrl().Model();
    ChartSeries s;
    s.kind = seriesType;
    s.color = colour;
    if (seriesType == ChartKind::kLine || seriesType == ChartKind::kPoint) {
        // Marker settings apply only to line and point series, and the line style only to line and
        // bar series.
        s.markerSize = fullScreen_ ? 2 : 1;
        s.markerStyle = ptType;
        s.markersVisible = visPts;
    }
    if (seriesType == ChartKind::kLine || seriesType == ChartKind::kBar) s.lineStyle = lineStyle;
    s.title = name;
    // Only named series join the legend.
    s.inLegend = !name.isEmpty();
    m.series << s;
    // Each add resets the legend font size for the whole chart.
    m.legendFontSize = fullScreen_ ? 12 : 7;
}

void clsGraph::AddMarkerToolTips() {
    ChartModel& m = Ctrl().Model();
    // One tip is made for each series present now; calling again duplicates them, and series added
    // later get none.
    for (int i = 0; i < m.series.size(); ++i) {
        ChartTool tip;
        tip.kind = ChartKind::kToolMarksTip;
        tip.series = i;
        m.tools << tip;
    }
}

void clsGraph::AddAnnotation(const QString& msg, float /*leftPos*/, float topPos, float rightPos, int colour,
                             bool clear, bool underline) {
    ChartModel& m = Ctrl().Model();
    // Clearing removes every tool: colour lines, bands and tips as well as annotations.
    if (clear) m.tools.clear();
    ChartTool a;
    a.kind = ChartKind::kToolAnnotation;
    a.color = colour;
    a.underline = underline;
    a.fontSize = fullScreen_ ? 14 : 7;
    a.boxColor = CheckQBColor(0);
    // The text is placed 10 pixels per character left of rightPos: 12 characters at 400 start at
    // 280.
    a.left = std::nearbyint(rightPos - 10.0f * static_cast<float>(msg.size()));
    a.top = std::nearbyint(topPos);
    a.text = msg;
    m.tools << a;
}

void clsGraph::ModifyAnnotation(int idx, const QString& msg, float leftPos, float topPos, int /*colour*/,
                                bool underline) {
    ChartModel& m = Ctrl().Model();
    // idx counts all tools, not only annotations; an out-of-range index does nothing. The colour
    // is left unchanged.
    if (idx < 0 || idx >= m.tools.size()) return;
    ChartTool& a = m.tools[idx];
    a.underline = underline;
    a.fontSize = fullScreen_ ? 11 : 7;
    a.boxColor = CheckQBColor(0);
    a.left = std::nearbyint(leftPos);
    a.top = std::nearbyint(topPos);
    a.text = msg;
}

void clsGraph::SetLegend(int position) {
    ChartControl& c = Ctrl();
    ChartModel& m = c.Model();
    // With no series in the legend, nothing is laid out or moved.
    if (std::none_of(m.series.begin(), m.series.end(), [](const ChartSeries& s) { return s.inLegend; }))
        return;
    // The first Refresh makes the axis positions and legend size current; the second lays the
    // chart out with the legend moved.
    c.Refresh();
    const QSize size = c.LegendSize();
    const int left = c.AxisPosition(ChartAxis::Left);
    const int right = c.AxisPosition(ChartAxis::Right);
    const int top = c.AxisPosition(ChartAxis::Top);
    const int bottom = c.AxisPosition(ChartAxis::Bottom);
    switch (position) {
        case 0:
            m.legendLeft = left - 10, m.legendTop = top + 5;
            break;
        case 1:
            m.legendLeft = left - 15, m.legendTop = bottom - size.height() - 5;
            break;
        case 2:
            m.legendLeft = right - size.width() - 5, m.legendTop = top + 5;
            break;
        case 3:
            m.legendLeft = right - size.width() - 5, m.legendTop = bottom - size.height() - 5;
            break;
        default:
            m.legendLeft = 0, m.legendTop = 0;
            break;
    }
    c.Refresh();
}

void clsGraph::AddColorLine(ChartAxis axis, float value, int colour, bool clear) {
    ChartControl& c = Ctrl();
    if (clear) c.Model().tools.clear();
    ChartTool t;
    t.kind = ChartKind::kToolColorLine;
    t.axis = axis;
    t.value = value;
    t.color = colour;
    c.Model().tools << t;
    // The chart is laid out again at once, as it is after AddColorBand.
    c.Refresh();
}

void clsGraph::AddColorBand(ChartAxis axis, float low, float high, int colour, bool clear) {
    ChartControl& c = Ctrl();
    if (clear) c.Model().tools.clear();
    ChartTool t;
    t.kind = ChartKind::kToolColorBand;
    t.axis = axis;
    t.value = low;
    t.high = high;
    t.color = colour;
    c.Model().tools << t;
    c.Refresh();
}

void clsGraph::AddZeroTjBar(float syk, int colour) {
    // An unnamed point series is added, so it stays out of the legend. Its marker is six times the
    // usual size, 12 on full screen and 6 otherwise, and it holds the single point (0, syk).
    AddSeries(ChartKind::kPoint, 0, colour, QString(), true, 0);
    ChartSeries& s = Ctrl().Model().series.last();
    s.markerSize *= 6;
    s.points << QPointF(0, syk);
}

void clsGraph::AddDate() {
    ChartControl& c = Ctrl();
    const QSize canvas = c.CanvasSize();
    ChartCanvasText t;
    // The English locale keeps the month abbreviation independent of the system language.
    t.text = QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("MMM d, yyyy"));
    // The text starts at 82% of the width, so a 1000-pixel canvas puts it at 820, and 2% down.
    t.x = static_cast<int>(std::nearbyint(canvas.width() - 0.18 * canvas.width()));
    t.y = static_cast<int>(std::nearbyint(0.02 * canvas.height()));
    t.fontSize = fullScreen_ ? 12 : 7;
    c.Model().canvasTexts << t;
}

bool clsGraph::ExportEmf(ChartControl* /*chart*/, QString& path) {
    // Only the message is shown: the chart argument is ignored, path is unchanged, and the result
    // is always false.
    MsgBox(QStringLiteral("Enhanced metafile (EMF) export is a Windows form; this system cannot write ") +
               path + QStringLiteral(". Save the chart as a JPEG, BMP or PNG picture instead."),
           Vb::vbExclamation, QStringLiteral("Chart Export"));
    return false;
}

QString clsGraph::PrintEmf(const QString& path) {
    MsgBox(
        QStringLiteral("Printing an enhanced metafile (EMF) is a Windows form; this system cannot print ") +
            path + QStringLiteral("."),
        Vb::vbExclamation, QStringLiteral("Chart Printing"));
    // The empty string is the only result.
    return QString();
}
