#pragma once
// The test-data services the program installs at start: the data, baseline, surface-
// evaluation and macro files and their checks.
#include "core/data_services.h"

class DataFileServices final : public TestDataServices {
  public:
    bool WriteDataToFile(bool hobbs) override;
    float GetLastTestPower() override;
    bool ReadBaseLineFile() override;
    bool SaveBLCheck(float r20, float r30, float rr20, float rr30, float ratio23, float limit) override;
    QString GetBLCheckFileName() override;
    bool CompleteBaselineFiles(QString* told) override;
    bool okReadWriteSurfaceEval(bool read) override;
    void MakeMacroListing() override;
    void ParseMacroLists() override;
    bool ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y, QVector<float>& z,
                          QString& errText) override;
    bool OkMacroSampleThickness() override;
};

// The services the program installs.
DataFileServices& TheDataFileServices();
