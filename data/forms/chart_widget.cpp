/*
 * Draws a ChartControl's model with Qt Charts. Each Refresh, which also runs on every resize,
 * throws away the last QChart and builds a new one in a fixed order: axes, series, a layout pass
 * at the widget's current size, then the legend and the drawn tools. The legend and tools are
 * placed in pixels of that layout. The free helpers turn the model's packed colours, line styles,
 * marker styles and axis labels into Qt objects.
 */
#include "data/forms/chart_widget.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "platform/program_fonts.h"

namespace {

// Colours are packed with red in the low byte and blue in the third byte, so 0x0000FF gives pure
// red and 0xFF0000 pure blue; the top byte is ignored.
QColor Colour(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QFont Font(int pointSize, bool bold = false) {
    QFont f = QApplication::font();
    // Sizes below 1 are raised to 1, since QFont takes no point size of zero or less.
    f.setPointSize(std::max(pointSize, 1));
    f.setBold(bold);
    return f;
}

Qt::PenStyle PenStyle(int lineStyle) {
    static const Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                           Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    // Line styles 0 to 5 map in order onto the table; any other value draws a solid line.
    return lineStyle >= 0 && lineStyle < 6 ? kStyles[lineStyle] : Qt::SolidLine;
}

// A marker of the control's style 0 to 7, drawn in the colour on a transparent square.
QImage Marker(int style, int size, const QColor& colour) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.5));
    p.setBrush(colour);
    // s is the far pixel edge and m the centre; filled shapes stay half a pixel or more inside the
    // image so their stroke is not clipped.
    const double s = size - 1;
    const double m = s / 2;
    // The style is wrapped into 0..7 even when negative: -1 gives 7, the diamond, and 9 gives 1,
    // the circle.
    switch (((style % 8) + 8) % 8) {
        case 0:
            p.drawRect(QRectF(1, 1, s - 2, s - 2));
            break;
        case 1:
            p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
            break;
        case 2:
            p.drawPolygon(QPolygonF({QPointF(m, 0.5), QPointF(s - 0.5, s - 0.5), QPointF(0.5, s - 0.5)}));
            break;
        case 3:
            p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(s - 0.5, 0.5), QPointF(m, s - 0.5)}));
            break;
        case 4:
            p.setPen(QPen(colour, 2));
            p.drawLine(QPointF(m, 0), QPointF(m, s));
            p.drawLine(QPointF(0, m), QPointF(s, m));
            break;
        case 5:
            p.setPen(QPen(colour, 2));
            p.drawLine(QPointF(1, 1), QPointF(s - 1, s - 1));
            p.drawLine(QPointF(1, s - 1), QPointF(s - 1, 1));
            break;
        case 6: {
            QPolygonF star;
            // A five-pointed star: its ten corners alternate between the full radius m and 0.45 m,
            // starting straight up at -90° and stepping 36°.
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 ? m * 0.45 : m;
                const double a = -M_PI / 2 + i * M_PI / 5;
                star << QPointF(m + r * std::cos(a), m + r * std::sin(a));
            }
            p.drawPolygon(star);
            break;
        }
        // Style 7 is a diamond whose corners touch the middle of each edge.
        default:
            p.drawPolygon(QPolygonF({QPointF(m, 0), QPointF(s, m), QPointF(m, s), QPointF(0, m)}));
            break;
    }
    return image;
}

// The axis with its labels, each at the value it names.
QCategoryAxis* LabelledAxis(const ChartAxisState& s) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // An empty or inverted range, or a NaN end, fails this test, and the axis then gets one unit
    // above min and no labels.
    if (!(s.max > s.min)) {
        axis->setRange(s.min, s.min + 1);
        return axis;
    }
    const QVector<ChartAxisLabel> labels = AxisLabels(s);
    // A label a hair outside a single-precision end still shows.
    const double low = labels.isEmpty() ? s.min : std::min(s.min, labels.first().value);
    const double high = labels.isEmpty() ? s.max : std::max(s.max, labels.last().value);
    // The categories start a millionth of the span below low, so a label standing exactly on low
    // still ends a category and is drawn; with low 0 and high 100 the start is -0.0001.
    axis->setStartValue(low - (high - low) * 1e-6);
    for (const ChartAxisLabel& label : labels) axis->append(label.text, label.value);
    axis->setRange(low, high);
    return axis;
}

}  // namespace

