// Start, Stop, Release, Chiller On and the contact-pressure entry of the main window,
// and the looks of Start, Stop and the buttons that go with them, on the window's
// logic over in-memory controls and the simulated instrument.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <optional>

#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "instrument/pressure/contact_pressure.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/test_env.h"
#include "ui/main_window_logic.h"

namespace {

// In-memory controls that note whether acquisition was running when Start was greyed.
class RecordingControls : public HeadlessControls {
  public:
    std::optional<bool> tickingWhenStartGreyed;
    void SetEnabled(MainCtl c, bool on) override {
        if (c == MainCtl::SonicClickStartBtn && !on) tickingWhenStartGreyed = TheAcquisitionTimer().Enabled();
        HeadlessControls::SetEnabled(c, on);
    }
};

class StartStopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        gbFullOperation = true;
        modDasCalls::InitializeDAS();
        SetMainWindowServices(&window);
        for (const char* mode : {"    Single Test", "Continuous Test", " Repeating Test"})
            view.values.ListAddItem(MainCtl::ComboTestType, mode);
        view.values.SetListIndex(MainCtl::ComboTestType, 0);
    }
    void TearDown() override {
        SetMainWindowServices(nullptr);
        TheAcquisitionTimer().SetEnabled(false);
        modDasCalls::ResetDasState();
    }

    // The buttons as the window's load leaves them.
    void AfterLoad() {
        window.StopButtonEnable(false);
        window.StartButtonEnable(0, true);
    }
    // A data folder and file entered (or not) and Start's rule applied, as the entries do.
    void EntriesChanged(bool folder, bool file) {
        window.State().mbFolderEntered = folder;
        window.State().mbFileEntered = file;
        window.StartButtonEnable(0, false);
    }
    // Ready with folder and file entered and acquisition running.
    void ReadyToStart() {
        AfterLoad();
        EntriesChanged(true, true);
        modDasCalls::StartADReads();
    }
    bool On(MainCtl c) const { return view.values.Enabled(c); }
    QString LogText() const { return QString::fromLatin1(ReadBytes(gsLogPath + "TestLog.txt")); }

    TempDataRoot root;
    ScriptedPrompt prompts;
    SimulatedBoards boards;
    RecordingControls view;
    MainWindowLogic window{view};
};

