// The windows a test meets while it heats, on the simulated instrument with the program's own
// data files. One that tells of something while the test goes on heating (a write that failed,
// a chiller to set by hand, a chiller that stopped answering) shows once the tick has returned:
// the ticks go on while it waits, and a core that goes over its limit meanwhile ends the test at
// once. Any other (an error the program meets) shows with the heater safe and the test ended.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <optional>
#include <vector>

#include "core/data_services.h"
#include "core/folders.h"
#include "data/test_data_services.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/over_temperature_faults.h"

namespace {

enum class Then { GoesOn, Ended };

struct Expected {
    ExpectedPrompt::Kind kind;
    QString text;  // a message's text contains it; a form is named so
    int style = 0;
    QString title;
};

class MidTestWindows;

struct Window {
    const char* name;
    std::function<void(MidTestWindows&)> choose;  // the test and its set-up, before Start
    std::vector<Expected> atStart;                // the windows of the start, all before it heats
    std::function<bool()> faultDue;               // the fault comes once this holds (none: at Start)
    std::function<void(MidTestWindows&)> fault;
    std::vector<Expected> windows;  // the window, and those that follow it
    Then then;
    std::function<void()> heal;  // once the window shows
};
void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

constexpr int kError = Vb::vbCritical | Vb::vbOKOnly;
// The core's own limit or the computed heater temperature's, whichever trips first.
const QString kOverTemp = QStringLiteral(" temperature exceeds maximum limit!");

class MidTestWindows : public SimulatedTestRig, public testing::WithParamInterface<Window> {
  public:
    Sim::SimChiller& Chiller() { return chiller_; }
    MainWindowServices& Window() { return window_; }
    ScriptedPrompt& Prompt() { return prompt_; }

    // A temperature batch whose second step, at 20 °C, sets the chiller lower while the heater
    // still drives the first step's power.
    static void TemperatureBatchThatLowersTheChiller() {
        SysParams[kSp_ChillerFixedTemp] = 0.0;
        SysParams[kSp_BatchType] = 1.0;
        const char* entries[] = {"50", "20", "0", "0", "0", "0"};
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(entries[i]);
        gbTempBatch = true;
    }

  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        SetTestDataServices(&TheDataFileServices());
        SysParams[kSp_PDFdataWrite] = 0.0;
        prompt_.AllowModeless("frmResistWaitForTemp");
    }
    void TearDown() override {
        OverTemperature::Heal();
        SetTestDataServices(nullptr);
        SimulatedTestRig::TearDown();
    }
    static bool Heated() { return StageOn() && HeaterDrive() > 0.1; }
    void Expect(const Expected& e) {
        if (e.kind == ExpectedPrompt::Form)
            prompt_.ExpectForm(e.text);
        else
            prompt_.ExpectMsgBox(e.text, Vb::vbOK, e.style, e.title);
    }
};

