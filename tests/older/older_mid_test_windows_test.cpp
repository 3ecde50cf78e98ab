// The windows the older program's test meets while it heats, on the simulated model-9100
// instrument with the program's own data files. One that tells of something while the test goes
// on heating (a write that failed, a chiller to set by hand, a humidity that limits the chiller)
// shows once the tick has returned: the ticks go on while it waits, and a core that goes over its
// limit meanwhile ends the test at once. Any other (a humidity the test cannot go on under, an
// error the program meets) shows with the heater safe and the test ended.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <vector>

#include "core/folders.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/mid_test_windows.h"

namespace {

using namespace MidTestWindows;

class OlderWindowsWhileHeating;

struct Window {
    const char* name;
    std::function<void(OlderWindowsWhileHeating&)> choose;  // the test and its set-up, before Start
    std::vector<Expected> atStart;                          // the start's own windows, before it heats
    std::function<bool()> faultDue;                         // the fault comes once this holds (none: none)
    std::function<void(OlderWindowsWhileHeating&)> fault;
    std::vector<Expected> windows;  // the window, and those that follow it
    Then then;
    std::function<void()> heal;  // once the window shows
};
void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

const QString kHumidity =
    QStringLiteral("The lab-ambient humidity is limiting the minimum chiller setpoint to ");

class OlderWindowsWhileHeating : public OlderTestRig, public testing::WithParamInterface<Window> {
  public:
    void ChooseFile(const QString& name) { ChooseDataFile(name); }
    MainWindowLogic& MainWindow() { return window_; }
    FixedAmbient& Ambient() { return ambient_; }

    // A temperature batch of 50 °C and then `second`, the chiller's set point free, ticked on
    // the test tab.
    void TemperatureBatch(const char* second) {
        SysParams[kSp_ChillerFixedTemp] = 0.0;
        SysParams[kSp_BatchType] = 1.0;
        const char* entries[] = {"50", second, "0", "0", "0", "0"};
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(entries[i]);
        window_.SetValue(MainCtl::BatchCheck, 1);
        ASSERT_TRUE(gbTempBatch);
    }

  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        if (HasFatalFailure()) return;
        SysParams[kSp_PDFdataWrite] = 0.0;
        prompt_.AllowModeless("frmResistWaitForTemp");
    }
    void TearDown() override {
        OverTemperature::Heal();
        OlderTestRig::TearDown();
    }
};

const std::vector<Window>& Windows() {
    static const std::vector<Window> windows = {
        {"BaselinePointCheckFileUnwritable",
         [](OlderWindowsWhileHeating& t) {
             t.MainWindow().SetValue(MainCtl::BaseLineCheckBox, 1);
             t.ChooseFile("Base1");
             QDir().mkpath(modFileUtils::BaselineFolder() + "/Base1_CHK.txt");
         },
         {},
         nullptr,
         nullptr,
         {{ExpectedPrompt::Message, "Error in SaveBLCheck: ", Vb::vbExclamation, ""}},
         Then::SafeGoesOn,
         nullptr},
        {"ContinuousResultSpreadsheetUnwritable",
         [](OlderWindowsWhileHeating& t) {
             t.MainWindow().SetListIndex(MainCtl::ComboTestType, 1);
             QDir().mkpath(gsDataFolder + "Sample1.xls");
         },
         {},
         nullptr,
         nullptr,
         {{ExpectedPrompt::Message, "Error in modFileUtils.WriteExcelFile: ", kError, ""}},
         Then::GoesOn,
         nullptr},
        {"ChillerSetByHandAtABatchStep",
         [](OlderWindowsWhileHeating& t) {
             t.TemperatureBatch("20");
             SysParams[kSp_ChillerControl] = 0.0;
         },
         {{ExpectedPrompt::Form, "frmChillerManualWarning"}},
         nullptr,
         nullptr,
         {{ExpectedPrompt::Form, "frmChillerSetPt"}},
         Then::SafeGoesOn,
         nullptr},
        // The lab's dew point rises while the first step heats: the next step goes on at the floor.
        {"HumidityLimitsTheChillerAtABatchStep",
         [](OlderWindowsWhileHeating& t) { t.TemperatureBatch("50"); },
         {},
         [] { return gTestState == 5; },
         [](OlderWindowsWhileHeating& t) { t.Ambient().dewPoint = 19; },
         {{ExpectedPrompt::Form, "frmGeneralMessage"}},
         Then::GoesOn,
         nullptr},
        // Under the fixed set-point option the floor above the default set point ends the test.
        {"HumidityEndsAFixedSetPointBatch",
         [](OlderWindowsWhileHeating& t) {
             t.TemperatureBatch("55");
             SysParams[kSp_ChillerFixedTemp] = 1.0;
         },
         {},
         [] { return gTestState == 5; },
         [](OlderWindowsWhileHeating& t) { t.Ambient().dewPoint = 19; },
         {{ExpectedPrompt::Form, "frmGeneralMessage"}},
         Then::Ended,
         nullptr},
        {"GaugeCorrectionTableTooLong",
         nullptr,
         {},
         [] { return gTestState == 3; },
         [](OlderWindowsWhileHeating&) { SysParams[kSp_LDTpts] = 1e12; },
         {{ExpectedPrompt::Message, "Error in LDTdeviation: ", kError, "Error:)"}},
         Then::Ended,
         [] { SysParams[kSp_LDTpts] = 0.0; }},
        {"HeatLossResistanceZero",
         nullptr,
         {},
         [] { return gTestState == 3; },
         [](OlderWindowsWhileHeating&) { gConst[17] = 0; },
         {{ExpectedPrompt::Message, "Error in modControl.CalcFinalR: ", kError, ""}},
         Then::Ended,
         [] { ModGlobals::SetModelConstants(); }},
    };
    return windows;
}

TEST_P(OlderWindowsWhileHeating, WaitOutsideTheTicksOrWithTheHeaterSafe) {
    const Window& w = GetParam();
    if (w.choose) w.choose(*this);
    PressStart();
    for (const Expected& e : w.atStart) Expect(prompt_, e);
    for (const Expected& e : w.windows) Expect(prompt_, e);
    const WindowWatch watch(prompt_, w.windows[0].text, w.then, w.heal,
                            [this] { RunUntil([] { return false; }, 1); });

    if (w.faultDue) {
        ASSERT_TRUE(RunUntil(w.faultDue, 4 * 3600));
        w.fault(*this);
    }
    RunUntil([this] { return prompt_.AllAnswered(); }, 4 * 3600);
    ASSERT_TRUE(prompt_.AllAnswered());
    watch.Check();
    RunUntil([] { return false; }, 3);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(end_.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, OlderWindowsWhileHeating, testing::ValuesIn(Windows()),
                         [](const testing::TestParamInfo<Window>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
