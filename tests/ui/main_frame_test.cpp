// The main window's frame on its logic alone: tab changes, tab enabling, the
// service keys, the load and the close box.
#include <gtest/gtest.h>

#include <QUrl>

#include "core/globals.h"
#include "core/help.h"
#include "core/system_file.h"
#include "instrument/daq/das_calls.h"
#include "sequencer/heater_power.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/test_env.h"
#include "ui/main_window_logic.h"

namespace {

// Every test gets a fresh HeadlessControls view and a MainWindowLogic bound to it. SetUp registers
// that logic as the main-window services, so calls made through those services reach this window.
// TearDown unregisters it with nullptr and resets the DAS state, which several tests start with
// InitializeDAS.
class MainFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        SetMainWindowServices(&window);
    }
    void TearDown() override {
        SetMainWindowServices(nullptr);
        modDasCalls::ResetDasState();
    }

    // Every tab records its leave and enter; leave answers what the test says.
    void RecordTabProcedures() {
        // Tabs are indexed 0 to 4. Each tab gets a pair of procedures: a leave that returns
        // whether the change may go on, and an enter. The lambdas capture tab by value, so each
        // one records its own index.
        for (int tab = 0; tab < 5; ++tab)
            window.SetTabProcedures(tab, {[this, tab] {
                                              calls << QStringLiteral("leave %1").arg(tab);
                                              // Reading allowLeave at call time lets a test refuse
                                              // a leave after the procedures are installed.
                                              return allowLeave[tab];
                                          },
                                          [this, tab] { calls << QStringLiteral("enter %1").arg(tab); }});
    }

    // view must stay declared before window. Members are built in declaration order, and window is
    // constructed with a reference to view.
    HeadlessControls view;
    MainWindowLogic window{view};
    QStringList calls;
    // allowLeave is indexed by tab number. All entries are true, so by default every leave
    // succeeds.
    bool allowLeave[5] = {true, true, true, true, true};
};

// The window starts on tab 0, the test tab. Switching to kTabSetup, index 4, records "leave 0" and
// then "enter 4". Asking for the tab already showing calls neither procedure.
TEST_F(MainFrameTest, ATabChangeLeavesTheOldTabThenEntersTheNew) {
    RecordTabProcedures();
    // mbFirstActivation starts out true, and while it is set SetTab ignores requests. That is why
    // it is cleared here by hand.
    window.State().mbFirstActivation = false;
    window.SetTab(kTabSetup);
    EXPECT_EQ(calls, QStringList({"leave 0", "enter 4"}));
    calls.clear();
    window.SetTab(kTabSetup);  // the tab already showing
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MainFrameTest, TabClicksBeforeTheFirstActivationChangeNothing) {
    RecordTabProcedures();
    ASSERT_TRUE(window.State().mbFirstActivation);
    window.SetTab(kTabPlotting);
    EXPECT_TRUE(calls.isEmpty());
}

// A refused leave leaves the test tab showing and records only its leave. Turning the widget back
// to the old tab must not start a second leave or enter, and the mbTabChanging guard must end up
// cleared.
TEST_F(MainFrameTest, ARefusedLeaveKeepsTheOldTabAndEntersNothing) {
    RecordTabProcedures();
    window.State().mbFirstActivation = false;
    allowLeave[kTabTest] = false;  // a test is running
    window.SetTab(kTabCalibration);
    EXPECT_EQ(window.Tab(), kTabTest);
    EXPECT_EQ(calls, QStringList({"leave 0"})) << "the way back must not leave or enter again";
    EXPECT_FALSE(window.State().mbTabChanging);
}

// Each row sets the mode globals, the tab showing and the enabled states before the call. After
// EnableTabs(enable) it expects the states in after, indexed in tab order.
struct TabsCase {
    const char* name;
    bool full;
    bool demo;
    short loopCount;
    bool enable;
    int showing;
    std::array<bool, 5> before;
    std::array<bool, 5> after;
};

class EnableTabsTest : public MainFrameTest, public ::testing::WithParamInterface<TabsCase> {};

