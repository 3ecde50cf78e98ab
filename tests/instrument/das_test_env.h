#pragma once
// What the data-acquisition tests share: the simulated instrument on a virtual
// clock, the board layer's fault seam, a recording main window, scripted prompts
// and the program's ending recorded, with the layer's state fresh for each test.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "instrument/daq/das_calls_mc.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "instrument/pressure/contact_pressure.h"
#include "sim/instrument.h"
#include "sim/simulation.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

// Sets the core globals for an instrument of the given model, at the stock values.
inline void SetUpInstrumentParams(int model = 9121) {
    ResetCoreGlobals();
    ResetMainWindowGlobals();
    SysParams[kSp_TesterModel] = double(model);
    SysParams[kSp_TestSampleArea] = 1.327;
    SysParams[kSp_CylinderArea] = 3.142;
    SysParams[kSp_PcomSlope] = 1.0;
    SysParams[kSp_PcomOffset] = 0.0;
    SysParams[kSp_PfbakSlope] = 1.0;
    SysParams[kSp_PfbakOffset] = 0.0;
    SysParams[kSp_EnclosureSensor] = 0.0;
    SysParams[kSp_ChillerMin] = 10.0;
    SysParams[kSp_ChillerMax] = 35.0;
    SysParams[kSp_ChillerDefaultTemp] = 18.0;
    ModGlobals::SetModelConstants();
    gPressKit = 2;
    gbEnglishUnits = true;
    modDasCalls::ResetDasState();
    modUtils::ResetPressureState();
}

// The simulated instrument with the given settings, on a virtual clock.
class SimulatedBoards {
  public:
    explicit SimulatedBoards(const Sim::Config& config = Sim::Config()) : sim_(clock, config) {}
    VirtualClock clock;

  private:
    ScopedClock useClock_{&clock};
    Sim::ScopedSimulation sim_;
};

class DasTest : public ::testing::Test {
  protected:
    void SetUp() override { SetUpInstrumentParams(); }
    void TearDown() override {
        modDasCalls::ResetDasState();
        ResetCoreGlobals();
    }

    // Starts the simulated instrument and, unless told otherwise, initialises the layer
    // on it; the call log starts empty afterwards.
    void StartBoards(const Sim::Config& config = Sim::Config(), bool initialise = true) {
        boards_ = std::make_unique<SimulatedBoards>(config);
        ServeBoards();
        if (initialise) modDasCalls::InitializeDAS();
        CbwFaults::Clear();
    }
    VirtualClock& clock() { return boards_->clock; }
    // What serves the board layer once the simulated boards are on: they themselves.
    virtual void ServeBoards() {}

    // The heater on as the program switches it on: the power stage (A, B, A off), the heaters
    // line, the drive at 4 V.
    static void SwitchTheHeaterOn() {
        modDasCalls::SetDoutLine(3, true);
        modDasCalls::SetDoutLine(4, true);
        modDasCalls::SetDoutLine(3, false);
        modDasCalls::SetDoutLine(6, true);
        modDasCalls::WriteAnalogLine(0, 4.0f);
    }

    // Board writes of one kind from the call log ("cbDBitOut 0 1", "cbAOut 0 0" ...).
    static QStringList Writes(const QString& prefix) {
        return CbwFaults::Log().filter(QRegularExpression("^" + prefix + " "));
    }

    TempDataRoot root_;
    FakeMainWindow window_;
    ScriptedPrompt prompt_;
    EndRecorder end_;
    ScopedCbwFaults faults_;
    std::unique_ptr<SimulatedBoards> boards_;
};

// Volts that the board's BIP10VOLTS counts stand for.
inline double CountsToVolts(int counts) { return (counts - 32768) * 20.0 / 65536.0; }
