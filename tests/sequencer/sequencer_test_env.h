#pragma once
// What the sequencer tests share: an instrument at the stock calibration, recording
// main window and calibration, scripted prompts, and read sets built from volts.
#include <gtest/gtest.h>

#include "core/calibration_services.h"
#include "core/model_constants.h"
#include "platform/global_state.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "sim/simulation.h"
#include "sim/stock_calibration.h"
#include "tests/instrument/das_test_env.h"

// The instrument's parameters and the stock calibration; globals at their start values.
inline void SetUpStockInstrument() {
    SetUpInstrumentParams();
    const Sim::Calibration& k = Sim::StockCalibration();
    for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
    SysParams[kSp_ThicknessData] = 1.0;  // gauged thickness
    SysParams[kSp_LDTpts] = 0.0;
    SysParams[kSp_GaugeNullTemp] = 22.0;
}

// The stock head of a model, the program's model constants and stock scale factors for it,
// and the boards set up again; acquisition runs again.
inline void UseStockModelHead(int model) {
    modDasCalls::StopADReads();
    Sim::Config config = Sim::TheInstrument().config();
    config.instrument.model = model;
    Sim::TheInstrument().Configure(config);
    Sim::FollowTestInstructions();
    SysParams[kSp_TesterModel] = double(model);
    ModGlobals::SetModelConstants();
    const Sim::Calibration& k = Sim::StockCalibration(model);
    for (size_t i = 0; i < gscale.size(); ++i) gscale[i] = static_cast<float>(k.scale[i]);
    modDasCalls::InitializeDAS();
    modDasCalls::StartADReads();
}

// The head of the second model line (9201, which reads its heater voltage at 9 A).
inline void UseSecondModelLineHead() { UseStockModelHead(9201); }

// A read set of n scans whose channels 1..7 carry the given volts on every scan.
inline ReadSet Block(const std::array<float, 8>& volts, int n = 600) {
    ReadSet set;
    set.Reset(n);
    for (int c = 1; c <= 7; ++c)
        for (int scan = 1; scan <= n; ++scan) set(c, scan) = volts[size_t(c)];
    return set;
}

// Thermocouple volts for a temperature at the present calibration.
inline float TcVolts(int tc /*1..3*/, float celsius) {
    return (celsius - gscale[size_t(8 + tc)]) / gscale[size_t(2 + tc)];
}

class SequencerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpStockInstrument();
        modDasCalls::InitializeDAS();  // the termination drives the simulated lines
    }

    // Volts of a block with the thermocouples at t1..t3, 48 V, 4 A and a 0.05 in gauge.
    std::array<float, 8> Volts(float t1, float t2, float t3, float volts = 48, float amps = 4) const {
        return {0,
                volts / gscale[kGs_VSense],
                amps / gscale[kGs_ISense],
                TcVolts(1, t1),
                TcVolts(2, t2),
                TcVolts(3, t3),
                1.0f,
                (0.05f + gscale[kGs_LVDToffset]) / gscale[kGs_LVDTslope]};
    }
    void Tick(const std::array<float, 8>& volts) { modUtils::ProcessReadSet(Block(volts)); }

    QByteArray TestLogText() const { return ReadBytes(gsLogPath + "TestLog.txt"); }

    TempDataRoot root_;
    CallLog calls_;
    FakeMainWindow window_{&calls_};
    FakeCalibration calibration_{&calls_};
    ScriptedPrompt prompt_;
    EndRecorder end_;
    SimulatedBoards boards_;
};