TEST_P(EnableTabsTest, FollowsTheOperationMode) {
    const TabsCase& c = GetParam();
    gbFullOperation = c.full;
    gbDemoMode = c.demo;
    gLoopCount = c.loopCount;
    // EnableTabs takes the tab showing from view.tab. Under full operation that tab keeps its
    // enabled state even when the others are disabled.
    view.tab = c.showing;
    for (int t = 0; t < 5; ++t) view.tabEnabled[t] = c.before[t];
    window.EnableTabs(c.enable);
    for (int t = 0; t < 5; ++t) EXPECT_EQ(view.tabEnabled[t], c.after[t]) << "tab " << t;
    gbDemoMode = false;
}

// All three arrays follow tab order, and index 0 is the test tab.
constexpr std::array<bool, 5> kAll{true, true, true, true, true};
constexpr std::array<bool, 5> kNone{false, false, false, false, false};
constexpr std::array<bool, 5> kTestOnly{true, false, false, false, false};

// Showing kTabCalibration (index 1) with disable in full operation leaves only index 1 on. Demo
// mode with enable turns on 0, 2 and 3 but keeps 1 (calibration) and 4 (setup) off. A loop count
// of 1 makes enable still give only the test tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnableTabsTest,
    ::testing::Values(
        TabsCase{"FullDisablesAllButTheOneShowing", true, false, 0, false, kTabTest, kAll, kTestOnly},
        TabsCase{"FullEnablesAll", true, false, 0, true, kTabTest, kNone, kAll},
        TabsCase{"TheShowingTabStaysEnabled",
                 true,
                 false,
                 0,
                 false,
                 kTabCalibration,
                 kAll,
                 {false, true, false, false, false}},
        TabsCase{"LimitedOnlyEverTheTestTab", false, false, 0, true, kTabTest, kAll, kTestOnly},
        TabsCase{"DemoNeverCalibrationOrSetup",
                 true,
                 true,
                 0,
                 true,
                 kTabTest,
                 kNone,
                 {true, false, true, true, false}},
        // A repeating series locks them from its start to its end, its waits between loops too.
        TabsCase{"ARepeatingTestLocksThemAsItStarts", true, false, 1, false, kTabTest, kAll, kTestOnly},
        TabsCase{"ALoopsEndKeepsThemLocked", true, false, 1, true, kTabTest, kTestOnly, kTestOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// One row describes one key press: the globals it starts from, the tab showing, and what it must
// do. calibState 10 is the value these tests use when no calibration step is running, while 1 and
// 2 are steps in progress.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool calib;
    short calibState;
    int tab;
    bool consumed;
    const char* form;  // the modal form it shows, or ""
    bool diagToggled;
    bool keepToggled;
    short pressRegCalState;  // after the key, starting from 0
};

class ServiceKeysTest : public MainFrameTest, public ::testing::WithParamInterface<KeyCase> {};

// Each case forces the ready state (-2) and full operation, sends the key and checks the return
// value, which says whether the key was consumed. It also checks the three globals and that every
// expected form was shown.
TEST_P(ServiceKeysTest, DoWhatTheKeyTableSays) {
    const KeyCase& c = GetParam();
    ScriptedPrompt prompt;
    // The first character of form tells whether a form is expected, since an empty name registers
    // nothing.
    if (*c.form) prompt.ExpectForm(c.form);
    gbCalib = c.calib;
    gCalibState = c.calibState;
    gTestState = -2;
    gbFullOperation = true;
    view.tab = c.tab;
    EXPECT_EQ(window.Frame().Form_KeyDown(c.key, c.modifiers), c.consumed);
    EXPECT_EQ(gbDiagDisplay, c.diagToggled);
    EXPECT_EQ(gbKeepThickness, c.keepToggled);
    EXPECT_EQ(gPressRegCalState, c.pressRegCalState);
    EXPECT_TRUE(prompt.AllAnswered());
}

constexpr Qt::KeyboardModifiers kNoMods = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// Alt+F5 sets gPressRegCalState to 1 but still passes the key on. Alt+F10 is consumed only in
// calibration with no step running. Alt+F12 toggles gbDiagDisplay both outside calibration and
// during a step.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceKeysTest,
    ::testing::Values(
        KeyCase{"AltF3OnSetupShowsTheSensorOptions", Qt::Key_F3, kAlt, false, 10, kTabSetup, true,
                "frmSensorOptions", false, false, 0},
        KeyCase{"AltF3ElsewhereIsOnlyConsumed", Qt::Key_F3, kAlt, false, 10, kTabTest, true, "", false, false,
                0},
        KeyCase{"F3AloneDoesNothing", Qt::Key_F3, kNoMods, false, 10, kTabSetup, false, "", false, false, 0},
        KeyCase{"AltF5RequestsTheRegulatorCalibration", Qt::Key_F5, kAlt, false, 10, kTabTest, false, "",
                false, false, 1},
        KeyCase{"AltF6KeepsTheThickness", Qt::Key_F6, kAlt, false, 10, kTabTest, true, "", false, true, 0},
        KeyCase{"AltF10OutsideCalibrationDoesNothing", Qt::Key_F10, kAlt, false, 10, kTabTest, false, "",
                false, false, 0},
        KeyCase{"AltF10InCalibrationRunsTheGaugeTable", Qt::Key_F10, kAlt, true, 10, kTabCalibration, true,
                "frmNonLinLVDTCal", false, false, 0},
        KeyCase{"AltF10DuringACalibrationStepIsRefused", Qt::Key_F10, kAlt, true, 2, kTabCalibration, false,
                "", false, false, 0},
        KeyCase{"AltF12TogglesTheDiagnosticReadouts", Qt::Key_F12, kAlt, false, 10, kTabTest, true, "", true,
                false, 0},
        KeyCase{"AltF12DuringACalibrationStepToggles", Qt::Key_F12, kAlt, true, 1, kTabCalibration, true, "",
                true, false, 0},
        KeyCase{"F12AloneDoesNothing", Qt::Key_F12, kNoMods, false, 10, kTabTest, false, "", false, false,
                0}),
    [](const auto& info) { return std::string(info.param.name); });

