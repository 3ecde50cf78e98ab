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

const QString kHumidity =
    QStringLiteral("The lab-ambient humidity is limiting the minimum chiller setpoint to ");

class OlderWindowsRoad : public OlderTestRig {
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
    void RunUntilDone(const std::function<bool()>& done, int seconds) { RunUntil(done, seconds); }
    static bool StageOn() { return Sim::TheInstrument().Now().stageOn; }
};

using Window = MidTestWindows::Window<OlderWindowsRoad>;
using OlderWindowsWhileHeating = MidTestWindows::WindowsTest<OlderWindowsRoad>;

const std::vector<Window>& Windows() {
    static const std::vector<Window> windows = [] {
        std::vector<Window> own = {
            {"BaselinePointCheckFileUnwritable",
             [](OlderWindowsRoad& t) {
                 t.MainWindow().SetValue(MainCtl::BaseLineCheckBox, 1);
                 t.ChooseFile("Base1");
                 QDir().mkpath(modFileUtils::BaselineFolder() + "/Base1_CHK.txt");
             },
             {},
             nullptr,
             nullptr,
             {{ExpectedPrompt::Message, "Error in SaveBLCheck: ", Vb::vbExclamation, ""}},
             Then::GoesOn,
             nullptr},
            {"ContinuousResultSpreadsheetUnwritable",
             [](OlderWindowsRoad& t) {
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
             [](OlderWindowsRoad& t) {
                 t.TemperatureBatch("20");
                 SysParams[kSp_ChillerControl] = 0.0;
             },
             {{ExpectedPrompt::Form, "frmChillerManualWarning"}},
             nullptr,
             nullptr,
             {{ExpectedPrompt::Form, "frmChillerSetPt"}},
             Then::GoesOn,
             nullptr},
            // The lab's dew point rises while the first step heats: the next step goes on at the floor.
            {"HumidityLimitsTheChillerAtABatchStep",
             [](OlderWindowsRoad& t) { t.TemperatureBatch("50"); },
             {},
             [] { return gTestState == 5; },
             [](OlderWindowsRoad& t) { t.Ambient().dewPoint = 19; },
             {{ExpectedPrompt::Form, "frmGeneralMessage"}},
             Then::GoesOn,
             nullptr},
            // Under the fixed set-point option the floor above the default set point ends the test:
            // one window tells the batch's end and why.
            {"HumidityEndsAFixedSetPointBatch",
             [](OlderWindowsRoad& t) {
                 t.TemperatureBatch("55");
                 SysParams[kSp_ChillerFixedTemp] = 1.0;
             },
             {},
             [] { return gTestState == 5; },
             [](OlderWindowsRoad& t) { t.Ambient().dewPoint = 19; },
             {{ExpectedPrompt::Message,
               "The batch test ended after step 1 of 2: step 1 is saved, step 2 was not measured.\r\n"
               "Step 2 could not start.\r\nThe lab-ambient humidity is limiting the minimum chiller setpoint",
               Vb::vbExclamation, "Batch Test Ended"}},
             Then::Ended,
             nullptr},
        };
        for (Window& error : MidTestWindows::ProgramErrors<OlderWindowsRoad>())
            own.push_back(std::move(error));
        return own;
    }();
    return windows;
}

TEST_P(OlderWindowsWhileHeating, WaitOutsideTheTicksOrWithTheHeaterSafe) {
    CheckTheWindowWaitsOutsideTheTicksOrWithTheHeaterSafe();
    EXPECT_EQ(end_.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, OlderWindowsWhileHeating, testing::ValuesIn(Windows()),
                         &MidTestWindows::CaseName<OlderWindowsRoad>);

}  // namespace
