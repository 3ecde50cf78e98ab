#pragma once
// The ZOV plots: the results of one or more test data files as a chart, one series a
// file; a single file of RA against thickness also gets its least-squares line and the
// conductivity and contact resistance the line gives.
#include <QString>
#include <QVector>

class clsGraph;

// What was read from one chosen file: nothing when it could not be read.
struct PlotFileData {
    bool read = false;
    QVector<float> x;
    QVector<float> y;
    QVector<float> accuracy;  // fractions
    QString name;             // the file's name without folder and extension
};

namespace modGraphics {

// Draws the files on the chart the graph was set up on; a run-time error ends the
// drawing silently, what was drawn stays.
void PlotTIMData(clsGraph& graph, const QVector<PlotFileData>& files);

// How far the line (slope, intercept) could move within the accuracy of the data:
// the relative slope error and the absolute intercept error. ok is the last fit's.
void BestLinearFit(const QVector<float>& x, const QVector<float>& y, const QVector<float>& accuracy,
                   float slope, float intercept, float& slopeErr, float& interceptErr, bool& ok);

// The palette number of the i-th chosen file's series.
int SeriesPaletteNumber(int i);

}  // namespace modGraphics
