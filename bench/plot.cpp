// Time to build and draw a plot of 10,000 points offscreen, as the Plotting tab does
// after the files are read: the chart set up, the series filled in X order, the axes
// scaled, the legend placed and the chart laid out and drawn into a picture.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QVector>

#include "data/forms/chart_widget.h"
#include "data/graph.h"
#include "data/plot_choice.h"
#include "data/zov_plots.h"
#include "platform/global_state.h"

namespace {

constexpr int kPoints = 10000;

// Two data files of 5,000 results each, RA against pressure, stored out of order.
QVector<PlotFileData> Files() {
    QVector<PlotFileData> files(2);
    for (int f = 0; f < 2; ++f) {
        PlotFileData& d = files[f];
        d.read = true;
        d.name = QStringLiteral("Bench%1_TIM").arg(f + 1);
        for (int i = 0; i < kPoints / 2; ++i) {
            const float pressure = 10.0f + static_cast<float>((i * 7919) % (kPoints / 2)) * 0.02f;
            d.x << pressure;
            d.y << (0.05f + 0.02f * f) + 2.0f / pressure;
            d.accuracy << 0.03f;
        }
    }
    return files;
}

void BM_PlotAndDraw(benchmark::State& state) {
    ResetAllGlobals();
    gPlotSelection = {1, 1};  // RA against pressure: no line fit
    const QVector<PlotFileData> files = Files();
    ChartWidget chart;
    chart.resize(960, 500);
    clsGraph graph;
    for (auto _ : state) {
        graph.SetupGraph(&chart, 5, QString(), 4, true);
        modGraphics::PlotTIMData(graph, files);
        chart.Refresh();
        const QImage picture = chart.Picture();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel("10,000 points in two series, 960 x 500");
}
BENCHMARK(BM_PlotAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