// The looks of the buttons through a test's life: Start and Stop are always opposite
// once a test has run; the tool buttons and the documentation button follow Stop.
TEST_F(StartStopTest, ButtonLooksFollowTheTestsLife) {
    struct Look {
        bool start, stop, tools, docs, allTabs;
    };
    struct Case {
        const char* state;
        std::function<void()> reach;
        Look expected;
    };
    const auto ready = [this] { ReadyToStart(); };
    const auto requested = [this, ready] {
        ready();
        window.StartButtonHit();
    };
    const auto running = [this, requested] {
        requested();
        // What the test start does once the tick takes the request.
        window.StartButtonEnable(-1, false);
        window.StopButtonEnable(true);
        window.EnableTabs(false);
        gTestState = 3;
    };
    const Case cases[] = {
        {"ready, folder and file entered", ready, {true, false, true, true, true}},
        {"ready, file entry emptied",
         [this, ready] {
             ready();
             EntriesChanged(true, false);
         },
         {false, false, true, true, true}},
        {"start requested", requested, {false, false, true, true, true}},
        {"test running", running, {false, true, false, false, false}},
        {"repeating test waiting for its next loop",
         [running] {
             running();
             gLoopCount = 1;
             gTestState = -2;
             frmMainSvc().StopButtSetup();
         },
         {false, true, false, false, false}},
        {"test ended",
         [this, running] {
             running();
             // The folder procedure that the end runs reads the entries again.
             view.values.SetText(MainCtl::DataFolderCombo, "Tests");
             view.values.SetText(MainCtl::DataFileCombo, "Sample1");
             gTestState = -2;
             frmMainSvc().StopButtSetup();
         },
         {true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ResetMainWindowGlobals();
        gbStartRequest = false;
        gTestState = -2;
        view.values = ControlValues();
        for (bool& on : view.tabEnabled) on = true;
        window.State() = MainWindowState();
        c.reach();
        EXPECT_EQ(On(MainCtl::SonicClickStartBtn), c.expected.start);
        EXPECT_EQ(On(MainCtl::SonicClickStopTestBtn), c.expected.stop);
        for (MainCtl tool : {MainCtl::SonicClickBrowseDataBtn, MainCtl::SonicClickTestTabHelpBtn,
                             MainCtl::SonicClickAboutBtn})
            EXPECT_EQ(On(tool), c.expected.tools) << CtlName(tool).toStdString();
        EXPECT_EQ(On(MainCtl::CmdBtnDocs), c.expected.docs);
        for (int tab = 1; tab < 5; ++tab)
            EXPECT_EQ(view.TabEnabled(tab), c.expected.allTabs) << "tab " << tab;
        EXPECT_TRUE(view.TabEnabled(kTabTest));
    }
}

// Start's own rule over (Flg, reset, folder, file, the look it last gave): a state equal
// to the last one is not applied again unless reset asks for it.
TEST_F(StartStopTest, StartEnablingRule) {
    struct Case {
        short flg;
        bool reset, folder, file, lastLook;
        bool expected;  // Start's Enabled afterwards
    };
    // The control starts with the opposite of the last look given, so a state that is not
    // applied shows.
    const Case cases[] = {
        {0, true, true, true, false, false},   // reset disables even with folder and file
        {1, true, false, false, true, false},  // reset wins over forcing
        {1, false, false, false, false, true}, {-1, false, true, true, true, false},
        {0, false, true, true, false, true},   {0, false, true, false, true, false},
        {0, false, false, true, true, false},  {0, false, true, true, true, false},  // unchanged: not applied
        {-1, false, true, true, false, true},                                        // unchanged: not applied
        {1, false, false, false, true, false},                                       // unchanged: not applied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flg " << c.flg << " reset " << c.reset << " folder " << c.folder
                                        << " file " << c.file << " last look " << c.lastLook);
        window.State().mbFolderEntered = c.folder;
        window.State().mbFileEntered = c.file;
        window.State().mbStartLook = c.lastLook;
        view.values.SetEnabled(MainCtl::SonicClickStartBtn, !c.lastLook);
        window.StartButtonEnable(c.flg, c.reset);
        EXPECT_EQ(On(MainCtl::SonicClickStartBtn), c.expected);
    }
}

TEST_F(StartStopTest, AfterATestInCalibrationModeTheTestButtonsStay) {
    AfterLoad();
    window.StopButtonEnable(true);
    gbCalib = true;
    gCalibState = 3;
    gbTerminatePending = true;
    window.StopButtSetup();
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(gbTerminatePending);
    EXPECT_TRUE(On(MainCtl::SonicClickStopTestBtn));
    EXPECT_FALSE(On(MainCtl::SonicClickStartBtn));
}

// The start request is set with acquisition stopped, so no tick runs between the
// button's change and the request; acquisition runs again afterwards.
TEST_F(StartStopTest, TheStartRequestIsSetWithAcquisitionStopped) {
    ReadyToStart();
    ASSERT_TRUE(TheAcquisitionTimer().Enabled());
    window.SetEnabled(MainCtl::SonicClickMacroInfoBtn, true);
    const int scansBefore = CbwFaults::Calls(CbwCall::AInScan);

    window.StartStop().SonicClickStartBtn_Click();

    EXPECT_EQ(view.tickingWhenStartGreyed, std::optional<bool>(false));
    EXPECT_TRUE(gbStartRequest);
    EXPECT_TRUE(gbStartPending);
    EXPECT_FALSE(On(MainCtl::SonicClickStartBtn));
    EXPECT_FALSE(On(MainCtl::SonicClickMacroInfoBtn));
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());
    EXPECT_GT(CbwFaults::Calls(CbwCall::AInScan), scansBefore) << "a new scan block is started";
    EXPECT_TRUE(LogText().contains(QRegularExpression("(^|\r\n)\r\nTest Start Button Hit  ")))
        << "a blank line before the record";
}

// The test mode comes from the test-type list; no selection keeps the counters.
TEST_F(StartStopTest, TheTestModeComesFromTheTestTypeList) {
    struct Case {
        int index;
        short contCount, loopCount;
        int32_t nextLoopTime;
    };
    const Case cases[] = {{0, 0, 0, 99}, {1, 1, 0, 99}, {2, 0, 1, 0}, {-1, 5, 5, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ReadyToStart();
        gContCount = 5;
        gLoopCount = 5;
        gNextLoopTime = 99;
        view.values.SetListIndex(MainCtl::ComboTestType, c.index);
        window.StartStop().SonicClickStartBtn_Click();
        EXPECT_EQ(gContCount, c.contCount);
        EXPECT_EQ(gLoopCount, c.loopCount);
        EXPECT_EQ(gNextLoopTime, c.nextLoopTime);
        EXPECT_TRUE(gbStartRequest);
        gbStartRequest = false;
    }
}

// A refused start shows its message and changes no request, button or acquisition;
// the chiller-mode refusal comes before the sample-area one.
TEST_F(StartStopTest, RefusedStartsChangeNothing) {
    struct Case {
        const char* name;
        bool pcm;
        double chillerControl;  // 0 manual, 1 serial
        double sampleArea;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"PCM with a manual chiller, and a small area", true, 0, 1.2,
         "PCM Testing requires use of Serial Chiller Control.", "Chiller Control Mode Error"},
        {"PCM with a serial chiller, and a small area", true, 1, 1.2,
         "Macro Testing is only available for full-area samples.",
         "Invalid Sample Area Setting for Macro Testing"},
        {"no PCM, a small area", false, 0, 1.2, "Macro Testing is only available for full-area samples.",
         "Invalid Sample Area Setting for Macro Testing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyToStart();
        gbMacroSelect = true;
        gbMacroTest = false;
        gbTempBatch = true;
        gbPCMTest = c.pcm;
        SysParams[kSp_ChillerControl] = c.chillerControl;
        SysParams[kSp_TestSampleArea] = c.sampleArea;
        prompts.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbOKOnly, c.title);
        const int scansBefore = CbwFaults::Calls(CbwCall::AInScan);

        window.StartStop().SonicClickStartBtn_Click();

        EXPECT_TRUE(prompts.AllAnswered());
        EXPECT_FALSE(gbStartRequest);
        EXPECT_FALSE(gbStartPending);
        EXPECT_FALSE(gbMacroTest);
        EXPECT_TRUE(gbTempBatch);
        EXPECT_TRUE(On(MainCtl::SonicClickStartBtn));
        EXPECT_TRUE(TheAcquisitionTimer().Enabled());
        EXPECT_EQ(CbwFaults::Calls(CbwCall::AInScan), scansBefore) << "acquisition was not touched";
    }
}

