#pragma once
// A whole test of the older program on the simulated model-9100 instrument (or the stock
// instrument of the model a fixture names), on the virtual clock: the module's buffer-done
// events drive every tick, as in the program. Set up as on the bench: the sample in the
// head (the simulated operator takes it out for a baseline test), a Merlin chiller under
// serial control whose bath is the head's coolant, the flow switch fitted, the ambient
// sensor at 22 °C, the main window's own logic on in-memory controls, loaded and brought
// to the ready state as the start-up does, and the program's own data files.
#include <QFile>
#include <functional>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "data/test_data_services.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/serial_peer.h"
#include "platform/text_file.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sim/sim_chillers.h"
#include "sim/stock_calibration.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/older/older_test_env.h"
#include "ui/main_window_logic.h"
#include "ui/startup.h"

class OlderTestRig : public ::testing::Test {
  protected:
    static constexpr int kChillerPort = 3;
    static constexpr int kCalibratorPort = 5;

    OlderTestRig()
        : factory_([this] {
              return std::make_unique<PeerSerialPort>([this](int port) -> SerialPeer* {
                  if (port == kChillerPort) return &chiller_;
                  return port == kCalibratorPort ? calibratorOnPort_ : nullptr;
              });
          }) {}

    void SetUp() override {
        modDasCalls::ResetDasState();
        // The instrument's parameter file as it ships: model 9100, the stock calibration,
        // a chiller under serial control at 18 °C, the sample held at 50 °C, the flow
        // switch fitted and the thickness typed in.
        QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/Orvalis/VEVUraVized.dat"),
                    root_.file("VEVUraVized.dat"));
        if (model_ != 9100) UseStockModel();
        modFileUtils::SetFolderPaths();
        ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
        gChillerComPort = kChillerPort;
        gChillerType = short(Sim::ChillerModel::MerlinM25);
        gbFullOperation = true;
        frmPeripherals::ReleaseControls();  // the controls come from this rig's port factory
        modUtils::SetAmbientSensorPort(&ambient_);
        modSound::SetSoundPlayer([](const QString&) {});
        chiller_.SetCoolantSink([](double celsius, bool flowing) {
            Sim::TheInstrument().SetCoolantTemp(celsius);
            Sim::TheInstrument().SetCoolantFlowing(flowing);
        });
        // The bath follows the program's clock, also while a tick waits for its pace.
        instrument_.clock.AddListener([this](qint64) {
            if (instrument_.clock.MonotonicMs() >= nextChillerStepMs_) {
                chiller_.Step();
                nextChillerStepMs_ = instrument_.clock.MonotonicMs() + 1000;
            }
        });
        modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
        SetMainWindowServices(&window_);
        SetTestDataServices(&TheDataFileServices());
        InstallSequencer([] { return !modDasCalls::DinLineState(2); });

