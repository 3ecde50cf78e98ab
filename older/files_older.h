#pragma once
// What only the older program's files have.
#include <QStringList>

namespace modFileUtils {

// Appends one line to the qualification report row[0]: row[1..count], each followed by a
// tab; a new report first gets its fixed header line. A failure is reported and the
// procedure returns.
void ReportQualTest(QStringList& row, short count);

}  // namespace modFileUtils