// A macro start on a full-area sample whose macro cannot be read is refused too; the
// test is then marked a macro test without a temperature batch.
TEST_F(StartStopTest, AMacroStartWithoutItsMacroIsRefused) {
    ReadyToStart();
    gbMacroSelect = true;
    gbTempBatch = true;
    SysParams[kSp_TestSampleArea] = 1.327;
    prompts.ExpectMsgBox("cannot be found.", Vb::vbOK, Vb::vbOKOnly, "Macro-File Name Error");
    window.StartStop().SonicClickStartBtn_Click();
    EXPECT_TRUE(prompts.AllAnswered());
    EXPECT_TRUE(gbMacroTest);
    EXPECT_FALSE(gbTempBatch);
    EXPECT_FALSE(gbStartRequest);
    EXPECT_TRUE(On(MainCtl::SonicClickStartBtn));
}

// The entry is rounded half to even, held within the up-down's range and then rounded
// down to the installed kit's increment.
TEST_F(StartStopTest, TheContactPressureEntryIsRoundedToTheKit) {
    struct Case {
        short kit;
        bool english;
        int minimum, maximum;
        const char* entry;
        int expected;
    };
    const Case cases[] = {
        {0, true, 6, 61, "7", 6},           // kit increment 2
        {0, true, 6, 61, "99", 60},         // above the maximum: the maximum in whole increments
        {0, true, 6, 61, "2", 6},           // below the minimum
        {0, true, 6, 61, "abc", 6},         // no number reads as 0
        {1, true, 5, 100, "14.5", 10},      // half to even: 14, then down to 10
        {1, true, 5, 100, "14.9", 15},      // rounded, not cut
        {1, true, 5, 100, "99999", 100},    // far above
        {0, false, 40, 420, "47", 40},      // metric kit 0: increment 10 kPa
        {3, false, 200, 1000, "349", 300},  // metric kit 3: increment 50 kPa
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kit " << c.kit << " entry " << c.entry);
        gPressKit = c.kit;
        gbEnglishUnits = c.english;
        view.values.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Min, c.minimum);
        view.values.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Max, c.maximum);
        view.values.SetText(MainCtl::ContactPress, c.entry);
        window.StartStop().ContactPress_LostFocus();
        EXPECT_EQ(view.values.Value(MainCtl::UpDnPress), c.expected);
        EXPECT_EQ(view.values.Text(MainCtl::ContactPress), QString::number(c.expected));
    }
}

// Release puts the entry to the kit minimum, unticks "Rived-Uve" and commands it now.
TEST_F(StartStopTest, ReleaseCommandsTheKitMinimum) {
    short pressMax = 0;
    short pressMin = 0;
    modUtils::SetupPressControls(pressMax, pressMin);
    window.State().mPressMin = pressMin;
    view.values.SetValue(MainCtl::PressLok, 1);
    view.values.SetText(MainCtl::ContactPress, "40");
    view.values.SetValue(MainCtl::UpDnPress, 40);
    modUtils::SetContactPressure(0);
    const float at40 = gPressCmd;
    modUtils::SetContactPressure(pressMin);
    const float atMinimum = gPressCmd;
    modUtils::SetContactPressure(40);
    ASSERT_NE(at40, atMinimum);

    window.StartStop().SonicClickReleaseBtn_Click();

    EXPECT_TRUE(gbPressRelease);
    EXPECT_EQ(view.values.Value(MainCtl::PressLok), 0);
    EXPECT_EQ(view.values.Text(MainCtl::ContactPress), QString::number(pressMin));
    EXPECT_EQ(view.values.Value(MainCtl::UpDnPress), pressMin);
    EXPECT_FLOAT_EQ(gPressCmd, atMinimum);
}

TEST_F(StartStopTest, ChillerOnSwitchesTheChillerOn) {
    SysParams[kSp_ChillerControl] = 0.0;  // manual: the operator is asked to switch it
    gChillerOnState = -1;
    prompts.ExpectForm("frmChillerOnOff");
    window.StartStop().SonicClickChillerOnBtn_Click();
    EXPECT_TRUE(prompts.AllAnswered());
    ASSERT_FALSE(prompts.Seen().empty());
    EXPECT_EQ(prompts.Seen().back().args.value("OnOffStatus"), QVariant(true));
    EXPECT_EQ(gChillerOnState, 1);
    EXPECT_FALSE(view.values.Visible(MainCtl::SonicClickChillerOnBtn));
}

}  // namespace