const std::vector<Window>& Windows() {
    static const std::vector<Window> windows = {
        {"BaselinePointCheckFileUnwritable",
         [](MidTestWindows& t) {
             gbBaseLineTest = true;
             t.Window().SetText(MainCtl::DataFileCombo, "Base1");
             QDir().mkpath(modFileUtils::BaselineFolder() + "/Base1_CHK.txt");
         },
         {},
         nullptr,
         nullptr,
         {{ExpectedPrompt::Message, "Error in SaveBLCheck: ", Vb::vbExclamation, ""}},
         Then::GoesOn,
         nullptr},
        {"ContinuousResultSpreadsheetUnwritable",
         [](MidTestWindows&) {
             gContCount = 1;
             QDir().mkpath(gsDataFolder + "Sample1.xls");
         },
         {},
         nullptr,
         nullptr,
         {{ExpectedPrompt::Message, "Error in modFileUtils.WriteExcelFile: ", kError, ""}},
         Then::GoesOn,
         nullptr},
        {"ChillerSetByHandAtABatchStep",
         [](MidTestWindows& t) {
             MidTestWindows::TemperatureBatchThatLowersTheChiller();
             SysParams[kSp_ChillerControl] = 0.0;
         },
         {{ExpectedPrompt::Form, "frmChillerManualWarning"}},
         nullptr,
         nullptr,
         {{ExpectedPrompt::Form, "frmChillerSetPt"}},
         Then::GoesOn,
         nullptr},
        {"ChillerSilentAtABatchStep",
         [](MidTestWindows&) {
             MidTestWindows::TemperatureBatchThatLowersTheChiller();
             // Without a flow switch to say it runs, the chiller is switched on for each set point.
             SysParams[kSp_NoFlowSensorSwitch] = 1.0;
         },
         {},
         [] { return gTestState == 5; },
         [](MidTestWindows& t) { t.Chiller().SetFault(Sim::ChillerFault::NoReply); },
         {{ExpectedPrompt::Message, "No response from the Chiller!", Vb::vbExclamation,
           "Chiller Serial-Link Check"},
          {ExpectedPrompt::Form, "frmChillerSetPt"}},
         Then::GoesOn,
         nullptr},
        {"GaugeCorrectionTableTooLong",
         nullptr,
         {},
         [] { return gTestState == 3; },
         [](MidTestWindows&) { SysParams[kSp_LDTpts] = 1e12; },
         {{ExpectedPrompt::Message, "Error in LDTdeviation: ", kError, "Error:)"}},
         Then::Ended,
         [] { SysParams[kSp_LDTpts] = 0.0; }},
        {"HeatLossResistanceZero",
         nullptr,
         {},
         [] { return gTestState == 3; },
         [](MidTestWindows&) { gConst[17] = 0; },
         {{ExpectedPrompt::Message, "Error in modControl.CalcFinalR: ", kError, ""}},
         Then::Ended,
         [] { ModGlobals::SetModelConstants(); }},
    };
    return windows;
}

TEST_P(MidTestWindows, WaitOutsideTheTicksOrWithTheHeaterSafe) {
    const ::Window& w = GetParam();
    if (w.choose) w.choose(*this);
    PressStart();
    for (const Expected& e : w.atStart) Expect(e);
    for (const Expected& e : w.windows) Expect(e);
    if (w.then == Then::GoesOn)
        prompt_.ExpectMsgBox(kOverTemp, Vb::vbOK, Vb::vbExclamation, "Critical Overtemp Error!");

    struct AtWindow {
        bool heated;
        short state;
    };
    std::optional<AtWindow> at;
    prompt_.onPrompt = [&](const SeenPrompt& p) {
        if (at || !p.text.contains(w.windows[0].text)) return;
        at = AtWindow{Heated(), gTestState};
        if (w.heal) w.heal();
    };
    // While the window waits the operator is away: the ticks go on, the test with them, and the
    // core that then goes over its limit ends the test with the heater safe.
    int ticksWhileWaiting = -1;
    std::optional<AtWindow> atOverTemp;
    prompt_.whileWaiting = [&](const SeenPrompt& p) {
        if (w.then != Then::GoesOn || ticksWhileWaiting >= 0 || !p.text.contains(w.windows[0].text)) return;
        for (ticksWhileWaiting = 0; ticksWhileWaiting < 10; ++ticksWhileWaiting) Tick();
        EXPECT_NE(gTestState, -2) << "the test goes on";
        OverTemperature::CoreReads(2 * OverTemperature::CoreLimit());
        ticksWhileWaiting += TickUntil([] { return gTestState == -2; }, 10);
        atOverTemp = AtWindow{Heated(), gTestState};
    };

    if (w.faultDue) {
        TickUntil(w.faultDue, 4 * 3600);
        ASSERT_TRUE(w.faultDue());
        w.fault(*this);
    }
    TickUntil([this] { return prompt_.AllAnswered(); }, 4 * 3600);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_TRUE(at);
    if (w.then == Then::GoesOn) {
        EXPECT_TRUE(at->heated) << "the test heats on while it is told";
        EXPECT_NE(at->state, -2);
        EXPECT_GE(ticksWhileWaiting, 11);
        EXPECT_LE(ticksWhileWaiting, 16) << "the core over its limit is caught at once";
        ASSERT_TRUE(atOverTemp);
        EXPECT_EQ(atOverTemp->state, -2);
        EXPECT_FALSE(atOverTemp->heated);
    } else {
        EXPECT_FALSE(at->heated);
        EXPECT_EQ(at->state, -2) << "the test has ended";
    }
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(gTestState, -2);
}

INSTANTIATE_TEST_SUITE_P(Windows, MidTestWindows, testing::ValuesIn(Windows()),
                         [](const testing::TestParamInfo<::Window>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
