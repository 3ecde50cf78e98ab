// The plot choice: each plot type's title, image suffix and axis titles in both unit
// systems, and the choice taken from the Plotting Setup tab.
#include "data/plot_choice.h"

#include <gtest/gtest.h>

#include "core/data_services.h"
#include "core/main_window.h"
#include "data/plot_data_file.h"
#include "platform/global_state.h"
#include "tests/support/fakes.h"

namespace {

struct PlotCase {
    short x, y;
    short type;
    const char* title;
    const char* suffix;
    const char* xEnglish;
    const char* yEnglish;
    const char* xMetric;
    const char* yMetric;
};

const char* const kRAEnglish = "RA (\u00baC sq.inch/ W)";
const char* const kRAMetric = "RA (\u00baC sq.cm/ W)";

// For the nine pairs of 0..2 the table shows type = y*3 + x + 1, e.g. x=1, y=2 gives 8; the last
// row's {3,3} gives 3*3+3+1 = 13. The pairs {0,2} and {2,2} have no title, suffix or axis titles.
const PlotCase kPlots[] = {
    {0, 0, 1, " Conductivity vs Sample Temperature", "_Kapp-Temp", "Temperature (\u00b0C)", "k app. W/mK",
     "Temperature (\u00b0C)", "k app. W/mK"},
    {1, 0, 2, " Conductivity vs Pressure", "_Kapp-Press", "Pressure (psi)", "k app. W/mK", "Pressure (kPa)",
     "k app. W/mK"},
    {2, 0, 3, " Conductivity vs Thickness", "_Kapp-Thick", "Thickness (inch)", "k app. W/mK",
     "Thickness (cm)", "k app. W/mK"},
    {0, 1, 4, " Impedance vs Sample Temperature ", "_RA-Temp", "Temperature (\u00b0C)", kRAEnglish,
     "Temperature (\u00b0C)", kRAMetric},
    {1, 1, 5, " Impedance vs Pressure ", "_RA-Press", "Pressure (psi)", kRAEnglish, "Pressure (kPa)",
     kRAMetric},
    {2, 1, 6, " Impedance vs Thickness ", "_RA-Thick", "Thickness (inch)", kRAEnglish, "Thickness (cm)",
     kRAMetric},
    {0, 2, 7, "", "", "", "", "", ""},
    {1, 2, 8, " Thickness vs Pressure ", "_Thick-Press", "Pressure (psi)", "Thickness (inch)",
     "Pressure (kPa)", "Thickness (cm)"},
    {2, 2, 9, "", "", "", "", "", ""},
    {3, 3, 13, "", "", "", "", "", ""},  // none chosen in either group
};

class PlotChoice : public ::testing::Test {
  protected:
    // Each test starts from the reset globals, so a selection written by an earlier test's loop
    // cannot carry over.
    void SetUp() override { ResetAllGlobals(); }
    FakeMainWindow window_;
};

// Without any choice the selection is {2,1}: thickness on X and RA on Y, which the plot-key lookup
// turns into "Sample Thickness" and "RA".
TEST_F(PlotChoice, RAAgainstThicknessUntilChosenOtherwise) {
    EXPECT_EQ(gPlotSelection[0], 2);
    EXPECT_EQ(gPlotSelection[1], 1);
    QString xKey, yKey;
    modFileUtils::GetPlotKeyNames(xKey, yKey);
    EXPECT_EQ(xKey, "Sample Thickness");
    EXPECT_EQ(yKey, "RA");
}

// The title and suffix are the same in both unit systems; only the axis titles follow
// gbPlotEnglishUnits, the flag that reading a plot data file sets.
TEST_F(PlotChoice, EachTypeHasItsTitlesInTheUnitsOfTheFileReadLast) {
    for (const PlotCase& c : kPlots) {
        gPlotSelection = {c.x, c.y};
        QString title;
        EXPECT_EQ(modGraphics::GetPlotType(title), c.type);
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.type;
        EXPECT_EQ(modGraphics::GetPlotFileSuffix(), QString::fromUtf8(c.suffix)) << c.type;
        for (bool english : {true, false}) {
            gbPlotEnglishUnits = english;
            QString chartTitle, xTitle, yTitle;
            // With the second argument false and no typed title, the chart title is the type's own
            // title.
            modGraphics::GetAxisTitles(chartTitle, false, xTitle, yTitle);
            EXPECT_EQ(chartTitle, QString::fromUtf8(c.title)) << c.type;
            EXPECT_EQ(xTitle, QString::fromUtf8(english ? c.xEnglish : c.xMetric)) << c.type << english;
            EXPECT_EQ(yTitle, QString::fromUtf8(english ? c.yEnglish : c.yMetric)) << c.type << english;
        }
    }
}

// With false, a typed gsPlotTitle is returned as it stands; with true, the title of the
// selection's type comes back instead, here that of the default {2,1}.
TEST_F(PlotChoice, ATypedTitleStandsOverTheTypesTitle) {
    gsPlotTitle = "Lot 42 films";
    QString title, xTitle, yTitle;
    modGraphics::GetAxisTitles(title, false, xTitle, yTitle);
    EXPECT_EQ(title, "Lot 42 films");
    modGraphics::GetAxisTitles(title, true, xTitle, yTitle);
    EXPECT_EQ(title, " Impedance vs Thickness ");
}

TEST_F(PlotChoice, TheSetupTabsOptionsChooseThePlotAndItsTitle) {
    struct Case {
        int xOption, yOption;
        short x, y;
        const char* title;
    };
    // An X option of -1 (none selected) becomes selection 3, a pair with no type title, so the
    // title control and gsPlotTitle are both set empty.
    const Case cases[] = {
        {1, 2, 1, 2, " Thickness vs Pressure "},
        {0, 0, 0, 0, " Conductivity vs Sample Temperature"},
        {-1, 1, 3, 1, ""},  // no X option selected
    };
    for (const Case& c : cases) {
        window_.SetValue(MainCtl::OptXAxisData, c.xOption);
        window_.SetValue(MainCtl::OptYAxisData, c.yOption);
        // The title is cleared in each case so SetPlotSelection writes the type's title instead of
        // keeping the previous case's.
        gsPlotTitle.clear();
        modGraphics::SetPlotSelection(false);
        EXPECT_EQ(gPlotSelection[0], c.x);
        EXPECT_EQ(gPlotSelection[1], c.y);
        EXPECT_EQ(window_.Text(MainCtl::PlotTitle), QString::fromUtf8(c.title));
        EXPECT_EQ(gsPlotTitle, QString::fromUtf8(c.title));
    }
    // A typed title is kept when the choice changes.
    gsPlotTitle = "Mine";
    window_.SetValue(MainCtl::OptXAxisData, 2);
    modGraphics::SetPlotSelection(false);
    EXPECT_EQ(window_.Text(MainCtl::PlotTitle), "Mine");
}

}  // namespace
