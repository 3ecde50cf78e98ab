#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class ChartControl;
class MainWindowLogic;
class clsGraph;

// The Plotting Setup tab (the data files to plot, the quantities on the axes, the
// title) and the Plotting tab (the chart of the chosen files and its Save button).
// The chart is the one the window shows (SetChart); without one nothing is drawn.
class PlottingTabs {
  public:
    explicit PlottingTabs(MainWindowLogic& window);
    ~PlottingTabs();

    void RegisterEvents();
    void SetChart(ChartControl* chart) { chart_ = chart; }
    ChartControl* Chart() const { return chart_; }
    // The chart's wrapper; nullptr before the first drawing.
    clsGraph* Graph() const { return graph_.get(); }
    // The full paths of the chosen files as the Plotting Setup tab was left.
    const QStringList& PlotFilePaths() const { return plotFilePaths_; }

    void ClearPlotFileLists();
    void EnterPlotting();
    void ExitPlotting();
    void EnterPlottingSetup();
    void ExitPlottingSetup();
    void UpdateYAxisOptions();
    // Reads the chosen files and draws them in the colour scheme; a call while a
    // drawing runs returns at once.
    void PlotDataFiles(ChartControl* chart, int plotType, int clrScheme);

    void cbDataFolder_Click();
    void SonicClickXferRightBtn_Click();
    void SonicClickXferLeftBtn_Click();
    void SonicClickClearBtn_Click();
    void OptXAxisData_Click(int index);
    void OptYAxisData_Click(int index);
    void SonicClickSaveBtn_Click();
    // Image type 0 BMP, 1 JPEG, 2 PNG; the picture goes into the folder the Plotting
    // Setup tab shows. False when nothing was written.
    bool SaveChartImage(int imgType, const QString& fileName, bool whiteBackground);

  private:
    void SetListButtons();

    MainWindowLogic& w_;
    ChartControl* chart_ = nullptr;
    std::unique_ptr<clsGraph> graph_;
    QStringList plotFilePaths_;
    // The folder of each chosen name, kept by name: a later change of the folder
    // list cannot point a choice at another folder.
    QHash<QString, QString> chosenFolders_;
    bool busy_ = false;
    bool whiteBackground_ = true;  // the save dialog's box keeps its state between uses
};
