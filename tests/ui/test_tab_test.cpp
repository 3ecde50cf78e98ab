// The Test tab's options over the window's controls: the event cascade of values set
// from code, which option greys out which, the data folder and file names, the kinds
// of test, the test mode, leaving the tab, and the tab's picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTabWidget>
#include <functional>
#include <map>
#include <vector>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "ui/frmMain.h"
#include "ui/main_window_logic.h"

namespace {

const QString kIllegalName = QStringLiteral("ERROR: File or folder name contains all illegal characters.");

// What every case starts from: an instrument in full operation on the simulated
// boards, a data folder "Tests" with one data file, pressure-batch entries 20 and
// 40 psi, the chiller already at its default set point (so entering the tab asks
// nothing), and the window's logic over in-memory controls.
struct Bench {
    Bench() {
        SetUpInstrumentParams();
        gbFullOperation = true;
        SysParams[kSp_SampleTemp] = 50.0;
        SysParams[kSp_ChillerDefaultTemp] = 18.0;
        SysParams[kSp_ThicknessData] = 0.0;
        SysParams[kSp_BatchType] = 0.0;
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString();
        SysParams[kSp_Batch] = QStringLiteral("20");
        SysParams[kSp_Batch + 1] = QStringLiteral("40");
        gChillerSetPt = 18;
        boards.clock.SetNow(QDateTime(QDate(2026, 12, 10), QTime(9, 30)));
        modDasCalls::InitializeDAS();
        QDir().mkpath(root.file("Data/Tests"));
        WriteBytes(root.file("Data/Tests/Sample A_TIM.txt"), "[Test #1]\r\n");
        SetMainWindowServices(&w);
    }
    ~Bench() {
        SetMainWindowServices(nullptr);
        TheAcquisitionTimer().SetEnabled(false);
        modDasCalls::ResetDasState();
    }

    // The ready state on the Test tab with the folder "Tests" entered.
    void EnterWithFolder() {
        w.State().mbFirstActivation = false;
        w.Test().RefreshTestTypeCombo();  // the window's load fills the test modes
        w.EnterTest();
        w.SetText(MainCtl::DataFolderCombo, "Tests");
        w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
        // A file named too, so Start (and with it the test-mode list) is available.
        w.SetText(MainCtl::DataFileCombo, "Sample1");
        w.OperatorEvent(MainCtl::DataFileCombo, CtlEvent::LostFocus);
    }
    bool Enabled(MainCtl c) const { return view.values.Enabled(c); }

    TempDataRoot root;
    ScriptedPrompt prompt;
    SimulatedBoards boards;
    HeadlessControls view;
    MainWindowLogic w{view};
};

class TestTabTest : public ::testing::Test {
  protected:
    // A bench of its own for each case of a table.
    Bench& Fresh() {
        bench_.reset();
        ResetAllGlobals();
        bench_ = std::make_unique<Bench>();
        return *bench_;
    }
    Bench& B() { return *bench_; }