// The regulator calibration commands pressures and replaces its factors: not during
// a test and not in limited operation.
TEST_F(MainFrameTest, AltF5IsRefusedDuringATestAndInLimitedOperation) {
    // There are two refusals: full operation with test state 2, and limited operation in the ready
    // state. gPressRegCalState is put back to 0 before each press, so each case is judged on its
    // own.
    for (auto [full, state] : {std::pair{true, short(2)}, std::pair{false, short(-2)}}) {
        gbFullOperation = full;
        gTestState = state;
        gPressRegCalState = 0;
        window.Frame().Form_KeyDown(Qt::Key_F5, kAlt);
        EXPECT_EQ(gPressRegCalState, 0) << "full " << full << " state " << state;
    }
    // A nonzero gPressRegCalState is kept as it is: Alt+F5 neither restarts it nor resets it.
    gPressRegCalState = 2;  // already running
    gbFullOperation = true;
    gTestState = -2;
    window.Frame().Form_KeyDown(Qt::Key_F5, kAlt);
    EXPECT_EQ(gPressRegCalState, 2);
}

// In calibration mode with no step running Alt+F12 is the heater switch instead.
TEST_F(MainFrameTest, AltF12InIdleCalibrationSwitchesTheHeaterStageOn) {
    // The simulated boards and InitializeDAS provide the instrument, so the heater stage state can
    // be read through Sim::TheInstrument.
    SimulatedBoards boards;
    modDasCalls::InitializeDAS();
    gbCalib = true;
    gCalibState = 10;
    ASSERT_FALSE(Sim::TheInstrument().Now().stageOn);
    // Here Alt+F12 returns false, and unlike the other cases it leaves gbDiagDisplay unchanged.
    EXPECT_FALSE(window.Frame().Form_KeyDown(Qt::Key_F12, kAlt)) << "the key goes on to the controls";
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
    EXPECT_FALSE(gbDiagDisplay);
    // This switches the stage off again before the simulated boards go out of scope.
    modUtils::HeaterPowerOnOff(false);
}

