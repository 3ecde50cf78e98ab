// Plots of the hand-written data files drawn offscreen by the chart widget and
// compared with their reference pictures; every series must show on the plot area in
// its own colour. The plotting tabs of the main window with a real plot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtCharts/QCategoryAxis>
#include <cmath>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/forms/chart_widget.h"
#include "data/forms/frmGrSimpleSaveOptions.h"
#include "data/graph.h"
#include "data/plot_choice.h"
#include "data/plot_data_file.h"
#include "data/zov_plots.h"
#include "instrument/daq/das_calls.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "ui/frmMain.h"
#include "ui/main_window_logic.h"

namespace {

// Hand-written data files named "<name>_TIM.txt".
const QString kData = QStringLiteral(FIXTURES_DIR "/../../data/fixtures/");
const QString kPictures = QStringLiteral(FIXTURES_DIR "/windows/");

// Reads each named data file into a PlotFileData. A failed read records a non-fatal failure with
// the reader's reason, but the file is still appended with read false.
QVector<PlotFileData> ReadFiles(const QStringList& names) {
    QVector<PlotFileData> files;
    for (const QString& name : names) {
        PlotFileData f;
        QString reason;
        f.read = modFileUtils::ReadPlotDataFile(kData + name + "_TIM.txt", f.x, f.y, f.accuracy, reason);
        EXPECT_TRUE(f.read) << qPrintable(name) << ": " << qPrintable(reason);
        f.name = name + "_TIM";
        files << f;
    }
    return files;
}

// Pixels of the plot area within a small distance of the colour.
int PixelsOf(const QImage& image, const QRect& area, int colour) {
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - c.red()) <= 24 && std::abs(qGreen(p) - c.green()) <= 24 &&
                std::abs(qBlue(p) - c.blue()) <= 24)
                ++count;
        }
    return count;
}

struct Picture {
    // Reference picture name, without folder or ".png".
    const char* reference;
    QStringList files;
    // Assigned to gPlotSelection to choose the plotted quantities.
    short x, y;
    // Passed to SetupGraph as the colour scheme.
    int scheme;
    // The series total is files times copies; 1 adds none.
    int copies;  // the files again under new names, for many series
};

class PlotPictures : public ::testing::TestWithParam<Picture> {};

TEST_P(PlotPictures, MatchTheirReferenceWithEverySeriesShowing) {
    const Picture& p = GetParam();
    ReferenceLook look;
    // Fixed sample area so the plotted values match the reference pictures.
    SysParams[kSp_TestSampleArea] = 1.0;
    gPlotSelection = {p.x, p.y};
    QVector<PlotFileData> files = ReadFiles(p.files);
    const int read = static_cast<int>(files.size());
    // With 3 files and 4 copies, i runs 3 to 11. i % read picks an original, and the factor 1 +
    // 0.25 * (i / read) is 1.25 for i 3 to 5, 1.5 for 6 to 8, and 1.75 for 9 to 11. The copies are
    // named Film4_TIM to Film12_TIM.
    for (int i = read; i < read * p.copies; ++i) {
        // Each copy a little higher, so that no curve hides another.
        files << files[i % read];
        files.last().name = QStringLiteral("Film%1_TIM").arg(i + 1);
        for (float& y : files.last().y) y *= 1 + 0.25f * static_cast<float>(i / read);
    }
    ChartWidget chart;
    chart.resize(800, 520);
    clsGraph graph;
    QString title;
    graph.SetupGraph(&chart, modGraphics::GetPlotType(title), QString(), p.scheme, true);
    modGraphics::PlotTIMData(graph, files);
    chart.Refresh();
    EXPECT_TRUE(MatchesReference(chart, kPictures + p.reference + ".png"));

    // Converted to RGB32 so pixel() returns plain RGB values for the colour match.
    const QImage image = chart.Picture().convertToFormat(QImage::Format_RGB32);
    // The plot area is taken from the axis positions and inset by 2 px, so axis lines and ticks
    // are not counted as series pixels.
    const QRect area(
        QPoint(chart.AxisPosition(ChartAxis::Left) + 2, chart.AxisPosition(ChartAxis::Top) + 2),
        QPoint(chart.AxisPosition(ChartAxis::Right) - 2, chart.AxisPosition(ChartAxis::Bottom) - 2));
    // Guards that the axes were placed, so an empty or collapsed area cannot pass the pixel check
    // trivially.
    ASSERT_GT(area.width(), 300);
    ASSERT_GT(area.height(), 200);
    for (const ChartSeries& s : chart.Model().series) {
        // Each series colour needs a contrast ratio of at least 3 against the plot background.
        EXPECT_GE(ChartColour::Contrast(s.color, graph.PlotAreaColor()), 3.0) << qPrintable(s.title);
        // At least 20 matching pixels means the series was actually drawn inside the area, not
        // only listed in the legend.
        EXPECT_GE(PixelsOf(image, area, s.color), 20)
            << qPrintable(s.title) << " is not seen on the plot area (colour " << std::hex << s.color << ")";
    }
}

