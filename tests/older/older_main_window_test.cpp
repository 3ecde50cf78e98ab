// The older program's main window over in-memory controls: its own controls and
// limits, the Start button and test-type combo set by each procedure, the baseline,
// batch and macro choices, the chiller calls, the end of a test and of the program.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "core/data_services.h"
#include "core/file_lists.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/notices.h"
#include "core/program_identity.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/program_end.h"
#include "sequencer/sequencer_globals.h"
#include "tests/older/older_test_env.h"
#include "ui/main_window_logic.h"
#include "ui/termination_dialog.h"

namespace {

const QString kSingle = QStringLiteral("    Single Test");

// A model-9100 instrument in full operation under manual chiller control, the chiller
// at its default set point, a data folder "Tests", pressure-batch entries 20 and 40 psi,
// and the window's logic over in-memory controls, loaded as start-up loads it.
class OlderWindow : public ::testing::Test {
  protected:
    OlderWindow() {
        modDasCalls::ResetDasState();
        SetUpOlderParams();
        gbFullOperation = true;
        SysParams[kSp_SampleTemp] = 50.0;
        SysParams[kSp_ChillerDefaultTemp] = 18.0;
        SysParams[kSp_ChillerControl] = 0.0;
        SysParams[kSp_ThicknessData] = 0.0;
        SysParams[kSp_BatchType] = 0.0;
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString();
        SysParams[kSp_Batch] = QStringLiteral("20");
        SysParams[kSp_Batch + 1] = QStringLiteral("40");
        gChillerDefaultSetPt = 18;
        gChillerSetPt = 18;
        QDir().mkpath(root_.file("Data/Tests"));
        SetMainWindowServices(&w_);
        w_.Form_Load();
        w_.Frame().Form_Activate();
    }
    ~OlderWindow() override {
        SetMainWindowServices(nullptr);
        modDasCalls::StopADReads();
        modDasCalls::ResetDasState();
    }

    // The Test tab entered and the folder "Tests" chosen.
    void EnterWithFolder() {
        w_.EnterTest();
        ChooseFolder(QStringLiteral("Tests"));
    }
    void ChooseFolder(const QString& name) {
        w_.SetText(MainCtl::DataFolderCombo, name);
        w_.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
    }
    void Tick(MainCtl box, bool on) {
        w_.SetValue(box, on ? 1 : 0);
        ASSERT_EQ(w_.Value(box), on ? 1 : 0);
    }
    bool Enabled(MainCtl c) const { return view_.values.Enabled(c); }
    bool StartEnabled() const { return Enabled(MainCtl::SonicClickStartBtn); }
    bool ComboEnabled() const { return Enabled(MainCtl::ComboTestType); }
    QString Mode() const { return view_.Text(MainCtl::ComboTestType); }

