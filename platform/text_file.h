#pragma once
// Text files as the instrument has always written them: Windows-1252, CR LF.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

class ReplacingFile;

namespace TextFile {

// What the program may do with the entry at a path. It reads a regular file, itself
// or through a link; it writes (rewrites whole or appends) only where there is
// nothing yet or a regular file that is no link. So a link is never written
// through, a FIFO, device or folder is never replaced, and nothing opened blocks.
enum class Use { Read, Write };
// Why the path may not be used so ("it is a link", ...), or "" when it may.
QString Refusal(const QString& path, Use use);
// Opens the file for reading, or for appending (created when missing), after that
// check; the opened file is checked again, so nothing put there meanwhile is used.
// False with the reason in why otherwise.
bool OpenChecked(QFile& file, const QString& path, Use use, QString* why = nullptr);

QByteArray EncodeCp1252(const QString& text);  // characters outside the code page become '?'
QString DecodeCp1252(const QByteArray& bytes);

// Each of these gives the reason of a failure in why, when asked.

// Appends each line with CR LF, opening and closing the file (created when missing).
// A write that fails part-way is cut off again, so the file ends as it was.
bool AppendLines(const QString& path, const QStringList& lines, QString* why = nullptr);
inline bool AppendLine(const QString& path, const QString& line, QString* why = nullptr) {
    return AppendLines(path, {line}, why);
}

// Replaces the whole file atomically (platform/replacing_file.h): written to a temporary
// file beside it and renamed over the old one, so a failure leaves the old file as it was.
bool RewriteLines(const QString& path, const QStringList& lines, QString* why = nullptr);
bool RewriteBytes(const QString& path, const QByteArray& bytes, QString* why = nullptr);
// Renames the written temporary file over its target only when all size bytes reached
// it; otherwise drops it, so the old file stays. A write cut short by a full disk or a
// file-size limit sets no error of its own: this is the one check that sees it. The
// reason given is errno's, so a caller clears errno before its writes.
bool CommitComplete(ReplacingFile& file, qint64 size, QString* why = nullptr);

// Why a write to the file failed: the text of errno as the failed write left it, else
// the file's own error text. Callers clear errno before their writes.
QString WriteError(const QFileDevice& file);

// The whole file as text, or false when it cannot be read.
bool ReadText(const QString& path, QString& text, QString* why = nullptr);
// The whole file as lines (CR LF or LF), or false when it cannot be read.
bool ReadLines(const QString& path, QStringList& lines, QString* why = nullptr);

// The read-only attribute: set, every write permission of the file is taken away;
// cleared, its owner may write it again. The read and execute permissions stay, the
// set-id and sticky bits go. False when the file cannot be changed so.
bool SetReadOnly(const QString& path, bool readOnly);

// The existing entry of dir whose name equals name without regard to case
// (full path), or dir + "/" + name when there is none.
QString FindNoCase(const QString& dir, const QString& name);
// Files of dir whose names match the wildcard pattern ("*", "?") without regard
// to case, sorted by name; full paths.
QStringList ListNoCase(const QString& dir, const QString& pattern);

// Test seams: while set, the rename of RewriteLines/RewriteBytes fails; with a count,
// it fails only after that many more rewrites have gone through.
void SetFailRenameForTests(bool fail);
void SetFailRenameAfterForTests(int rewrites);

}  // namespace TextFile
