// The older program's main window as the operator sees it after a test: its own
// controls and captions, with a finished test's result on the Test tab.
#include <gtest/gtest.h>

#include <QDir>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "sequencer/sequencer_globals.h"
#include "tests/older/older_test_env.h"
#include "tests/support/window_grab.h"
#include "ui/frmMain.h"

namespace {

TEST(OlderMainWindowPicture, ShowsAFinishedTestsResult) {
    TempDataRoot root;
    OlderInstrument instrument;
    instrument.clock.SetNow(QDateTime(QDate(2026, 12, 10), QTime(14, 25)));
    ScriptedPrompt prompt;
    modDasCalls::ResetDasState();
    SetUpOlderParams();
    gbFullOperation = true;
    SysParams[kSp_SerialNumber] = 1234.0;
    SysParams[kSp_CalibrationDate] = QStringLiteral("11-20-2026");
    SysParams[kSp_SampleTemp] = 50.0;
    SysParams[kSp_ChillerControl] = 0.0;
    SysParams[kSp_ThicknessData] = 0.0;
    gChillerDefaultSetPt = 18;
    gChillerSetPt = 18;
    QDir().mkpath(root.file("Data/Tests"));

    ReferenceLook look;
    frmMain main;
    MainWindowLogic& w = main.Logic();
    SetMainWindowServices(&w);
    w.Form_Load();
    w.Frame().Form_Activate();
    main.SetWindowEnabled(true);
    w.EnterTest();
    w.SetText(MainCtl::DataFolderCombo, "Tests");
    w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
    w.SetText(MainCtl::DataFileCombo, "Sample1");
    w.OperatorEvent(MainCtl::DataFileCombo, CtlEvent::LostFocus);
    w.SetText(MainCtl::TextBoxThickness, "0.010");
    w.SetText(MainCtl::Comment, "Gap pad, lot 7");

    // The last averaging of a converged test, then the ready state it leaves.
    gTestState = 4;
    for (size_t row = 0; row < gReadings[1].size(); ++row) {
        gVIReadings[1][row] = 14.62f;
        gVIReadings[2][row] = 1.041f;
        gReadings[1][row] = 74.8f;
        gReadings[2][row] = 50.3f;
        gReadings[3][row] = 18.9f;
        gPowerReadings[row + 1] = 15.22f;
    }
    gFinalR = 0.170f;
    gFinalRA = 0.225f;
    gThickness = 0.010f;
    w.DataToForm1(false);
    w.SetText(MainCtl::TimeKeeper, "32.5");
    w.SetText(MainCtl::txtConvergence, "0.06");
    gTestState = -2;
    w.StopButtSetup();
    w.DataToForm1(false);

    EXPECT_EQ(main.Text(MainCtl::TestStatus0), "Ready");
    EXPECT_FALSE(main.Text(TestDataBox(7)).isEmpty()) << "the RA of the test stays";
    // No loop follows: the Test tab's tool buttons are there for the operator again.
    for (MainCtl tool : {MainCtl::SonicClickBrowseDataBtn, MainCtl::SonicClickAboutBtn, MainCtl::CmdBtnDocs,
                         MainCtl::SonicClickTestTabHelpBtn, MainCtl::btnCalc}) {
        ASSERT_NE(main.Widget(tool), nullptr) << qPrintable(CtlName(tool));
        EXPECT_TRUE(main.Widget(tool)->isEnabled()) << qPrintable(CtlName(tool));
    }
    EXPECT_TRUE(MatchesReference(main, QStringLiteral(FIXTURES_DIR "/older-main-window.png")));
    SetMainWindowServices(nullptr);
    modDasCalls::StopADReads();
    modDasCalls::ResetDasState();
}

}  // namespace
