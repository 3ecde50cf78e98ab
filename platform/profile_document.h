#pragma once
// One INI-style file held in memory, with no disk access: the profile layer keeps
// one per file in its cache, and the fuzz target feeds it bytes directly.
// Reading sees the first section of a name and the first key of a name in it;
// lines without "=", comments (";") and lines before the first section are kept
// on rewrite but never read.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace Profile {

// One key to write.
struct Entry {
    QString section, key, value;
};

class Document {
  public:
    // Windows-1252 bytes; lines end in CR LF, LF or CR.
    static Document Parse(const QByteArray& bytes);

    // The value as the reader gives it (blanks trimmed, one pair of surrounding
    // double quotes removed), or nothing when the section or key is missing.
    std::optional<QStringView> Find(const QString& section, const QString& key) const;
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
    struct Span {
        qsizetype start, length;  // in text_, without the line end
    };
    struct Key {
        Span name;   // as spelled in the file
        Span value;  // as read
        int line;
    };
    struct Section {
        Span name;
        int lastUsed;            // last non-blank line of the section (its header when there is none)
        int firstKey, keyCount;  // its keys in keys_, in file order
    };
    // The first section of each name (section -1, at: its place in sections_) and the
    // first key of each name in its section (section: its section's place, at: its place
    // in keys_), by the hash of the case-folded name: an open-addressing table, at least
    // half of it empty slots (at -1).
    struct Named {
        int section;
        int at;
        size_t hash;
    };
    QStringView Text(Span s) const { return QStringView(text_.constData() + s.start, s.length); }
    QStringView Line(int i) const { return Text(lines_[i]); }
    std::vector<QStringView> AllLines() const;
    // The slot of names_ that holds the name in the section, or the empty one where it goes.
    size_t Slot(int section, size_t hash, QStringView name) const;
    // The place of the first section, or key of the section, of that name; -1 when none.
    int FindNamed(int section, QStringView name) const;
    const Section* FindSection(QStringView name) const;
    const Key* FindKey(const Section& section, QStringView name) const;

    QString text_;
    std::vector<Span> lines_;
    std::vector<Section> sections_;
    std::vector<Key> keys_;
    std::vector<Named> names_;
};

}  // namespace Profile
