#include "ui/frmMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTabWidget>

#include "core/help.h"
#include "core/main_window.h"
#include "core/test_log.h"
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
    SetMainWindowServices(&w.Logic());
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
        SetMainWindowServices(&w.Logic());
        w.SetEnabled(MainCtl::Timer1Sec, true);
        EXPECT_THROW(frmMainSvc().EndOrvalis(), ProgramEnded);
        EXPECT_FALSE(TheAcquisitionTimer().Enabled());
        EXPECT_EQ(ends.calls, 1);
    }
    // A window that is gone is no longer served.
    frmMainSvc().SetStatusText(1, "after");
    EXPECT_EQ(frmMainSvc().StatusText(1), "");
}

// The close box never closes the window: it asks in the termination dialog's exit
// mode, once while a request is pending.
TEST_F(FrmMainTest, TheCloseBoxAsksInsteadOfClosing) {
    ScriptedPrompt prompt;
    EndRecorder ends;
    ClosableMain w;
    SetMainWindowServices(&w.Logic());
    prompt.ExpectModeless("frmTerminateTest");
    QCloseEvent close;
    w.closeEvent(&close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(gbExitRequest);
    QCloseEvent again;
    w.closeEvent(&again);  // the dialog is showing: nothing more
    EXPECT_EQ(ends.calls, 0);
    EXPECT_TRUE(prompt.AllAnswered());
    SetMainWindowServices(nullptr);
}

TEST_F(FrmMainTest, F1OpensTheHelpAtTheMainWindowsPage) {
    TempDataRoot root;
    WriteBytes(gsHelpFile = root.appDir() + "/help/Orvalis.html", "<html></html>");
    QList<QUrl> opened;
    modHelp::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    frmMain w;
    w.SetWindowEnabled(true);  // as the ready state leaves it
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, mods);
        QApplication::sendEvent(&w, &press);
    }
    modHelp::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].fragment(), "context-10");
    EXPECT_EQ(gHelpContext, 10);
}

// The ready state's entry of the test tab: calibration mode left, the state ready and
// logged when it changed, the lists filled and acquisition running again.
TEST_F(FrmMainTest, EnteringTheTestTabLeavesCalibrationAndRestartsAcquisition) {
    SetUpInstrumentParams();
    TempDataRoot root;
    ScriptedPrompt prompt;
    SimulatedBoards boards;
    modDasCalls::InitializeDAS();
    frmMain w;
    SetMainWindowServices(&w.Logic());
    gTestState = 0;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, "Test: ");
    gbCalib = true;
    gbStartRequest = true;
    prompt.ExpectForm("frmChillerSetPt");  // the set point is applied again; manual control asks
    w.Logic().EnterTest();
    EXPECT_FALSE(gbCalib);
    EXPECT_FALSE(gbStartRequest);
    EXPECT_EQ(gTestState, -2);
    EXPECT_TRUE(w.Enabled(MainCtl::Timer1Sec));
    EXPECT_EQ(w.ListItem(MainCtl::BaseLineCombo, 0), "None");
    EXPECT_TRUE(ReadBytes(gsLogPath + "TestLog.txt").contains("EnterTest: Teststate changed from  0 to -2"));
    SetMainWindowServices(nullptr);
    modDasCalls::ResetDasState();
}

}  // namespace
