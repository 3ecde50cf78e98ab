// Orvalis_MC's start-up gauge zeroing with the program's own main window: the zeroing owns it
// from its warm-up to its end (tests/support/zeroing_owns_the_main_window.h).
#include <gtest/gtest.h>

#include "instrument/daq/mcc/cbw.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/window_input.h"
#include "tests/support/zeroing_owns_the_main_window.h"

namespace {

// The bench rig with the head closed on the stage without a sample, at rest at the bath's
// temperature.
class ZeroingRoad : public SimulatedTestRig {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        if (HasFatalFailure()) return;
        Sim::SampleSpec contact;
        contact.thickness = 0;
        contact.resistance = 0;
        Sim::TheInstrument().SetSample(contact);
        boards_.clock.Advance(3600 * 1000);
    }

  public:
    // Start-up's load of the window: its load puts the test state to ready.
    void LoadMainWindow(frmMain& window) {
        gTestState = -2;
        window.Logic().Form_Load();
    }
    // The program's ticks, the event loop after each.
    void Run(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            Tick();
            WindowInput::Deliver();
        }
    }
    // The board stops answering one status query.
    static void FailTheBoardOnce() { CbwFaults::FailNext(CbwCall::GetStatus, DEVNOTRESPONDING); }
    const QString kBoardFault = QStringLiteral("Error in BackgroundOpClear, cbGetStatus");

  private:
    ScopedCbwFaults faults_;
};

using StartupZeroing = ZeroingOwnsTheMainWindow::Test<ZeroingRoad>;

TEST_F(StartupZeroing, OwnsTheMainWindowFromItsWarmupToItsEnd) { CheckTheZeroingOwnsTheMainWindow(); }

// The regulator's output refuses the write that ends a high-pressure phase, and its three retries:
// the zeroing ends there, and nothing of the pass runs on after the ready state.
TEST_F(StartupZeroing, ARegulatorWriteRefusedInAPassEndsTheZeroingThere) {
    StartUpIntoTheZeroing();
    ASSERT_NE(Showing<frmGaugeNullStart>(), nullptr);
    WindowInput::Click(*Showing<frmGaugeNullStart>()->SonicClickStartNowBtn);
    WindowInput::Deliver();
    RunIntoAHighPressurePhase();
    ASSERT_NE(Showing<frmGaugeNullWait>(), nullptr);
    prompt_.ExpectMsgBox("Error in WriteAnalogLine:");
    CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, 4, -1, 0, 1);
    RunToTheEnd(60);
    ExpectTheWindowBackOnceAtTheEnd();
}

class StartupZeroingRoads : public StartupZeroing,
                            public testing::WithParamInterface<ZeroingOwnsTheMainWindow::RoadOut> {};

TEST_P(StartupZeroingRoads, GivesTheMainWindowBackOnceAtItsEnd) { CheckTheRoadOut(GetParam().road); }

INSTANTIATE_TEST_SUITE_P(Roads, StartupZeroingRoads, testing::ValuesIn(ZeroingOwnsTheMainWindow::kRoadsOut),
                         &ZeroingOwnsTheMainWindow::RoadName);

}  // namespace
