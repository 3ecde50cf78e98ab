#pragma once
// The baseline file at a test start (its results into gBaselineTable) and the check
// file beside it that the internal-resistance check of a baseline test appends to.
#include <QDate>
#include <QString>

namespace modFileUtils {

// Checks the data-file name and the baseline selection and loads the selected baseline
// file. False (after its message) when the test must not start; the table and the
// choice in use are then as they were.
bool ReadBaseLineFile();
// True when the baseline file is not older than the last calibration, or the operator
// accepts it.
bool okBaselineDate(const QString& path);

// The system parameter CalibrationDate (MM-DD-YYYY, never by the locale); an invalid
// date when it is empty. Throws on a text that is no date.
QDate CalibrationDay();

// gsDataFilePath with "_ZEVOD.txt" and what follows replaced by "_CHK.txt".
QString GetBLCheckFileName();
// Appends the four lines of one power point to the check file.
void SaveBLCheck(float rr20, float rr30, float ratio20, float ratio30, float ratio23, float limit);

}  // namespace modFileUtils
