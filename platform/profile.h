#pragma once
// INI-style files with the private-profile semantics the program relies on:
// sections and keys match without regard to case, blanks around names and values
// are trimmed, a missing file or key gives the default, writing a key updates it
// in place or appends it to its section, a new section is appended at the end,
// a value read is cut to the caller's buffer length (bufferSize - 1 characters).
// Files are Windows-1252 with CR LF; LF alone is accepted on reading.
// A file is parsed once and kept until it changes on disk or is written here.
#include <QString>
#include <QStringList>

#include "platform/profile_document.h"

namespace Profile {

// The value of key in section, or defaultValue; cut to bufferSize - 1 characters.
QString GetString(const QString& file, const QString& section, const QString& key,
                  const QString& defaultValue = QString(), int bufferSize = 256);

// The values of several keys of one section, each as GetString gives it with no default,
// all from one version of the file.
QStringList GetStrings(const QString& file, const QString& section, const QStringList& keys,
                       int bufferSize = 256);

// Writes (creates or updates) the key. Returns false when the file cannot be written,
// with the reason in why when asked; the file is then as it was. A path that holds
// a link, FIFO, device or folder is never written (platform/text_file.h).
bool WriteString(const QString& file, const QString& section, const QString& key, const QString& value,
                 QString* why = nullptr);
// Writes every entry, in order, with one rewrite of the file: all or nothing.
bool WriteStrings(const QString& file, const std::vector<Entry>& entries, QString* why = nullptr);

bool DeleteKey(const QString& file, const QString& section, const QString& key, QString* why = nullptr);
bool DeleteSection(const QString& file, const QString& section, QString* why = nullptr);

// Names in file order ("" lists for a missing file or section).
QStringList SectionNames(const QString& file);
QStringList KeyNames(const QString& file, const QString& section);

// Drops every cached parse (tests that change files behind the layer's back in the same second).
void ClearCache();

}  // namespace Profile
