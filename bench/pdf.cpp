// Time to write the one-page test report with its logo, as a finished test does.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/globals.h"
#include "pdf/test_report.h"

namespace {

struct ReportSetup {
    QTemporaryDir app, data;
    QStringList lines;

    ReportSetup() {
        QDir().mkpath(app.filePath("Fonts"));
        const QDir fonts(ORVALIS_RESOURCES "/Fonts");
        for (const QString& name : fonts.entryList({"*.afm"}, QDir::Files))
            QFile::copy(fonts.filePath(name), app.filePath("Fonts/" + name));
        QFile::copy(ORVALIS_RESOURCES "/Logosml.jpg", data.filePath("Logosml.jpg"));
        gsAppPath = app.path() + "/";
        gsCommonDataPath = data.path() + "/";
        gsDataFolder = gsCommonDataPath;
        gsDataFilePath = gsDataFolder + "Bench_TIM.txt";
        SysParams[0] = 9121.0;
        lines = QStringList{gsDataFolder + "Bench_1.pdf",
                            "Sample ID = Bench film",
                            "R = 0.1234",
                            "RA = 0.4560",
                            "Accuracy Estimate = 2.5",
                            "Sample Thickness = 0.0050",
                            "Contact Pressure = 50.0",
                            QString::fromUtf8("Sample Temperature = 50 °C"),
                            "Apparent Thermal Cond. = 1.23",
                            "Test Duration = 22.5",
                            "Contact Area = 1.000"};
    }
};

void BM_WriteTestReport(benchmark::State& state) {
    static ReportSetup setup;
    for (auto _ : state) modPDFWriter::WritePDF(setup.lines, 1);
    state.SetLabel("one Letter page, 12 fonts, 13 KB logo");
}
BENCHMARK(BM_WriteTestReport)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