// chart_ starts as the view's own chart and is replaced by each Refresh. Until a caller sets more,
// the model asks for no axes, no legend and a gradient background.
ChartWidget::ChartWidget(QWidget* parent) : QChartView(parent), chart_(chart()) {
    setObjectName(QStringLiteral("TChart1"));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(320, 240);
    // Nothing chosen yet: an empty panel.
    Model().axesVisible = false;
    Model().legendVisible = false;
    Model().gradientVisible = true;
    Model().gradientEnd = 0xC08080;
}

// The right margin, the legend and the tools are all placed in pixels that depend on the size, so
// each resize rebuilds the whole chart.
void ChartWidget::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    Refresh();
}

void ChartWidget::Refresh() {
    const ChartModel& m = Model();
    // A new chart each time: nothing of the last drawing can linger.
    items_.clear();
    QChart* old = chart_;
    chart_ = new QChart;
    chart_->setBackgroundRoundness(0);
    // Room right of the plot for the half of the bottom axis's last label that stands out.
    const QVector<ChartAxisLabel> bottomLabels = AxisLabels(m.Axis(ChartAxis::Bottom));
    const int overhang = bottomLabels.isEmpty() ? 0
                                                : QFontMetrics(Font(m.Axis(ChartAxis::Bottom).labelFontSize))
                                                          .horizontalAdvance(bottomLabels.last().text) /
                                                      2;
    // The right margin is the overhang plus 6, but at least 22: a last label 40 pixels wide gives
    // 20 + 6 = 26.
    chart_->setMargins(QMargins(8, 8, std::max(22, overhang + 6), 8));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);  // the panel fills the control
    setChart(chart_);
    // setChart releases the previous chart rather than deleting it, so it is deleted here once the
    // view no longer shows it.
    delete old;
    // The legend stands where it is put, taking no room from the plot area.
    chart_->legend()->setAlignment(Qt::AlignLeft);  // one series a row
    chart_->legend()->detachFromChart();

    if (m.gradientVisible) {
        QLinearGradient g(0, 0, 0, 1);
        // In object mode the points (0,0) to (0,1) run from top to bottom of the chart background
        // at any size.
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, Colour(m.gradientStart));
        g.setColorAt(1, Colour(m.gradientEnd));
        chart_->setBackgroundBrush(g);
    } else {
        chart_->setBackgroundBrush(Colour(m.background));
    }
    chart_->setPlotAreaBackgroundVisible(m.backWallVisible && !m.backWallTransparent);
    chart_->setPlotAreaBackgroundBrush(Colour(m.backWallColor));
    chart_->setPlotAreaBackgroundPen(Qt::NoPen);
    chart_->setTitle(m.header.join('\n'));
    chart_->setTitleFont(Font(m.headerFontSize, true));
    chart_->setTitleBrush(Colour(m.titleColor));

    // Axes come first, because BuildSeries finds the left and bottom ones by their alignment to
    // attach each series.
    BuildAxes();
    BuildSeries();
    // The chart lays itself out for the size it has now, so the axes' pixels hold.
    chart_->resize(size());
    chart_->layout()->invalidate();
    chart_->layout()->activate();
    BuildLegend();
    BuildTools();
}

// Adds four axes, one per side, reading the model's axes array as left, top, right, bottom to
// match sides. Left and bottom carry labels and grid; top and right only close the frame. The look
// lambda applies the shared styling, and then axesVisible decides whether any axis shows.
void ChartWidget::BuildAxes() {
    const ChartModel& m = Model();
    auto look = [](QAbstractAxis* axis, const ChartAxisState& s, bool labels) {
        axis->setLinePen(QPen(Colour(s.lineColor), 1));
        axis->setLabelsVisible(labels);
        axis->setLabelsBrush(Colour(s.labelColor));
        axis->setLabelsFont(Font(s.labelFontSize));
        axis->setTitleText(s.title);
        axis->setTitleBrush(Colour(s.titleColor));
        axis->setTitleFont(Font(s.titleFontSize, true));
        axis->setGridLineVisible(s.gridVisible);
        axis->setGridLinePen(QPen(Colour(s.gridColor), 1, Qt::DotLine));
        axis->setMinorGridLineVisible(false);
        axis->setVisible(true);
    };
    const Qt::Alignment sides[] = {Qt::AlignLeft, Qt::AlignTop, Qt::AlignRight, Qt::AlignBottom};
    for (int a = 0; a < 4; ++a) {
        const ChartAxisState& s = m.axes[static_cast<size_t>(a)];
        const bool main = a == static_cast<int>(ChartAxis::Left) || a == static_cast<int>(ChartAxis::Bottom);
        QAbstractAxis* axis = nullptr;
        if (main) {
            axis = LabelledAxis(s);
        } else {
            // The top and right axes close the plot area; their labels would only repeat.
            auto* plain = new QValueAxis;
            // Same guard as LabelledAxis: a range that is not increasing becomes min..min+1.
            plain->setRange(s.min, s.max > s.min ? s.max : s.min + 1);
            plain->setTickCount(2);
            plain->setTitleVisible(false);
            axis = plain;
        }
        look(axis, s, main);
        if (!main) axis->setGridLineVisible(false);
        axis->setVisible(m.axesVisible);
        chart_->addAxis(axis, sides[a]);
    }
}

