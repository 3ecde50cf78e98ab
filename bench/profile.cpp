// Reading a data file key by key must not cost much more than parsing it once:
// the plot reader and the section search read every key of files with many sections.
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

#include "platform/text_file.h"

namespace {

constexpr int kSections = 1000;
constexpr int kKeys = 20;

struct DataFile {
    QTemporaryDir dir;
    QString path = dir.filePath("Bench_TIM.txt");
    QStringList sections, keys;

    DataFile() {
        for (int s = 1; s <= kSections; ++s) sections << QString("Test #%1").arg(s);
        for (int k = 1; k <= kKeys; ++k) keys << QString("Reading %1").arg(k);
        QStringList lines;
        for (const QString& section : sections) {
            lines << "[" + section + "]";
            for (const QString& key : keys) lines << key + "= 12.3456";
        }
        TextFile::RewriteLines(path, lines);
    }
};

const DataFile& File() {
    static const DataFile file;
    return file;
}

void BM_ParseOnce(benchmark::State& state) {
    const DataFile& f = File();
    for (auto _ : state) {
        Profile::ClearCache();
        benchmark::DoNotOptimize(Profile::GetString(f.path, f.sections[kSections / 2], f.keys[kKeys / 2]));
    }
}
BENCHMARK(BM_ParseOnce)->Unit(benchmark::kMillisecond);

void BM_ReadEveryKey(benchmark::State& state) {
    const DataFile& f = File();
    for (auto _ : state) {
        Profile::ClearCache();  // the first read parses
        for (const QString& section : f.sections) {
            for (const QString& key : f.keys)
                benchmark::DoNotOptimize(Profile::GetString(f.path, section, key));
        }
    }
    state.counters["reads"] = kSections * kKeys;
}
BENCHMARK(BM_ReadEveryKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
