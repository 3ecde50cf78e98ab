// The older program's start-up gauge zeroing with the program's own main window: the zeroing owns
// it from its warm-up to its end (tests/support/zeroing_owns_the_main_window.h).
#include <gtest/gtest.h>

#include "instrument/daq/dt/dt_module.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/window_input.h"
#include "tests/support/zeroing_owns_the_main_window.h"

namespace {

// The older rig with the head closed on the stage without a sample, at rest at the bath's
// temperature.
class OlderZeroingRoad : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        if (HasFatalFailure()) return;
        Sim::SampleSpec contact;
        contact.thickness = 0;
        contact.resistance = 0;
        Sim::TheInstrument().SetSample(contact);
        RunUntil([] { return false; }, 900);
    }

  public:
    // The module is set up already (by the rig's own load): the window's controls as its load
    // sets them.
    void LoadMainWindow(frmMain& window) { window.Logic().Frame().InitMainUI(); }
    // The program's ticks, raised by the module, then the event loop.
    void Run(int seconds) {
        RunUntil([] { return false; }, seconds);
        RunPostedCalls();
        WindowInput::Deliver();
    }
    // The module's buffer conversion fails, until its message shows.
    void FailTheBoardOnce() {
        Dt::TheFaults().inputToVolts = Dt::kErrBadArgument;
        prompt_.onPrompt = [](const SeenPrompt&) { Dt::TheFaults().inputToVolts = 0; };
    }
    const QString kBoardFault = QStringLiteral("Program error in BufferDone");
};

using OlderStartupZeroing = ZeroingOwnsTheMainWindow::Test<OlderZeroingRoad>;

TEST_F(OlderStartupZeroing, OwnsTheMainWindowFromItsWarmupToItsEnd) { CheckTheZeroingOwnsTheMainWindow(); }

class OlderStartupZeroingRoads : public OlderStartupZeroing,
                                 public testing::WithParamInterface<ZeroingOwnsTheMainWindow::RoadOut> {};

TEST_P(OlderStartupZeroingRoads, GivesTheMainWindowBackOnceAtItsEnd) { CheckTheRoadOut(GetParam().road); }

// The roads whose end differs between the programs, or whose windows the older program has of its
// own; the rest the other program's test takes.
using ZeroingOwnsTheMainWindow::Road;
INSTANTIATE_TEST_SUITE_P(
    Roads, OlderStartupZeroingRoads,
    testing::Values(ZeroingOwnsTheMainWindow::RoadOut{"WarmupCancel", Road::WarmupCancel},
                    ZeroingOwnsTheMainWindow::RoadOut{"WarmupCancelAsTheCountdownEnds",
                                                      Road::WarmupCancelAsTheCountdownEnds},
                    ZeroingOwnsTheMainWindow::RoadOut{"WarmupCancelPressedAsTheCountdownEnds",
                                                      Road::WarmupCancelPressedAsTheCountdownEnds},
                    ZeroingOwnsTheMainWindow::RoadOut{"ProgressCancel", Road::ProgressCancel},
                    ZeroingOwnsTheMainWindow::RoadOut{"ProgressCancelAsItEnds", Road::ProgressCancelAsItEnds},
                    ZeroingOwnsTheMainWindow::RoadOut{"TabClickedAsItEnds", Road::TabClickedAsItEnds},
                    ZeroingOwnsTheMainWindow::RoadOut{"BoardFaultInThePasses", Road::BoardFaultInThePasses},
                    ZeroingOwnsTheMainWindow::RoadOut{"TableOffered", Road::TableOffered}),
    &ZeroingOwnsTheMainWindow::RoadName);

}  // namespace