  private:
    std::unique_ptr<Bench> bench_ = std::make_unique<Bench>();
};

// ---- The event cascade ----------------------------------------------------------------

// Setting a value from code raises what the operator's action raises, once, and only
// when the value changes; an up-down moves its buddy's text first.
TEST_F(TestTabTest, ValuesSetFromCodeRaiseTheOperatorsEventsOnce) {
    using Raised = std::map<std::pair<MainCtl, CtlEvent>, int>;
    struct Case {
        const char* what;
        std::function<void(MainWindowLogic&)> set;
        Raised raised;  // by the first set; setting the same again raises nothing
    };
    const std::vector<Case> cases = {
        {"a check box's value",
         [](MainWindowLogic& w) { w.SetValue(MainCtl::PressLok, 1); },
         {{{MainCtl::PressLok, CtlEvent::Click}, 1}}},
        {"an option group's value",
         [](MainWindowLogic& w) { w.SetValue(MainCtl::ChillerControl, 1); },
         {{{MainCtl::ChillerControl, CtlEvent::Click}, 1}}},
        {"a text box's text",
         [](MainWindowLogic& w) { w.SetText(MainCtl::Comment, "Pad 7"); },
         {{{MainCtl::Comment, CtlEvent::Change}, 1}}},
        {"a combo's entry",
         [](MainWindowLogic& w) { w.SetListIndex(MainCtl::ComboTestType, 2); },
         {{{MainCtl::ComboTestType, CtlEvent::Click}, 1}}},
        {"a list's entry by its text",
         [](MainWindowLogic& w) { w.SetText(MainCtl::ComboTestType, "Continuous Test"); },
         {{{MainCtl::ComboTestType, CtlEvent::Click}, 1}}},
        {"an up-down's value",
         [](MainWindowLogic& w) { w.SetValue(MainCtl::UpDnPress, 30); },
         {{{MainCtl::ContactPress, CtlEvent::Change}, 1}, {{MainCtl::UpDnPress, CtlEvent::Change}, 1}}},
    };
    const MainCtl watched[] = {MainCtl::PressLok,      MainCtl::ChillerControl, MainCtl::Comment,
                               MainCtl::ComboTestType, MainCtl::ContactPress,   MainCtl::UpDnPress};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessControls view;
        MainWindowLogic w(view);
        for (const char* mode : {"    Single Test", "Continuous Test", " Repeating Test"})
            view.ListAddItem(MainCtl::ComboTestType, mode);
        view.SetListIndex(MainCtl::ComboTestType, 0);
        Raised seen;
        for (MainCtl ctl : watched)
            for (CtlEvent e : {CtlEvent::Click, CtlEvent::Change})
                w.SetHandler(ctl, e, [&seen, ctl, e] { ++seen[{ctl, e}]; });
        c.set(w);
        EXPECT_EQ(seen, c.raised);
        c.set(w);
        EXPECT_EQ(seen, c.raised) << "the unchanged value raised again";
    }
}

TEST_F(TestTabTest, AnUpDownShowsItsValueInItsBuddyAsTheOperatorMovesIt) {
    Bench& b = B();
    int changes = 0;
    b.w.SetHandler(MainCtl::UpDnPress, CtlEvent::Change, [&] {
        ++changes;
        EXPECT_EQ(b.w.Text(MainCtl::ContactPress), "24")
            << "the buddy shows the value before the handler runs";
    });
    b.view.SetValue(MainCtl::UpDnPress, 24);  // the widget moved
    b.w.OperatorEvent(MainCtl::UpDnPress, CtlEvent::Change);
    EXPECT_EQ(changes, 1);
}

// A handler's failure on the operator's action is reported; the program goes on.
TEST_F(TestTabTest, AnErrorInAnOperatorsEventIsReported) {
    Bench& b = B();
    b.w.SetHandler(MainCtl::BatchCheck, CtlEvent::Click, [] { throw OrvalisError(11, "Division by zero"); });
    b.prompt.ExpectMsgBox("Error in frmMain.BatchCheck_Click: ", Vb::vbOK);
    EXPECT_NO_THROW(b.w.OperatorEvent(MainCtl::BatchCheck, CtlEvent::Click));
    EXPECT_TRUE(b.prompt.AllAnswered());
}

// The thickness entry keeps a number: the character that breaks it goes, with a beep.
TEST_F(TestTabTest, TheThicknessEntryTakesNumbersOnly) {
    Bench& b = B();
    b.w.SetText(MainCtl::TextBoxThickness, "0.1x");
    EXPECT_EQ(b.w.Text(MainCtl::TextBoxThickness), "0.1");
    EXPECT_EQ(b.prompt.beeps, 1);
    b.w.SetText(MainCtl::TextBoxThickness, "-");
    EXPECT_EQ(b.w.Text(MainCtl::TextBoxThickness), "-");
    EXPECT_EQ(b.prompt.beeps, 1);
}

// ---- Which option greys out which -------------------------------------------------------

