#pragma once
// Test data that keeps what each finished test saved, the way the data file does, and
// hands a baseline back the way the baseline reader does: its RA into gBaselineTable
// and its data string through ParseBaselineLine. So a baseline reaches the next test
// only through what the finish saved.
#include <QString>
#include <QVector>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "platform/vb_format.h"
#include "sequencer/baseline_checks.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "tests/support/fakes.h"

class KeepingTestData : public FakeTestData {
  public:
    struct Section {
        float power;       // W
        float ra;          // RA in the area unit in use
        QString dataLine;  // the section's data string
        float accuracy;    // the accuracy estimate saved with it, %
        float sampleTemp;  // the estimated sample temperature, °C
        bool limited;      // saved at a sample temperature the test could not bring to its command
    };
    using FakeTestData::FakeTestData;

    bool WriteDataToFile(bool hobbs) override {
        FakeTestData::WriteDataToFile(hobbs);
        if (!writeDataResult) return false;
        if (gTestState != 5) return true;  // only a finished test is written
        const QString line = " " + Vb::Format(gPowerReadings[6], "0.0") + "," +
                             Vb::Format(gVIReadings[1][5], "0.00") + "," +
                             Vb::Format(gVIReadings[2][5], "0.00") + "," +
                             Vb::Format(gReadings[1][5], "0.0") + "," + Vb::Format(gReadings[2][5], "0.0") +
                             "," + Vb::Format(gReadings[3][5], "0.0") + modControl::GetCalcRestimates();
        const float ra = gFinalRA;
        const float accuracy = float(Vb::Val(modUtils::OutputString(5, 0, true)));
        const float sampleTemp = float(Vb::Val(modControl::GetSampleTempText(1, false, false)));
        (gbBaseLineTest ? baseline : results)
            .push_back({gPowerReadings[6], ra, line, accuracy, sampleTemp, modControl::SampleTempLimited()});
        return true;
    }

    // The baseline kept so far is the selected one when the baseline list names it.
    bool ReadBaseLineFile() override {
        FakeTestData::ReadBaseLineFile();
        for (auto& row : gBaselineTable) row.fill(0);
        if (gbBaseLineTest || baseline.isEmpty()) return readBaseLineResult;
        for (int n = 1; n <= baseline.size(); ++n) {
            QString line = baseline[n - 1].dataLine;
            if (!modUtils::ParseBaselineLine(line, short(n))) return false;
            gBaselineTable[size_t(n)][1] = baseline[n - 1].power;
            gBaselineTable[size_t(n)][2] = baseline[n - 1].ra;
        }
        return readBaseLineResult;
    }

    QVector<Section> baseline;  // the power points of the baseline test, in order
    QVector<Section> results;   // every other finished test
};
