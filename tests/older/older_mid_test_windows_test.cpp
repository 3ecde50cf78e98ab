// The windows the older program's test meets while it heats, on the simulated model-9100
// instrument with the program's own data files. One that tells of something while the test goes
// on heating (a write that failed, a chiller to set by hand, a humidity that limits the chiller)
// shows once the tick has returned: the ticks go on while it waits, and a core that goes over its
// limit meanwhile ends the test at once. Any other (a humidity the test cannot go on under, an
// error the program meets) shows with the heater safe and the test ended.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <functional>
#include <optional>
#include <vector>

#include "core/folders.h"
#include "data/baseline_file.h"
#include "instrument/chiller/chiller_protocols.h"
#include "instrument/chiller/forms/frmChillerTest.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/mid_test_windows.h"
#include "tests/ui/run_form.h"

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
};

using Window = MidTestWindows::Window<OlderWindowsRoad>;
using OlderWindowsWhileHeating = MidTestWindows::WindowsTest<OlderWindowsRoad>;

const std::vector<Window>& Windows() {
    static const std::vector<Window> windows = [] {
        std::vector<Window> own = {
            // The baseline ends at its first point, told once.
            {"BaselinePointCheckFileUnwritable",
             [](OlderWindowsRoad& t) {
                 t.MainWindow().SetValue(MainCtl::BaseLineCheckBox, 1);
                 t.ChooseFile("Base1");
             },
             {},
             [] { return gTestState == 3; },
             [](OlderWindowsRoad&) {
                 QDir().mkpath(
                     modFileUtils::BaselineUnderWay(modFileUtils::BaselineFolder() + "/Base1_CHK.txt"));
             },
             {{ExpectedPrompt::Message, "Error in SaveBLCheck: ", Vb::vbExclamation, ""}},
             Then::Ended,
             nullptr,
             {}},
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
             nullptr,
             {}},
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
             nullptr,
             {}},
            // The lab's dew point rises while the first step heats: the next step goes on at the floor.
            {"HumidityLimitsTheChillerAtABatchStep",
             [](OlderWindowsRoad& t) { t.TemperatureBatch("50"); },
             {},
             [] { return gTestState == 5; },
             [](OlderWindowsRoad& t) { t.Ambient().dewPoint = 19; },
             {{ExpectedPrompt::Form, "frmGeneralMessage"}},
             Then::GoesOn,
             nullptr,
             {}},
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
             nullptr,
             {}},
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

// The set-point window of a manual chiller, the program's own, asked at a temperature batch's
// next step, waits until that step has heated 60 s: the step's saved duration is its own time
// from the power-up to its finish, the seconds the window waited counted.
using OlderSetPointWindowKept = OlderWindowsRoad;

TEST_F(OlderSetPointWindowKept, TheSavedDurationCountsTheTimeItWaited) {
    RegisterChillerForms();
    SysParams[kSp_PDFdataWrite] = 0.0;
    prompt_.AllowModeless("frmResistWaitForTemp");
    TemperatureBatch("20");
    SysParams[kSp_ChillerControl] = 0.0;
    PressStart();
    prompt_.ExpectForm("frmChillerManualWarning");
    prompt_.ExpectForm("frmChillerSetPt");
    std::optional<qint64> powerUpMs;
    prompt_.whileWaiting = [this, &powerUpMs](const SeenPrompt& p) {
        if (p.text != "frmChillerSetPt") return;
        RunWith(
            p.text,
            [this, &powerUpMs](QDialog* form) {
                RunUntil([] { return gTestState == 2; });
                powerUpMs = instrument_.clock.MonotonicMs();
                RunUntil([] { return false; }, 60);
                // Back, the operator sets the chiller as asked and answers.
                chiller_.Receive(ChillerWire::Frame(ChillerWire::kCmdSetSetPt,
                                                    *ChillerWire::ThermoSetPointData(0, gChillerSetPt)));
                chiller_.Send();
                for (QPushButton* b : form->findChildren<QPushButton*>())
                    if (b->text() == "OK") b->click();
            },
            p.args);
    };
    ASSERT_TRUE(RunUntil([this] { return prompt_.AllAnswered(); }));
    ASSERT_TRUE(powerUpMs) << "the window showed";
    ASSERT_EQ(gBatchIndex, 1);
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }));
    const double minutes = double(instrument_.clock.MonotonicMs() - *powerUpMs) / 60000;

    const QStringList steps = Profile::SectionNames(gsDataFilePath);
    ASSERT_EQ(steps.size(), 2);
    const double saved = Vb::Val(Profile::GetString(gsDataFilePath, steps.last(), "Test Duration").trimmed());
    EXPECT_NEAR(saved, minutes, 0.1);
}

}  // namespace
