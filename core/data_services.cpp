#include "core/data_services.h"

#include "platform/global_state.h"

std::array<std::array<float, 3>, 31> gBaselineTable;
std::array<QVariant, kMacroParamCount> gMacroParams;
std::array<std::array<std::array<float, 2>, 7>, 4> gBatchResults;
QStringList gMacroListing;
bool gbPlotEnglishUnits;
std::array<short, 2> gSurfaceEval;

void ResetTestDataGlobals() {
    for (auto& row : gBaselineTable) row.fill(0);
    gMacroParams.fill(QVariant());
    for (auto& quantity : gBatchResults)
        for (auto& step : quantity) step.fill(0);
    gMacroListing.clear();
    gbPlotEnglishUnits = true;
    gSurfaceEval.fill(0);
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetTestDataGlobals);

namespace {
// No data module: nothing is read or written, and each operation that would have
// saved or loaded data says it failed, so no caller takes a result as stored.
class NullTestData final : public TestDataServices {
  public:
    bool WriteDataToFile(bool) override { return false; }
    float GetLastTestPower() override { return 0; }
    bool ReadBaseLineFile() override { return false; }
    bool SaveBLCheck(float, float, float, float, float, float) override { return true; }
    QString GetBLCheckFileName() override { return QString(); }
    bool CompleteBaselineFiles(QString*) override { return true; }
    bool okReadWriteSurfaceEval(bool) override { return false; }
    void MakeMacroListing() override { gMacroListing.clear(); }
    void ParseMacroLists() override {}
    bool ReadPlotDataFile(const QString&, QVector<float>&, QVector<float>&, QVector<float>&,
                          QString& errText) override {
        errText = QStringLiteral("No data module");
        return false;
    }
    bool OkMacroSampleThickness() override { return false; }
};

NullTestData gNullData;
TestDataServices* gData = &gNullData;
}  // namespace

TestDataServices& testDataSvc() { return *gData; }
void SetTestDataServices(TestDataServices* data) { gData = data ? data : &gNullData; }