// Each model series becomes a scatter series (point kind) or a line series. It is attached to the
// bottom and left axes found by alignment, so the top and right axes never scale a series.
void ChartWidget::BuildSeries() {
    const ChartModel& m = Model();
    QAbstractAxis* bottom = nullptr;
    QAbstractAxis* left = nullptr;
    for (QAbstractAxis* axis : chart_->axes()) {
        if (axis->alignment() == Qt::AlignBottom) bottom = axis;
        if (axis->alignment() == Qt::AlignLeft) left = axis;
    }
    for (const ChartSeries& s : m.series) {
        const QColor colour = Colour(s.color);
        QXYSeries* series = nullptr;
        if (s.kind == ChartKind::kPoint) {
            auto* points = new QScatterSeries;
            points->setBorderColor(colour);
            series = points;
        } else {
            auto* line = new QLineSeries;
            line->setPen(QPen(colour, 2, PenStyle(s.lineStyle)));
            line->setPointsVisible(s.markersVisible);
            series = line;
        }
        series->setColor(colour);
        series->setName(s.title);
        // The marker grows four pixels per step: markerSize 0 gives 3 and 2 gives 11. The same
        // size is used for the drawn marker image.
        const int size = 4 * s.markerSize + 3;
        series->setMarkerSize(size);
        if (s.markersVisible) series->setLightMarker(Marker(s.markerStyle, size, colour));
        series->replace(s.points.toList());
        chart_->addSeries(series);
        if (bottom) series->attachAxis(bottom);
        if (left) series->attachAxis(left);
        // Series are added one at a time, so this is the series' index in both the chart and the
        // model, which is the number a tip tool names.
        const int index = static_cast<int>(chart_->series().size()) - 1;
        const bool tip = std::any_of(m.tools.begin(), m.tools.end(), [index](const ChartTool& t) {
            return t.kind == ChartKind::kToolMarksTip && t.series == index;
        });
        if (tip)
            connect(series, &QXYSeries::hovered, this, [](const QPointF& p, bool on) {
                if (on)
                    QToolTip::showText(QCursor::pos(), QString::number(p.x()) + QStringLiteral(", ") +
                                                           QString::number(p.y()));
                else
                    QToolTip::hideText();
            });
    }
}

// Styles the detached legend, hides the markers of series kept out of it, and sizes it by hand
// from the titles shown, since a detached legend is placed only by setGeometry.
void ChartWidget::BuildLegend() {
    const ChartModel& m = Model();
    QLegend* legend = chart_->legend();
    // Qt pads the legend's rows more than the old chart did: its size is taken in
    // pixels, so a dozen files still fit beside the plot.
    QFont font = Font(m.legendFontSize);
    // The pixel size is the model's size plus one, and at least 2.
    font.setPixelSize(std::max(m.legendFontSize, 1) + 1);
    legend->setFont(font);
    legend->setBrush(Colour(m.legendColor));
    legend->setPen(QPen(Qt::black, 1));
    legend->setBackgroundVisible(true);
    legend->setLabelColor(Qt::black);
    const QList<QAbstractSeries*> series = chart_->series();
    int shown = 0;
    int widest = 0;
    const QFontMetrics metrics(font);
    // Chart series and model series are walked in step, and the shorter list sets how many are
    // checked.
    for (int i = 0; i < series.size() && i < m.series.size(); ++i) {
        for (QLegendMarker* marker : legend->markers(series[i])) marker->setVisible(m.series[i].inLegend);
        if (!m.series[i].inLegend) continue;
        ++shown;
        widest = std::max(widest, metrics.horizontalAdvance(m.series[i].title));
    }
    // Qt's legend rows: the text's height and some 16 pixels of padding; the marker and
    // the gaps beside the text some 40.
    legendSize_ = shown ? QSize(widest + 44, shown * (metrics.height() + 16) + 20) : QSize();
    legend->setVisible(m.legendVisible && shown > 0);
    // Detached, the legend goes exactly where the model puts it, in the chart's pixels.
    legend->setGeometry(QRectF(QPointF(m.legendLeft, m.legendTop), QSizeF(legendSize_)));
    legend->update();
}

