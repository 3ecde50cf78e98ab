// Time to read a data file of 1,000 results for a plot, as the plotting tab does for
// each chosen file: once as a file not read before, once as a file the profile layer
// has already parsed.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QVector>

#include "data/plot_data_file.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "platform/text_file.h"

namespace {

constexpr int kResults = 1000;

// A data file as the writer lays it out, thickness and RA varying from result to result.
struct PlotFile {
    QTemporaryDir dir;
    QString path = dir.filePath("Bench_TIM.txt");

    PlotFile() {
        ResetAllGlobals();
        QStringList lines;
        for (int n = 1; n <= kResults; ++n) {
            const QString thickness = QString::number(0.005 + 0.00001 * n, 'f', 4);
            const QString ra = QString::number(0.1 + 0.0005 * n, 'f', 3);
            lines << "[Test #" + QString::number(n) + "]"
                  << "Sample ID= Film " + QString::number(n) << "R= " + ra + " K/W"
                  << "RA= " + ra + " K-in^2/W"
                  << "Accuracy Estimate= 2.7 %"
                  << "Sample Thickness= " + thickness + "  ±0.0010 in, actual/in-situ"
                  << "Contact Pressure= 50 psi"
                  << "Sample Temperature= 55 °C"
                  << "Apparent Thermal Cond.= 1.97 W/mK ±12.7% (Note: includes contact resistances!)"
                  << "Test Duration= 12.5 min."
                  << "Contact Area= 1.000 in^2"
                  << "Baseline Data File=  None"
                  << "Data String= 100.0,50.00,2.00,80.0,70.0,45.0,0.00,0.050,18"
                  << "Date/Time= 01-05-2026/09:00:00  S/N:2024 v1.2.3  Kit:1"
                  << "==================================";
        }
        TextFile::RewriteLines(path, lines);
    }
};

void BM_ReadPlotDataFile(benchmark::State& state) {
    static PlotFile file;
    const bool parsedBefore = state.range(0) != 0;
    QVector<float> x, y, z;
    QString err;
    for (auto _ : state) {
        if (!parsedBefore) Profile::ClearCache();
        if (!modFileUtils::ReadPlotDataFile(file.path, x, y, z, err) || x.size() != kResults) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
    }
    state.SetLabel(parsedBefore ? "1,000 results, parsed before" : "1,000 results, first read");
}
BENCHMARK(BM_ReadPlotDataFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
