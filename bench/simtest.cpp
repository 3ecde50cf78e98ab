// A whole single test on the simulated instrument, from the Start button to the ready
// state after its result: the worked example's sample (0.2 K/W) in a model-9121 head,
// a Merlin chiller under serial control, the ambient sensor at 22 °C, about twelve
// simulated minutes tick by tick on the virtual clock. The figure is wall time per test.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "core/folders.h"
#include "core/globals.h"
#include "core/model_constants.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "instrument/daq/das_calls_mc.h"
#include "platform/clock.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/serial_peer.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "sim/sim_chillers.h"
#include "sim/simulation.h"
#include "sim/stock_calibration.h"
#include "tests/support/bench_settings.h"
#include "tests/support/fakes.h"

namespace {

// The operator confirms every question (the no-baseline warning) and closes every form.
class ConfirmingOperator : public PromptPort {
  public:
    // Answers Yes when the style's button bits ask Yes/No or Yes/No/Cancel and OK otherwise, so
    // every question is confirmed and every notice dismissed.
    int MsgBox(const QString&, int style, const QString&) override {
        const int buttons = style & Vb::kButtonMask;
        return buttons == Vb::vbYesNo || buttons == Vb::vbYesNoCancel ? Vb::vbYes : Vb::vbOK;
    }
    // Keeps the default the question offers, as if the operator pressed Enter.
    QString InputBox(const QString&, const QString&, const QString& defaultText) override {
        return defaultText;
    }
    // Every modal form comes back with true; modeless forms and beeps do nothing.
    QVariant ShowForm(const QString&, const QVariantMap&) override { return true; }
    void ShowModeless(const QString&, const QVariantMap&) override {}
    void Beep() override {}
};

// A fixed room climate: 22 °C, 40 % RH and a 5 °C dew point, with setting the unit and reading
// both returning 0.
class RoomAir : public modUtils::AmbientSensorPort {
  public:
    int SetTempUnit(double) override { return 0; }
    int Read() override { return 0; }
    double GetTemp() override { return 22.0; }
    double GetDewPt() override { return 5.0; }
    double GetRH() override { return 40.0; }
};

// The peer port routes only this port number to the simulated chiller, and gChillerComPort is set
// to the same value.
constexpr int kChillerPort = 3;

// Everything one simulated test needs, built fresh for each iteration. Members are built in
// declaration order, so the clock exists before the scoped clock and simulation use it, and the
// chiller exists before the port factory that hands it out. Destruction runs in reverse, so the
// factory goes before the chiller.
struct Bench {
    QTemporaryDir root;
    VirtualClock clock;
    ScopedClock useClock{&clock};
    Sim::ScopedSimulation sim{clock};
    Sim::SimChiller chiller{Sim::ChillerModel::MerlinM25};
    // Each port the program opens is a peer port. Any number other than kChillerPort gets nullptr
    // as its peer.
    ScopedSerialPortFactory ports{[this] {
        return std::make_unique<PeerSerialPort>(
            [this](int port) -> SerialPeer* { return port == kChillerPort ? &chiller : nullptr; });
    }};
    ConfirmingOperator operatorAnswers;
    RoomAir room;
    CallLog calls;
    // Both fakes record their calls into calls.
    FakeMainWindow window{&calls};
    FakeTestData data{&calls};

