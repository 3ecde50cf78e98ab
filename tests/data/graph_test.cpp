// The chart wrapper and the ZOV plots on a chart without a window: rounded axis
// ranges, colours by scheme, what a reset leaves, the legend's corner and the
// annotations placed from the plot area's pixels, and the plots of the hand-written
// data files (ranges, series, colours, the line fit).
#include "data/graph.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "data/plot_choice.h"
#include "data/plot_data_file.h"
#include "data/zov_plots.h"
#include "tests/support/fake_chart.h"
#include "tests/support/test_env.h"

namespace {

// Packs the colour numbers the schemes use, with red in the lowest byte: Rgb(0, 0, 255) is
// 0xFF0000 and Rgb(255, 255, 0) is 0x00FFFF.
constexpr int Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

::testing::AssertionResult Near(double actual, double expected) {
    // The results come from float arithmetic but are compared with decimal literals, so the
    // tolerance is relative, with a floor of 1. An expected 10000 allows 0.02, and an expected
    // 0.0109 allows 2e-6.
    const double tolerance = std::max(std::fabs(expected), 1.0) * 2e-6;
    if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

TEST(NiceAxisRange, RoundsToWholeIncrementsAsTheTableSays) {
    struct Case {
        float min, max;
        bool exact;
        float outMin, outMax, increment;
        short minor;
    };
    // Each row gives the input minimum, maximum and exact flag, then the minimum, maximum,
    // increment and minor count expected back.
    const Case cases[] = {
        {0, 47, false, 0, 50, 10, 4},
        {3, 47, false, 2, 52, 10, 4},
        {3, 47, true, 2, 52, 10, 4},
        {0, 1, false, 0, 1.1f, 0.1f, 1},
        {0, 9.5f, false, 0, 10, 1, 1},
        {0, 100, true, 0, 100, 10, 1},
        {150, 320, false, 140, 340, 50, 4},
        {0.012f, 0.087f, false, 0.01f, 0.1f, 0.01f, 1},
        {0.45f, 0.5f, false, 0.445f, 0.505f, 0.01f, 1},
        {25, 25, false, 24.74f, 25.04f, 0.1f, 4},
        // Ranges above 10000 are cut: larger data lie beyond the axis.
        {0, 12000, false, 0, 10000, 1000, 1},
        // A negative minimum is raised by 1 % and the maximum is the rounded range.
        {-10, 40, false, -9.9f, 60, 10, 1},
        {-10, 40, true, -10, 50, 10, 1},
        // range / 25 exactly a step takes the next step: 25 gives 2, not 1.
        {0, 25, true, 0, 30, 10, 4},
        // One result at 0.0100: the narrowest range, scaled to exactly 10.
        {0.01f, 0.01f, false, 0.0099f, 0.0109f, 0.0001f, 1},
    };
    for (const Case& c : cases) {
        // The increment and minor count start at -1, so a case the function leaves untouched
        // cannot pass by accident.
        float min = c.min, max = c.max, increment = -1;
        short minor = -1;
        // The maximum comes before the minimum, and all four values are passed by reference and
        // overwritten in place.
        NiceAxisRange(max, min, increment, minor, c.exact);
        SCOPED_TRACE(testing::Message() << "(" << c.min << ", " << c.max << (c.exact ? ", exact)" : ")"));
        EXPECT_TRUE(Near(min, c.outMin));
        EXPECT_TRUE(Near(max, c.outMax));
        EXPECT_TRUE(Near(increment, c.increment));
        EXPECT_EQ(minor, c.minor);
    }
}

TEST(NiceAxisRange, AMinimumAboveTheMaximumChangesNothing) {
    // The outputs start at values no real range would produce, so the checks below prove the call
    // wrote nothing.
    float min = 5, max = 1, increment = 7;
    short minor = 3;
    NiceAxisRange(max, min, increment, minor, false);
    EXPECT_EQ(min, 5);
    EXPECT_EQ(max, 1);
    EXPECT_EQ(increment, 7);
    EXPECT_EQ(minor, 3);
}

// The fake chart records everything the graph sets into a model the tests read back. Setup binds
// the graph to it with a plot type and a scheme; the other two arguments are the same wherever
// Setup is used.
class Graph : public ::testing::Test {
  protected:
    FakeChart chart;
    clsGraph graph;
    void Setup(int type, int scheme) { graph.SetupGraph(&chart, type, QString(), scheme, true); }
};

TEST_F(Graph, TheSchemesHoldTheirFiveColours) {
    struct Case {
        int scheme, title, axisPen, label, background;
    };
    const Case cases[] = {
        {1, Rgb(255, 255, 0), Rgb(255, 0, 255), Rgb(255, 255, 0), 0},
        {2, Rgb(0, 0, 255), Rgb(0, 255, 0), Rgb(0, 0, 255), 0xFFFFFF},
        {3, 0, 0, 0, Rgb(192, 192, 192)},
        {4, 0, 0, 0, 0},
        {5, 0x804000, 0x804000, 0x804000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // The schemes are read without binding a chart first, so their colours do not depend on a
        // bound chart.
        const clsColorScheme& s = graph.Scheme(c.scheme);
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(s.titleColor(), c.title);
        EXPECT_EQ(s.axisPenColor(), c.axisPen);
        EXPECT_EQ(s.axisLblColor(), c.label);
        // In every scheme the axis titles take the axis label colour.
        EXPECT_EQ(s.axisTitleColor(), c.label);
        EXPECT_EQ(s.bkgColor(), c.background);
    }
}

TEST_F(Graph, PaletteNumbersAreRemappedPerScheme) {
    struct Case {
        int scheme, number, colour;
    };
    const Case cases[] = {
        {4, -1, 0},
        {4, 14, Rgb(255, 255, 0)},
        {5, 14, Rgb(0, 128, 0)},
        {4, 7, 0xFFFFFF},
        {4, 2, Rgb(0, 255, 0)},
        {4, 8, 0xB48CF6},
        {4, 9, 0xFFC0C0},
        {5, 15, 0},
        {5, 7, Rgb(192, 192, 192)},
        {3, 12, 0},
        {3, 15, 0},
        {1, 12, Rgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        // The graph is bound again for each row because the mapping depends on the scheme that is
        // bound.
        Setup(6, c.scheme);
        EXPECT_EQ(graph.CheckQBColor(c.number), c.colour) << "scheme " << c.scheme << ", number " << c.number;
    }
    Setup(6, 4);
    // Numbers 0 to 15 are mapped, and -1 gives 0; 16 is outside that range and throws.
    EXPECT_THROW(graph.CheckQBColor(16), std::exception);
}

TEST_F(Graph, ASchemeNeedsABoundChart) {
    // No chart is bound yet, so the scheme stays at its starting value of 1.
    graph.SetGrClrScheme(3);
    EXPECT_EQ(graph.GrClrScheme(), 1) << "assigned before binding: ignored";
    Setup(6, 4);
    EXPECT_EQ(graph.GrClrScheme(), 4);
    EXPECT_EQ(chart.Model().background, 0);
}

TEST_F(Graph, TheResetLeavesTheScreenLookAndTheTitles) {
    // This is a global, so the inch titles below depend on it being set before the graph is bound.
    gbPlotEnglishUnits = true;
    Setup(6, 4);
    const ChartModel& m = chart.Model();
    EXPECT_EQ(m.header, QStringList{" Impedance vs Thickness "});
    EXPECT_EQ(m.Axis(ChartAxis::Bottom).title, "Thickness (inch)");
    EXPECT_EQ(m.Axis(ChartAxis::Left).title, QString::fromUtf8("RA (ºC sq.inch/ W)"));
    EXPECT_TRUE(m.gradientVisible);
    EXPECT_EQ(m.gradientEnd, 0xC08080);
    EXPECT_FALSE(m.backWallTransparent);
    EXPECT_EQ(graph.PlotAreaColor(), 0) << "on the screen the data are drawn on black";
    EXPECT_EQ(m.Axis(ChartAxis::Left).labelFormat, "#,##0");
    EXPECT_EQ(m.headerFontSize, 16);
    EXPECT_TRUE(m.axesVisible);
    EXPECT_TRUE(m.legendVisible);

    // Binding again with scheme 5 changes the same chart's look: no gradient, a transparent back
    // wall, and white under the data.
    Setup(6, 5);
    EXPECT_FALSE(chart.Model().gradientVisible);
    EXPECT_TRUE(chart.Model().backWallTransparent);
    EXPECT_EQ(graph.PlotAreaColor(), 0xFFFFFF) << "the white-background picture";

    // A global plot title replaces the header built from the plot type.
    gsPlotTitle = "Lot 42";
    graph.SetupGraph(&chart, 6, QString(), 4, true);
    EXPECT_EQ(chart.Model().header, QStringList{"Lot 42"});

    // Plot type 0 with the last argument false hides the axes and the legend and leaves no header.
    graph.SetupGraph(&chart, 0, QString(), 4, false);
    EXPECT_FALSE(chart.Model().axesVisible);
    EXPECT_FALSE(chart.Model().legendVisible);
    EXPECT_TRUE(chart.Model().header.isEmpty());
}

TEST_F(Graph, TheLegendGoesIntoTheCornerOfThePlotArea) {
    struct Case {
        int position, left, top;
    };
    // Plot area 60..760 by 40..440, legend 150 x 60.
    const Case cases[] = {{0, 50, 45}, {1, 45, 375}, {2, 605, 45}, {3, 605, 375}, {7, 0, 0}};
    for (const Case& c : cases) {
        Setup(5, 4);
        // A named series is added first, because the legend is placed only when some series has a
        // name (see below).
        graph.AddSeries(ChartKind::kLine, 0, 0xFF, QStringLiteral("PadA_TIM"), true, 0);
        graph.SetLegend(c.position);
        EXPECT_EQ(chart.Model().legendLeft, c.left) << c.position;
        EXPECT_EQ(chart.Model().legendTop, c.top) << c.position;
    }
    Setup(5, 4);
    graph.AddSeries(ChartKind::kLine, 0, 0xFF, QString(), true, 0);
    // 11 is a sentinel that SetLegend would overwrite if it moved the legend.
    chart.Model().legendLeft = 11;
    graph.SetLegend(2);
    EXPECT_EQ(chart.Model().legendLeft, 11) << "no named series: the legend stays";
}

TEST_F(Graph, AnAnnotationEndsAtItsRightPosition) {
    Setup(6, 4);
    // The annotation ends at 500 and takes ten pixels per character, so twelve characters start at
    // 500 - 120 = 380.
    graph.AddAnnotation(QStringLiteral("twelve chars"), 0, 99.5f, 500, 0xFFFF, false, false);
    ASSERT_EQ(chart.Model().tools.size(), 1);
    const ChartTool& a = chart.Model().tools.last();
    EXPECT_EQ(a.left, 380);
    EXPECT_EQ(a.top, 100) << "halves to even";
    EXPECT_EQ(a.fontSize, 14);
    EXPECT_EQ(a.boxColor, 0);
    // With the sixth argument true, the earlier annotation is removed before this one is added, so
    // the count stays at one.
    graph.AddAnnotation(QStringLiteral("x"), 0, 0, 100, 0, true, false);
    EXPECT_EQ(chart.Model().tools.size(), 1) << "cleared first";
}

TEST_F(Graph, MetafilesAreRefusedWithAMessage) {
    ScriptedPrompt prompt;
    // The export must show a message box mentioning metafiles; AllAnswered below confirms the box
    // was shown.
    prompt.ExpectMsgBox(QStringLiteral("metafile"));
    QString path = QStringLiteral("chart.emf");
    EXPECT_FALSE(graph.ExportEmf(&chart, path));
    EXPECT_TRUE(prompt.AllAnswered());
}

// ---- The ZOV plots of the hand-written data files -------------------------------------

class ZovPlots : public ::testing::Test {
  protected:
    // SysParams is global, so the sample area is fixed at 1.0 before any file is read or plotted.
    ZovPlots() { SysParams[kSp_TestSampleArea] = 1.0; }

    // Every name yields one entry, read or not, so positions match the names' order. Only a file
    // that was read gets its name, and the reason for a failure is dropped.
    QVector<PlotFileData> Read(const QStringList& names) {
        QVector<PlotFileData> files;
        for (const QString& name : names) {
            PlotFileData f;
            QString reason;
            f.read = modFileUtils::ReadPlotDataFile(QStringLiteral(FIXTURES_DIR "/") + name + "_TIM.txt", f.x,
                                                    f.y, f.accuracy, reason);
            if (f.read) f.name = name + "_TIM";
            files << f;
        }
        return files;
    }
    void Plot(const QStringList& names, short x, short y, int scheme = 4) {
        // The x and y selection is global. GetPlotType derives the chart type from it; its title
        // output is unused here.
        gPlotSelection = {x, y};
        const QVector<PlotFileData> files = Read(names);
        QString title;
        graph.SetupGraph(&chart, modGraphics::GetPlotType(title), QString(), scheme, true);
        modGraphics::PlotTIMData(graph, files);
    }
    const ChartAxisState& Axis(ChartAxis a) const { return chart.Model().Axis(a); }

    FakeChart chart;
    clsGraph graph;
};

TEST_F(ZovPlots, TheAxesSpanEverySeriesInRoundedSteps) {
    struct Case {
        QStringList files;
        short x, y;
        double xMin, xMax, xIncrement, yMin, yMax, yIncrement;
    };
    const Case cases[] = {
        // One file of RA against thickness: the fit starts the axes at 0 and 0.95 x intercept.
        {{"PadA"}, 2, 1, 0, 0.025, 0.005, 0.04, 0.44, 0.1},
        {{"PadA", "Grease"}, 1, 1, 5, 105, 10, 0.02, 0.42, 0.1},
        {{"PadA"}, 0, 0, 49, 69, 5, 0.9, 1.4, 0.1},
        {{"PadA"}, 1, 2, 5, 85, 10, 0.004, 0.024, 0.005},
    };
    for (const Case& c : cases) {
        Plot(c.files, c.x, c.y);
        // The type shown in the trace is 3 × y + x + 1, so RA against thickness (2, 1) is type 6,
        // the plot type used elsewhere in this file.
        SCOPED_TRACE(c.files.join(",").toStdString() + " type " + std::to_string(3 * c.y + c.x + 1));
        EXPECT_TRUE(Near(Axis(ChartAxis::Bottom).min, c.xMin));
        EXPECT_TRUE(Near(Axis(ChartAxis::Bottom).max, c.xMax));
        EXPECT_TRUE(Near(Axis(ChartAxis::Bottom).increment, c.xIncrement));
        EXPECT_TRUE(Near(Axis(ChartAxis::Left).min, c.yMin));
        EXPECT_TRUE(Near(Axis(ChartAxis::Left).max, c.yMax));
        EXPECT_TRUE(Near(Axis(ChartAxis::Left).increment, c.yIncrement));
        // The top and right axes are expected to copy the bottom and left ones exactly, so plain
        // equality is used rather than Near.
        EXPECT_EQ(Axis(ChartAxis::Top).max, Axis(ChartAxis::Bottom).max);
        EXPECT_EQ(Axis(ChartAxis::Right).min, Axis(ChartAxis::Left).min);
        for (const ChartSeries& s : chart.Model().series)
            for (const QPointF& p : s.points) {
                EXPECT_TRUE(p.x() >= Axis(ChartAxis::Bottom).min && p.x() <= Axis(ChartAxis::Bottom).max)
                    << qPrintable(s.title) << " x " << p.x();
                EXPECT_TRUE(p.y() >= Axis(ChartAxis::Left).min && p.y() <= Axis(ChartAxis::Left).max)
                    << qPrintable(s.title) << " y " << p.y();
            }
    }
}

TEST_F(ZovPlots, OneFileOfRaAgainstThicknessGetsItsLineAndTexts) {
    Plot({"PadA"}, 2, 1);
    const ChartModel& m = chart.Model();
    ASSERT_EQ(m.series.size(), 2);
    EXPECT_EQ(m.series[0].kind, ChartKind::kPoint) << "markers only";
    EXPECT_EQ(m.series[0].title, "PadA_TIM");
    const ChartSeries& fit = m.series[1];
    EXPECT_EQ(fit.title, "best linear fit");
    EXPECT_EQ(fit.kind, ChartKind::kLine);
    // In scheme 4 the fit line is drawn yellow.
    EXPECT_EQ(fit.color, Rgb(255, 255, 0));
    ASSERT_EQ(fit.points.size(), 2);
    EXPECT_EQ(fit.points[0].x(), 0) << "the line starts at X = 0";
    EXPECT_TRUE(Near(fit.points[0].y(), 0.0575));
    EXPECT_TRUE(Near(fit.points[1].x(), 0.02)) << "and ends at the data's largest X";
    // 0.0575 + 16.4 × 0.02 = 0.3855.
    EXPECT_TRUE(Near(fit.points[1].y(), 0.3855));

    QStringList texts;
    int tips = 0;
    for (const ChartTool& t : m.tools) {
        if (t.kind == ChartKind::kToolAnnotation) texts << t.text;
        if (t.kind == ChartKind::kToolMarksTip) ++tips;
    }
    EXPECT_EQ(tips, 1) << "tips for the data, none for the line";
    ASSERT_EQ(texts.size(), 2);
    // k = 39.37 / 16.4; the errors of the gauged thickness, worked out below.
    EXPECT_EQ(texts[0].toStdString(), "Conductivity k = 2.40 W/mK (±12.7%)");
    EXPECT_EQ(texts[1].toStdString(), "Contact Resist = 0.058 K/W (±0.02K/W)");
    // Right edge 760 minus 0.09 x 700; top 440 - 63 and 24 pixels lower.
    const ChartTool& first = m.tools[m.tools.size() - 2];
    // The text ends at 697, the right edge less 9 % of the 700-pixel width.
    EXPECT_EQ(first.left + 10 * texts[0].size(), 697);
    EXPECT_EQ(first.top, 377);
    EXPECT_EQ(m.tools.last().top, 401);
    // 50 is where position 0 puts the legend in the legend test above.
    EXPECT_EQ(m.legendLeft, 50) << "upper left";
}

// The errors of PadA's line (slope 16.4, intercept 0.0575), worked out by hand: each
// point moved away from the middle by 0.6 x its accuracy and towards it by the
// thickness tolerance (0.0005 in gauged, 0.0001 in nominal, x 2.54 in metric units);
// the second fit, every thickness moved up by the tolerance, shifts the intercept less.
TEST(ZovFit, TheLinesErrorsFollowTheAccuracyAndTheThicknessTolerance) {
    const QVector<float> x{0.005f, 0.010f, 0.015f, 0.020f};
    const QVector<float> y{0.140f, 0.220f, 0.305f, 0.385f};
    const QVector<float> accuracy{0.021f, 0.023f, 0.026f, 0.029f};
    struct Case {
        const char* name;
        bool nominal, english;
        double slopeErr, interceptErr;
    };
    // A nominal thickness has a smaller tolerance than a gauged one, so its errors are smaller;
    // centimetres scale the tolerance by 2.54, so their errors are larger.
    const Case cases[] = {
        {"GaugedInch", false, true, 0.127375, 0.0244477},
        {"NominalInch", true, true, 0.0570643, 0.0100339},
        {"GaugedCm", false, false, 0.280131, 0.0557625},
        {"NominalCm", true, false, 0.0833859, 0.0154299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BestLinearFit reads both of these globals, so each row sets them before the call.
        gbPlotNominalThickness = c.nominal;
        gbPlotEnglishUnits = c.english;
        // The outputs start at -1, so a fit that writes nothing fails the comparisons below.
        float slopeErr = -1, interceptErr = -1;
        bool ok = false;
        modGraphics::BestLinearFit(x, y, accuracy, 16.4f, 0.0575f, slopeErr, interceptErr, ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(slopeErr, c.slopeErr, 2e-5);
        EXPECT_NEAR(interceptErr, c.interceptErr, 2e-6);
    }
}

TEST_F(ZovPlots, AgainstPressureTheFileIsAJoinedLineWithoutFit) {
    // (1, 1) is type 5, thickness against pressure.
    Plot({"PadA"}, 1, 1);
    const ChartModel& m = chart.Model();
    ASSERT_EQ(m.series.size(), 1);
    EXPECT_EQ(m.series[0].kind, ChartKind::kLine);
    EXPECT_EQ(std::count_if(m.tools.begin(), m.tools.end(),
                            [](const ChartTool& t) { return t.kind == ChartKind::kToolAnnotation; }),
              0);
    // 605 is also position 2 of the legend test, the upper right corner.
    EXPECT_EQ(m.legendLeft, 760 - 150 - 5) << "upper right for pressure plots";
}

TEST_F(ZovPlots, PointsAreJoinedInXOrder) {
    Plot({"PadA", "PadB"}, 2, 1);
    // With two files no fit line is drawn, so there is one series per file.
    ASSERT_EQ(chart.Model().series.size(), 2) << "two files: no fit";
    const QVector<QPointF>& b = chart.Model().series[1].points;
    ASSERT_EQ(b.size(), 4);
    for (int i = 1; i < b.size(); ++i) EXPECT_LT(b[i - 1].x(), b[i].x());
    // After sorting by X, PadB's first point has y = 0.09.
    EXPECT_TRUE(Near(b[0].y(), 0.09));
}

TEST_F(ZovPlots, ASinglePointCannotBeFittedAndIsDrawnAsAJoinedSeries) {
    ScriptedPrompt prompt;
    // One point gives no slope, so the fit reports through this message box, and the data are
    // still drawn as a joined line.
    prompt.ExpectMsgBox(QStringLiteral("GetSlopeAndInter"));
    gPlotSelection = {2, 1};
    PlotFileData one;
    one.read = true;
    one.x = {0.01f};
    one.y = {0.2f};
    one.accuracy = {0.02f};
    one.name = QStringLiteral("One_TIM");
    graph.SetupGraph(&chart, 6, QString(), 4, true);
    modGraphics::PlotTIMData(graph, {one});
    ASSERT_EQ(chart.Model().series.size(), 1);
    EXPECT_EQ(chart.Model().series[0].kind, ChartKind::kLine);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ZovPlots, ALevelLineIsDrawnWithoutConductivityTexts) {
    gPlotSelection = {2, 1};
    PlotFileData flat;
    flat.read = true;
    flat.x = {0.005f, 0.010f, 0.015f};
    flat.y = {0.2f, 0.2f, 0.2f};
    flat.accuracy = {0.02f, 0.02f, 0.02f};
    flat.name = QStringLiteral("Flat_TIM");
    graph.SetupGraph(&chart, 6, QString(), 4, true);
    modGraphics::PlotTIMData(graph, {flat});
    ASSERT_EQ(chart.Model().series.size(), 2) << "the data and the line";
    // Every y is 0.2, so the slope is 0. The line is still drawn, but no annotation is expected,
    // since the conductivity 39.37 / slope has no value.
    for (const ChartTool& t : chart.Model().tools) EXPECT_NE(t.kind, ChartKind::kToolAnnotation);
}

// Twelve files: the colours run 12, 13, 14, 15, 0, 1, 2, 3, 4, 1, 6, 7 and the markers
// i mod 8; an unreadable file keeps its place in that order. Every colour shows on the
// plot area, on the screen and in the white-background picture.
TEST_F(ZovPlots, EverySeriesHasAColourThatShowsOnThePlotArea) {
    for (int scheme : {4, 5}) {
        gPlotSelection = {1, 1};
        QVector<PlotFileData> files = Read({"PadA", "PadB", "Grease"});
        while (files.size() < 12) files << files[files.size() % 3];
        // The index goes into the title so that the check below can recover it: "File10_TIM" gives
        // mid(4, 2), which is "10".
        for (int i = 0; i < files.size(); ++i) files[i].name = QStringLiteral("File%1_TIM").arg(i);
        // Dropping the third file leaves 11 series, and shows whether the later files keep their
        // own index-based colours and markers.
        files[2].read = false;  // unreadable
        graph.SetupGraph(&chart, 5, QString(), scheme, true);
        modGraphics::PlotTIMData(graph, files);
        const ChartModel& m = chart.Model();
        ASSERT_EQ(m.series.size(), 11);
        const int ground = graph.PlotAreaColor();
        for (const ChartSeries& s : m.series) {
            const int i = s.title.mid(4, s.title.indexOf('_') - 4).toInt();
            // A contrast ratio of at least 3 against the plot area is required in both schemes,
            // whatever colour the series ends up with.
            EXPECT_GE(ChartColour::Contrast(s.color, ground), 3.0)
                << "scheme " << scheme << ", file " << i << ": colour " << std::hex << s.color;
            EXPECT_EQ(s.markerStyle, i % 8);
            const int wanted = graph.CheckQBColor(modGraphics::SeriesPaletteNumber(i));
            // Only a palette colour that already shows against the plot area must be kept; one
            // that does not show may be replaced.
            if (ChartColour::Contrast(wanted, ground) >= 3.0) {
                EXPECT_EQ(s.color, wanted) << "a colour that shows is kept: file " << i;
            }
        }
        EXPECT_EQ(m.series[2].title, "File3_TIM") << "the unreadable third file is left out";
    }
    // The ninth entry is 1 rather than 5.
    const int numbers[] = {12, 13, 14, 15, 0, 1, 2, 3, 4, 1, 6, 7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(modGraphics::SeriesPaletteNumber(i), numbers[i]);
}

}  // namespace
