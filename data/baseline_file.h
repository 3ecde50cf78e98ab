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
// Appends the four lines of one power point to the check file under way. False, after its
// message (shown once the tick has returned), when the file cannot be written: the baseline
// test ends on it, and the message says the baseline is not kept.
bool SaveBLCheck(float rr20, float rr30, float ratio20, float ratio30, float ratio23, float limit);

// A baseline test writes its file and its check file under the program's own partial name
// beside them ("<name>.orvalis-partial-XXXXXX", one mark a test, platform/partial_file_name.h),
// which no list offers and the start's clean-up removes: whatever ends it before its last point
// leaves nothing under the baseline's name, and the operator's older files of that name stay.
// Where the file (or check file) of a path is written while the test runs.
QString BaselineUnderWay(const QString& path);
// A new test's mark (each test start).
void NewBaselineMark();
// Gives the baseline of gsDataFilePath and its check file their names, once its last point is
// saved: both synced, the baseline renamed over its name first, then its check file (so the
// operator's older check file of the name stays until the new baseline has its name), then the
// folder synced. A baseline that wrote no check lines leaves no older check file of its name.
// True when the baseline is whole under its name (kept): `told` then says in the operator's
// words what else failed (its check file not named, the folder not synced), or is empty. False
// when it was not kept, the files of its name as they were; `told` says so and why.
bool CompleteBaselineFiles(QString* told);

}  // namespace modFileUtils
