/*
 * DataFileServices forwards each member to the free function of the same name in modFileUtils, or
 * in modUtils for OkMacroSampleThickness. Arguments and results pass through unchanged, so callers
 * reach the data-file operations through one object. TheDataFileServices hands out a single
 * function-local static instance.
 */
#include "data/test_data_services.h"

#include "core/main_window.h"
#include "data/baseline_file.h"
#include "data/data_file.h"
#include "data/macro_checks.h"
#include "data/macro_file.h"
#include "data/plot_data_file.h"
#include "data/surface_eval.h"

bool DataFileServices::WriteDataToFile(bool hobbs) { return modFileUtils::WriteDataToFile(hobbs); }
float DataFileServices::GetLastTestPower() { return modFileUtils::GetLastTestPower(); }
bool DataFileServices::ReadBaseLineFile() { return modFileUtils::ReadBaseLineFile(); }
bool DataFileServices::SaveBLCheck(float r20, float r30, float rr20, float rr30, float ratio23, float limit) {
    return modFileUtils::SaveBLCheck(r20, r30, rr20, rr30, ratio23, limit);
}
QString DataFileServices::GetBLCheckFileName() { return modFileUtils::GetBLCheckFileName(); }
bool DataFileServices::CompleteBaselineFiles(QString* told) {
    return modFileUtils::CompleteBaselineFiles(told);
}

bool DataFileServices::okReadWriteSurfaceEval(bool read) {
    return modFileUtils::okReadWriteSurfaceEval(read);
}
void DataFileServices::MakeMacroListing() { modFileUtils::MakeMacroListing(); }
void DataFileServices::ParseMacroLists() { modFileUtils::ParseMacroLists(); }

bool DataFileServices::ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y,
                                        QVector<float>& z, QString& errText) {
    return modFileUtils::ReadPlotDataFile(fileName, x, y, z, errText);
}

// This check is forwarded to modUtils rather than modFileUtils.
bool DataFileServices::OkMacroSampleThickness() { return modUtils::OkMacroSampleThickness(); }

DataFileServices& TheDataFileServices() {
    // As a function-local static it is created on the first call, with initialisation guaranteed
    // once since C++11, and every caller shares it.
    static DataFileServices services;
    return services;
}
