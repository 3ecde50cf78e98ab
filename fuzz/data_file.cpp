// Any bytes as a test data file read for a plot: the reader must not crash, gives one
// accuracy per point, and leaves the file as it was.
#include <QVector>
#include <cstdint>

#include "data/plot_data_file.h"
#include "fuzz/data_fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DataFuzz;
    const Run run;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = gsDataFolder + "Fuzz_TIM.txt";
    Put(path, bytes);
    QVector<float> x, y, z;
    QString errText;
    Ran([&] { return modFileUtils::ReadPlotDataFile(path, x, y, z, errText); });
    Require(x.size() == y.size() && y.size() == z.size());
    Require(Bytes(path) == bytes);
    return 0;
}
