#include <gtest/gtest.h>

#include "core/calibration_services.h"
#include "core/data_services.h"
#include "core/main_window.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

namespace {

// Without a window nothing written reads back as if an operator had entered or seen
// it, the lists stay empty so no caller walks into an item, the one-second tick reads
// off (there is none), and ending still ends.
TEST(NullServices, WindowReadsNothingBackAndEndingStillEnds) {
    MainWindowServices& w = frmMainSvc();
    w.SetText(MainCtl::ContactPress, "10");
    EXPECT_EQ(w.Text(MainCtl::ContactPress), "");
    w.SetEnabled(MainCtl::Timer1Sec, true);
    EXPECT_FALSE(w.Enabled(MainCtl::Timer1Sec));
    w.ListAddItem(MainCtl::BaseLineCombo, "None");
    w.SetListIndex(MainCtl::BaseLineCombo, 0);
    EXPECT_EQ(w.ListCount(MainCtl::BaseLineCombo), 0);
    EXPECT_EQ(w.ListIndex(MainCtl::BaseLineCombo), -1);

    // The stored peg state is logic, not display: it holds without a window too.
    ResetMainWindowGlobals();
    w.SetTsampPegged(-1);
    EXPECT_EQ(gTsampPegged, -1);

    // Ending must never fall through to the code after it.
    EndRecorder ends;
    EXPECT_THROW(w.EndOrvalis(), ProgramEnded);
    EXPECT_EQ(ends.calls, 1);
}

// Without a calibration the thermocouple step reads as aborted, so the read-set
// processing puts calibration back to idle instead of waiting on it.
TEST(NullServices, AbsentCalibrationReadsAsAborted) { EXPECT_FALSE(calibrationSvc().CalTcOk()); }

// Without a data module every call that would have saved or loaded data says it
// failed, so no caller takes a result as stored or a baseline as read.
TEST(NullServices, DataCallsReportFailureSoNothingIsTakenAsSavedOrLoaded) {
    TestDataServices& d = testDataSvc();
    struct {
        const char* call;
        bool (*run)(TestDataServices&);
    } const calls[] = {
        {"WriteDataToFile(False)", [](TestDataServices& s) { return s.WriteDataToFile(false); }},
        {"WriteDataToFile(True)", [](TestDataServices& s) { return s.WriteDataToFile(true); }},
        {"ReadBaseLineFile", [](TestDataServices& s) { return s.ReadBaseLineFile(); }},
        {"okReadWriteSurfaceEval(True)", [](TestDataServices& s) { return s.okReadWriteSurfaceEval(true); }},
        {"okReadWriteSurfaceEval(False)",
         [](TestDataServices& s) { return s.okReadWriteSurfaceEval(false); }},
        {"OkMacroSampleThickness", [](TestDataServices& s) { return s.OkMacroSampleThickness(); }},
    };
    for (const auto& c : calls) EXPECT_FALSE(c.run(d)) << c.call;
    EXPECT_EQ(d.GetLastTestPower(), 0.0f) << "no test was saved";

    // A plot read fails with a reason and leaves the caller's points as they were.
    QVector<float> x{1}, y, z;
    QString err;
    EXPECT_FALSE(d.ReadPlotDataFile("a_TIM.txt", x, y, z, err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(x, QVector<float>{1});

    // An earlier listing is not offered as this file's macros.
    gMacroListing = QStringList{"Old"};
    d.MakeMacroListing();
    EXPECT_TRUE(gMacroListing.isEmpty());
}

TEST(Fakes, InstallWhileAliveAndRestoreTheNullDefaults) {
    {
        FakeMainWindow w;
        FakeCalibration c;
        FakeTestData d;
        EXPECT_EQ(&frmMainSvc(), &w);
        EXPECT_EQ(&calibrationSvc(), &c);
        EXPECT_EQ(&testDataSvc(), &d);
        EXPECT_FALSE(w.Enabled(MainCtl::Timer1Sec)) << "the one-second timer starts disabled";
    }
    frmMainSvc().SetText(MainCtl::ContactPress, "10");
    EXPECT_EQ(frmMainSvc().Text(MainCtl::ContactPress), "");
    EXPECT_FALSE(calibrationSvc().CalTcOk());
    EXPECT_FALSE(testDataSvc().WriteDataToFile(true));
}

TEST(Fakes, RecordChangesInOrderAcrossSharedLog) {
    CallLog log;
    FakeMainWindow w(&log);
    FakeCalibration c(&log);
    FakeTestData d(&log);
    std::vector<QString> seen;
    log.onCall = [&](const RecordedCall& call) { seen.push_back(call.name); };

    // A start-up with gauge zeroing, then a ready state.
    frmMainSvc().SetWindowEnabled(false);
    frmMainSvc().UpdateTestStatus(11);
    calibrationSvc().GaugeCalib(true);
    frmMainSvc().SetEnabled(MainCtl::Timer1Sec, true);
    EXPECT_EQ(frmMainSvc().Text(MainCtl::ContactPress), "") << "reads are not recorded";
    frmMainSvc().SetText(MainCtl::ContactPress, "10");
    frmMainSvc().SetUpDownProperty(MainCtl::UpDnPress, UpDn::Increment, 5);
    frmMainSvc().SetStatusText(1, "Chiller Set to 18°C");
    testDataSvc().SaveBLCheck(1.5f, 2, 3, 4, 5, 1.8f);
    frmMainSvc().SetWindowEnabled(true);
    frmMainSvc().EnterTest();

    EXPECT_EQ(
        log.Strings(),
        (QStringList{"SetWindowEnabled(False)", "UpdateTestStatus(11)", "GaugeCalib(True)",
                     "SetEnabled(Timer1Sec, True)", "SetText(ContactPress, 10)",
                     "SetUpDownProperty(UpDnPress, Increment, 5)", "SetStatusText(1, Chiller Set to 18°C)",
                     "SaveBLCheck(1.5, 2, 3, 4, 5, 1.8)", "SetWindowEnabled(True)", "EnterTest()"}));
    EXPECT_EQ(seen.size(), log.calls.size());
    EXPECT_LT(log.IndexOf("GaugeCalib"), log.IndexOf("SetEnabled"));
    EXPECT_LT(log.IndexOf("SetWindowEnabled", 1), log.IndexOf("EnterTest"));
    EXPECT_EQ(log.IndexOf("EndOrvalis"), -1);
    EXPECT_EQ(log.Count("SetWindowEnabled"), 2);

    // The recorded state is what later reads see.
    EXPECT_TRUE(w.WindowEnabled());
    EXPECT_TRUE(w.Enabled(MainCtl::Timer1Sec));
    EXPECT_EQ(w.Text(MainCtl::ContactPress), "10");
    EXPECT_EQ(w.StatusText(1), "Chiller Set to 18°C");
    EXPECT_EQ(w.StatusText(9), "") << "no such panel";
}

TEST(Fakes, HandBackTheirSetResults) {
    FakeMainWindow w;
    FakeCalibration c;
    FakeTestData d;
    w.calibrationStatusText = "Calibration DUE!";
    c.calTcOkResult = false;
    d.writeDataResult = false;
    d.lastTestPower = 12.5f;
    d.macroListing = {"Alpha", "beta"};
    d.plotX = {1, 2};
    d.plotEnglishUnits = false;

    EXPECT_EQ(frmMainSvc().CalibrationStatusText(), "Calibration DUE!");
    EXPECT_FALSE(calibrationSvc().CalTcOk());
    EXPECT_FALSE(testDataSvc().WriteDataToFile(true));
    EXPECT_EQ(testDataSvc().GetLastTestPower(), 12.5f);
    testDataSvc().MakeMacroListing();
    EXPECT_EQ(gMacroListing, (QStringList{"Alpha", "beta"}));

    QVector<float> x, y, z;
    QString err;
    gbPlotEnglishUnits = true;
    EXPECT_TRUE(testDataSvc().ReadPlotDataFile("b_TIM.txt", x, y, z, err));
    EXPECT_EQ(x.size(), 2);
    EXPECT_FALSE(gbPlotEnglishUnits);
    d.plotReadResult = false;
    d.plotError = "no points";
    EXPECT_FALSE(testDataSvc().ReadPlotDataFile("c_TIM.txt", x, y, z, err));
    EXPECT_EQ(err, "no points");

    calibrationSvc().WriteTcCalTextMsg("Found calibrator on COM3");
    EXPECT_EQ(c.tcCalText, "Found calibrator on COM3");

    frmMainSvc().SetTsampPegged(1);
    EXPECT_EQ(gTsampPegged, 1) << "the fake keeps the window's own effect";

    EndRecorder ends;
    EXPECT_THROW(frmMainSvc().EndOrvalis(), ProgramEnded);
    EXPECT_EQ(w.log().calls.back().name, "EndOrvalis");
}

// The control model behind the fake and the window's unbuilt controls.
TEST(ControlValues, SortedListsKeepOrderItemDataAndSelection) {
    ControlValues v;
    const MainCtl list = MainCtl::LstBoxDirFiles;
    v.ListAddItem(list, "delta", 4);
    v.SetListIndex(list, 0);
    struct {
        const char* text;
        int data;
        int expectedAt;
    } adds[] = {{"Bravo", 2, 0}, {"alpha", 1, 0}, {"echo", 5, 3}, {"Charlie", 3, 2}};
    for (const auto& a : adds) EXPECT_EQ(v.ListAddItem(list, a.text, a.data), a.expectedAt) << a.text;

    const QStringList expected{"alpha", "Bravo", "Charlie", "delta", "echo"};
    ASSERT_EQ(v.ListCount(list), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(v.ListItem(list, i), expected[i]);
        EXPECT_EQ(v.ListItemData(list, i), i + 1) << "item data moves with its item";
    }
    EXPECT_EQ(v.ListIndex(list), 3) << "the selection follows its item";
    EXPECT_EQ(v.Text(list), "delta");

    // An unsorted list keeps the order of adding.
    v.ListAddItem(MainCtl::BaseLineCombo, "None");
    v.ListAddItem(MainCtl::BaseLineCombo, "Zulu");
    v.ListAddItem(MainCtl::BaseLineCombo, "Alpha");
    EXPECT_EQ(v.ListItem(MainCtl::BaseLineCombo, 2), "Alpha");
}

TEST(ControlValues, TextAndSelectionStayInStep) {
    ControlValues v;
    // Drop-down list: the text is the selected item; a text not listed changes nothing.
    for (const char* name : {"None", "Base1", "Base2"}) v.ListAddItem(MainCtl::BaseLineCombo, name);
    EXPECT_EQ(v.Text(MainCtl::BaseLineCombo), "");
    v.SetText(MainCtl::BaseLineCombo, "base2");
    EXPECT_EQ(v.ListIndex(MainCtl::BaseLineCombo), 2);
    EXPECT_EQ(v.Text(MainCtl::BaseLineCombo), "Base2");
    v.SetText(MainCtl::BaseLineCombo, "Missing");
    EXPECT_EQ(v.Text(MainCtl::BaseLineCombo), "Base2");

    // Combo with edit field: any text; the selection marks an exactly listed one.
    v.ListAddItem(MainCtl::DataFileCombo, "Sample1");
    v.SetText(MainCtl::DataFileCombo, "NewName");
    EXPECT_EQ(v.Text(MainCtl::DataFileCombo), "NewName");
    EXPECT_EQ(v.ListIndex(MainCtl::DataFileCombo), -1);
    v.SetListIndex(MainCtl::DataFileCombo, 0);
    EXPECT_EQ(v.Text(MainCtl::DataFileCombo), "Sample1");
    v.SetListIndex(MainCtl::DataFileCombo, 5);
    EXPECT_EQ(v.ListIndex(MainCtl::DataFileCombo), 0) << "an index past the end changes nothing";
    v.ListClear(MainCtl::DataFileCombo);
    EXPECT_EQ(v.ListCount(MainCtl::DataFileCombo), 0);
    EXPECT_EQ(v.Text(MainCtl::DataFileCombo), "");

    // Other properties are kept per control.
    v.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Min, 10);
    v.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Max, 200);
    EXPECT_EQ(v.UpDownProperty(MainCtl::UpDnPress, UpDn::Min), 10);
    EXPECT_EQ(v.UpDownProperty(MainCtl::UpDnPress, UpDn::Max), 200);
    EXPECT_EQ(v.UpDownProperty(MainCtl::UpDnPress, UpDn::Increment), 0);
    v.SetOptionEnabled(MainCtl::ChillerControl, 1, false);
    EXPECT_FALSE(v.OptionEnabled(MainCtl::ChillerControl, 1));
    EXPECT_TRUE(v.OptionEnabled(MainCtl::ChillerControl, 0));
}

}  // namespace
