// Time to write the one-page test report with its logo, as a finished test does, and
// beside it the same page drawn with Qt's own PDF writer. Both write through a save file
// (temporary name, flushed, renamed), as the report is saved. Each runs twice: into the
// temporary folder (on this machine a disk, whose flush costs the same for both writers)
// and into memory (/dev/shm), where only the writers' own work is timed.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include "core/globals.h"
#include "pdf/test_report.h"

namespace {

// Arg 0: the temporary folder; arg 1: a folder in memory.
QString BenchFolder(int inMemory) {
    if (inMemory == 1 && QDir("/dev/shm").exists()) return "/dev/shm/orvalis-bench-XXXXXX";
    return QDir::tempPath() + "/orvalis-bench-XXXXXX";
}

const char* FolderLabel(int inMemory) { return inMemory == 1 ? "in memory" : "temporary folder"; }

struct ReportSetup {
    QTemporaryDir app, data;
    QStringList lines;

    explicit ReportSetup(int inMemory) : data(BenchFolder(inMemory)) {
        QDir().mkpath(app.filePath("Fonts"));
        const QDir fonts(ORVALIS_BUILD_APP_DIR "/Fonts");
        for (const QString& name : fonts.entryList({"*.afm"}, QDir::Files))
            QFile::copy(fonts.filePath(name), app.filePath("Fonts/" + name));
        QFile::copy(ORVALIS_BUILD_APP_DIR "/Logosml.jpg", data.filePath("Logosml.jpg"));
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
    ReportSetup setup(int(state.range(0)));
    for (auto _ : state) modPDFWriter::WritePDF(setup.lines, 1);
    state.SetLabel(std::string("one Letter page, 12 fonts, 13 KB logo, ") + FolderLabel(int(state.range(0))));
}
BENCHMARK(BM_WriteTestReport)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The report's page with QPdfWriter and QPainter: the same rules, logo, frames and text
// lines at the same places (points from the top-left corner), Helvetica as the report uses.
void DrawWithQt(const ReportSetup& setup, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(72);
    writer.setTitle("Test PDF File");
    QPainter p(&writer);
    const double left = 80, right = 530, step = 15;
    p.setPen(QPen(Qt::black, 1.0));
    p.drawLine(QLineF(left, 50, right, 50));
    p.drawImage(QRectF(left, 60, 350, 80), QImage(setup.data.filePath("Logosml.jpg")));
    p.drawLine(QLineF(left, 150, right, 150));
    for (double inset : {0.0, 3.0})
        p.drawRect(QRectF(left + inset, 165 + inset, right - left - 2 * inset, 75 - 2 * inset));
    QFont font("Helvetica");
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QPointF(143, 188), "Brenmark Conduvant 9121 Test Report");
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QPointF(175, 208), "(thermal property measurement per ASTM 5470)");
    p.drawText(QPointF(245, 228), "www.brenmark.example");
    const QString rule(34, '=');
    p.drawText(QPointF(left, 258), rule);
    p.drawText(QPointF(left, 268), "Date / Time = 01-05-2026 / 09:00:00");
    p.drawText(QPointF(left, 278), rule);
    p.drawText(QPointF(left, 293), "Test #1");
    double y = 293;
    for (qsizetype i = 1; i < setup.lines.size(); ++i) {
        y = 293 + step * double(i);
        p.drawText(QPointF(left, y), setup.lines[i]);
    }
    p.drawText(QPointF(left, y + 25), "Data File = " + gsDataFilePath);
    p.drawText(QPointF(left, y + 40), rule);
    p.drawLine(QLineF(left, 750, right, 750));
    font.setPixelSize(8);
    p.setFont(font);
    const QString label = "Page 1";
    p.drawText(QPointF(306 - p.fontMetrics().horizontalAdvance(label), 792 - 8), label);
    p.end();
    file.commit();
}

void BM_WriteTestReportWithQPdfWriter(benchmark::State& state) {
    ReportSetup setup(int(state.range(0)));
    const QString path = setup.data.filePath("Bench_1_qt.pdf");
    for (auto _ : state) DrawWithQt(setup, path);
    state.SetLabel(std::string("the same page, QPdfWriter, ") + FolderLabel(int(state.range(0))));
}
BENCHMARK(BM_WriteTestReportWithQPdfWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Qt's writer needs a GUI application for its fonts; no window is shown.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
