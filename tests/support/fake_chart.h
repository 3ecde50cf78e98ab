#pragma once
// A chart control without a window: the plot area's edges and the legend's size are
// fixed, so what the wrapper places from them can be checked by number.
#include <functional>

#include "data/graph.h"

class FakeChart : public ChartControl {
  public:
    void Refresh() override {
        ++refreshes;
        if (onRefresh) onRefresh();
    }
    int AxisPosition(ChartAxis axis) const override {
        switch (axis) {
            case ChartAxis::Left:
                return left;
            case ChartAxis::Right:
                return right;
            case ChartAxis::Top:
                return top;
            case ChartAxis::Bottom:
                return bottom;
        }
        return 0;
    }
    QSize LegendSize() const override { return legend; }
    QSize CanvasSize() const override { return {800, 500}; }
    bool SaveImage(const QString& path, const char* format) override {
        saved << path + "|" + format;
        return saveSucceeds;
    }

    int left = 60;
    int right = 760;
    int top = 40;
    int bottom = 440;
    QSize legend{150, 60};
    int refreshes = 0;
    bool saveSucceeds = true;
    QStringList saved;
    std::function<void()> onRefresh;
};