    TempDataRoot root_;
    OlderInstrument instrument_;
    ScriptedPrompt prompt_;
    HeadlessControls view_;
    MainWindowLogic w_{view_};
};

TEST_F(OlderWindow, HasNoSurfaceTestNorDiagnosticPackageAndItsOwnCaptions) {
    EXPECT_FALSE(view_.Visible(MainCtl::SurfaceTestCheckBox));
    EXPECT_FALSE(view_.Visible(MainCtl::CmdRuderOz));
    EXPECT_EQ(view_.Text(MainCtl::BaseLineCheckBox), "Create Baseline Test");
    EXPECT_EQ(view_.Text(MainCtl::LabelTestStage), "Test Stage:");
    EXPECT_TRUE(Enabled(MainCtl::SetPtFixed)) << "the operator may fix or free the set point";
    EXPECT_EQ(view_.Value(MainCtl::SetPtFixed), 0);

    struct Case {
        double batchType;
        const char* caption;
    };
    for (const Case& c : {Case{0, "Pressure Batch Test"}, Case{1, "Temperature Batch Test"}}) {
        SysParams[kSp_BatchType] = c.batchType;
        w_.BatchTestSetup(true);
        EXPECT_EQ(view_.Text(MainCtl::BatchCheck), c.caption);
    }

    gTestState = 2;
    gbPCMBaking = true;
    w_.UpdateTestStatus(2);
    EXPECT_EQ(view_.Text(MainCtl::TestStatus0), "PCM Pre-Heating");
    gbPCMBaking = false;
    gTestState = -2;

    EXPECT_TRUE(AboutText().startsWith("Orvalis " + modControl::VersionText() + "\r\n"))
        << "the about box builds the version text when it shows";
}

// The test temperature stops at 135 on a second-model tester (65 on a first-model one);
// the melt temperature at 85 from model 9200 on (70 below).
TEST_F(OlderWindow, UpDownMaximaFollowTheModel) {
    struct Case {
        double model;
        int testTempMax;
        int meltTempMax;
    };
    for (const Case& c : {Case{9100, 65, 70}, Case{9101, 65, 70}, Case{9201, 135, 85}}) {
        SCOPED_TRACE(c.model);
        SysParams[kSp_TesterModel] = c.model;
        ModGlobals::SetModelConstants();
        w_.Frame().InitMainUI();
        EXPECT_EQ(w_.UpDownProperty(MainCtl::TestTempUpDown, UpDn::Max), c.testTempMax);
        w_.Setup().EnterSetupOptions();
        EXPECT_EQ(w_.UpDownProperty(MainCtl::MeltTempUpDn, UpDn::Max), c.meltTempMax);
    }
}

// Each procedure sets Start and the test-type combo by its own rule; nothing remembers
// Start's state.
TEST_F(OlderWindow, StartAndTestTypeFollowEachProcedure) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool start;
        bool combo;
    };
    auto typeName = [this](const QString& name) {
        w_.SetText(MainCtl::DataFileCombo, name);
        w_.OperatorEvent(MainCtl::DataFileCombo, CtlEvent::Change);
    };
    const Case cases[] = {
        {"the window set up", [this] { w_.Frame().InitMainUI(); }, false, false},
        {"a folder chosen, no file named", [this] { EnterWithFolder(); }, true, true},
        {"the folder entry emptied", [this] { ChooseFolder(QString()); }, false, false},
        {"a folder chosen with a PCM test", [this] { gbPCMTest = true, ChooseFolder("Tests"); }, true, false},
        {"the Data File entry emptied, no baseline test",
         [&] { gbPCMTest = false, ChooseFolder("Tests"), typeName(QString()); }, true, true},
        {"Start pressed", [this] { w_.StartButtonHit(); }, false, true},
        {"a test ended, no loop waiting", [this] { gLoopCount = 0, w_.StopButtSetup(); }, true, true},
        {"a test ended, a repeating test waiting", [this] { gLoopCount = 1, w_.StopButtSetup(); }, false,
         false},
        {"a baseline test's name emptied",
         [&] { gLoopCount = 0, w_.StopButtSetup(), Tick(MainCtl::BaseLineCheckBox, true), typeName(""); },
         false, false},
        {"a baseline test's name typed", [&] { typeName("Base1"); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(StartEnabled(), c.start);
        EXPECT_EQ(ComboEnabled(), c.combo);
    }
    EXPECT_FALSE(gbStartPending) << "the older program keeps no start-pending flag";
}

TEST_F(OlderWindow, TheWindowSetUpListsTheTestModesAndOffersBrowseData) {
    ASSERT_EQ(view_.ListCount(MainCtl::ComboTestType), 3);
    EXPECT_EQ(view_.ListItem(MainCtl::ComboTestType, 0), kSingle);
    EXPECT_EQ(view_.ListItem(MainCtl::ComboTestType, 1), "Continuous Test");
    EXPECT_EQ(view_.ListItem(MainCtl::ComboTestType, 2), " Repeating Test");
    EXPECT_EQ(view_.ListIndex(MainCtl::ComboTestType), 0);
    EXPECT_TRUE(Enabled(MainCtl::SonicClickBrowseDataBtn));
}

// A batch runs as single tests: ticking the box shows "    Single Test" on a grey
// combo; unticking it gives the combo back on "    Single Test".
TEST_F(OlderWindow, TheBatchBoxPutsTheTestTypeBackToSingle) {
    EnterWithFolder();
    w_.SetListIndex(MainCtl::ComboTestType, 1);
    Tick(MainCtl::BatchCheck, true);
    EXPECT_FALSE(ComboEnabled());
    EXPECT_EQ(Mode(), kSingle);
    w_.SetListIndex(MainCtl::ComboTestType, 2);
    Tick(MainCtl::BatchCheck, false);
    EXPECT_TRUE(ComboEnabled());
    EXPECT_EQ(Mode(), kSingle);
}

// With the batch box ticked or a baseline test chosen, Start runs one single test at
// once, whatever mode was chosen, and reads no macro file.
TEST_F(OlderWindow, BatchAndBaselineStartsRunOneSingleTest) {
    struct Case {
        const char* what;
        MainCtl box;
        int mode;
    };
    for (const Case& c :
         {Case{"batch, continuous", MainCtl::BatchCheck, 1}, Case{"batch, repeating", MainCtl::BatchCheck, 2},
          Case{"baseline, continuous", MainCtl::BaseLineCheckBox, 1},
          Case{"baseline, repeating", MainCtl::BaseLineCheckBox, 2}}) {
        SCOPED_TRACE(c.what);
        EnterWithFolder();
        Tick(c.box, true);
        view_.SetListIndex(MainCtl::ComboTestType, c.mode);
        // Macro mode on a sample that is not full-area would refuse with a message.
        gbMacroSelect = true;
        SysParams[kSp_TestSampleArea] = 0.5;
        gbStartRequest = false;
        w_.StartStop().SonicClickStartBtn_Click();
        EXPECT_TRUE(gbStartRequest);
        EXPECT_EQ(gLoopCount, 0);
        EXPECT_EQ(gContCount, 0);
        EXPECT_EQ(Mode(), kSingle);
        EXPECT_FALSE(StartEnabled());
        gbMacroSelect = false;
        SysParams[kSp_TestSampleArea] = 1.327;
        Tick(c.box, false);
    }
}

// Ticking or unticking the Macros box puts the test type back to single and clears both
// test counters.
TEST_F(OlderWindow, TheMacrosBoxResetsTheTestType) {
    EnterWithFolder();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        view_.SetListIndex(MainCtl::ComboTestType, 2);
        gLoopCount = 1;
        gContCount = 1;
        Tick(MainCtl::SelectMacrosCheckBox, on);
        EXPECT_EQ(Mode(), kSingle);
        EXPECT_EQ(gLoopCount, 0);
        EXPECT_EQ(gContCount, 0);
    }
}

