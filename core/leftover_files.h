#pragma once
// The program's own temporary files that a rewrite cut short leaves behind: a file rewritten
// whole is written to "<name>.XXXXXX" beside it and renamed over it, so a program killed in
// between leaves that complete temporary file, which nothing else ever removes.
#include <QString>
#include <QStringList>

namespace modFileUtils {

// Removes, from the data root and from those of its folders where the program rewrites files
// of its own, each regular file (no link, folder, FIFO or device) named "<name>.<6 letters or
// digits, of mixed case and no capitalised word>" where <name> is one of those files;
// nothing else. Each removal is noted in the
// error log. Called at start, before anything writes. The removed files, relative to the root.
QStringList RemoveLeftoverTempFiles(const QString& root);

}  // namespace modFileUtils
