#pragma once
// The comparison of a finished macro test with its parent, the test whose stored macro
// it repeated: RA, thickness and apparent conductivity side by side with the deviation
// in percent, step by step for a pressure batch. Each comparison is appended once to
// "<data file>_MacComp.txt"; the window only shows it.
#include <QString>
#include <QStringList>
#include <array>

namespace modFileUtils {

// The nine values of the window's grid, by the index of its boxes: parent, this test,
// for RA (0, 1), thickness (2, 3), apparent k (4, 5); deviations 6, 7, 8.
using CompareGrid = std::array<QString, 9>;

struct CompareUnits {
    QString ra;         // caption, with a raised "2" after "K-in" or "K-cm"
    QString thickness;  // "in" or "cm"
    QString pressure;   // "psi" or "kPa"
    QString reportRA;   // "Kin^2/W" or "Kcm^2/W"
};
CompareUnits MacroCompareUnits();

// The number of batch steps to compare: 0 for a single test. A batch macro with fewer than
// two parent steps is compared as a single test (and marked so in gMacroParams).
int InitBatchSelect();
// The grid for batch step (1..6), or for the single test when step is 0.
CompareGrid FillCompareBoxes(int step);
// The step's batch pressure as shown ("#").
QString BatchStepPressure(int step);

// "<data file>_MacComp.txt" beside the data file.
QString MacCompFileName();
// Appends the lines and a rule as long as the first; a failure is silent.
void WriteMacCompFile(const QStringList& lines);

// Sets up the comparison and appends it to the report: one block for a single test, one
// per step for a batch. Returns the batch step count (0 for a single test).
int CompareMacroResults();

}  // namespace modFileUtils
