// The older program's main window as the operator sees it: its own controls and
// captions, with a finished test's result on the Test tab, and its file controls greyed
// while a test runs.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/test_data_services.h"
#include "instrument/chiller/chiller_control.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/test_start.h"
#include "tests/older/older_test_env.h"
#include "tests/support/file_controls.h"
#include "tests/support/window_grab.h"
#include "ui/frmMain.h"

namespace {

// The older instrument at its stock values, with the main window loaded, activated and
// on its Test tab with a data folder and file entered.
class OlderMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        instrument_.clock.SetNow(QDateTime(QDate(2026, 12, 10), QTime(14, 25)));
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
        QDir().mkpath(root_.file("Data/Tests"));

        SetTestDataServices(&TheDataFileServices());
        main_ = std::make_unique<frmMain>();
        MainWindowLogic& w = main_->Logic();
        SetMainWindowServices(&w);
        w.Form_Load();
        w.Frame().Form_Activate();
        main_->SetWindowEnabled(true);
        w.EnterTest();
        w.SetText(MainCtl::DataFolderCombo, "Tests");
        w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
        w.SetText(MainCtl::DataFileCombo, "Sample1");
        w.OperatorEvent(MainCtl::DataFileCombo, CtlEvent::LostFocus);
    }
    void TearDown() override {
        SetMainWindowServices(nullptr);
        SetTestDataServices(nullptr);
        main_.reset();
        modDasCalls::StopADReads();
        modDasCalls::ResetDasState();
    }

    TempDataRoot root_;
    OlderInstrument instrument_;
    ScriptedPrompt prompt_;
    ReferenceLook look_;
    std::unique_ptr<frmMain> main_;
};

// At the test's start the file controls are greyed, the Sample ID with them; the test's
// end gives them back.
TEST_F(OlderMainWindow, TheFileControlsAreGreyedWhileATestRuns) {
    ExpectFileControls(*main_, true);
    ASSERT_TRUE(modUtils::StartButtSetup());
    ExpectFileControls(*main_, false);
    main_->Logic().StopButtSetup();
    ExpectFileControls(*main_, true);
}

TEST_F(OlderMainWindow, ShowsAFinishedTestsResult) {
    frmMain& main = *main_;
    MainWindowLogic& w = main.Logic();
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
}

}  // namespace
