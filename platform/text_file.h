#pragma once
// Text files as the instrument has always written them: Windows-1252, CR LF.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextFile {

QByteArray EncodeCp1252(const QString& text);  // characters outside the code page become '?'
QString DecodeCp1252(const QByteArray& bytes);

// Appends each line with CR LF, opening and closing the file (created when missing).
bool AppendLines(const QString& path, const QStringList& lines);
inline bool AppendLine(const QString& path, const QString& line) { return AppendLines(path, {line}); }

// Replaces the whole file atomically: written to a temporary file beside it and
// renamed over the old one, so a failure leaves the old file as it was.
bool RewriteLines(const QString& path, const QStringList& lines);
bool RewriteBytes(const QString& path, const QByteArray& bytes);

// The whole file as lines (CR LF or LF), or false when it cannot be read.
bool ReadLines(const QString& path, QStringList& lines);

// The existing entry of dir whose name equals name without regard to case
// (full path), or dir + "/" + name when there is none.
QString FindNoCase(const QString& dir, const QString& name);
// Files of dir whose names match the wildcard pattern ("*", "?") without regard
// to case, sorted by name; full paths.
QStringList ListNoCase(const QString& dir, const QString& pattern);

// Test seam: when set, the rename of RewriteLines/RewriteBytes fails.
void SetFailRenameForTests(bool fail);

}  // namespace TextFile
