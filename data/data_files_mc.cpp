// Orvalis_MC's own steps of the data file and spreadsheet export; the older program has
// its own (older/data_files_older.cpp).
#include <QFileInfo>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/data_file.h"
#include "data/spreadsheet_export.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

namespace modFileUtils {

namespace {

constexpr int kLookAhead = 10;

// A "Date/Time" longer than this marks a section in use.
bool InUse(const QString& file, int n) {
    return ReadIniValue(file, SectionName(n), QStringLiteral("Date/Time")).size() > 10;
}

// A, B, ... Z, then AA, AB, ...: a report number never runs out of free names.
QString Letters(int k) {
    QString text;
    for (++k; k > 0; k = (k - 1) / 26) text.prepend(QChar('A' + (k - 1) % 26));
    return text;
}

}  // namespace

// After the last used section, across gaps of up to ten missing sections.
int NextSectionNumber(const QString& dataFile) {
    if (!QFileInfo(dataFile).isFile()) return 1;
    int n = 1;
    for (;;) {
        while (InUse(dataFile, n)) ++n;
        int next = 0;
        for (int ahead = n + 1; ahead <= n + kLookAhead && next == 0; ++ahead)
            if (!ReadIniValue(dataFile, SectionName(ahead), QStringLiteral("Date/Time")).isEmpty())
                next = ahead;
        if (next == 0) return n;
        n = next + 1;
    }
}

QString ReportFileName(int n) {
    const QString stem = gsDataFolder + gsDataFileName + "_" + Vb::Format(n, "#");
    QString name = stem + ".pdf";
    for (int k = 0; QFileInfo::exists(name); ++k) name = stem + Letters(k) + ".pdf";
    return name;
}

QString ReportTemperatureUnit() { return QStringLiteral(" °C"); }
QString DateTimeKey() { return QStringLiteral("Date/Time"); }
bool SurfaceTestResult() { return gbSurfaceTest; }

QString ReadXlsColCode() {
    const QString path = gsCommonDataPath + "xlsColCode.txt";
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return QString();
    QStringList lines;
    QString why;
    if (!TextFile::ReadLines(path, lines, &why)) throw OrvalisError(kErrPathFileAccess, why + ": " + path);
    return lines.isEmpty() ? QString() : lines.first();
}

std::vector<SpreadsheetFile> SpreadsheetFiles(const QString& xls) {
    return {{xls, QStringLiteral("\t")},
            {xls.left(qMax<qsizetype>(0, xls.size() - 3)) + "csv", QStringLiteral("|")}};
}

QString SpreadsheetRow(const QStringList& fields, const QString& separator) {
    return EachFollowedBy(fields, separator);
}

}  // namespace modFileUtils