    Bench() {
        // The data root points into the temporary folder before anything else is reset or derived.
        qputenv("ORVALIS_DATA_ROOT", root.path().toUtf8());
        ResetAllGlobals();
        SetPromptPort(&operatorAnswers);
        modUtils::SetAmbientSensorPort(&room);
        frmPeripherals::ReleaseControls();
        SysParams[kSp_TesterModel] = 9121.0;
        SysParams[kSp_TestSampleArea] = 1.327;
        SysParams[kSp_CylinderArea] = 3.142;
        SysParams[kSp_PcomSlope] = SysParams[kSp_PfbakSlope] = 1.0;
        SysParams[kSp_PcomOffset] = SysParams[kSp_PfbakOffset] = 0.0;
        SysParams[kSp_EnclosureSensor] = 0.0;
        // These overrides come after UseBenchTestSettings, so they win over whatever it sets.
        UseBenchTestSettings();
        SysParams[kSp_ThicknessData] = 0.0;  // the nominal thickness typed in
        SysParams[kSp_NoFlowSensorSwitch] = 0.0;
        SysParams[kSp_LDTpts] = 0.0;
        SysParams[kSp_GaugeNullTemp] = 22.0;
        // This runs only after the model number and areas are in SysParams.
        ModGlobals::SetModelConstants();
        gPressKit = 2;
        gbEnglishUnits = true;
        gbFullOperation = true;
        const Sim::Calibration& k = Sim::StockCalibration();
        // Copies the stock calibration's scale factors, narrowed to float, for each element of
        // gscale; k.scale must have at least as many.
        for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
        gChillerComPort = kChillerPort;
        gChillerType = short(Sim::ChillerModel::MerlinM25);
        // The temperature and flow the chiller reports through this sink become the simulated
        // instrument's coolant state. The destructor clears the sink before the chiller is
        // destroyed.
        chiller.SetCoolantSink([](double celsius, bool flowing) {
            Sim::TheInstrument().SetCoolantTemp(celsius);
            Sim::TheInstrument().SetCoolantFlowing(flowing);
        });
        modFileUtils::SetFolderPaths();
        QDir().mkpath(gsLogPath);
        gsDataFolder = modFileUtils::DataRootFolder() + "/Tests/";
        // The main window's fields as an operator would fill them: folder "Tests" (matching
        // gsDataFolder), file Sample1, 0.010 thickness, and baseline "None", which raises the
        // warning that ConfirmingOperator answers.
        window.SetText(MainCtl::DataFolderCombo, "Tests");
        window.SetText(MainCtl::DataFileCombo, "Sample1");
        window.SetText(MainCtl::TextBoxThickness, "0.010");
        window.ListAddItem(MainCtl::BaseLineCombo, "None");
        window.SetListIndex(MainCtl::BaseLineCombo, 0);
        gbLowerCollarSkip = true;
        modDasCalls::InitializeDAS();
        InstallSequencer([] { return !modDasCalls::DinLineState(2); });
        modChiller::SwitchChiller(true);
        gChillerSetPt = 18;
    }
    // Undoes the setup: reads are stopped and the processor detached before the DAS state is
    // reset, and ports and prompts are detached so the next Bench starts from nothing.
    ~Bench() {
        modDasCalls::StopADReads();
        modDasCalls::SetReadSetProcessor(nullptr);
        modFileUtils::SetTestLogValuesSource(nullptr);
        chiller.SetCoolantSink(nullptr);
        ResetChillerControl();
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
        SetPromptPort(nullptr);
        modDasCalls::ResetDasState();
    }

    // From Start to the ready state after the result; the ticks taken.
    int RunTest() {
        // gbStartRequest plays the Start button.
        modDasCalls::StartADReads();
        gbStartRequest = true;
        int ticks = 0;
        bool finished = false;
        // Each tick is one ReadCycle padded to 1000 ms of virtual time: a cycle that spent 525 ms
        // advances the clock 475 more. The loop latches finished when gTestState reaches 5 and
        // stops once the state is back at -2. It stops anyway after 4 × 3600 = 14,400 ticks, four
        // simulated hours.
        while (ticks < 4 * 3600 && !(finished && gTestState == -2)) {
            const qint64 start = clock.MonotonicMs();
            modDasCalls::ReadCycle();
            const qint64 spent = clock.MonotonicMs() - start;
            if (spent < 1000) clock.Advance(1000 - spent);
            chiller.Step();
            finished = finished || gTestState == 5;
            ++ticks;
        }
        modDasCalls::StopADReads();
        // Returns -1 if the result state was never reached.
        return finished ? ticks : -1;
    }
};

void BM_WholeSimulatedTest(benchmark::State& state) {
    int ticks = 0;
    float r = 0;
    for (auto _ : state) {
        // Bench construction and teardown are paused, so only RunTest is timed. ticks and r keep
        // the last iteration's values for the counters.
        state.PauseTiming();
        auto bench = std::make_unique<Bench>();
        state.ResumeTiming();
        ticks = bench->RunTest();
        r = gFinalR;
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    if (ticks < 0) state.SkipWithError("the test did not finish");
    // One tick is one virtual second, so 720 ticks report 12 minutes.
    state.counters["simulatedMinutes"] = ticks / 60.0;
    state.counters["R_KperW"] = r;
}
BENCHMARK(BM_WholeSimulatedTest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
