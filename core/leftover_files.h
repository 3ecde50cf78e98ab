#pragma once
// The program's own temporary files that a rewrite cut short leaves behind: a file rewritten
// whole is written to "<name>.orvalis-partial-XXXXXX" beside it and renamed over it
// (platform/partial_file_name.h), so a program killed in between leaves that temporary
// file, which nothing else ever removes. No other writer makes such a name.
#include <QString>
#include <QStringList>

namespace modFileUtils {

// Removes, from the data root and from those of its folders where the program rewrites files
// of its own (the baseline folders among them, where a baseline is written under its partial
// name until its last point is saved), each regular file (no link, folder, FIFO or device) named
// "<name>.orvalis-partial-<6 letters or digits>" where <name> is one of those files; nothing
// else, so an operator's copy of any other name stays. Each removal is noted in the error
// log where there is one (start-up goes on without). Called at start, before anything
// writes. The removed files, relative to the root.
QStringList RemoveLeftoverTempFiles(const QString& root);

}  // namespace modFileUtils
