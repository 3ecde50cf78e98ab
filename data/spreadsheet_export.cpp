#include "data/spreadsheet_export.h"

#include <QFile>
#include <QFileInfo>

#include "core/globals.h"
#include "core/remote_stores.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

namespace modFileUtils {

namespace {

QStringList HeaderTitles(const QString& extraTitle) {
    const bool english = gbEnglishUnits;
    QStringList titles{QStringLiteral("Sample ID")};
    if (!extraTitle.isEmpty()) titles << extraTitle;
    titles << QStringLiteral("R (K/W)") << (english ? "RA (K-in.^2/W)" : "RA (K-cm^2/W)")
           << QStringLiteral("Accuracy Est. (%)") << (english ? "Sample Thick. (in.)" : "Sample Thick. (cm)")
           << (english ? "Contact Press. (psi)" : "Contact Press. (kPa)")
           << QStringLiteral("Sample Temp. (°C)") << QStringLiteral("App. Thermal Cond. (W/mK)")
           << QStringLiteral("Test Dur. (min.)") << (english ? "Contact Area (in.^2)" : "Contact Area (cm^2)")
           << QStringLiteral("Date") << QStringLiteral("Time");
    return titles;
}

// Appends the line, after the header when the file is new. A failed append leaves
// neither a half line nor, for a new file, an empty file that would later lack its header.
bool AppendWithHeader(const QString& path, const QString& header, const QString& line, QString& why) {
    const bool isNew = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
    QStringList lines;
    if (isNew) lines << header;
    lines << line;
    if (TextFile::AppendLines(path, lines, &why)) return true;
    if (isNew && QFileInfo(path).isFile() && QFileInfo(path).size() == 0) QFile::remove(path);
    return false;
}

}  // namespace

QString EachFollowedBy(const QStringList& fields, const QString& separator) {
    QString line;
    for (const QString& field : fields) line += field + separator;
    return line;
}

void SplitSampleId(const QString& sampleId, QString& idPart, QString& title, QString& extra) {
    extra.clear();
    idPart.clear();
    title = ReadXlsColCode();
    if (title.isEmpty()) return;
    const qsizetype at = sampleId.indexOf(title);
    if (at < 0) {
        idPart = sampleId;  // no value for the column: the sample ID stays whole
        return;
    }
    const qsizetype rest = sampleId.size() - at - title.size();
    if (rest > 0) extra = sampleId.right(rest);
    while (extra.startsWith(' ')) extra.remove(0, 1);
    idPart = sampleId.left(at);
    while (idPart.endsWith(' ')) idPart.chop(1);
}

void WriteExcelFile(const QStringList& row, short /*testNumber*/, const QString& note) {
    try {
        const QString title = ReadXlsColCode();
        QStringList fields = row.mid(1, title.isEmpty() ? 10 : 11);
        while (fields.size() < (title.isEmpty() ? 10 : 11)) fields << QString();
        const QDateTime now = AppClock().Now();
        fields << Vb::FormatDate(now, "mm-dd-yyyy") << Vb::FormatDate(now, "hh:nn:ss");
        if (!note.isEmpty()) fields << note;
        // A file that cannot be written keeps the others from nothing: each takes its row, and
        // the failures are told together.
        QStringList failed;
        for (const SpreadsheetFile& file : SpreadsheetFiles(row.value(0))) {
            QString why;
            if (!AppendWithHeader(file.path, HeaderTitles(title).join(file.separator),
                                  SpreadsheetRow(fields, file.separator), why)) {
                failed << why + ": " + file.path;
                continue;
            }
            modIO::WriteRemoteDataFile(file.path);
        }
        if (!failed.isEmpty()) throw OrvalisError(kErrPathFileAccess, failed.join(QStringLiteral("; ")));
    } catch (const OrvalisError& e) {
        // A continuous test goes on to its next result.
        modUtils::ReportErrorAfterTick(QStringLiteral("modFileUtils.WriteExcelFile"), e.Description());
    }
}

void ReportQualTest(const QStringList& row, const QStringList& header) {
    const QString path = row.value(0);
    QString why;
    if (!AppendWithHeader(path, header.mid(1).join('\t'), EachFollowedBy(row.mid(1), QStringLiteral("\t")),
                          why))
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modFileUtils.ReportQualTest"),
                              why + ": " + path);
}

}  // namespace modFileUtils
