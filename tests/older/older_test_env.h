#pragma once
// What the older program's tests share: the simulated instrument with its Data
// Translation module on a virtual clock that delivers the module's events as it moves,
// a recording main window, scripted prompts and the program's ending recorded.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "older/das_calls_older.h"
#include "platform/clock.h"
#include "sim/dt_module.h"
#include "sim/instrument.h"
#include "sim/simulation.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

// The simulated model-9100 instrument on a virtual clock; the module's events arrive as
// the clock moves, as the program's event loop delivers them.
class OlderInstrument {
  public:
    static Sim::Config Model9100() {
        Sim::Config c;
        c.instrument.model = 9100;
        return c;
    }
    explicit OlderInstrument(const Sim::Config& config = Model9100()) : sim_(clock, config) {
        clock.AddListener([this](qint64) {
            if (held) return;
            RunTick(&Dt::DeliverDueEvents);
            RunPostedCalls();
        });
    }
    VirtualClock clock;
    // The program held where it stands (between two ticks): time passes, no event is delivered.
    bool held = false;

  private:
    ScopedClock useClock_{&clock};
    Sim::ScopedSimulation sim_;
};

// Core globals of a model-9100 instrument at the stock values.
inline void SetUpOlderParams() {
    ResetCoreGlobals();
    ResetMainWindowGlobals();
    SysParams[kSp_TesterModel] = 9100.0;
    SysParams[kSp_TestSampleArea] = 1.327;
    SysParams[kSp_CylinderArea] = 3.142;
    SysParams[kSp_PcomSlope] = 1.0;
    SysParams[kSp_PcomOffset] = 0.0;
    SysParams[kSp_PfbakSlope] = 1.0;
    SysParams[kSp_PfbakOffset] = 0.0;
    SysParams[kSp_EnclosureSensor] = 0.0;
    SysParams[kSp_ChillerMin] = 10.0;
    SysParams[kSp_ChillerMax] = 35.0;
    ModGlobals::SetModelConstants();
    gbEnglishUnits = true;
}

class OlderDasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        modDasCalls::ResetDasState();
        SetUpOlderParams();
    }
    void TearDown() override {
        modDasCalls::SetReadSetProcessor(nullptr);
        modDasCalls::ResetDasState();
        Dt::TheFaults() = Dt::Faults();
        ResetCoreGlobals();
    }
    // The instrument and, unless told otherwise, the layer initialised on it.
    void StartModule(const Sim::Config& config = OlderInstrument::Model9100(), bool initialise = true) {
        instrument_ = std::make_unique<OlderInstrument>(config);
        if (initialise) modDasCalls::InitializeDAS();
    }
    VirtualClock& clock() { return instrument_->clock; }
    // Lets the program's clock run for ms with events let in.
    void Run(qint64 ms) {
        const qint64 end = clock().MonotonicMs() + ms;
        while (clock().MonotonicMs() < end) clock().DoEvents();
    }

    TempDataRoot root_;
    FakeMainWindow window_;
    ScriptedPrompt prompt_;
    EndRecorder end_;
    std::unique_ptr<OlderInstrument> instrument_;
};
