#pragma once
// The chart control of the plotting tab: draws a ChartModel with Qt Charts.
#include <QList>
#include <QSize>
#include <QtCharts/QChartView>

#include "data/graph.h"

class QGraphicsItem;

class ChartWidget : public QChartView, public ChartControl {
    Q_OBJECT
  public:
    explicit ChartWidget(QWidget* parent = nullptr);

    void Refresh() override;
    int AxisPosition(ChartAxis axis) const override;
    QSize LegendSize() const override { return legendSize_; }
    QSize CanvasSize() const override { return size(); }
    bool SaveImage(const QString& path, const char* format) override;

    // The chart as drawn now.
    QImage Picture();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildAxes();
    void BuildSeries();
    void BuildLegend();
    void BuildTools();

    QChart* chart_;
    QList<QGraphicsItem*> items_;  // annotations, colour lines and bands, canvas texts
    QSize legendSize_;
};
