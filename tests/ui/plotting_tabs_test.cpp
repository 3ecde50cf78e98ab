// The plotting tabs' logic on in-memory controls and a chart without a window: choosing
// files from folders, the axis choices and the title, what leaving and entering the
// tabs draws, and saving the chart as a picture.
#include "ui/plotting_tabs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/graph.h"
#include "data/plot_choice.h"
#include "tests/support/fake_chart.h"
#include "tests/support/test_env.h"
#include "ui/main_window_logic.h"

namespace {

// Fixture pictures of data files, each named "<name>_TIM.txt"; AddFolder copies them by that name
// into the test's own data root.
const QString kFixtures = QStringLiteral(FIXTURES_DIR "/../../data/fixtures/");

// Each test starts with two data folders, Pads (PadA, PadB) and Greases (Grease, PadA), so one
// file name exists in two folders, and with the chosen-file lists empty.
class PlottingTabsTest : public ::testing::Test {
  protected:
    PlottingTabsTest() {
        SysParams[kSp_TestSampleArea] = 1.0;
        AddFolder("Pads", {"PadA", "PadB"});
        AddFolder("Greases", {"Grease", "PadA"});
        // The services are pointed at this fixture's w, and the destructor resets them to nullptr
        // before the members are destroyed, so no later code reaches a w that no longer exists.
        SetMainWindowServices(&w);
        // The chart is handed over before the lists are cleared, so every test starts with an
        // empty selection on this chart.
        tabs().SetChart(&chart);
        tabs().ClearPlotFileLists();
    }
    ~PlottingTabsTest() override { SetMainWindowServices(nullptr); }

    void AddFolder(const QString& folder, const QStringList& files) {
        QDir().mkpath(root.file("Data/" + folder));
        for (const QString& f : files)
            QFile::copy(kFixtures + f + "_TIM.txt", root.file("Data/" + folder + "/" + f + "_TIM.txt"));
    }
    // The plotting tabs belong to w, so every call here works on the same window logic the
    // operator events drive.
    PlottingTabs& tabs() { return w.Plotting(); }
    // Reads a list's items one index at a time from the headless controls, in the order the list
    // holds them.
    QStringList Items(MainCtl list) const {
        QStringList items;
        for (int i = 0; i < view.ListCount(list); ++i) items << view.ListItem(list, i);
        return items;
    }
    // The operator picks a folder, then a file of it, and presses ">>".
    void Choose(const QString& folder, const QString& file) {
        w.SetText(MainCtl::cbDataFolder, folder);
        w.SetListIndex(MainCtl::LstBoxDirFiles, Items(MainCtl::LstBoxDirFiles).indexOf(file));
        w.OperatorEvent(MainCtl::SonicClickXferRightBtn, CtlEvent::Click);
    }
    void EnterSetup() { w.Procedures(kTabPlottingSetup).enter(); }
    // Leaving the setup tab is expected to be allowed each time; a refusal fails the test but the
    // steps go on.
    void LeaveSetup() { EXPECT_TRUE(w.Procedures(kTabPlottingSetup).leave()); }
    void EnterPlotting() { w.Procedures(kTabPlotting).enter(); }
    // Series titles in the chart model's order, which is the order the files were drawn.
    QStringList SeriesNames() const {
        QStringList names;
        for (const ChartSeries& s : chart.Model().series) names << s.title;
        return names;
    }

