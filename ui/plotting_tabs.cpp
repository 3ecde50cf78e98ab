/*
 * Drives the Plotting Setup and Plotting tabs. The operator picks a data folder, moves file names
 * into a selected list and chooses the axis quantities. On leaving Setup, each selected name is
 * joined with its own folder into plotFilePaths_, and the Plotting tab reads and draws only those
 * paths, so ExitPlottingSetup must run before EnterPlotting. The axis choice and title are shared
 * with the graphics module through gPlotSelection and gsPlotTitle. The chart image is saved into
 * the folder the Setup tab currently shows.
 */
#include "ui/plotting_tabs.h"

#include <QFileInfo>

#include "core/file_lists.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/remote_stores.h"
#include "core/system_file.h"
#include "data/graph.h"
#include "data/plot_choice.h"
#include "data/plot_data_file.h"
#include "data/zov_plots.h"
#include "platform/prompt.h"
#include "ui/main_window_logic.h"

namespace {
// These are the colour schemes passed to the graph: one for the screen, and one drawn only while a
// white-background picture is saved.
constexpr int kScreenScheme = 4;
constexpr int kWhiteScheme = 5;
// These are option indices in the axis option groups. Thickness on Y is allowed only while X shows
// pressure, and Ra is what Y falls back to.
constexpr int kThicknessOption = 2;  // Y
constexpr int kPressureOption = 1;   // X
constexpr int kRaOption = 1;         // Y
// The file lists show names without this suffix, and ExitPlottingSetup appends it again to build
// each path.
const QString kDataSuffix = QStringLiteral("_TIM.txt");

// The result always ends in a slash, so a file name can be appended directly.
QString DataFolderPath(const QString& folder) {
    return gsCommonDataPath + QStringLiteral("Data/") + modFileUtils::PlainName(folder) + QStringLiteral("/");
}
}  // namespace

PlottingTabs::PlottingTabs(MainWindowLogic& window) : w_(window) {}
PlottingTabs::~PlottingTabs() = default;

void PlottingTabs::RegisterEvents() {
    // Adapts a member-function pointer to the window's click handler. The option groups below
    // instead pass their value read at click time.
    auto on = [this](MainCtl c, void (PlottingTabs::*handler)()) {
        w_.SetHandler(c, CtlEvent::Click, [this, handler] { (this->*handler)(); });
    };
    on(MainCtl::cbDataFolder, &PlottingTabs::cbDataFolder_Click);
    on(MainCtl::SonicClickXferRightBtn, &PlottingTabs::SonicClickXferRightBtn_Click);
    on(MainCtl::SonicClickXferLeftBtn, &PlottingTabs::SonicClickXferLeftBtn_Click);
    on(MainCtl::SonicClickClearBtn, &PlottingTabs::SonicClickClearBtn_Click);
    on(MainCtl::SonicClickSaveBtn, &PlottingTabs::SonicClickSaveBtn_Click);
    w_.SetHandler(MainCtl::OptXAxisData, CtlEvent::Click,
                  [this] { OptXAxisData_Click(w_.Value(MainCtl::OptXAxisData)); });
    w_.SetHandler(MainCtl::OptYAxisData, CtlEvent::Click,
                  [this] { OptYAxisData_Click(w_.Value(MainCtl::OptYAxisData)); });
}

// ---- File choice ----------------------------------------------------------------------

void PlottingTabs::ClearPlotFileLists() {
    // Resets both lists and the folder map together, so no selected name is left without its
    // folder. The transfer and clear buttons stay disabled until a folder is picked.
    modFileUtils::RefreshDataFolderComboList(MainCtl::cbDataFolder);
    w_.ListClear(MainCtl::LstBoxDirFiles);
    w_.ListClear(MainCtl::LstBoxSelFiles);
    chosenFolders_.clear();
    for (MainCtl b :
         {MainCtl::SonicClickXferRightBtn, MainCtl::SonicClickXferLeftBtn, MainCtl::SonicClickClearBtn})
        w_.SetEnabled(b, false);
}

void PlottingTabs::cbDataFolder_Click() {
    // The combo's index goes in as each file's item data and is read back when the file is
    // transferred.
    modFileUtils::FillFileListBox(MainCtl::LstBoxDirFiles, DataFolderPath(w_.Text(MainCtl::cbDataFolder)),
                                  kDataSuffix, w_.ListIndex(MainCtl::cbDataFolder));
    // Moving a file right is possible only when the chosen folder listed at least one file.
    w_.SetEnabled(MainCtl::SonicClickXferRightBtn, w_.ListCount(MainCtl::LstBoxDirFiles) > 0);
}

void PlottingTabs::SetListButtons() {
    const bool any = w_.ListCount(MainCtl::LstBoxSelFiles) > 0;
    w_.SetEnabled(MainCtl::SonicClickXferLeftBtn, any);
    w_.SetEnabled(MainCtl::SonicClickClearBtn, any);
}