TEST_F(MainFrameTest, F1WithAnyModifiersOpensTheMainHelp) {
    TempDataRoot root;
    // The help path points at a page written under the temporary root.
    WriteBytes(gsHelpFile = root.appDir() + "/help/Orvalis.html", "<html></html>");
    QList<QUrl> opened;
    // The recorder stands in for the URL opener and returns true. It is removed at the next step
    // before any ASSERT, so an early return cannot leave it installed.
    modHelp::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    for (Qt::KeyboardModifiers mods :
         {kNoMods, kAlt, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
        EXPECT_TRUE(window.Frame().Form_KeyDown(Qt::Key_F1, mods));
    window.Frame().TabHelpButton_Click(kTabPlottingSetup);
    modHelp::SetUrlOpener(nullptr);
    // There are three F1 presses and one tab help click, four URLs in all. The F1 pages carry
    // "context-10", and the plotting-setup button gives "context-70", which also stays in
    // gHelpContext.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0].fragment(), "context-10");
    EXPECT_EQ(opened[3].fragment(), "context-70");
    EXPECT_EQ(gHelpContext, 70);
}

// Alt+F10 ends with calibration mode waiting for the tab to be left; acquisition is
// not restarted here.
TEST_F(MainFrameTest, TheGaugeTableLeavesTheStepIdleAndTheTabsEnabled) {
    ScriptedPrompt prompt;
    prompt.ExpectForm("frmNonLinLVDTCal");
    gbCalib = true;
    gCalibState = 10;
    gbFullOperation = true;
    view.tab = kTabCalibration;
    // Only the calibration tab starts enabled, as during a calibration.
    for (int t = 0; t < 5; ++t) view.tabEnabled[t] = t == kTabCalibration;
    // The message box is given text so that its clearing can be seen.
    view.values.SetText(MainCtl::txtMsg, "How to ...");
    window.Frame().Form_KeyDown(Qt::Key_F10, kAlt);
    // After the gauge table, gCalibState is still the idle 10 and gbTerminatePending is set. The
    // message is empty, Stop is greyed, the tab help is enabled and all five tabs are enabled.
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(gbTerminatePending);
    EXPECT_EQ(view.values.Text(MainCtl::txtMsg), "");
    EXPECT_FALSE(view.values.Enabled(MainCtl::SonicClickStopCalibBtn));
    EXPECT_TRUE(view.values.Enabled(MainCtl::SonicClickCalibTabHelpBtn));
    for (int t = 0; t < 5; ++t) EXPECT_TRUE(view.tabEnabled[t]) << "tab " << t;
}

// The first close request shows frmTerminateTest as a modeless form and sets gbExitRequest. The
// second finds the request pending and shows nothing, but both calls close frmMacroDataCompare.
TEST_F(MainFrameTest, TheCloseBoxShowsTheExitDialogOnce) {
    ScriptedPrompt prompt;
    prompt.ExpectModeless("frmTerminateTest");
    window.Frame().Form_QueryUnload();
    EXPECT_TRUE(gbExitRequest);
    window.Frame().Form_QueryUnload();  // a request is pending: nothing more
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.closed, std::vector<QString>({"frmMacroDataCompare", "frmMacroDataCompare"}));

    // A pending stop request also keeps the close box from asking a second time.
    ScriptedPrompt again;
    // The fresh prompt expects nothing. A pending gbStopRequest is enough to keep the close box
    // from setting gbExitRequest.
    gbExitRequest = false;
    gbStopRequest = true;
    window.Frame().Form_QueryUnload();
    EXPECT_FALSE(gbExitRequest);
}

TEST_F(MainFrameTest, TheCloseBoxInDemoModeEndsAtOnce) {
    ScriptedPrompt prompt;
    EndRecorder ends;
    gbDemoMode = true;
    // In demo mode the close request ends the program straight away. EndRecorder counts exactly
    // one end, seen here as the ProgramEnded exception.
    EXPECT_THROW(window.Frame().Form_QueryUnload(), ProgramEnded);
    EXPECT_EQ(ends.calls, 1);
    gbDemoMode = false;
}

// The load on the simulated instrument: caption, status bar, calibration fields, and
// the units put back in range after gbEnglishUnits was taken from them.
TEST_F(MainFrameTest, TheLoadSetsUpTheWindow) {
    // units is the stored kSp_Units value. english and unitsAfter are what the load must derive
    // from it.
    struct Case {
        double units;
        bool demo;
        const char* date;
        bool english;
        double unitsAfter;
        const char* caption;
    };
    // The stored value 0 gives English units. 2 and -1 give metric and are written back as 0,
    // while 1 stays 1. Demo mode adds the DEMO MODE marker to the caption.
    for (const Case& c :
         {Case{2, false, "", false, 0, "Brenmark Orvalis Software v9.9.9"},
          Case{-1, false, "06-01-2026", false, 0, "Brenmark Orvalis Software v9.9.9"},
          Case{0, true, "06-01-2026", true, 0, "Brenmark Orvalis Software v9.9.9  >>>> DEMO MODE <<<<"},
          Case{1, false, "06-01-2026", false, 1, "Brenmark Orvalis Software v9.9.9"}}) {
        // Each case builds its own parameters, temporary root, simulated boards, view and logic.
        // It then points the services back at the fixture window and resets the DAS state, so no
        // case sees another's.
        SetUpInstrumentParams();
        TempDataRoot root;
        ScriptedPrompt prompt;
        SimulatedBoards boards;
        modDasCalls::InitializeDAS();
        gsVersion = "v9.9.9";
        gbDemoMode = c.demo;
        SysParams[kSp_Units] = c.units;
        SysParams[kSp_CalibrationDate] = QString::fromLatin1(c.date);
        SysParams[kSp_SerialNumber] = 4321.0;
        HeadlessControls v;
        MainWindowLogic w(v);
        SetMainWindowServices(&w);
        w.Form_Load();
        EXPECT_EQ(gbEnglishUnits, c.english) << c.units;
        EXPECT_EQ(SysParamNum(kSp_Units), c.unitsAfter) << c.units;
        EXPECT_EQ(v.caption, c.caption);
        // An empty date leaves only the label in status panel 1.
        EXPECT_EQ(v.status[1], QStringLiteral("Date of Last System Calibration: ") + c.date);
        // The serial field ends with the stored serial number 4321 after the slash.
        EXPECT_EQ(v.values.Text(MainCtl::TxtSerialNumberFld), "9121 / 4321");
        // The box shows the date as the due check reads it: none stored is 01-01-2000.
        EXPECT_EQ(v.values.Text(MainCtl::TxtCalibrationDateFld), *c.date ? c.date : "01-01-2000");
        // The load leaves the window shown in the ready state (-2), with the first activation
        // still pending.
        EXPECT_EQ(gTestState, -2);
        EXPECT_TRUE(w.State().mbFirstActivation);
        EXPECT_TRUE(v.shown);
        SetMainWindowServices(&window);
        gbDemoMode = false;
        modDasCalls::ResetDasState();
    }
}

// Start-up enables the window in the ready state, after a start-up gauge zeroing too: the first
// activation leaves it as it finds it.
TEST_F(MainFrameTest, TheFirstActivationLeavesTheWindowAsStartUpLeftIt) {
    TempDataRoot root;
    ScriptedPrompt prompt;
    SimulatedBoards boards;
    modDasCalls::InitializeDAS();
    // Form_Load is called in each pass and sets mbFirstActivation again. Each Form_Activate is
    // therefore a first activation, and it must keep whichever enabled state it finds.
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        window.Form_Load();
        view.windowEnabled = enabled;
        window.Frame().Form_Activate();
        EXPECT_EQ(view.windowEnabled, enabled);
        EXPECT_FALSE(window.State().mbFirstActivation);
    }
}

}  // namespace