    // Members are built in this order: w takes the already-built view, and all are destroyed in
    // reverse, after the destructor has reset the services.
    TempDataRoot root;
    HeadlessControls view;
    MainWindowLogic w{view};
    FakeChart chart;
};

TEST_F(PlottingTabsTest, FilesAreChosenOnceByNameFromAnyFolder) {
    EnterSetup();
    // The folder list holds the folder names sorted, and with nothing chosen "<<" and Clear start
    // disabled.
    EXPECT_EQ(Items(MainCtl::cbDataFolder), (QStringList{"Greases", "Pads"}));
    EXPECT_FALSE(view.Enabled(MainCtl::SonicClickXferLeftBtn));
    EXPECT_FALSE(view.Enabled(MainCtl::SonicClickClearBtn));

    Choose("Pads", "PadB");
    EXPECT_EQ(view.ListIndex(MainCtl::LstBoxDirFiles), -1) << "the folder file is deselected";
    w.OperatorEvent(MainCtl::SonicClickXferRightBtn, CtlEvent::Click);
    EXPECT_EQ(Items(MainCtl::LstBoxSelFiles), QStringList{"PadB"}) << ">> twice adds once";
    EXPECT_TRUE(view.Enabled(MainCtl::SonicClickXferLeftBtn));
    EXPECT_TRUE(view.Enabled(MainCtl::SonicClickClearBtn));

    Choose("Pads", "PadA");
    // PadA is already chosen from Pads, so choosing it from Greases adds nothing and its path
    // stays in Pads.
    Choose("Greases", "PadA");  // the same name from another folder
    Choose("Greases", "Grease");
    // The chosen list is kept sorted by name, whatever the order of choosing.
    EXPECT_EQ(Items(MainCtl::LstBoxSelFiles), (QStringList{"Grease", "PadA", "PadB"}));

    // A folder added before the tab is left does not move the choices to another folder.
    AddFolder("Adhesives", {"PadB"});
    LeaveSetup();
    const QString data = gsCommonDataPath + "Data/";
    // The paths follow the chosen list's order and keep the folder each name was first chosen
    // from.
    EXPECT_EQ(tabs().PlotFilePaths(), (QStringList{data + "Greases/Grease_TIM.txt",
                                                   data + "Pads/PadA_TIM.txt", data + "Pads/PadB_TIM.txt"}));

    // Index 1 is PadA in {Grease, PadA, PadB}.
    w.SetListIndex(MainCtl::LstBoxSelFiles, 1);
    w.OperatorEvent(MainCtl::SonicClickXferLeftBtn, CtlEvent::Click);
    EXPECT_EQ(Items(MainCtl::LstBoxSelFiles), (QStringList{"Grease", "PadB"}));
    w.OperatorEvent(MainCtl::SonicClickClearBtn, CtlEvent::Click);
    EXPECT_TRUE(Items(MainCtl::LstBoxSelFiles).isEmpty());
    EXPECT_FALSE(view.Enabled(MainCtl::SonicClickXferLeftBtn));
    EXPECT_TRUE(view.Enabled(MainCtl::SonicClickXferRightBtn)) << "Clear leaves >> as it was";
}

// With the default axes, X=2 and Y=1, Y option 2 (thickness) stays disabled until X is 1
// (pressure).
TEST_F(PlottingTabsTest, ThicknessOnYNeedsPressureOnX) {
    gbPlotEnglishUnits = true;
    EnterSetup();
    EXPECT_EQ(view.Value(MainCtl::OptXAxisData), 2);
    EXPECT_EQ(view.Value(MainCtl::OptYAxisData), 1);
    EXPECT_EQ(view.Text(MainCtl::PlotTitle), " Impedance vs Thickness ");
    EXPECT_FALSE(view.values.OptionEnabled(MainCtl::OptYAxisData, 2));

    w.SetValue(MainCtl::OptXAxisData, 1);
    EXPECT_TRUE(view.values.OptionEnabled(MainCtl::OptYAxisData, 2));
    w.SetValue(MainCtl::OptYAxisData, 2);
    EXPECT_EQ(view.Text(MainCtl::PlotTitle), " Thickness vs Pressure ");
    // Moving X off pressure sets Y back from 2 to 1, and gPlotSelection then holds {X, Y} = {0,
    // 1}.
    w.SetValue(MainCtl::OptXAxisData, 0);
    EXPECT_EQ(view.Value(MainCtl::OptYAxisData), 1) << "thickness snaps back to RA";
    EXPECT_EQ(gPlotSelection, (std::array<short, 2>{0, 1}));
    EXPECT_EQ(view.Text(MainCtl::PlotTitle), " Impedance vs Sample Temperature ");

    // A title the operator types is kept in gsPlotTitle on leaving; an empty one is replaced by
    // the title the axes give.
    view.SetText(MainCtl::PlotTitle, "Pads of lot 42");
    LeaveSetup();
    EXPECT_EQ(gsPlotTitle, "Pads of lot 42");
    EnterSetup();
    view.SetText(MainCtl::PlotTitle, "");
    LeaveSetup();
    EXPECT_EQ(gsPlotTitle, " Impedance vs Sample Temperature ") << "an emptied title is the default again";
}

TEST_F(PlottingTabsTest, EnteringThePlottingTabDrawsTheChosenFilesInListOrder) {
    EnterSetup();
    w.SetValue(MainCtl::OptXAxisData, 1);
    Choose("Pads", "PadB");
    Choose("Pads", "PadA");
    Choose("Greases", "Grease");
    LeaveSetup();
    EnterPlotting();
    // Chosen as PadB, PadA, Grease, yet drawn as Grease, PadA, PadB: the sorted list order.
    EXPECT_EQ(SeriesNames(), (QStringList{"Grease_TIM", "PadA_TIM", "PadB_TIM"}));
    ASSERT_NE(tabs().Graph(), nullptr);
    // Colour scheme 4 is the on-screen scheme; the save test expects the chart to end on it after
    // drawing the white picture.
    EXPECT_EQ(tabs().Graph()->GrClrScheme(), 4);
    EXPECT_EQ(chart.Model().header, QStringList{" Impedance vs Pressure "});

    // With no file chosen the chart keeps what it showed.
    EnterSetup();
    w.OperatorEvent(MainCtl::SonicClickClearBtn, CtlEvent::Click);
    LeaveSetup();
    EnterPlotting();
    EXPECT_EQ(SeriesNames().size(), 3);
}

TEST_F(PlottingTabsTest, AnUnreadableFileIsReportedAndTheOthersKeepTheirColours) {
    EnterSetup();
    w.SetValue(MainCtl::OptXAxisData, 1);
    Choose("Pads", "PadA");
    Choose("Pads", "PadB");
    LeaveSetup();
    EnterPlotting();
    // PadB's colour is taken while it is the second series; once PadA is gone it is the first and
    // must keep that colour.
    const int padBColour = chart.Model().series[1].color;

    QFile::remove(root.file("Data/Pads/PadA_TIM.txt"));
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox("Data File Read failed: " + gsCommonDataPath +
                        "Data/Pads/PadA_TIM.txt, Invalid pathname");
    EnterPlotting();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(SeriesNames(), QStringList{"PadB_TIM"});
    EXPECT_EQ(chart.Model().series[0].color, padBColour);
}

// onRefresh is cleared before the nested call, so only one nested PlotDataFiles runs, and it
// returns without drawing again.
TEST_F(PlottingTabsTest, ADrawingUnderWayIsNotStartedAgain) {
    EnterSetup();
    Choose("Pads", "PadA");
    LeaveSetup();
    int nested = 0;
    chart.onRefresh = [&] {
        ++nested;
        chart.onRefresh = nullptr;
        tabs().PlotDataFiles(&chart, 6, 4);  // returns at once
    };
    EnterPlotting();
    EXPECT_EQ(nested, 1);
    // With the default axes the one file is drawn together with a "best linear fit" series.
    EXPECT_EQ(SeriesNames(), (QStringList{"PadA_TIM", "best linear fit"}));
}

TEST_F(PlottingTabsTest, SaveProposesTheFileNameAndDrawsTheWhitePictureInBetween) {
    ScriptedPrompt prompt;
    prompt.ExpectForm("frmGrSimpleSaveOptions", QVariantMap{{"Canceled", true}});
    w.OperatorEvent(MainCtl::SonicClickSaveBtn, CtlEvent::Click);
    ASSERT_FALSE(prompt.Seen().empty());
    // With nothing chosen the proposed name is "Untitled", and a cancelled form saves nothing.
    EXPECT_EQ(prompt.Seen().back().args.value("Filename").toString(), "Untitled");
    EXPECT_TRUE(chart.saved.isEmpty()) << "cancelled";

    EnterSetup();
    Choose("Pads", "PadA");
    // The folder box is changed after choosing PadA, so the picture goes to Greases while the
    // proposed name stays PadA_TIM.
    w.SetText(MainCtl::cbDataFolder, "Greases");
    LeaveSetup();
    EnterPlotting();
    QVector<int> schemes;
    // Records the colour scheme at each refresh: 5 while the white picture (UseNegImage) is drawn,
    // and 4 again at the end.
    chart.onRefresh = [&] { schemes << tabs().Graph()->GrClrScheme(); };
    prompt.ExpectForm(
        "frmGrSimpleSaveOptions",
        QVariantMap{{"Canceled", false}, {"ImgType", 1}, {"UseNegImage", true}, {"Filename", "PadA_TIM"}});
    w.OperatorEvent(MainCtl::SonicClickSaveBtn, CtlEvent::Click);
    EXPECT_EQ(prompt.Seen().back().args.value("Filename").toString(), "PadA_TIM");
    // The picture goes into the folder the setup tab shows, named after the plot type.
    EXPECT_EQ(chart.saved, QStringList{gsCommonDataPath + "Data/Greases/PadA_TIM_RA-Thick.jpg|JPG"});
    ASSERT_FALSE(schemes.isEmpty());
    EXPECT_TRUE(schemes.contains(5));
    EXPECT_EQ(schemes.last(), 4) << "the screen colours again after the white picture";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PlottingTabsTest, APictureNameIsAPlainNameInsideTheFolder) {
    EnterSetup();
    w.SetText(MainCtl::cbDataFolder, "Pads");
    struct Case {
        int type;
        QString name;
        QString saved;
    };
    // Type 0 gives bmp, 1 jpg and 2 png; names with folder separators end up as plain names inside
    // Pads.
    const Case cases[] = {
        {0, "Lot 42", "Lot 42_RA-Thick.bmp|BMP"},
        {2, "../../outside", ".outside_RA-Thick.png|PNG"},
        {1, "a/b\\c", "abc_RA-Thick.jpg|JPG"},
    };
    for (const Case& c : cases) {
        chart.saved.clear();
        EXPECT_TRUE(tabs().SaveChartImage(c.type, c.name, false)) << qPrintable(c.name);
        ASSERT_EQ(chart.saved.size(), 1);
        EXPECT_EQ(chart.saved[0], gsCommonDataPath + "Data/Pads/" + c.saved);
    }
}

TEST_F(PlottingTabsTest, APictureThatCannotBeWrittenIsReported) {
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox("could not be saved");
    // A failed write returns false and shows a message containing "could not be saved".
    chart.saveSucceeds = false;
    EXPECT_FALSE(tabs().SaveChartImage(1, "Chart", false));
    EXPECT_TRUE(prompt.AllAnswered());
    prompt.ExpectMsgBox("Please enter a filename to save to!");
    // A name made only of slashes leaves nothing to save under, so the operator is asked for a
    // filename instead.
    EXPECT_FALSE(tabs().SaveChartImage(1, "//", false));
    EXPECT_TRUE(prompt.AllAnswered());
}

}  // namespace
