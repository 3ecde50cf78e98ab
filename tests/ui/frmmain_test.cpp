#include "ui/frmMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTabWidget>

#include "core/main_window.h"
#include "instrument/daq/acquisition_timer.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/test_env.h"

namespace {

class FrmMainTest : public ::testing::Test {
  protected:
    void TearDown() override { TheAcquisitionTimer().SetEnabled(false); }
};

// The window with its close handler in reach, as the window system calls it.
class ClosableMain : public frmMain {
  public:
    using frmMain::closeEvent;
};

TEST_F(FrmMainTest, CreatedWithItsTabsAndTheTimerOff) {
    frmMain w;
    EXPECT_FALSE(w.Enabled(MainCtl::Timer1Sec))
        << "the one-second tick must not run before start-up enables it";
    EXPECT_EQ(w.Value(MainCtl::Timer1Sec), 1000);

    const QStringList tabs{"Test", "Calibration", "Plotting", "Plotting Setup", "Setup"};
    ASSERT_EQ(w.SSTab1->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) EXPECT_EQ(w.SSTab1->tabText(i), tabs[i]);
    EXPECT_EQ(w.Tab(), kTabTest);
}

TEST_F(FrmMainTest, ServesTheLogicThroughTheInterface) {
    frmMain w;
    SetMainWindowServices(&w);
    MainWindowServices& svc = frmMainSvc();

    svc.SetStatusText(1, "Chiller Set to 18°C");
    EXPECT_EQ(svc.StatusText(1), "Chiller Set to 18°C");
    svc.SetStatusText(1, "");
    EXPECT_EQ(svc.StatusText(1), "");
    svc.SetStatusText(2, "Calibration PENDING!");
    EXPECT_EQ(svc.StatusText(2), "Calibration PENDING!");
    EXPECT_EQ(svc.StatusText(0), "") << "no such panel";

    for (int tab : {kTabSetup, kTabCalibration, kTabPlottingSetup, kTabTest}) {
        svc.SetTab(tab);
        EXPECT_EQ(svc.Tab(), tab);
        EXPECT_EQ(w.SSTab1->currentIndex(), tab);
    }

    svc.SetText(MainCtl::ContactPress, "25");
    EXPECT_EQ(svc.Text(MainCtl::ContactPress), "25");
    svc.SetWindowEnabled(false);
    EXPECT_FALSE(svc.WindowEnabled());
}

// The window's Timer1Sec is the acquisition timer: what the window is told reaches the
// tick, and what acquisition does shows in the window.
TEST_F(FrmMainTest, TimerControlIsTheAcquisitionTimer) {
    frmMain w;
    w.SetEnabled(MainCtl::Timer1Sec, true);
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());
    w.SetValue(MainCtl::Timer1Sec, 250);
    EXPECT_EQ(TheAcquisitionTimer().Interval(), 250);
    TheAcquisitionTimer().SetEnabled(false);
    EXPECT_FALSE(w.Enabled(MainCtl::Timer1Sec));
    w.SetValue(MainCtl::Timer1Sec, AcquisitionTimer::kDefaultIntervalMs);
}

TEST_F(FrmMainTest, EndingStopsTheTickAndGoesThroughProgramEnd) {
    EndRecorder ends;
    {
        frmMain w;
        SetMainWindowServices(&w);
        w.SetEnabled(MainCtl::Timer1Sec, true);
        EXPECT_THROW(frmMainSvc().EndOrvalis(), ProgramEnded);
        EXPECT_FALSE(TheAcquisitionTimer().Enabled());
        EXPECT_EQ(ends.calls, 1);
    }
    // A window that is gone is no longer served.
    frmMainSvc().SetStatusText(1, "after");
    EXPECT_EQ(frmMainSvc().StatusText(1), "");
}

// Closing the window ends the program, and the heater is off before it ends.
TEST_F(FrmMainTest, ClosingEndsTheProgramWithTheHeaterOff) {
    SetUpInstrumentParams();
    TempDataRoot root;
    ScriptedPrompt prompt;
    EndRecorder ends;
    SimulatedBoards boards;
    modDasCalls::InitializeDAS();
    modDasCalls::SetDoutLine(3, true);
    modDasCalls::SetDoutLine(4, true);
    modDasCalls::SetDoutLine(3, false);
    modDasCalls::SetDoutLine(6, true);
    modDasCalls::WriteAnalogLine(0, 4.0f);
    modDasCalls::StartADReads();
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);

    ClosableMain w;
    SetMainWindowServices(&w);
    QCloseEvent close;
    EXPECT_THROW(w.closeEvent(&close), ProgramEnded);
    EXPECT_EQ(ends.calls, 1);
    const auto now = Sim::TheInstrument().Now();
    EXPECT_FALSE(now.stageOn);
    EXPECT_NEAR(now.analogOut[0], 0.0, 0.001);
    for (int line : {3, 4, 6}) EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(line)) << "line " << line;
    EXPECT_FALSE(TheAcquisitionTimer().Enabled());
    modDasCalls::ResetDasState();
}

}  // namespace
