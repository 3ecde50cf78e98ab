#pragma once
// One INI-style file held in memory, with no disk access: the profile layer keeps
// one per file in its cache, and the fuzz target feeds it bytes directly.
// Reading sees the first section of a name and the first key of a name in it;
// lines without "=", comments (";") and lines before the first section are kept
// on rewrite but never read.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Profile {

// Case-insensitive hashing and comparison of section and key names, so lookups
// need no lower-cased copy of the caller's text.
struct NoCaseHash {
    size_t operator()(const QString& s) const noexcept;
};
struct NoCaseEqual {
    bool operator()(const QString& a, const QString& b) const noexcept;
};

// One key to write.
struct Entry {
    QString section, key, value;
};

class Document {
  public:
    // Windows-1252 bytes; lines end in CR LF, LF or CR.
    static Document Parse(const QByteArray& bytes);

    // The value as the reader gives it (blanks trimmed, one pair of surrounding
    // double quotes removed), or nullptr when the section or key is missing.
    const QString* Find(const QString& section, const QString& key) const;
    QStringList SectionNames() const;
    QStringList KeyNames(const QString& section) const;

    // The whole file after the edit (Windows-1252, CR LF), or nothing when the
    // edit would change nothing. Names are found trimmed; a key line keeps its name
    // as spelt (the file's, or the caller's for a new key) without leading blanks, so
    // blanks behind a name stay. Line breaks in the texts become blanks so that a
    // value cannot add lines of its own.
    std::optional<QByteArray> WithValue(const QString& section, const QString& key,
                                        const QString& value) const;
    // The same for several keys, in order, with one pass over the file.
    std::optional<QByteArray> WithValues(const std::vector<Entry>& entries) const;
    // The same by WithValue, one edit after the other (what WithValues must give).
    std::optional<QByteArray> WithValuesOneByOne(const std::vector<Entry>& entries) const;
    // Removes the key from every section of that name.
    std::optional<QByteArray> WithoutKey(const QString& section, const QString& key) const;
    // Removes every section of that name with all its lines.
    std::optional<QByteArray> WithoutSection(const QString& section) const;

  private:
    struct Key {
        QString name;   // as spelled in the file
        QString value;  // as read
        int line;
    };
    struct Section {
        QString name;
        int lastUsed;  // last non-blank line of the section (its header when there is none)
        std::vector<Key> keys;
        std::unordered_map<QString, int, NoCaseHash, NoCaseEqual> index;  // first key of each name
    };
    struct Span {
        qsizetype start, length;  // in text_, without the line end
    };

    QStringView Line(int i) const { return QStringView(text_).mid(lines_[i].start, lines_[i].length); }
    std::vector<QStringView> AllLines() const;
    const Section* FindSection(const QString& name) const;

    QString text_;
    std::vector<Span> lines_;
    std::vector<Section> sections_;
    std::unordered_map<QString, int, NoCaseHash, NoCaseEqual> sectionIndex_;  // first section of each name
};

}  // namespace Profile