TEST_F(TestTabTest, EachOptionGreysOutItsTable) {
    using Controls = std::vector<MainCtl>;
    auto join = [](Controls a, const Controls& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Controls pressureEntry = {MainCtl::ContactPress, MainCtl::UpDnPress,
                                    MainCtl::LabelContactPressureUnits, MainCtl::PressLok,
                                    MainCtl::SonicClickReleaseBtn};
    const Controls macros = {MainCtl::LabelMacros, MainCtl::SelectMacrosCheckBox,
                             MainCtl::SonicClickMacroInfoBtn};
    struct Case {
        const char* what;
        std::function<void(Bench&)> choose;
        Controls greyed;
        Controls enabled;
        bool singleTestOnly;   // the test-mode combo shows "    Single Test"
        bool thicknessLocked;  // a thickness the instrument gauges is not typed
    };
    const std::vector<Case> cases = {
        {"nothing chosen",
         [](Bench&) {},
         {},
         join(pressureEntry, {MainCtl::BatchCheck, MainCtl::BaseLineCheckBox, MainCtl::SurfaceTestCheckBox,
                              MainCtl::DataFolderCombo, MainCtl::DataFileCombo, MainCtl::ComboTestType,
                              MainCtl::LabelMacros, MainCtl::SelectMacrosCheckBox}),
         false,
         false},
        {"baseline test",
         [](Bench& b) {
             b.prompt.ExpectForm("frmSurfaceQualResults");
             b.w.SetValue(MainCtl::BaseLineCheckBox, 1);
             b.w.BaseLineTestHit();  // the instructions' OK
         },
         join(join(pressureEntry,
                   {MainCtl::SurfaceTestCheckBox, MainCtl::BatchCheck, MainCtl::DataFolderCombo}),
              macros),
         {MainCtl::BaseLineCheckBox, MainCtl::DataFileCombo},
         false,
         true},
        {"surface test",
         [](Bench& b) {
             b.prompt.ExpectForm("frmSurfaceQualResults");
             b.w.SetValue(MainCtl::SurfaceTestCheckBox, 1);
             b.w.SurfaceTestHit();
         },
         join(join(pressureEntry, {MainCtl::BaseLineCheckBox, MainCtl::BatchCheck, MainCtl::DataFolderCombo,
                                   MainCtl::DataFileCombo}),
              macros),
         {MainCtl::SurfaceTestCheckBox},
         false,
         true},
        {"macro mode",
         [](Bench& b) { b.w.SetValue(MainCtl::SelectMacrosCheckBox, 1); },
         join(pressureEntry, {MainCtl::BatchCheck, MainCtl::BaseLineCheckBox, MainCtl::SurfaceTestCheckBox,
                              MainCtl::ComboTestType}),
         {MainCtl::SelectMacrosCheckBox, MainCtl::SonicClickMacroInfoBtn, MainCtl::DataFileCombo},
         true,
         false},
        {"PCM test",
         [](Bench& b) {
             gbPCMTest = true;  // as the Setup tab's box leaves it
             b.w.FormFileEnable(true);
             b.w.Test().RefreshTestTypeCombo();
         },
         {MainCtl::BaseLineCheckBox, MainCtl::SurfaceTestCheckBox, MainCtl::ComboTestType},
         join(pressureEntry, {MainCtl::BatchCheck}),
         true,
         false},
        {"pressure batch",
         [](Bench& b) { b.w.SetValue(MainCtl::BatchCheck, 1); },
         join(pressureEntry, {MainCtl::ComboTestType}),
         {MainCtl::BatchCheck},
         true,
         false},
        {"compression-ratio control",
         [](Bench& b) {
             SysParams[kSp_ThicknessData] = 2.0;  // as the Setup tab leaves it
             b.w.FormFileEnable(true);
             b.w.BatchTestSetup(true);
             b.w.UpdateThicknessEntryAndUnits();
         },
         {MainCtl::ContactPress, MainCtl::UpDnPress, MainCtl::LabelContactPressureUnits, MainCtl::BatchCheck},
         {MainCtl::SonicClickReleaseBtn, MainCtl::PressLok, MainCtl::TextBoxThickness},
         false,
         true},
        {"limited operation",
         [](Bench& b) {
             gbFullOperation = false;
             b.w.EnterTest();
             EXPECT_EQ(b.w.Value(MainCtl::SelectMacrosCheckBox), 1) << "limited operation tests by macro";
         },
         {MainCtl::LabelMacros, MainCtl::SelectMacrosCheckBox, MainCtl::BatchCheck, MainCtl::BaseLineCheckBox,
          MainCtl::SurfaceTestCheckBox},
         {},
         true,
         false},
        {"thickness gauged",
         [](Bench& b) {
             SysParams[kSp_ThicknessData] = 1.0;
             b.w.FormFileEnable(true);
         },
         {},
         {MainCtl::TextBoxThickness},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench& b = Fresh();
        b.EnterWithFolder();
        c.choose(b);
        for (MainCtl ctl : c.greyed)
            EXPECT_FALSE(b.Enabled(ctl)) << CtlName(ctl).toStdString() << " is not greyed";
        for (MainCtl ctl : c.enabled)
            EXPECT_TRUE(b.Enabled(ctl)) << CtlName(ctl).toStdString() << " is greyed";
        if (c.singleTestOnly) {
            EXPECT_EQ(b.w.Text(MainCtl::ComboTestType), "    Single Test");
        }
        EXPECT_EQ(b.view.Locked(MainCtl::TextBoxThickness), c.thicknessLocked);
        EXPECT_TRUE(b.prompt.AllAnswered());
    }
}

// The batch box's own rules: the caption follows the batch type, a batch needs an
// entry at or above the minimum, compression-ratio control has no pressure batch.
TEST_F(TestTabTest, TheBatchBoxFollowsTypeEntriesAndThicknessMode) {
    struct Case {
        const char* what;
        int batchType;
        int thicknessMode;
        QString entries[2];
        QString caption;
        bool boxEnabled;
        int steps;  // mBatchCount with the box ticked
    };
    const Case cases[] = {
        {"pressure batch", 0, 0, {"20", "40"}, "P-Batch Test", true, 2},
        {"temperature batch", 1, 0, {"30", "60"}, "T-Batch Test", true, 2},
        {"no entry at or above the kit minimum", 0, 0, {"", "2"}, "P-Batch Test", false, 0},
        {"pressure batch under compression-ratio control", 0, 2, {"20", "40"}, "P-Batch Test", false, 0},
        {"temperature batch under compression-ratio control", 1, 2, {"30", "60"}, "T-Batch Test", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench& b = Fresh();
        SysParams[kSp_BatchType] = double(c.batchType);
        SysParams[kSp_ThicknessData] = double(c.thicknessMode);
        SysParams[kSp_Batch] = c.entries[0];
        SysParams[kSp_Batch + 1] = c.entries[1];
        b.EnterWithFolder();
        EXPECT_EQ(b.w.Text(MainCtl::BatchCheck), c.caption);
        EXPECT_EQ(b.Enabled(MainCtl::BatchCheck), c.boxEnabled);
        b.view.values.SetValue(MainCtl::BatchCheck, 1);
        b.w.BatchTestSetup(true);
        EXPECT_EQ(b.w.State().mBatchCount, c.steps);
    }
}

// ---- Data folder and data file ------------------------------------------------------------

TEST_F(TestTabTest, FolderNamesAreFilteredAndTheFolderMadeWhenTheBoxIsLeft) {
    struct Case {
        QString typed;
        QString shown;  // the entry after leaving the box
        bool entered;   // mbFolderEntered
        bool warned;    // "Illegal Name"
    };
    const Case cases[] = {
        {"../Tests?", "Tests", true, false},
        {"New Samples", "New Samples", true, false},
        {"  ..\\..\\Deep/er  ", "Deeper", true, false},
        {"***", "", false, true},
        {"../..", "", false, true},
        {"", "", false, false},
    };
    Bench& b = B();
    b.w.State().mbFirstActivation = false;
    b.w.EnterTest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (c.warned) b.prompt.ExpectMsgBox(kIllegalName, Vb::vbOK, Vb::vbExclamation, "Illegal Name");
        b.w.SetText(MainCtl::DataFolderCombo, c.typed);
        b.w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
        EXPECT_EQ(b.w.Text(MainCtl::DataFolderCombo), c.shown);
        EXPECT_EQ(b.w.State().mbFolderEntered, c.entered);
        if (c.entered) {
            EXPECT_EQ(gsDataFolder, gsCommonDataPath + "Data/" + c.shown + "/");
            EXPECT_TRUE(QFileInfo(gsDataFolder).isDir());
            EXPECT_TRUE(b.Enabled(MainCtl::BaseLineCheckBox));
        }
        EXPECT_TRUE(b.prompt.AllAnswered());
    }
    // Unfiltered, the names would have reached beside the data folders.
    for (const char* outside : {"Tests", "Deep", "Deeper"})
        EXPECT_FALSE(QFileInfo::exists(b.root.file(outside))) << outside;
}

// While the name is typed the path is built from its filtered form only and no folder
// is made; a name with nothing legal in it counts as no folder.
TEST_F(TestTabTest, TypingAFolderNameNeverReachesOutsideTheDataRoot) {
    struct Case {
        QString typed;
        QString folder;  // gsDataFolder below the data root
        bool entered;
    };
    const Case cases[] = {
        {"../../etc", "Data/etc/", true},
        {"..", "Data//", false},
        {"Run 7", "Data/Run 7/", true},
    };
    Bench& b = B();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        b.w.SetText(MainCtl::DataFolderCombo, c.typed);
        EXPECT_EQ(gsDataFolder, gsCommonDataPath + c.folder);
        EXPECT_EQ(b.w.State().mbFolderEntered, c.entered);
    }
    EXPECT_FALSE(QFileInfo::exists(b.root.file("Data/Run 7")));
}

TEST_F(TestTabTest, AFolderThatCannotBeMadeLeavesStartWithoutAFolder) {
    Bench& b = B();
    WriteBytes(b.root.file("Data/Blocked"), "a file in the way");
    b.prompt.ExpectMsgBox("Could not create data directory: " + gsCommonDataPath + "Data/Blocked/", Vb::vbOK,
                          Vb::vbExclamation, "Folder Creation Error");
    b.w.SetText(MainCtl::DataFolderCombo, "Blocked");
    b.w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
    EXPECT_FALSE(b.w.State().mbFolderEntered);
    EXPECT_FALSE(b.Enabled(MainCtl::BaseLineCheckBox));
    EXPECT_TRUE(b.prompt.AllAnswered());
}

TEST_F(TestTabTest, FileNamesAreFilteredWhenTheBoxIsLeft) {
    struct Case {
        QString typed;
        QString name;  // gsDataFileName
        bool warned;
    };
    const Case cases[] = {
        {"Run 1.2", "Run 12", false},
        {"  Pad_7-b ", "Pad_7-b", false},
        {"***", "", true},
    };
    Bench& b = B();
    b.EnterWithFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (c.warned) b.prompt.ExpectMsgBox(kIllegalName, Vb::vbOK, Vb::vbExclamation, "Illegal Name");
        b.w.SetText(MainCtl::DataFileCombo, c.typed);
        b.w.OperatorEvent(MainCtl::DataFileCombo, CtlEvent::LostFocus);
        EXPECT_EQ(b.w.Text(MainCtl::DataFileCombo), c.name);
        EXPECT_EQ(gsDataFileName, c.name);
        EXPECT_EQ(gsDataFilePath, gsDataFolder + c.name + "_TIM.txt");
        EXPECT_EQ(b.w.State().mbFileEntered, !c.name.isEmpty());
        EXPECT_TRUE(b.prompt.AllAnswered());
    }
}

