/*
 * Draws the chosen data files on a chart, one series per read file with its points sorted by x.
 * When exactly one file is given and the plot type is kTypeRaThickness, it also fits a
 * least-squares line. BestLinearFit then estimates how far that line could move within the data's
 * tolerance and accuracy. Those errors go to ConductivityFitText, whose texts are annotated under
 * the drawn fit line.
 */
#include "data/zov_plots.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>
#include <vector>

#include "core/data_services.h"
#include "core/math_utils.h"
#include "data/graph.h"
#include "data/plot_choice.h"
#include "data/plot_data_file.h"
#include "sequencer/results.h"

namespace modGraphics {

namespace {

constexpr int kTypeRaThickness = 6;

// Widens both vectors to double for GetSlopeAndInter, which writes slope and intercept; the
// returned flag is its ok.
bool Fit(const QVector<float>& x, const QVector<float>& y, float& slope, float& intercept) {
    bool ok = false;
    modMathUtils::GetSlopeAndInter(std::vector<double>(x.begin(), x.end()),
                                   std::vector<double>(y.begin(), y.end()), slope, intercept, ok);
    return ok;
}

}  // namespace

// Example: i = 0 gives (0 + 28) % 16 = 12; i = 9 gives 1 instead of 37 % 16 = 5.
int SeriesPaletteNumber(int i) { return i == 9 ? 1 : (i + 28) % 16; }

void BestLinearFit(const QVector<float>& x, const QVector<float>& y, const QVector<float>& accuracy,
                   float slope, float intercept, float& slopeErr, float& interceptErr, bool& ok) {
    try {
        // The shift is 0.0001 or 0.0005 in inches, scaled by 2.54 when the plot is metric.
        float tolerance = gbPlotNominalThickness ? 0.0001f : 0.0005f;
        if (!gbPlotEnglishUnits) tolerance *= 2.54f;
        // Points right of the midpoint of the first and last x are raised and moved left, the
        // others lowered and moved right, which steepens the line. Example: accuracy 0.05 scales y
        // by 1.03 or 0.97.
        const float middle = (x.first() + x.last()) / 2;
        QVector<float> tx(x.size());
        QVector<float> ty(y.size());
        for (int i = 0; i < x.size(); ++i) {
            const bool upper = x[i] > middle;
            // value(i) gives 0 past the end of accuracy, leaving that y unscaled.
            ty[i] = (upper ? 1 + 0.6f * accuracy.value(i) : 1 - 0.6f * accuracy.value(i)) * y[i];
            tx[i] = upper ? x[i] - tolerance : x[i] + tolerance;
        }
        float s1 = slope;
        float i1 = intercept;
        ok = Fit(tx, ty, s1, i1);
        if (!ok) return;
        // The slope error is relative and the intercept error absolute, both measured against the
        // caller's fit.
        slopeErr = std::fabs((s1 - slope) / slope);
        interceptErr = std::fabs(i1 - intercept);
        // The second fit shifts every x right by the tolerance and keeps the original y. Only its
        // intercept change counts, and the larger of the two intercept errors is kept.
        for (int i = 0; i < x.size(); ++i) tx[i] = x[i] + tolerance;
        float s2 = slope;
        float i2 = intercept;
        ok = Fit(tx, y, s2, i2);
        if (!ok) return;
        if (std::fabs(i2 - intercept) > interceptErr) interceptErr = std::fabs(i2 - intercept);
    } catch (const std::exception&) {
        slopeErr = 0;
        interceptErr = 0;
    }
}

void PlotTIMData(clsGraph& graph, const QVector<PlotFileData>& files) {
    try {
        float xMin = 10000, yMin = 10000, xMax = 0, yMax = 0;
        const PlotFileData* last = nullptr;
        for (const PlotFileData& f : files) {
            if (!f.read) continue;
            for (float v : f.x) xMin = std::min(xMin, v), xMax = std::max(xMax, v);
            for (float v : f.y) yMin = std::min(yMin, v), yMax = std::max(yMax, v);
            // last ends as the last file that was read, or null if none was.
            last = &f;
        }

        QString title;
        const int type = GetPlotType(title);
        // The fit needs a single file that was read, so last is non-null only in that case.
        bool fit = files.size() == 1 && type == kTypeRaThickness && last;
        float slope = 0, intercept = 0, slopeErr = 0, interceptErr = 0;
        QString kText, contactText;
        if (fit && !Fit(last->x, last->y, slope, intercept)) fit = false;
        if (fit) {
            bool ok = false;
            BestLinearFit(last->x, last->y, last->accuracy, slope, intercept, slopeErr, interceptErr, ok);
            xMin = 0;
            // Axes start at x = 0 and 95% of the intercept, so the line's start at x = 0 is in
            // view.
            yMin = 0.95f * intercept;
            // A level line (within the fit's rounding) gives no conductivity: the line
            // is drawn without its texts.
            const bool level = std::fabs(slope * xMax) <= 1e-5f * std::fabs(intercept) || slope == 0;
            if (!level) {
                float k = 0;
                float i = intercept;
                modUtils::ConductivityFitText(slope, k, slopeErr, interceptErr, i, kText, contactText);
            }
        }

        graph.SetAxesScaling(xMin, xMax, yMin, yMax, false);

        for (int i = 0; i < files.size(); ++i) {
            const int colour = graph.VisibleColor(graph.CheckQBColor(SeriesPaletteNumber(i)));
            const PlotFileData& f = files[i];
            if (!f.read) continue;
            // A fitted plot shows points under the line; otherwise each file is a line. The style
            // index cycles over 8.
            graph.AddSeries(fit ? ChartKind::kPoint : ChartKind::kLine, i % 8, colour, f.name, true, 0);
            // Sorts indices rather than values so x and y stay paired; stable_sort keeps equal x
            // in file order. The point count is the shorter of x and y.
            QVector<int> order(std::min(f.x.size(), f.y.size()));
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&f](int a, int b) { return f.x[a] < f.x[b]; });
            ChartSeries& s = graph.GrCtrl()->Model().series.last();
            for (int k : order) s.points << QPointF(f.x[k], f.y[k]);
        }

        graph.AddMarkerToolTips();
        graph.SetLegend(type == 2 || type == 5 || type == 8 ? 2 : 0);
        if (!fit) return;

        const int fitColour = graph.VisibleColor(graph.CheckQBColor(14));
        graph.AddSeries(ChartKind::kLine, 5, fitColour, QStringLiteral("best linear fit"), true, 0);
        ChartControl& chart = *graph.GrCtrl();
        // The fit line runs from x = 0 to the largest x of the data.
        chart.Model().series.last().points << QPointF(0, intercept)
                                           << QPointF(xMax, slope * xMax + intercept);
        if (kText.isEmpty()) return;
        chart.Refresh();
        const float left = chart.AxisPosition(ChartAxis::Left);
        const float right = chart.AxisPosition(ChartAxis::Right);
        const float bottom = chart.AxisPosition(ChartAxis::Bottom);
        const float w = right - left;
        // Both texts span from 83% to 9% of the plot width left of the right axis, the second 24
        // units below the first.
        graph.AddAnnotation(kText, right - 0.83f * w, bottom - 0.09f * w, right - 0.09f * w, fitColour, false,
                            false);
        graph.AddAnnotation(contactText, right - 0.83f * w, bottom - 0.09f * w + 24, right - 0.09f * w,
                            fitColour, false, false);
    } catch (const std::exception&) {
        // What was drawn so far stays on the chart.
    }
}

}  // namespace modGraphics
