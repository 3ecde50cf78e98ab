#pragma once
// The spreadsheet rows of the saved results: one line a result appended to <name>.xls
// (tab-separated) and to <name>.csv ("|"-separated), each file starting with a header
// line of the units in use when it is new. The station file "xlsColCode.txt" may add
// one column, split off the sample ID. Also the tab-separated qualification report.
#include <QString>
#include <QStringList>
#include <vector>

namespace modFileUtils {

// The first line of <common data>/xlsColCode.txt: the extra column's title and the
// marker before its value in the sample ID. Empty when the file is missing or empty;
// a file there that cannot be read throws. The older program has no extra column and
// reads no such file.
QString ReadXlsColCode();

// The files a spreadsheet row goes to, each with its separator: <name>.xls with tabs
// and, in Orvalis_MC, <name>.csv with "|".
struct SpreadsheetFile {
    QString path, separator;
};
std::vector<SpreadsheetFile> SpreadsheetFiles(const QString& xls);
// Every field followed by the separator, the last one too.
QString EachFollowedBy(const QStringList& fields, const QString& separator);
// One row of cells as the file holds it: in Orvalis_MC every cell followed by the
// separator, the last one too; in the older program the separator only between cells.
QString SpreadsheetRow(const QStringList& fields, const QString& separator);

// Splits the sample ID at the extra column's title into the ID before it and the value
// after it. Without a title nothing is split (idPart and extra empty); a sample ID
// without the title keeps it whole as the ID, with an empty extra value.
void SplitSampleId(const QString& sampleId, QString& idPart, QString& title, QString& extra);

// row[0] the spreadsheet path (<folder><name>.xls), row[1..] the cells: 10, or 11 with
// the extra column. Appends the row, followed by the date and time and, when there is one, a
// note on the result (its cells stay numbers), to each spreadsheet file in turn and copies each
// to the remote stores. A file that cannot be written is reported (the failures of one row in
// one message) and the others are written all the same; nothing already in any file is lost.
void WriteExcelFile(const QStringList& row, short testNumber, const QString& note = QString());

// row[0] the report path, row[1..] the values; header[1..] the titles, written first
// when the report is new.
void ReportQualTest(const QStringList& row, const QStringList& header);

}  // namespace modFileUtils
