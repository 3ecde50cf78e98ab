#pragma once
// A test that can be started and finished on the simulated instrument: a data folder
// and file on the main window, a baseline chosen, the chiller under serial control
// with the flow switch showing it on, the ambient sensor and the recording test data.
#include <QDir>
#include <cmath>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "sequencer/heater_power.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/test_start.h"
#include "sim/instrument.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/sequencer/sequencer_test_env.h"
#include "tests/support/bench_settings.h"

class StartFinishTest : public SequencerTest {
  public:
    void SetUp() override {
        SequencerTest::SetUp();
        modUtils::SetAmbientSensorPort(&ambient_);
        UseBenchTestSettings();
        SysParams[kSp_NoFlowSensorSwitch] = 0.0;  // the flow switch tells whether the chiller runs
        gChillerSetPt = 18;
        InstallSequencer([this] { return coolantFlows; });
        modFileUtils::SetFolderPaths();
        modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
        gsDataFolder = modFileUtils::DataRootFolder() + "/Tests/";
        window_.SetText(MainCtl::DataFolderCombo, "Tests");
        window_.SetText(MainCtl::DataFileCombo, "Sample1");
        window_.ListAddItem(MainCtl::BaseLineCombo, "None");
        window_.ListAddItem(MainCtl::BaseLineCombo, "Base1");
        window_.SetListIndex(MainCtl::BaseLineCombo, 1);
        gbLowerCollarSkip = true;  // the operator ticked "do not show again"
        calls_.Clear();
    }
    void TearDown() override {
        modFileUtils::SetTestLogValuesSource(nullptr);
        SetChillerControlHooks({});
        modUtils::SetAmbientSensorPort(nullptr);
    }

  protected:
    static bool StageOn() { return Sim::TheInstrument().Now().stageOn; }
    static double HeaterDrive() { return Sim::TheInstrument().Now().analogOut[0]; }

    // A test past its first 120 s, in the given state, with the heater stage on.
    void RunningTest(short state, float power) {
        ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
        gTestState = state;
        gPowerCmd = power;
        gElapsedSec = 600;
        gCurrentCmd = 4;
        modUtils::WriteAnalogCommand(gCurrentCmd, 0);
        calls_.Clear();
    }

    QStringList LogLines() const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        return lines;
    }
    bool DataFolderEmpty() const {
        return QDir(gsDataFolder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    }

  public:
    // A batch of the given kind (0 pressure, 1 temperature) over six entry texts.
    static void SetBatch(int type, const std::array<const char*, 6>& entries) {
        SysParams[kSp_BatchType] = double(type);
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(entries[size_t(i)]);
        (type == 0 ? gbPressBatch : gbTempBatch) = true;
    }

    bool coolantFlows = true;
    FixedAmbient ambient_;
    FakeTestData data_{&calls_};
};