// The suffix for each instance comes from the reference name, with '-' turned into '_' to suit
// gtest's test names.
INSTANTIATE_TEST_SUITE_P(
    HandWrittenFiles, PlotPictures,
    ::testing::Values(Picture{"plot-ra-thickness-fit", {"PadA"}, 2, 1, 4, 1},
                      Picture{"plot-ra-pressure", {"PadA", "PadB", "Grease"}, 1, 1, 4, 1},
                      Picture{"plot-ra-pressure-white", {"PadA", "PadB", "Grease"}, 1, 1, 5, 1},
                      Picture{"plot-k-temperature", {"PadA", "PadB"}, 0, 0, 4, 1},
                      Picture{"plot-metric-thickness-pressure", {"GapFillerMetric"}, 1, 2, 4, 1},
                      Picture{"plot-twelve-series", {"PadA", "PadB", "Grease"}, 1, 1, 4, 4}),
    [](const ::testing::TestParamInfo<Picture>& info) {
        return QString::fromLatin1(info.param.reference).replace('-', '_').toStdString();
    });

// Every label of a drawn axis stands at the value it names: read off the chart, a value is
// never off by half a label step, on the narrow ranges a single result or a few close
// results give too. Each label has the decimals its step needs, so no two read alike.
TEST(ChartAxisLabels, StandAtTheValuesTheyName) {
    ReferenceLook look;
    struct Ranges {
        float xMin, xMax, yMin, yMax;
    };
    // Equal min and max values stand for a single result. The axis must still widen to a readable
    // range around it.
    const Ranges cases[] = {
        {0.0100f, 0.0100f, 0.297f, 0.297f},  // one result at 0.0100 in: 0.0099 to 0.0109 by 0.0001
        {0.0100f, 0.0103f, 0.297f, 0.301f},
        {0.00012f, 0.00019f, 1.2345f, 1.2347f},
        {0.45f, 0.5f, 0.012f, 0.087f},
        {25, 25, 980, 1004},
        {-10, 40, 150, 320},
    };
    for (const Ranges& r : cases) {
        SCOPED_TRACE(testing::Message() << r.xMin << " to " << r.xMax << ", " << r.yMin << " to " << r.yMax);
        ChartWidget chart;
        chart.resize(800, 520);
        clsGraph graph;
        graph.SetupGraph(&chart, 6, QString(), 4, true);
        graph.SetAxesScaling(r.xMin, r.xMax, r.yMin, r.yMax, false);
        graph.AddSeries(ChartKind::kPoint, 0, graph.CheckQBColor(12), QStringLiteral("Pad_TIM"), true, 0);
        // Two points at the range's corners give the series the exact extent under test.
        chart.Model().series.last().points << QPointF(r.xMin, r.yMin) << QPointF(r.xMax, r.yMax);
        graph.AddMarkerToolTips();
        graph.SetLegend(0);
        chart.Refresh();
        for (ChartAxis side : {ChartAxis::Bottom, ChartAxis::Left}) {
            const ChartAxisState& model = chart.Model().Axis(side);
            const Qt::Alignment where = side == ChartAxis::Bottom ? Qt::AlignBottom : Qt::AlignLeft;
            QCategoryAxis* axis = nullptr;
            // The drawn axes are told apart by their alignment; each must be a QCategoryAxis.
            for (QAbstractAxis* a : chart.chart()->axes())
                if (a->alignment() == where) axis = qobject_cast<QCategoryAxis*>(a);
            ASSERT_NE(axis, nullptr);
            const QStringList labels = axis->categoriesLabels();
            ASSERT_GE(labels.size(), 2) << "an axis that can be read";
            // Only the single-result case pins its exact end labels, as traced in its comment.
            if (&r == &cases[0] && side == ChartAxis::Bottom) {
                EXPECT_EQ(labels.first(), "0.0099");
                EXPECT_EQ(labels.last(), "0.0109");
            }
            const double halfStep = model.increment / 2;
            // Counts the digits after the point on the first label; a label with no point counts
            // 0.
            const qsizetype decimals = labels.first().section('.', 1).size();
            double previous = axis->min() - model.increment;
            for (const QString& label : labels) {
                SCOPED_TRACE(label.toStdString());
                bool ok = false;
                // Commas are removed as digit grouping before parsing.
                const double named = QString(label).remove(',').toDouble(&ok);
                ASSERT_TRUE(ok);
                const double at = axis->endValue(label);
                // It names the value it stands at, so a value read off the chart is never off by
                // half a step, nor by what its last digit can say.
                EXPECT_NEAR(named, at, model.increment * 1e-3) << "the label stands at " << at;
                EXPECT_GE(at, axis->min());
                EXPECT_LE(at, axis->max());
                if (label != labels.first()) {
                    // Consecutive labels sit one increment apart, give or take half a step.
                    EXPECT_NEAR(at - previous, model.increment, halfStep) << "one label each step";
                }
                EXPECT_EQ(label.section('.', 1).size(), decimals) << "the same decimals on the axis";
                previous = at;
            }
            if (side == ChartAxis::Bottom) {
                // The last label, centred on its value, is not cut off at the chart's edge.
                const QRectF area = chart.chart()->plotArea();
                // Maps the last label's value linearly onto the plot area's pixels. A value at
                // axis max lands at area.right().
                const double x = area.left() + (axis->endValue(labels.last()) - axis->min()) /
                                                   (axis->max() - axis->min()) * area.width();
                const double halfWidth =
                    QFontMetricsF(axis->labelsFont()).horizontalAdvance(labels.last()) / 2;
                // The label is drawn centred on x, so half its text width must still fit inside
                // the widget.
                EXPECT_LE(x + halfWidth, chart.width()) << labels.last().toStdString() << " is cut off";
            }
        }
        if (&r == &cases[0]) {
            EXPECT_TRUE(MatchesReference(chart, kPictures + "plot-narrow-range.png"));
        }
    }
}

