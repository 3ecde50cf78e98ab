// One acquisition tick's work in the data-acquisition layer: a block of 600 scans of
// channels 1 to 7 on the simulated board, copied and converted into the read set. The
// program's clock is virtual, so the 0.525 s the board takes to scan costs no time here.
#include <benchmark/benchmark.h>

#include "core/globals.h"
#include "instrument/daq/das_calls_mc.h"
#include "platform/clock.h"
#include "sim/simulation.h"

namespace {

struct SimulatedInstrument {
    VirtualClock clock;
    ScopedClock useClock{&clock};
    Sim::ScopedSimulation sim{clock};
    SimulatedInstrument() { modDasCalls::InitializeDAS(); }
    ~SimulatedInstrument() { modDasCalls::ResetDasState(); }
};

// The whole tick: acquisition stopped, block set up, scanned, waited for and converted.
void BM_ReadCycle(benchmark::State& state) {
    SimulatedInstrument instrument;
    for (auto _ : state) {
        modDasCalls::ReadCycle();
        benchmark::DoNotOptimize(gReadSet(7, 600));
    }
    state.counters["samples"] = 600 * 7;
}
BENCHMARK(BM_ReadCycle)->Unit(benchmark::kMicrosecond);

// Copying the finished block out of the sample buffer and converting it to volts.
void BM_ConvertBlock(benchmark::State& state) {
    SimulatedInstrument instrument;
    modDasCalls::StartADReads();
    for (auto _ : state) {
        modDasCalls::GetExecSeqData(gReadSet, BIP10VOLTS);
        benchmark::DoNotOptimize(gReadSet(7, 600));
    }
}
BENCHMARK(BM_ConvertBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
