#pragma once
// A whole test on the simulated instrument, tick by tick on the virtual clock, set up as
// on the bench: the sample in a model-9121 head (the simulated operator takes it out for a
// baseline test), a Merlin chiller under serial control whose bath is the head's coolant,
// the flow switch fitted, the ambient sensor at 22 °C, a data folder and file chosen on the
// main window, and test data that keeps what each finish saved.
#include <QDir>
#include <functional>

#include "core/folders.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/serial_peer.h"
#include "platform/text_file.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/thickness_adjustment.h"
#include "sim/instrument.h"
#include "sim/sim_chillers.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/sequencer/keeping_test_data.h"
#include "tests/sequencer/sequencer_test_env.h"
#include "tests/support/bench_settings.h"

// What the operator has chosen on the test tab before pressing Start: the data folder
// "Tests" and file "Sample1", a thickness, no baseline, the lower-collar prompt off.
inline void ChooseTestOnMainWindow(MainWindowServices& window) {
    gsDataFolder = modFileUtils::DataRootFolder() + "/Tests/";
    window.SetText(MainCtl::DataFolderCombo, "Tests");
    window.SetText(MainCtl::DataFileCombo, "Sample1");
    window.SetText(MainCtl::TextBoxThickness, "0.010");
    window.ListClear(MainCtl::BaseLineCombo);
    window.ListAddItem(MainCtl::BaseLineCombo, "None");
    window.SetListIndex(MainCtl::BaseLineCombo, 0);
    gbLowerCollarSkip = true;
}

class SimulatedTestRig : public SequencerTest {
  protected:
    static constexpr int kChillerPort = 3;

    SimulatedTestRig()
        : factory_([this] {
              return std::make_unique<PeerSerialPort>(
                  [this](int port) -> SerialPeer* { return port == kChillerPort ? &chiller_ : nullptr; });
          }) {}

    void SetUp() override {
        SequencerTest::SetUp();
        frmPeripherals::ReleaseControls();  // the controls come from this rig's port factory
        modUtils::SetAmbientSensorPort(&ambient_);
        UseBenchTestSettings();
        SysParams[kSp_ThicknessData] = 0.0;       // the nominal thickness typed in
        SysParams[kSp_NoFlowSensorSwitch] = 0.0;  // the flow switch is fitted
        UseRigChiller();
        gbFullOperation = true;
        chiller_.SetCoolantSink([](double celsius, bool flowing) {
            Sim::TheInstrument().SetCoolantTemp(celsius);
            Sim::TheInstrument().SetCoolantFlowing(flowing);
        });
        modFileUtils::SetFolderPaths();
        modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
        ChooseTestOnMainWindow(window_);
        // The program's own coolant-flow hook: the flow switch.
        InstallSequencer([] { return !modDasCalls::DinLineState(2); });
        // Ready as after start-up: the chiller runs at the default set point, and the
        // thickness adjustment starts afresh as the test tab's entry starts it.
        modUtils::SetThickTempAdj(true);
        ASSERT_TRUE(modChiller::SwitchChiller(true));
        gChillerSetPt = 18;
        for (int tick = 0; tick < 5; ++tick) chiller_.Step();
        modDasCalls::StartADReads();
        window_.SetStatusText(1, QString());
        calls_.Clear();
    }
    void TearDown() override {
        modDasCalls::StopADReads();
        modDasCalls::SetReadSetProcessor(nullptr);
        modFileUtils::SetTestLogValuesSource(nullptr);
        chiller_.SetCoolantSink(nullptr);
        ResetChillerControl();
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
    }

    // The program talks to the rig's chiller.
    static void UseRigChiller() {
        gChillerComPort = kChillerPort;
        gChillerType = short(Sim::ChillerModel::MerlinM25);
    }

    // One second of the program: the acquisition timer's tick, when it is on (a scan block and
    // its processing), what the event loop shows after it, then the rest of the second.
    void Tick() {
        const qint64 start = boards_.clock.MonotonicMs();
        if (TheAcquisitionTimer().Enabled()) RunTick(&modDasCalls::ReadCycle);
        RunPostedCalls();
        const qint64 spent = boards_.clock.MonotonicMs() - start;
        if (spent < 1000) boards_.clock.Advance(1000 - spent);
        chiller_.Step();
    }
    // Ticks until done() holds, at most maxTicks; the ticks taken.
    int TickUntil(const std::function<bool()>& done, int maxTicks = 3 * 3600) {
        int ticks = 0;
        while (!done() && ticks < maxTicks) {
            Tick();
            ++ticks;
        }
        return ticks;
    }

    // What the test bodies both programs share ask of a rig (tests/support/*): the program run
    // until done() holds between two ticks or the seconds have passed; whether it held.
    bool RunUntilDone(const std::function<bool()>& done, int seconds) {
        TickUntil(done, seconds);
        return done();
    }

    // A PCM test (melt temperature 60 °C, five minutes of bake) at a sample temperature of
    // 50 °C, started.
    void StartAPcmTest() {
        SysParams[kSp_SampleTemp] = 50.0;
        gbPCMTest = true;
        gPCMMeltTemp = 60;
        gPCMMeltMinutes = 5;
        prompt_.AllowModeless("frmResistWaitForTemp");
        PressStart();
    }

    // The operator presses Start; without a baseline chosen they confirm the warning.
    void PressStart() {
        if (!gbBaseLineTest && window_.ListIndex(MainCtl::BaseLineCombo) <= 0)
            prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        gbStartRequest = true;
    }

    // A baseline test named `name`, run to its end.
    void RunBaselineTest(const QString& name) {
        gbBaseLineTest = true;
        window_.SetText(MainCtl::DataFileCombo, name);
        PressStart();
        TickUntil([] { return gTestState == 1; });
        TickUntil([] { return gTestState == -2; }, 4 * 3600);
    }
    // The sample in the head (the worked example's 0.2 K/W unless the test put another
    // there) measured against the baseline `name` into the data file `dataFile`, run to its
    // finished state.
    void RunSampleAgainstBaseline(const QString& name, const QString& dataFile = "Sample1") {
        gbBaseLineTest = false;
        gbReTickSurface = false;
        window_.ListAddItem(MainCtl::BaseLineCombo, name);
        window_.SetListIndex(MainCtl::BaseLineCombo, window_.ListCount(MainCtl::BaseLineCombo) - 1);
        window_.SetText(MainCtl::DataFileCombo, dataFile);
        PressStart();
        TickUntil([] { return gTestState == 5; });
    }

    QStringList TestLogLines() const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        return lines;
    }
    static bool StageOn() { return Sim::TheInstrument().Now().stageOn; }
    static double HeaterDrive() { return Sim::TheInstrument().Now().analogOut[0]; }

    FixedAmbient ambient_;
    Sim::SimChiller chiller_{Sim::ChillerModel::MerlinM25};
    KeepingTestData data_{&calls_};

  private:
    ScopedSerialPortFactory factory_;
};