// The chart is drawn once and saved in each format; each file is checked by its leading signature
// bytes and its pixel size.
TEST(PlotPictureFiles, AreWrittenInEachFormat) {
    TempDataRoot root;
    SysParams[kSp_TestSampleArea] = 1.0;
    gPlotSelection = {2, 1};
    ChartWidget chart;
    chart.resize(640, 400);
    clsGraph graph;
    graph.SetupGraph(&chart, 6, QString(), 4, true);
    modGraphics::PlotTIMData(graph, ReadFiles({"PadA"}));
    chart.Refresh();
    struct Case {
        const char* format;
        QByteArray magic;
    };
    // Standard file signatures: FF D8 FF for JPEG, "BM" for BMP, and 89 "PNG" for PNG.
    const Case cases[] = {{"JPG", QByteArray("\xFF\xD8\xFF", 3)}, {"BMP", "BM"}, {"PNG", "\x89PNG"}};
    for (const Case& c : cases) {
        const QString path = root.file(QStringLiteral("chart.") + QString::fromLatin1(c.format).toLower());
        ASSERT_TRUE(chart.SaveImage(path, c.format)) << c.format;
        EXPECT_TRUE(ReadBytes(path).startsWith(c.magic)) << c.format;
        EXPECT_EQ(QImage(path).size(), QSize(640, 400)) << c.format;
    }
    // Saving into a folder that does not exist reports failure rather than creating the folder.
    EXPECT_FALSE(chart.SaveImage(root.file("no such folder/chart.jpg"), "JPG"));
}