// "Create Baseline Test" releases the contact pressure both ways, and its tick takes the
// data folder away until the operator chooses one again.
TEST_F(OlderWindow, TheBaselineBoxReleasesThePressureAndEmptiesTheFolder) {
    EnterWithFolder();
    w_.SetText(MainCtl::DataFileCombo, "Sample1");
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        view_.SetValue(MainCtl::PressLok, 1);
        gbPressRelease = false;
        Tick(MainCtl::BaseLineCheckBox, on);
        EXPECT_TRUE(gbPressRelease);
        EXPECT_EQ(view_.Value(MainCtl::PressLok), 0) << "Rived-Uve unticked";
        EXPECT_EQ(gbBaseLineTest, on);
        EXPECT_EQ(view_.Text(MainCtl::DataFolderCombo), "") << "the folder stays empty";
        EXPECT_EQ(Enabled(MainCtl::DataFolderCombo), !on);
        EXPECT_EQ(Enabled(MainCtl::SonicClickBrowseDataBtn), !on);
        EXPECT_EQ(view_.Text(MainCtl::LabelFileType), on ? "Baseline File:" : "Test Data File:");
    }
    Tick(MainCtl::BaseLineCheckBox, true);
    EXPECT_EQ(view_.ListCount(MainCtl::DataFileCombo), 0) << "no data file is listed";
    EXPECT_FALSE(view_.Text(MainCtl::DataFileCombo).startsWith("Baseline_")) << "no name is proposed";
    EXPECT_EQ(view_.Text(MainCtl::BaseLineCombo), "None");
    EXPECT_FALSE(Enabled(MainCtl::BaseLineCombo));
    EXPECT_FALSE(Enabled(MainCtl::BatchCheck));
    EXPECT_EQ(SysParamNum(kSp_ThicknessData), 1) << "a baseline test gauges the thickness";
}

