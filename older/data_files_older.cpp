// The older program's own steps of the data file and spreadsheet export.
#include <QFileInfo>

#include "core/globals.h"
#include "core/system_file.h"
#include "data/data_file.h"
#include "data/spreadsheet_export.h"
#include "platform/vb_format.h"

namespace modFileUtils {

// The first section whose R is not above 0.0001 (a missing R reads as 0): a result saved
// with R 0 leaves its section to the next one.
int NextSectionNumber(const QString& dataFile) {
    if (!QFileInfo(dataFile).isFile()) return 1;
    int n = 1;
    while (Vb::Val(ReadIniValue(dataFile, SectionName(n), QStringLiteral("R"))) > 0.0001) ++n;
    return n;
}

// A report of that name is replaced.
QString ReportFileName(int n) { return gsDataFolder + gsDataFileName + "_" + Vb::Format(n, "#") + ".pdf"; }

QString ReportTemperatureUnit() { return QStringLiteral(" deg. C"); }
QString DateTimeKey() { return QStringLiteral("Date/Time "); }
// The older program has no surface evaluation.
bool SurfaceTestResult() { return false; }

// No extra spreadsheet column: the station file is never read.
QString ReadXlsColCode() { return {}; }

std::vector<SpreadsheetFile> SpreadsheetFiles(const QString& xls) { return {{xls, QStringLiteral("\t")}}; }

QString SpreadsheetRow(const QStringList& fields, const QString& separator) { return fields.join(separator); }

}  // namespace modFileUtils
