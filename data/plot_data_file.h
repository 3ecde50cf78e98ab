#pragma once
// Reading a test data file for a plot: per section the x and y values of the chosen
// keys and the accuracy estimate.
#include <QString>
#include <QVector>

// After a read: every x text was a nominal thickness.
extern bool gbPlotNominalThickness;

void ResetPlotDataGlobals();  // tests

namespace modFileUtils {

// The data-file keys of the chosen axes; empty for a choice outside the table.
void GetPlotKeyNames(QString& xKey, QString& yKey);

// x, y and accuracy (a fraction) of each section holding both values, in section order;
// sets gbPlotEnglishUnits and gbPlotNominalThickness. False with errText set, or with
// errText empty after the duplicate-section message.
bool ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y, QVector<float>& z,
                      QString& errText);

}  // namespace modFileUtils