// "None" chosen stays the choice, with baseline files in the folder or without: the list
// never chooses a baseline by itself.
TEST_F(OlderWindow, NoneChosenStaysTheChoice) {
    EnterWithFolder();
    view_.SetText(MainCtl::BaseLineCombo, "None");
    gsBaseLineFile = "Base1";
    modFileUtils::RefreshBaselineComboList(false);
    EXPECT_EQ(view_.Text(MainCtl::BaseLineCombo), "None") << "no baseline file";

    for (const char* name : {"Alpha", "Beta"}) {
        QString plain = name;
        WriteBytes(modFileUtils::BaselineFilePath(plain), "[Test #1]\r\n");
    }
    gsBaseLineFile = "Alpha";
    view_.SetText(MainCtl::BaseLineCombo, "None");
    ChooseFolder("Tests");
    EXPECT_EQ(view_.Text(MainCtl::BaseLineCombo), "None");
    EXPECT_EQ(gsBaseLineFile, "None");
}

// A baseline test under the name of an existing baseline keeps the old file and its
// check file until the new test writes.
TEST_F(OlderWindow, AnExistingBaselineIsKeptWhenItsNameIsAccepted) {
    QString name = "Base1";
    const QString baseline = modFileUtils::BaselineFilePath(name);
    QString check = baseline;
    check.replace("_ZEVOD.txt", "_CHK.txt");
    WriteBytes(baseline, "[Test #1]\r\n");
    WriteBytes(check, "check\r\n");
    gbBaseLineTest = true;
    gsDataFileName = "Base1";
    ASSERT_TRUE(modFileUtils::okDataFileName());
    EXPECT_EQ(gsDataFilePath, baseline);
    EXPECT_TRUE(QFile::exists(baseline));
    EXPECT_TRUE(QFile::exists(check));
}

// Entering the Test tab brings the test type back to single and the chiller back to the
// default set point (under manual control, the operator's prompt).
TEST_F(OlderWindow, EnteringTheTestTabAppliesTheDefaultSetPoint) {
    view_.SetListIndex(MainCtl::ComboTestType, 1);
    gChillerSetPt = 25;
    prompt_.ExpectForm("frmChillerSetPt");
    w_.EnterTest();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gChillerSetPt, 18);
    EXPECT_EQ(Mode(), kSingle);
}

// Choosing Manual or Serial chiller control leaves the stored mode alone until the Setup
// tab is left; Serial without a chiller found selects Manual and drops the port.
TEST_F(OlderWindow, ChillerControlWritesNoSystemParameter) {
    gbStartingUp = false;
    struct Case {
        const char* what;
        int option;
        int typeFound;
        double stored;
        int shownOption;
    };
    for (const Case& c : {Case{"Manual", 0, -1, 1.0, 0}, Case{"Serial, a chiller found", 1, 0, 0.0, 1},
                          Case{"Serial, none found", 1, -1, 1.0, 0}}) {
        SCOPED_TRACE(c.what);
        SysParams[kSp_ChillerControl] = c.stored;
        gChillerComPort = 3;
        if (c.option == 1) prompt_.ExpectForm("frmChillerTest");
        prompt_.onPrompt = [&c](const SeenPrompt&) { gChillerType = c.typeFound; };
        view_.SetValue(MainCtl::ChillerControl, c.option);
        w_.Setup().ChillerControl_Click(c.option);
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(SysParamNum(kSp_ChillerControl), c.stored);
        EXPECT_EQ(view_.Value(MainCtl::ChillerControl), c.shownOption);
        if (c.shownOption == 0) {
            EXPECT_EQ(gChillerComPort, 0);
        }
    }
    prompt_.onPrompt = nullptr;
}