TEST(GraphSaveOptions, JpegIsChosenAtEveryOpeningAndABlankNameIsRefused) {
    ScriptedPrompt prompt;
    frmGrSimpleSaveOptions dialog;
    // A different image type is chosen before Open, so the check below shows that Open resets the
    // choice.
    dialog.optImgType[0]->setChecked(true);
    dialog.Open(QStringLiteral("PadA_TIM"), false);
    EXPECT_TRUE(dialog.optImgType[1]->isChecked());
    EXPECT_FALSE(dialog.chkBoxNegativeImage->isChecked()) << "the box keeps the last choice";
    EXPECT_EQ(dialog.txtBoxFileName->selectedText(), "PadA_TIM");
    // Until OK is accepted, the result reads as cancelled.
    EXPECT_TRUE(dialog.Result().value("Canceled").toBool());

    // A name of only spaces counts as blank: OK raises the queued message and does not accept.
    dialog.txtBoxFileName->setText(QStringLiteral("   "));
    prompt.ExpectMsgBox(QStringLiteral("Please enter a filename to save to!"));
    dialog.SonicClickOKBtn->click();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(dialog.Result().value("Canceled").toBool()) << "the dialog stays open";

    // An accepted name keeps its leading and trailing spaces, and the chosen type's index comes
    // back as ImgType.
    dialog.txtBoxFileName->setText(QStringLiteral(" Lot 42 "));
    dialog.optImgType[2]->setChecked(true);
    dialog.SonicClickOKBtn->click();
    const QVariantMap result = dialog.Result();
    EXPECT_FALSE(result.value("Canceled").toBool());
    EXPECT_EQ(result.value("Filename").toString(), " Lot 42 ") << "blanks kept";
    EXPECT_EQ(result.value("ImgType").toInt(), 2);
}

// The main window's two plotting tabs with three pads chosen from a data folder.
TEST(PlottingTabPages, LookAsTheirReferences) {
    ReferenceLook look;
    TempDataRoot root;
    ScriptedPrompt prompt;
    SimulatedBoards boards;
    // The stock system file is copied in and made readable and writable for the owner, because
    // ReadWriteSysFile is called on it below.
    QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"),
                root.file("VEVUravized.dat"));
    QFile::setPermissions(root.file("VEVUravized.dat"), QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(root.file("Data/Pads"));
    // Three data files go into the Pads folder, which the data-folder box selects below.
    for (const char* name : {"PadA", "PadB", "Grease"})
        QFile::copy(kData + name + "_TIM.txt", root.file(QStringLiteral("Data/Pads/%1_TIM.txt").arg(name)));
    gbFullOperation = true;
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    SysParams[kSp_TestSampleArea] = 1.0;
    modDasCalls::InitializeDAS();
    gbEnglishUnits = true;
    gMinTestTemp = 15;
    frmMain window;
    MainWindowLogic& logic = window.Logic();
    // The logic is registered as the main window services for the test, and the registration is
    // cleared at the end.
    SetMainWindowServices(&logic);
    logic.Form_Load();
    logic.Frame().Form_Activate();
    // The window is enabled as the ready state leaves it, so operator events below are taken.
    logic.SetWindowEnabled(true);  // as the ready state leaves it

    logic.SetTab(kTabPlottingSetup);
    ASSERT_EQ(window.SSTab1->currentIndex(), kTabPlottingSetup);
    logic.SetText(MainCtl::cbDataFolder, QStringLiteral("Pads"));
    logic.SetValue(MainCtl::OptXAxisData, 1);
    // Each pass selects the i-th file in the folder list and moves it to the selected list with
    // the transfer button.
    for (int i = 0; i < 3; ++i) {
        logic.SetListIndex(MainCtl::LstBoxDirFiles, i);
        logic.OperatorEvent(MainCtl::SonicClickXferRightBtn, CtlEvent::Click);
    }
    EXPECT_EQ(logic.ListCount(MainCtl::LstBoxSelFiles), 3);
    EXPECT_TRUE(MatchesReference(window, kPictures + "frmMain-PlottingSetup.png"));

    logic.SetTab(kTabPlotting);
    ASSERT_EQ(window.SSTab1->currentIndex(), kTabPlotting);
    // Switching to the plotting tab draws the selected files, one series each.
    ChartControl* chart = logic.Plotting().Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Model().series.size(), 3);
    EXPECT_TRUE(MatchesReference(window, kPictures + "frmMain-Plotting.png"));
    SetMainWindowServices(nullptr);
}

}  // namespace