void PlottingTabs::SonicClickXferRightBtn_Click() {
    const int index = w_.ListIndex(MainCtl::LstBoxDirFiles);
    if (index >= 0) {
        const QString name = w_.ListItem(MainCtl::LstBoxDirFiles, index);
        const int folderIndex = w_.ListItemData(MainCtl::LstBoxDirFiles, index);
        // Clears the selection, so a second click without a new choice adds nothing.
        w_.SetListIndex(MainCtl::LstBoxDirFiles, -1);
        bool chosen = false;
        // Duplicates are found by name only. The same name from a second folder is refused, and
        // the first folder is kept.
        for (int i = 0; i < w_.ListCount(MainCtl::LstBoxSelFiles); ++i)
            chosen = chosen || w_.ListItem(MainCtl::LstBoxSelFiles, i) == name;
        if (!chosen) {
            w_.ListAddItem(MainCtl::LstBoxSelFiles, name, folderIndex);
            // Stores the folder's name, not its index, so a later refill of the combo cannot move
            // this choice to another folder.
            chosenFolders_[name] = w_.ListItem(MainCtl::cbDataFolder, folderIndex);
        }
    }
    SetListButtons();
}

void PlottingTabs::SonicClickXferLeftBtn_Click() {
    const int index = w_.ListIndex(MainCtl::LstBoxSelFiles);
    if (index >= 0) {
        // The list keeps no removal of its own: it is filled again without the name.
        const QString name = w_.ListItem(MainCtl::LstBoxSelFiles, index);
        // Keeps each remaining item's folder index while the list is rebuilt in its old order.
        QList<QPair<QString, int>> rest;
        for (int i = 0; i < w_.ListCount(MainCtl::LstBoxSelFiles); ++i)
            if (i != index)
                rest << qMakePair(w_.ListItem(MainCtl::LstBoxSelFiles, i),
                                  w_.ListItemData(MainCtl::LstBoxSelFiles, i));
        w_.ListClear(MainCtl::LstBoxSelFiles);
        for (const auto& [item, data] : rest) w_.ListAddItem(MainCtl::LstBoxSelFiles, item, data);
        chosenFolders_.remove(name);
    }
    SetListButtons();
}

void PlottingTabs::SonicClickClearBtn_Click() {
    w_.SetEnabled(MainCtl::SonicClickXferLeftBtn, false);
    w_.SetEnabled(MainCtl::SonicClickClearBtn, false);
    w_.ListClear(MainCtl::LstBoxSelFiles);
    chosenFolders_.clear();
    w_.SetFocus(MainCtl::LstBoxDirFiles);
}

// ---- Axis choice and title ----------------------------------------------------------------

void PlottingTabs::UpdateYAxisOptions() {
    // For example, if X moves to option 0 while Y shows thickness (2), thickness is disabled and Y
    // is set to Ra (1).
    const bool thicknessAllowed = w_.Value(MainCtl::OptXAxisData) == kPressureOption;
    w_.SetOptionEnabled(MainCtl::OptYAxisData, kThicknessOption, thicknessAllowed);
    if (!thicknessAllowed && w_.Value(MainCtl::OptYAxisData) == kThicknessOption)
        w_.SetValue(MainCtl::OptYAxisData, kRaOption);
}

void PlottingTabs::OptXAxisData_Click(int index) {
    // GetPlotType rewrites gsPlotTitle from the new selection, so any title the operator typed is
    // replaced on every axis change.
    gPlotSelection[0] = static_cast<short>(index);
    modGraphics::GetPlotType(gsPlotTitle);
    w_.SetText(MainCtl::PlotTitle, gsPlotTitle);
    UpdateYAxisOptions();
}

void PlottingTabs::OptYAxisData_Click(int index) {
    gPlotSelection[1] = static_cast<short>(index);
    modGraphics::GetPlotType(gsPlotTitle);
    w_.SetText(MainCtl::PlotTitle, gsPlotTitle);
}

// ---- The tabs' procedures ---------------------------------------------------------------

void PlottingTabs::EnterPlottingSetup() {
    modFileUtils::RefreshPlotFileList();
    // Stored selections outside 0 to 2 fall back to option 0; for example, -1 becomes 0.
    auto option = [](short choice) { return choice >= 0 && choice <= 2 ? choice : 0; };
    w_.SetValue(MainCtl::OptXAxisData, option(gPlotSelection[0]));
    w_.SetValue(MainCtl::OptYAxisData, option(gPlotSelection[1]));
    UpdateYAxisOptions();
    modGraphics::SetPlotSelection(false);
}

void PlottingTabs::ExitPlottingSetup() {
    // Rebuilt from scratch, in the order of the selected list.
    plotFilePaths_.clear();
    for (int i = 0; i < w_.ListCount(MainCtl::LstBoxSelFiles); ++i) {
        const QString name = w_.ListItem(MainCtl::LstBoxSelFiles, i);
        plotFilePaths_ << DataFolderPath(chosenFolders_.value(name)) + name + kDataSuffix;
    }
    // Keeps the title as the operator left it in the title box.
    gsPlotTitle = w_.Text(MainCtl::PlotTitle);
    modGraphics::SetPlotSelection(false);
}

