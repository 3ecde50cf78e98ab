#pragma once
// The test data file: one INI section "Test #n" per saved result, written at the end
// of a test, each batch step, each baseline power point and each converged result of
// a continuous test. The same layout serves ordinary, baseline and surface tests.
#include <QString>

// A data or baseline file above this size is refused: no result file comes near it,
// and reading one would hold the tick.
constexpr qint64 kMaxDataFileBytes = 16 * 1024 * 1024;

// Heater power (W) of the result saved last: the first value of its "Data String".
extern float gLastTestPower;
// The baseline selection the running test started with ("None" or a baseline name).
extern QString gsBaselineChoice;

void ResetDataFileGlobals();  // tests

namespace modFileUtils {

// Writes the finished result (test state 5) as the next section of gsDataFilePath, echoes
// it to the test log and hands it to the report and the spreadsheet rows. True when
// stored, or at once when the test is not finished; False (after the error report) when
// the section was not written.
bool WriteDataToFile(bool bHobbs);
float GetLastTestPower();

// The section of result n: "Test #n".
QString SectionName(int n);

// The steps of the save that differ between the programs (each program library defines
// them): the section number the next result of the file goes to; the report path for
// result n (<folder><name>_<n>.pdf, Orvalis_MC putting a letter after the number while a
// report of that name exists); the unit behind the report's sample temperature; the key
// of the section's date and time; whether the result is a surface evaluation's, which
// gets neither report nor spreadsheet row.
int NextSectionNumber(const QString& dataFile);
QString ReportFileName(int n);
QString ReportTemperatureUnit();
QString DateTimeKey();
bool SurfaceTestResult();

// The next result of a baseline test is its first, which starts its file under way
// (data/baseline_file.h) afresh (set at each test start; a baseline test's start takes a new
// mark for its partial names).
void ExpectFreshBaseline(bool fresh);

}  // namespace modFileUtils
