// The older program's spellings and steps of the files both programs write.
#include "older/files_older.h"

#include "core/globals.h"
#include "core/logs.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "data/spreadsheet_export.h"

namespace modFileUtils {

// The first of these five steps: the stem that the shared file code builds the system file's name
// from.
QString SysFileStem() { return QStringLiteral("VEVUraVized"); }
int FirstScaleKey() { return 0; }
// Scale keys run from 0 up to and including kGs_OlderLast.
int LastScaleKey() { return kGs_OlderLast; }
void SettleChillerFixedTemp() {}

QString ErrorLogFolderText() { return gsDataFolder; }

bool CalibrationStepLogged() { return false; }
QString TextAheadOfNewTc1Target(const QString&) { return {}; }

void ReportQualTest(QStringList& row, short count) {
    // The row needs its report path in row[0] plus count values, so count + 1 entries; a shorter
    // row is reported and nothing is written.
    if (row.size() <= count) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modFileUtils.ReportQualTest"),
                              QStringLiteral("Subscript out of range"));
        return;
    }
    static const QStringList header{QString(),
                                    QStringLiteral("Set Pt"),
                                    QStringLiteral("Tc1Target"),
                                    QStringLiteral("Tc1"),
                                    QStringLiteral("Tc2"),
                                    QStringLiteral("Contact Pressure"),
                                    QStringLiteral("Thicknesses")};
    // This passes row[0..count] on with the header. A negative count is raised to 0, which leaves
    // only the path. With count 6, entries 0 to 6 go on, as the gauge qualification's seven-entry
    // row gives.
    ReportQualTest(row.mid(0, qMax<qsizetype>(count, 0) + 1), header);
}

}  // namespace modFileUtils