void PlottingTabs::EnterPlotting() {
    QString title;
    PlotDataFiles(chart_, modGraphics::GetPlotType(title), kScreenScheme);
}

// Units system parameter 0 means English units.
void PlottingTabs::ExitPlotting() { gbEnglishUnits = SysParamNum(kSp_Units) == 0; }

void PlottingTabs::PlotDataFiles(ChartControl* chart, int plotType, int clrScheme) {
    // A call made while a drawing is still running returns at once, for example from inside a
    // message box shown during reading.
    if (busy_) return;
    busy_ = true;
    try {
        if (!plotFilePaths_.isEmpty()) {
            // One entry per path. A file that fails to read keeps read false, is still passed to
            // PlotTIMData, and the operator is told about each failure.
            QVector<PlotFileData> files(plotFilePaths_.size());
            for (int i = 0; i < plotFilePaths_.size(); ++i) {
                const QString& path = plotFilePaths_[i];
                PlotFileData& f = files[i];
                QString reason;
                f.read = modFileUtils::ReadPlotDataFile(path, f.x, f.y, f.accuracy, reason);
                if (f.read)
                    f.name = QFileInfo(path).completeBaseName();
                else
                    MsgBox(QStringLiteral("Data File Read failed: ") + path + QStringLiteral(", ") + reason,
                           Vb::vbExclamation);
            }
            // The graph wrapper is created on the first drawing and reused afterwards.
            if (!graph_) graph_ = std::make_unique<clsGraph>();
            graph_->SetupGraph(chart, plotType, QString(), clrScheme, true);
            // Without a chart, the files are still read and the graph set up, but nothing is
            // drawn.
            if (chart) {
                modGraphics::PlotTIMData(*graph_, files);
                chart->Refresh();
            }
        }
    } catch (const std::exception&) {
        // The drawing ends; the busy flag must not stay set.
    }
    busy_ = false;
}

// ---- Chart image ------------------------------------------------------------------------

void PlottingTabs::SonicClickSaveBtn_Click() {
    // The default name is the first path's file name without its last extension; for example,
    // ".../R1_TIM.txt" gives "R1_TIM".
    QString name = QStringLiteral("Untitled");
    if (!plotFilePaths_.isEmpty()) {
        name = QFileInfo(plotFilePaths_.first()).fileName();
        if (name.contains('.')) name = name.left(name.lastIndexOf('.'));
    }
    const QVariantMap answer =
        prompt()
            .ShowForm(QStringLiteral("frmGrSimpleSaveOptions"),
                      {{QStringLiteral("Filename"), name}, {QStringLiteral("UseNegImage"), whiteBackground_}})
            .toMap();
    // An empty answer, or one without a Canceled entry, counts as cancelled.
    if (answer.isEmpty() || answer.value(QStringLiteral("Canceled"), true).toBool()) return;
    whiteBackground_ = answer.value(QStringLiteral("UseNegImage")).toBool();
    BusyPointer busy;
    SaveChartImage(answer.value(QStringLiteral("ImgType")).toInt(),
                   answer.value(QStringLiteral("Filename")).toString(), whiteBackground_);
}

bool PlottingTabs::SaveChartImage(int imgType, const QString& fileName, bool whiteBackground) {
    static const char* const kFormats[] = {"BMP", "JPG", "PNG"};
    static const char* const kExtensions[] = {".bmp", ".jpg", ".png"};
    // An unknown image type or a missing chart returns false without telling the operator.
    if (imgType < 0 || imgType > 2 || !chart_) return false;
    const QString name = modFileUtils::PlainName(fileName).trimmed();
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("Please enter a filename to save to!"), Vb::vbExclamation);
        return false;
    }
    const QString folder = DataFolderPath(w_.Text(MainCtl::cbDataFolder));
    // For example, image type 2 and name "R1" give the folder + "R1" + the plot suffix + ".png".
    const QString path = folder + name + modGraphics::GetPlotFileSuffix() + kExtensions[imgType];
    QString title;
    const int type = modGraphics::GetPlotType(title);
    // The chart is redrawn in the white scheme for the picture and then back in the screen scheme.
    // Both redraws read the files again.
    if (whiteBackground) PlotDataFiles(chart_, type, kWhiteScheme);
    // SaveImage runs only when the path stays inside the data folder; otherwise the save counts as
    // failed.
    const bool saved = modFileUtils::PathInside(path, folder) && chart_->SaveImage(path, kFormats[imgType]);
    if (whiteBackground) PlotDataFiles(chart_, type, kScreenScheme);
    if (!saved) {
        MsgBox(QStringLiteral("The chart picture could not be saved as ") + path +
                   QStringLiteral(". Check that the folder exists and may be written to."),
               Vb::vbExclamation, QStringLiteral("Chart Save Error"));
        return false;
    }
    // Only a picture that was saved is passed on to WriteRemoteDataFile.
    modIO::WriteRemoteDataFile(path);
    return true;
}
