// The windows a test meets while it heats, on the simulated instrument with the program's own
// data files. One that tells of something while the test goes on heating (a write that failed,
// a chiller to set by hand, a chiller that stopped answering) shows once the tick has returned:
// the ticks go on while it waits, and a core that goes over its limit meanwhile ends the test at
// once. Any other (an error the program meets) shows with the heater safe and the test ended.
#include "tests/support/mid_test_windows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <vector>

#include "core/folders.h"
#include "data/baseline_file.h"
#include "tests/data/data_file_rig.h"
#include "tests/pdf/pdf_test_support.h"

namespace {

using namespace MidTestWindows;

class WindowsRoad : public DataFileRig {
  public:
    Sim::SimChiller& Chiller() { return chiller_; }
    MainWindowServices& MainWindow() { return window_; }
    // A continuous test whose results each write their one-page report.
    void ContinuousTestWithReports(bool fonts) {
        gContCount = 1;
        SysParams[kSp_PDFdataWrite] = 1.0;
        if (fonts) InstallFonts(root_.appDir());
    }

    // A temperature batch whose second step, at 20 °C, sets the chiller lower while the heater
    // still drives the first step's power.
    static void TemperatureBatchThatLowersTheChiller() {
        SysParams[kSp_ChillerFixedTemp] = 0.0;
        SysParams[kSp_BatchType] = 1.0;
        const char* entries[] = {"50", "20", "0", "0", "0", "0"};
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(entries[i]);
        gbTempBatch = true;
    }
};

using Window = MidTestWindows::Window<WindowsRoad>;
using WindowsWhileHeating = MidTestWindows::WindowsTest<WindowsRoad>;

const std::vector<Window>& Windows() {
    static const std::vector<Window> windows = [] {
        std::vector<Window> own = {
            // The baseline ends at its first point, told once.
            {"BaselinePointCheckFileUnwritable",
             [](WindowsRoad& t) {
                 gbBaseLineTest = true;
                 t.MainWindow().SetText(MainCtl::DataFileCombo, "Base1");
             },
             {},
             [] { return gTestState == 3; },
             [](WindowsRoad&) {
                 QDir().mkpath(
                     modFileUtils::BaselineUnderWay(modFileUtils::BaselineFolder() + "/Base1_CHK.txt"));
             },
             {{ExpectedPrompt::Message, "Error in SaveBLCheck: ", Vb::vbExclamation, ""}},
             Then::Ended,
             nullptr,
             {}},
            {"ContinuousResultSpreadsheetUnwritable",
             [](WindowsRoad&) {
                 gContCount = 1;
                 QDir().mkpath(gsDataFolder + "Sample1.xls");
             },
             {},
             nullptr,
             nullptr,
             {{ExpectedPrompt::Message, "Error in modFileUtils.WriteExcelFile: ", kError, ""}},
             Then::GoesOn,
             nullptr,
             {}},
            // The save fails: the test ends, told in the order it happened.
            {"ContinuousResultDataFileUnwritable",
             [](WindowsRoad&) {
                 gContCount = 1;
                 QDir().mkpath(gsDataFolder + "Sample1_TIM.txt");
             },
             {},
             nullptr,
             nullptr,
             {{ExpectedPrompt::Message, "Error in WriteDataToFile @,", kError, ""},
              {ExpectedPrompt::Message, "Data-to-file Save was Unsuccessful at Test Completion.",
               Vb::vbOKOnly, "File Saving Error"}},
             Then::Ended,
             nullptr,
             {}},
            {"ContinuousResultReportWithoutFonts",
             [](WindowsRoad& t) { t.ContinuousTestWithReports(false); },
             {},
             nullptr,
             nullptr,
             {{ExpectedPrompt::Message, "Error in WritePDF: ", Vb::vbOKOnly | Vb::vbExclamation, ""}},
             Then::GoesOn,
             nullptr,
             {}},
            {"ContinuousResultReportLogoUnreadable",
             [](WindowsRoad& t) {
                 t.ContinuousTestWithReports(true);
                 WriteBytes(gsCommonDataPath + "Logosml.jpg", "no picture");
             },
             {},
             nullptr,
             nullptr,
             {{ExpectedPrompt::Message, "Impossible d'inclure l'image dans le fichier PDF.", kError,
               "Fichier Image - Vellumor 4.0"}},
             Then::GoesOn,
             nullptr,
             {}},
            {"ChillerSetByHandAtABatchStep",
             [](WindowsRoad&) {
                 WindowsRoad::TemperatureBatchThatLowersTheChiller();
                 SysParams[kSp_ChillerControl] = 0.0;
             },
             {{ExpectedPrompt::Form, "frmChillerManualWarning"}},
             nullptr,
             nullptr,
             {{ExpectedPrompt::Form, "frmChillerSetPt"}},
             Then::GoesOn,
             nullptr,
             {}},
            {"ChillerSilentAtABatchStep",
             [](WindowsRoad&) {
                 WindowsRoad::TemperatureBatchThatLowersTheChiller();
                 // Without a flow switch to say it runs, the chiller is switched on for each set point.
                 SysParams[kSp_NoFlowSensorSwitch] = 1.0;
             },
             {},
             [] { return gTestState == 5; },
             [](WindowsRoad& t) { t.Chiller().SetFault(Sim::ChillerFault::NoReply); },
             {{ExpectedPrompt::Message, "No response from the Chiller!", Vb::vbExclamation,
               "Chiller Serial-Link Check"}},
             Then::GoesOn,
             nullptr,
             {{ExpectedPrompt::Form, "frmChillerSetPt"}}},
        };
        for (Window& error : MidTestWindows::ProgramErrors<WindowsRoad>()) own.push_back(std::move(error));
        return own;
    }();
    return windows;
}

TEST_P(WindowsWhileHeating, WaitOutsideTheTicksOrWithTheHeaterSafe) {
    CheckTheWindowWaitsOutsideTheTicksOrWithTheHeaterSafe();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsWhileHeating, testing::ValuesIn(Windows()),
                         &MidTestWindows::CaseName<WindowsRoad>);

}  // namespace

namespace {

class HumidityAtABatchStep : public SimulatedTestRig {};

// The lab's dew point rises while the first step of a temperature batch heats: the next step,
// which starts with the heater still driven, asks nothing and goes on at the floor.
TEST_F(HumidityAtABatchStep, TheFloorHoldsWithoutAQuestion) {
    SysParams[kSp_ChillerFixedTemp] = 0.0;
    SysParams[kSp_BatchType] = 1.0;
    const char* entries[] = {"50", "50", "0", "0", "0", "0"};
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(entries[i]);
    gbTempBatch = true;
    prompt_.AllowModeless("frmResistWaitForTemp");
    PressStart();
    TickUntil([] { return gTestState == 5; });
    ASSERT_EQ(gTestState, 5);
    ambient_.dewPoint = 19;
    TickUntil([] { return gTestState == 2 && gBatchIndex == 1; });
    ASSERT_EQ(gBatchIndex, 1);
    EXPECT_EQ(gChillerSetPt, 21) << "two degrees above the dew point";
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(TestLogLines().filter("user continuing with set point limited by dewpoint").size(), 1);
}

}  // namespace