        // The main window's load sets the module up; the ready state switches the
        // chiller on at its default set point.
        gTestState = -2;
        window_.Form_Load();
        ASSERT_TRUE(modDasCalls::DasReady());
        window_.Frame().Form_Activate();  // as the window is first shown
        modControl::EnterReadyState();
        ASSERT_TRUE(prompt_.AllAnswered());
        ASSERT_EQ(gTestState, -2);
        ChooseDataFolder("Tests");
        ChooseDataFile("Sample1");
        window_.SetText(MainCtl::TextBoxThickness, "0.010");
        gbLowerCollarSkip = true;
    }
    void TearDown() override {
        modDasCalls::StopADReads();
        modDasCalls::SetReadSetProcessor(nullptr);
        modFileUtils::SetTestLogValuesSource(nullptr);
        SetTestDataServices(nullptr);
        SetMainWindowServices(nullptr);
        chiller_.SetCoolantSink(nullptr);
        ResetChillerControl();
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
        modSound::SetSoundPlayer(nullptr);
        modDasCalls::ResetDasState();
        SetSafeStateHook(nullptr);
    }

    // The operator enters the data folder and the data file, as typed into their boxes.
    void ChooseDataFolder(const QString& name) {
        window_.SetText(MainCtl::DataFolderCombo, name);
        window_.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
    }
    void ChooseDataFile(const QString& name) {
        window_.SetText(MainCtl::DataFileCombo, name);
        window_.OperatorEvent(MainCtl::DataFileCombo, CtlEvent::LostFocus);
    }

  public:
    // What the test bodies both programs share ask of a rig (tests/support/*): the program run
    // until done() holds or the seconds have passed (whether it held), the instrument's power
    // stage and heater drive, the test log's lines.
    bool RunUntilDone(const std::function<bool()>& done, int seconds) { return RunUntil(done, seconds); }
    // The baseline cases' (tests/support/baseline_*.h): a baseline named `name` started as the
    // operator starts one, and whether the list offers it.
    void StartABaseline(const QString& name) {
        window_.SetValue(MainCtl::BaseLineCheckBox, 1);
        ChooseDataFile(name);
        PressStart();
    }
    bool BaselineListed(const QString& name) const { return BaselineIndex(name) >= 0; }
    static bool StageOn() { return Sim::TheInstrument().Now().stageOn; }
    static double HeaterDrive() { return Sim::TheInstrument().Now().analogOut[0]; }
    QStringList TestLogLines() const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        return lines;
    }

  protected:
    // A PCM test (melt temperature 60 °C, five minutes of bake), started.
    void StartAPcmTest() {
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
        window_.StartStop().SonicClickStartBtn_Click();  // as the button forwards its click
    }

    // Lets the program run, its ticks raised by the module, until done() holds between
    // two ticks or maxSeconds have passed; false when the time ran out.
    bool RunUntil(const std::function<bool()>& done, int maxSeconds = 3 * 3600) {
        const qint64 end = instrument_.clock.MonotonicMs() + qint64(maxSeconds) * 1000;
        while (!done()) {
            if (instrument_.clock.MonotonicMs() >= end) return false;
            instrument_.clock.DoEvents();
        }
        return true;
    }

    // Lets the program run until every expected prompt has been answered or maxSeconds
    // have passed; true when the program ended meanwhile.
    bool RunUntilToldOrEnded(int maxSeconds) {
        try {
            RunUntil([this] { return prompt_.AllAnswered(); }, maxSeconds);
        } catch (const ProgramEnded&) {
            return true;
        }
        return false;
    }

    // A baseline test named `name`, run to its end.
    void RunBaselineTest(const QString& name) {
        window_.SetValue(MainCtl::BaseLineCheckBox, 1);
        ChooseDataFile(name);
        PressStart();
        ASSERT_TRUE(RunUntil([] { return gTestState == 1; }));
        ASSERT_TRUE(RunUntil([] { return gTestState == -2; }, 4 * 3600));
    }
    // The sample in the head (the worked example's 0.2 K/W unless the test put another
    // there) measured against the baseline `name` into the data file `dataFile`, run to its
    // finished state.
    void RunSampleAgainstBaseline(const QString& name, const QString& dataFile = "Sample1") {
        window_.SetValue(MainCtl::BaseLineCheckBox, 0);
        ChooseDataFolder("Tests");
        const int index = BaselineIndex(name);
        ASSERT_GT(index, 0) << name.toStdString() << " is not among the baselines";
        window_.SetListIndex(MainCtl::BaseLineCombo, index);
        ChooseDataFile(dataFile);
        PressStart();
        ASSERT_TRUE(RunUntil([] { return gTestState == 5; }));
    }
    // The Calibration tab entered and the current calibration driving its first level.
    void StartCurrentCalibration() {
        window_.SetTab(kTabCalibration);
        ASSERT_TRUE(gbCalib);
        RunUntil([] { return false; }, 2);
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        window_.Calibration().SonicClickCalBtn_Click(1);
        ASSERT_TRUE(RunUntil([] { return Sim::TheInstrument().Now().stageOn && gCurrentCmd > 1; }, 10));
        RunUntil([] { return false; }, 2);
        ASSERT_TRUE(prompt_.AllAnswered());
    }
    // Another model's stock instrument: its model and current-sense scale in the parameter
    // file, its head in the simulated instrument.
    // The second model line's head (model 9201), which heats in the voltage step too, at its
    // stock calibration, once the parameter file is read.
    void UseSecondModelLine() {
        Sim::TheInstrument().SetModel(9201);
        SysParams[kSp_TesterModel] = 9201.0;
        ModGlobals::SetModelConstants();
        const Sim::Calibration& k = Sim::StockCalibration(9201);
        for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
    }
    void UseStockModel() {
        const QString file = root_.file("VEVUraVized.dat");
        Profile::WriteString(file, "SysParams", "TesterModel", QString::number(model_));
        const double scale = Sim::StockCalibration(model_).scale[2];
        Profile::WriteString(file, "ScaleData", "Scale2",
                             QString::number(scale, 'f', 11) + " : I Sense Scale");
        Sim::TheInstrument().SetModel(model_);
    }
    int BaselineIndex(const QString& name) const {
        for (int i = 0; i < window_.ListCount(MainCtl::BaseLineCombo); ++i)
            if (window_.ListItem(MainCtl::BaseLineCombo, i) == name) return i;
        return -1;
    }

    int model_ = 9100;  // the stock instrument's model: a fixture names another before SetUp
    TempDataRoot root_;
    OlderInstrument instrument_;
    ScriptedPrompt prompt_;
    EndRecorder end_;
    HeadlessControls view_;
    MainWindowLogic window_{view_};
    FixedAmbient ambient_;
    Sim::SimChiller chiller_{Sim::ChillerModel::MerlinM25};
    // A thermocouple calibrator on its port, when a test puts one there.
    SerialPeer* calibratorOnPort_ = nullptr;

  private:
    qint64 nextChillerStepMs_ = 0;
    ScopedSerialPortFactory factory_;
};
