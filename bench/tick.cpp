// One tick of the sequencer on a 600-scan read set: averaging, conversions, histories,
// the display call and the state machine of a test in its equilibrium search. The
// read set is built once; the board and its scan are not part of this figure.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "core/folders.h"
#include "core/globals.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls_mc.h"
#include "platform/clock.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/sequencer_globals.h"
#include "sim/simulation.h"
#include "sim/stock_calibration.h"

namespace {

struct RunningTest {
    QTemporaryDir root;
    VirtualClock clock;
    ScopedClock useClock{&clock};
    Sim::ScopedSimulation sim{clock};
    ReadSet block;

    RunningTest() {
        qputenv("ORVALIS_DATA_ROOT", root.path().toUtf8());
        modFileUtils::SetFolderPaths();
        QDir().mkpath(gsLogPath);
        SysParams[kSp_TesterModel] = 9121.0;
        SysParams[kSp_TestSampleArea] = 1.327;
        SysParams[kSp_CylinderArea] = 3.142;
        SysParams[kSp_PcomSlope] = SysParams[kSp_PfbakSlope] = 1.0;
        SysParams[kSp_PcomOffset] = SysParams[kSp_PfbakOffset] = 0.0;
        SysParams[kSp_ChillerMin] = 10.0;
        SysParams[kSp_ThicknessData] = 1.0;
        ModGlobals::SetModelConstants();
        const Sim::Calibration& k = Sim::StockCalibration();
        for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
        modDasCalls::InitializeDAS();
        // The worked example at equilibrium: Tc1 83, Tc2 74.75, Tc3 28.3 °C, 48 V, 4.36 A.
        const float volts[8] = {0,
                                48.0f / gscale[1],
                                4.36f / gscale[2],
                                (83.0f - gscale[9]) / gscale[3],
                                (74.75f - gscale[10]) / gscale[4],
                                (28.3f - gscale[11]) / gscale[5],
                                1.0f,
                                (0.05f + gscale[13]) / gscale[12]};
        block.Reset(600);
        for (int c = 1; c <= 7; ++c)
            for (int scan = 1; scan <= 600; ++scan) block(c, scan) = volts[c];
        gTestState = 3;
        gElapsedSec = 600;
        gTc1Target = 83;
        gPowerCmd = 209;
        for (int tick = 0; tick < 40; ++tick) Tick();  // histories filled, as in a running test
    }
    ~RunningTest() { modDasCalls::ResetDasState(); }
    void Tick() {
        modUtils::ProcessReadSet(block);
        clock.Advance(1000);
    }
};

void BM_SequencerTick(benchmark::State& state) {
    RunningTest test;
    for (auto _ : state) {
        modUtils::ProcessReadSet(test.block);
        state.PauseTiming();
        test.clock.Advance(1000);  // the next tick's second (the plant steps with it)
        if (gTestState != 3) {     // converged: back to the search, so every tick is a search tick
            gTestState = 3;
            gStateTicks[3 + 5] = 0;
        }
        // The search's set point, moved at every tick here, has its coolant at once: a test that
        // waited for it for half an hour would be ended at every tick after.
        gbWaitingForChiller = false;
        state.ResumeTiming();
        benchmark::DoNotOptimize(gReadings[1][0]);
    }
    state.counters["testState"] = gTestState;
}
BENCHMARK(BM_SequencerTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // As the program does: the time zone is read once, not looked up at every conversion.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