// Picking the folder lists its data files; in full operation a new name typed before
// stays.
TEST_F(TestTabTest, PickingAFolderListsItsDataFiles) {
    Bench& b = B();
    b.w.State().mbFirstActivation = false;
    b.w.EnterTest();
    b.w.SetText(MainCtl::DataFileCombo, "Fresh");
    ASSERT_EQ(b.w.ListItem(MainCtl::DataFolderCombo, 0), "Tests");
    b.view.SetListIndex(MainCtl::DataFolderCombo, 0);  // the operator's pick
    b.w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::Click);
    EXPECT_EQ(b.w.ListCount(MainCtl::DataFileCombo), 1);
    EXPECT_EQ(b.w.ListItem(MainCtl::DataFileCombo, 0), "Sample A");
    EXPECT_EQ(b.w.Text(MainCtl::DataFileCombo), "Fresh");
    EXPECT_TRUE(b.w.State().mbFolderEntered);
    EXPECT_TRUE(b.w.State().mbFileEntered);
    EXPECT_EQ(gsDataFilePath, gsCommonDataPath + "Data/Tests/Fresh_TIM.txt");
}

// ---- Kinds of test -----------------------------------------------------------------------

TEST_F(TestTabTest, ABaselineTestProposesTodaysBaselineFile) {
    Bench& b = B();
    b.EnterWithFolder();
    b.prompt.ExpectForm("frmSurfaceQualResults");
    b.w.SetValue(MainCtl::BaseLineCheckBox, 1);
    ASSERT_EQ(b.prompt.Seen().size(), 1u);
    EXPECT_EQ(b.prompt.Seen()[0].args.value("ForDataEval"), QVariant(false)) << "the instructions page";
    EXPECT_TRUE(gbBaseLineTest);
    EXPECT_TRUE(gbReTickBaseLine);
    b.w.BaseLineTestHit();
    EXPECT_EQ(b.w.Text(MainCtl::DataFileCombo), "Baseline_12-10-2026");
    EXPECT_EQ(gsDataFileName, "Baseline_12-10-2026");
    EXPECT_EQ(b.w.Text(MainCtl::LabelFileType), "Baseline File:");
    EXPECT_EQ(b.w.Text(MainCtl::BaseLineCombo), "None");
    EXPECT_EQ(SysParamNum(kSp_ThicknessData), 1.0);
    EXPECT_EQ(b.w.Text(MainCtl::LabelThickness), "Actual Sample Thickness:");
    EXPECT_EQ(b.w.Text(MainCtl::TempCommTxt), "") << "a baseline test shows no command";
    EXPECT_EQ(b.w.Text(MainCtl::DataFolderCombo), "");

    // The test's end clears it (the file entries enabled again): the tab shows what the next test
    // writes, its data file and its desired temperature, with nothing else to do.
    b.w.FormFileEnable(true);
    EXPECT_FALSE(gbBaseLineTest);
    EXPECT_EQ(b.w.Text(MainCtl::LabelFileType), "Test Data File:");
    EXPECT_EQ(b.w.Text(MainCtl::DataFileCombo), "");
    EXPECT_EQ(b.w.Text(MainCtl::TempCommTxt), "50");
    EXPECT_EQ(TempComd, 50);
    for (MainCtl c : {MainCtl::DataFolderCombo, MainCtl::ContactPress, MainCtl::SurfaceTestCheckBox})
        EXPECT_TRUE(b.Enabled(c)) << CtlName(c).toStdString();
    EXPECT_TRUE(b.prompt.AllAnswered());
}