// Adds the tools the model draws over the chart. Each is parented to chart_, so it goes with the
// chart on the next Refresh, and each is listed in items_.
void ChartWidget::BuildTools() {
    const ChartModel& m = Model();
    const QRectF area = chart_->plotArea();
    QXYSeries* any = nullptr;
    // The loop keeps the last XY series, whose axes turn line and band values into pixels; without
    // any series these tools are skipped.
    for (QAbstractSeries* s : chart_->series()) any = qobject_cast<QXYSeries*>(s);
    for (const ChartTool& t : m.tools) {
        if (t.kind == ChartKind::kToolAnnotation) {
            QFont font = ProgramFonts::FixedFont();
            font.setPointSize(std::max(t.fontSize, 1));
            font.setUnderline(t.underline);
            auto* text = new QGraphicsSimpleTextItem(t.text);
            text->setFont(font);
            text->setBrush(Colour(t.color));
            // The box is the text's bounds padded 3 pixels left and right and 2 above and below.
            // The text is its child, so it sits with the box at the tool's left and top.
            const QRectF box = text->boundingRect().adjusted(-3, -2, 3, 2);
            auto* frame = new QGraphicsRectItem(box, chart_);
            frame->setBrush(Colour(t.boxColor));
            frame->setPen(Qt::NoPen);
            frame->setPos(t.left, t.top);
            // Z 20 puts annotations and canvas texts above the colour lines and bands, which sit
            // at 5.
            frame->setZValue(20);
            text->setParentItem(frame);
            items_ << frame;
        } else if ((t.kind == ChartKind::kToolColorLine || t.kind == ChartKind::kToolColorBand) && any) {
            // A value on the bottom or top axis is an x and is drawn as a vertical edge; otherwise
            // it is a y and is drawn across the plot.
            const bool vertical = t.axis == ChartAxis::Bottom || t.axis == ChartAxis::Top;
            auto at = [&](double v) {
                const QPointF p = chart_->mapToPosition(vertical ? QPointF(v, 0) : QPointF(0, v), any);
                return vertical ? p.x() : p.y();
            };
            // A line is a rectangle of zero width (or height) from value to value, while a band
            // runs from value to high. normalized() lets high lie on either side of value.
            QRectF r = vertical ? QRectF(QPointF(at(t.value), area.top()),
                                         QPointF(at(t.kind == ChartKind::kToolColorBand ? t.high : t.value),
                                                 area.bottom()))
                                : QRectF(QPointF(area.left(), at(t.value)),
                                         QPointF(area.right(),
                                                 at(t.kind == ChartKind::kToolColorBand ? t.high : t.value)));
            auto* item = new QGraphicsRectItem(r.normalized(), chart_);
            item->setPen(QPen(Colour(t.color), 1));
            // A line shows only its pen; a band is also filled in the same colour.
            item->setBrush(t.kind == ChartKind::kToolColorBand ? QBrush(Colour(t.color)) : QBrush());
            item->setZValue(5);
            items_ << item;
        }
    }
    // Canvas texts sit at their pixel position, in bold at the given size.
    for (const ChartCanvasText& c : m.canvasTexts) {
        auto* text = new QGraphicsSimpleTextItem(c.text, chart_);
        text->setFont(Font(c.fontSize, true));
        text->setPos(c.x, c.y);
        text->setZValue(20);
        items_ << text;
    }
}

// Gives the edge of the plot area on that side, rounded to a whole pixel; it reflects the layout
// of the last Refresh.
int ChartWidget::AxisPosition(ChartAxis axis) const {
    const QRectF area = chart_->plotArea();
    switch (axis) {
        case ChartAxis::Left:
            return static_cast<int>(std::lround(area.left()));
        case ChartAxis::Right:
            return static_cast<int>(std::lround(area.right()));
        case ChartAxis::Top:
            return static_cast<int>(std::lround(area.top()));
        case ChartAxis::Bottom:
            return static_cast<int>(std::lround(area.bottom()));
    }
    return 0;
}

// Grabs the widget as it is on screen, so the image shows the last Refresh at the current size.
QImage ChartWidget::Picture() { return grab().toImage(); }

// format is handed to QImage::save, which returns false when the image could not be written.
bool ChartWidget::SaveImage(const QString& path, const char* format) { return Picture().save(path, format); }