// "Chiller On" switches the chiller on as a test start does, which re-arms the idle
// switch-off; a PCM test leaves the chiller to its bake.
TEST_F(OlderWindow, ChillerOnIsTheTestStartsSwitchOn) {
    gbPCMTest = true;
    gChillerOffTime = 600;
    w_.StartStop().SonicClickChillerOnBtn_Click();
    EXPECT_EQ(gChillerOffTime, -1);
}

// After a test Start comes back whatever the Data File entry holds; a repeating test
// waiting for its next loop keeps Stop and greys the rest.
TEST_F(OlderWindow, StopButtSetupFollowsAWaitingLoop) {
    EnterWithFolder();
    w_.StartButtonHit();
    w_.SetText(MainCtl::DataFileCombo, QString());
    struct Case {
        short loopCount;
        bool stop;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.loopCount);
        gLoopCount = c.loopCount;
        gTestState = -2;
        w_.StopButtSetup();
        EXPECT_FALSE(gbTerminatePending);
        EXPECT_EQ(gCalibState, 10);
        EXPECT_EQ(Enabled(MainCtl::SonicClickStopTestBtn), c.stop);
        for (MainCtl c2 : {MainCtl::SonicClickStartBtn, MainCtl::SonicClickTestTabHelpBtn,
                           MainCtl::SonicClickAboutBtn, MainCtl::CmdBtnDocs, MainCtl::SonicClickBrowseDataBtn,
                           MainCtl::ComboTestType, MainCtl::DataFileCombo, MainCtl::DataFolderCombo})
            EXPECT_EQ(Enabled(c2), !c.stop) << CtlName(c2).toStdString();
        EXPECT_EQ(Mode(), kSingle) << "the combo keeps its entry";
    }
}

// Yes to the exit question leaves the dialog up while the program ends.
TEST_F(OlderWindow, TheExitDialogStaysUpWhileTheProgramEnds) {
    EndRecorder ends;
    gbExitRequest = true;
    gbTermDialogShown = true;
    EXPECT_THROW(TerminationDialog::Yes(), ProgramEnded);
    EXPECT_EQ(ends.calls, 1);
    EXPECT_TRUE(gbTermDialogShown);
}

// With days to spare the status text counts them and the label is left alone: there
// is no surface evaluation to report.
TEST_F(OlderWindow, CalibrationStatusCountsTheDaysLeft) {
    FakeTestData data;
    SetTestDataServices(&data);
    SysParams[kSp_CalibrationDate] = instrument_.clock.Now().date().addDays(-170).toString("MM-dd-yyyy");
    view_.SetText(MainCtl::LblOutOfCalib, "Out-of-Calibration!");
    view_.SetVisible(MainCtl::LblOutOfCalib, false);
    EXPECT_EQ(w_.CalibrationStatusText(), "Days Remaining to Calibration: 10");
    EXPECT_FALSE(gbCalibDue);
    EXPECT_EQ(view_.Text(MainCtl::LblOutOfCalib), "Out-of-Calibration!");
    EXPECT_FALSE(view_.Visible(MainCtl::LblOutOfCalib));
    EXPECT_EQ(data.log().Count("okReadWriteSurfaceEval"), 0) << "no surface evaluation is read";
    SetTestDataServices(nullptr);
}

}  // namespace