TEST_F(TestTabTest, ASurfaceTestWritesItsOwnFileAt35Degrees) {
    Bench& b = B();
    b.EnterWithFolder();
    b.prompt.ExpectForm("frmSurfaceQualResults");
    b.w.SetValue(MainCtl::SurfaceTestCheckBox, 1);
    b.w.SurfaceTestHit();
    EXPECT_EQ(b.w.Text(MainCtl::DataFileCombo), "SurfaceEvalTests");
    EXPECT_EQ(gsDataFileName, "SurfaceEvalTests");
    EXPECT_EQ(b.w.Text(MainCtl::TempCommTxt), "35");
    EXPECT_EQ(SysParamNum(kSp_ThicknessData), 1.0);
    EXPECT_TRUE(b.prompt.AllAnswered());
}

// ---- Test mode -----------------------------------------------------------------------------

// A refresh that greys the combo puts it back to a single test, unless a start is on
// its way: that start keeps its mode and its loop and continuous counters.
TEST_F(TestTabTest, AStartPendingKeepsTheTestMode) {
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "start pending" : "no start pending");
        Bench& b = Fresh();
        b.EnterWithFolder();
        b.w.SetListIndex(MainCtl::ComboTestType, 2);
        gLoopCount = 1;
        gbStartPending = pending;
        b.w.SetValue(MainCtl::BatchCheck, 1);  // a batch runs single tests only
        EXPECT_FALSE(b.Enabled(MainCtl::ComboTestType));
        EXPECT_EQ(b.w.ListIndex(MainCtl::ComboTestType), pending ? 2 : 0);
        EXPECT_EQ(gLoopCount, pending ? 1 : 0);
    }
}

