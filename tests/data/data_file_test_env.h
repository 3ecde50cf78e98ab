#pragma once
// A finished result ready to be saved on a station set up as the data-file tests need:
// English units, serial number 2024, the data file Tests/Sample1, and fixtures written
// by hand from the files' layouts.
#include <gtest/gtest.h>

#include <QDir>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/baseline_file.h"
#include "data/test_data_services.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/sequencer_test_env.h"
#include "tests/support/test_env.h"

class DataFileTest : public SequencerTest {
  protected:
    void SetUp() override {
        SequencerTest::SetUp();
        modFileUtils::SetFolderPaths();
        SetTestDataServices(&TheDataFileServices());
        SysParams[kSp_TestSampleArea] = 1.0;
        SysParams[kSp_SerialNumber] = 2024.0;
        SysParams[kSp_ThicknessData] = 0.0;
        SysParams[kSp_PDFdataWrite] = 0.0;
        SysParams[kSp_GaugeNullTemp] = 22.0;
        gbEnglishUnits = true;
        gsVersion = "v1.2.3";
        gPressKit = 1;
        gConst[7] = 1.0f;    // nominal area, in²
        gConst[17] = 10.0f;  // resistance to the room
        gConst[22] = 0.05f;  // upper contact resistance
        gConst[23] = 0.075f;
        gConst[24] = 0.050f;
        gAmbientTemp = 22;
        gChillerSetPt = 18;
        gsDataFolder = modFileUtils::DataRootFolder() + "/Tests/";
        gsDataFileName = "Sample1";
        gsDataFilePath = gsDataFolder + "Sample1_TIM.txt";
        window_.SetText(MainCtl::ContactPress, "50");
        window_.SetText(MainCtl::Comment, "S1 epoxy");
        window_.SetText(MainCtl::TimeKeeper, "12.5");
        window_.ListClear(MainCtl::BaseLineCombo);
        window_.ListAddItem(MainCtl::BaseLineCombo, "None");
        window_.ListAddItem(MainCtl::BaseLineCombo, "Base1");
        window_.SetListIndex(MainCtl::BaseLineCombo, 0);
    }
    void TearDown() override { SetTestDataServices(nullptr); }

    // A finished sample: Tc2 70 °C over Tc3 45 °C at 100 W on 1 in², less a 0.050 interface
    // RA, is R 0.200 K/W, mid-sample 55 °C and an accuracy estimate of 2.2 % + 0.5 %.
    void FinishSample() {
        gTestState = 5;
        gReadings[1][3] = gReadings[2][3] = 22;  // no heat lost to the room
        gReadings[1][5] = 80;
        gReadings[2][5] = 70;
        gReadings[3][5] = 45;
        gVIReadings[1][5] = 50;
        gVIReadings[2][5] = 2;
        gPowerReadings[5] = gPowerReadings[6] = 100;
        gBaselineTable[1][2] = 0.050f;
        gFinalR = gFinalRA = 0.2f;
        gThickness = 0.01f;
        gConvergence = 0.5f;
    }
    // One baseline power point of the bare head: R 0.040 K/W.
    void FinishBaselinePoint(float power, float volts, float amps, float tc1, float tc2, float tc3) {
        gTestState = 5;
        gbBaseLineTest = true;
        gsDataFileName = "Base1";
        gsDataFilePath = modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt";
        gsBaselineChoice = "None";
        window_.SetText(MainCtl::Comment, "Bare head");
        window_.SetText(MainCtl::TimeKeeper, "20.0");
        gReadings[1][5] = tc1;
        gReadings[2][5] = tc2;
        gReadings[3][5] = tc3;
        gVIReadings[1][5] = volts;
        gVIReadings[2][5] = amps;
        gPowerReadings[6] = power;
        gFinalR = gFinalRA = 0.04f;
        gCalcRestimates = ",0.00,0.000,18";
    }
    QString BaselinePath() const { return modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt"; }
    void PutBaseline(const QByteArray& bytes) {
        QDir().mkpath(modFileUtils::BaselineFolder());
        WriteBytes(BaselinePath(), bytes);
        Profile::ClearCache();
    }
    bool ReadBaseline() {
        gbBaseLineTest = false;
        window_.SetListIndex(MainCtl::BaseLineCombo, 1);
        return testDataSvc().ReadBaseLineFile();
    }

    VirtualClock& clock_ = boards_.clock;  // from 01-05-2026 09:00:00
};