// ---- Entering and leaving the tab ----------------------------------------------------------

TEST_F(TestTabTest, EnteringTheTabResetsTheKindOfTest) {
    Bench& b = B();
    b.EnterWithFolder();
    b.prompt.ExpectForm("frmSurfaceQualResults");
    b.w.SetValue(MainCtl::BaseLineCheckBox, 1);
    b.w.BaseLineTestHit();
    b.w.SetText(MainCtl::TextBoxThickness, "0.05");
    gTestState = 0;
    b.w.EnterTest();
    EXPECT_EQ(b.w.Value(MainCtl::BaseLineCheckBox), 0);
    EXPECT_FALSE(gbBaseLineTest);
    EXPECT_FALSE(gbReTickBaseLine);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(b.w.Text(MainCtl::TextBoxThickness), "");
    EXPECT_EQ(b.w.Text(MainCtl::TempCommTxt), "50");
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());
    EXPECT_TRUE(b.prompt.AllAnswered());
}

TEST_F(TestTabTest, AChillerSetPointThatCannotBeAppliedIsReportedAndTheTabEntered) {
    Bench& b = B();
    gChillerSetPt = 5;  // below the floor; the operator keeps it
    b.prompt.ExpectMsgBox("limiting the minimum chiller setpoint", Vb::vbNo);
    b.prompt.ExpectMsgBox("Chiller Setpoint Problem.", Vb::vbOK, Vb::vbCritical, QString());
    b.w.EnterTest();
    EXPECT_EQ(gTestState, -2);
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());
    EXPECT_TRUE(b.prompt.AllAnswered());
}

// Leaving while a test runs is refused: the tab stays, nothing is entered, and the
// tick keeps running so that its safety checks go on.
TEST_F(TestTabTest, LeavingARunningTestIsRefusedAndAcquisitionRuns) {
    struct Case {
        short state;
        bool leaves;
    };
    const Case cases[] = {{3, false}, {-1, false}, {-2, true}, {5, true}, {-5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Bench& b = Fresh();
        b.EnterWithFolder();
        int setupEntered = 0;
        b.w.SetTabProcedures(kTabSetup, {nullptr, [&] { ++setupEntered; }});
        gTestState = c.state;
        if (!c.leaves)
            b.prompt.ExpectMsgBox("Test is not finished yet.", Vb::vbOK, Vb::vbExclamation, QString());
        bool tickingUnderTheMessage = false;
        b.prompt.onPrompt = [&tickingUnderTheMessage](const SeenPrompt&) {
            tickingUnderTheMessage = TheAcquisitionTimer().Enabled();
        };
        b.w.SetTab(kTabSetup);
        EXPECT_EQ(b.w.Tab(), c.leaves ? kTabSetup : kTabTest);
        EXPECT_EQ(setupEntered, c.leaves ? 1 : 0);
        if (!c.leaves) {
            EXPECT_TRUE(tickingUnderTheMessage) << "the ticks stopped while the refusal waited";
            EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "the tick stopped on the refusal";
        }
        EXPECT_TRUE(b.prompt.AllAnswered());
    }
}

// A control keeps its own Enabled while the window around it is disabled (as it is
// until the ready state), and one enabled again does not keep the grey text it was
// given while greyed.
TEST_F(TestTabTest, ControlsKeepTheirOwnStateInADisabledWindow) {
    frmMain window;
    ASSERT_FALSE(window.WindowEnabled());
    window.SetEnabled(MainCtl::ComboTestType, true);
    EXPECT_TRUE(window.Enabled(MainCtl::ComboTestType));
    window.SetEnabled(MainCtl::LabelMacros, false);
    EXPECT_FALSE(window.Enabled(MainCtl::LabelMacros));
    window.SetEnabled(MainCtl::LabelMacros, true);
    window.SetWindowEnabled(true);
    const QPalette palette = window.Widget(MainCtl::LabelMacros)->palette();
    EXPECT_NE(palette.color(QPalette::Active, QPalette::WindowText),
              palette.color(QPalette::Disabled, QPalette::WindowText));
}

// ---- The picture ----------------------------------------------------------------------------

TEST_F(TestTabTest, TheTestTabLooksAsItShould) {
    ReferenceLook look;
    frmMain window;
    SetMainWindowServices(&window.Logic());
    MainWindowLogic& w = window.Logic();
    w.Form_Load();
    w.State().mbFirstActivation = false;
    w.SetWindowEnabled(true);  // as the ready state leaves it
    w.EnterTest();
    w.SetText(MainCtl::DataFolderCombo, "Tests");
    w.OperatorEvent(MainCtl::DataFolderCombo, CtlEvent::LostFocus);
    w.SetText(MainCtl::DataFileCombo, "Sample B");
    w.SetText(MainCtl::Comment, "Gap pad, 0.5 mm");
    EXPECT_TRUE(MatchesReference(window, QStringLiteral(FIXTURES_DIR "/windows/frmMain-TestTab.png")));
    SetMainWindowServices(nullptr);
}

}  // namespace
