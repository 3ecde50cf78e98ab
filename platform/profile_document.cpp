#include "platform/profile_document.h"

#include <algorithm>

#include "platform/text_file.h"

namespace Profile {

namespace {

bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

QStringView Trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// A name as the caller gave it, trimmed; shares the caller's text when nothing was cut.
QString TrimmedName(const QString& s) {
    const QStringView t = Trimmed(s);
    return t.size() == s.size() ? s : t.toString();
}

// A key's name as a line gives it: leading blanks cut, the blanks behind it kept, as the
// Windows profile calls keep them ("Date/Time " stays so in the file).
QString WrittenName(QStringView s) {
    qsizetype b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return s.mid(b).toString();
}

// Line breaks in a written text would start lines of their own.
QString OneLine(QString s) {
    s.replace('\r', ' ');
    s.replace('\n', ' ');
    return s;
}

char16_t Fold(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    return c.toCaseFolded().unicode();
}

bool SameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

enum class LineKind { Other, Section, Key };

// What one line of the file is; name and value are trimmed.
LineKind Classify(QStringView line, QStringView& name, QStringView& value) {
    const QStringView t = Trimmed(line);
    if (t.isEmpty() || t[0] == ';') return LineKind::Other;
    if (t[0] == '[') {
        const qsizetype close = t.lastIndexOf(']');
        if (close > 0) {
            name = Trimmed(t.mid(1, close - 1));
            return LineKind::Section;
        }
    }
    const qsizetype eq = t.indexOf('=');
    if (eq < 0) return LineKind::Other;
    name = Trimmed(t.first(eq));
    value = Trimmed(t.mid(eq + 1));
    return LineKind::Key;
}

QStringView WithoutQuotes(QStringView v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.mid(1, v.size() - 2);
    return v;
}

QByteArray Joined(const std::vector<QStringView>& lines) {
    qsizetype size = 0;
    for (QStringView l : lines) size += l.size() + 2;
    QString text;
    text.reserve(size);
    for (QStringView l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    return TextFile::EncodeCp1252(text);
}

}  // namespace

size_t NoCaseHash::operator()(const QString& s) const noexcept {
    size_t h = 14695981039346656037ull;
    for (QChar c : s) h = (h ^ Fold(c)) * 1099511628211ull;
    return h;
}

bool NoCaseEqual::operator()(const QString& a, const QString& b) const noexcept { return SameName(a, b); }

Document Document::Parse(const QByteArray& bytes) {
    Document d;
    d.text_ = TextFile::DecodeCp1252(bytes);
    // Lines end in CR LF, LF or a lone CR, as the Windows reader takes them.
    const QChar* text = d.text_.constData();
    const qsizetype size = d.text_.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c != '\n' && c != '\r') continue;
        d.lines_.push_back({start, i - start});
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < size) d.lines_.push_back({start, size - start});

    Section* current = nullptr;
    for (int i = 0; i < int(d.lines_.size()); ++i) {
        QStringView name, value;
        const QStringView line = d.Line(i);
        switch (Classify(line, name, value)) {
            case LineKind::Section:
                d.sections_.push_back({name.toString(), i, {}, {}});
                current = &d.sections_.back();
                d.sectionIndex_.try_emplace(current->name, int(d.sections_.size()) - 1);
                continue;
            case LineKind::Key:
                if (current) {
                    current->keys.push_back({name.toString(), WithoutQuotes(value).toString(), i});
                    current->index.try_emplace(current->keys.back().name, int(current->keys.size()) - 1);
                }
                break;
            case LineKind::Other:
                break;
        }
        if (current && !Trimmed(line).isEmpty()) current->lastUsed = i;
    }
    return d;
}

const Document::Section* Document::FindSection(const QString& name) const {
    const auto it = sectionIndex_.find(TrimmedName(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const QString* Document::Find(const QString& section, const QString& key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    const auto it = s->index.find(TrimmedName(key));
    return it == s->index.end() ? nullptr : &s->keys[it->second].value;
}

QStringList Document::SectionNames() const {
    QStringList names;
    for (const Section& s : sections_) {
        if (&sections_[sectionIndex_.at(s.name)] == &s) names.append(s.name);
    }
    return names;
}

QStringList Document::KeyNames(const QString& section) const {
    QStringList names;
    if (const Section* s = FindSection(section)) {
        for (const Key& k : s->keys) {
            if (&s->keys[s->index.at(k.name)] == &k) names.append(k.name);
        }
    }
    return names;
}

std::vector<QStringView> Document::AllLines() const {
    std::vector<QStringView> lines;
    lines.reserve(lines_.size() + 2);
    for (int i = 0; i < int(lines_.size()); ++i) lines.push_back(Line(i));
    return lines;
}

std::optional<QByteArray> Document::WithValue(const QString& section, const QString& key,
                                              const QString& value) const {
    const QString sectionName = TrimmedName(OneLine(section));
    const QString keyName = TrimmedName(OneLine(key));
    const QString text = OneLine(value);
    std::vector<QStringView> lines = AllLines();
    QString keyLine, header;
    if (const Section* s = FindSection(sectionName)) {
        const auto it = s->index.find(keyName);
        if (it != s->index.end()) {
            const size_t at = size_t(s->keys[it->second].line);
            const QStringView old = lines[at];
            keyLine = WrittenName(old.first(old.indexOf('='))) + '=' + text;
            if (lines[at] == keyLine) return std::nullopt;
            lines[at] = keyLine;
        } else {
            keyLine = WrittenName(OneLine(key)) + '=' + text;
            lines.insert(lines.begin() + s->lastUsed + 1, keyLine);
        }
    } else {
        header = '[' + sectionName + ']';
        keyLine = WrittenName(OneLine(key)) + '=' + text;
        lines.push_back(header);
        lines.push_back(keyLine);
    }
    return Joined(lines);
}

std::optional<QByteArray> Document::WithValuesOneByOne(const std::vector<Entry>& entries) const {
    // Each edit on the file as the one before left it, so a key appended to a new
    // section finds that section.
    std::optional<QByteArray> bytes;
    Document edited;
    const Document* current = this;
    for (const Entry& e : entries) {
        std::optional<QByteArray> next = current->WithValue(e.section, e.key, e.value);
        if (!next) continue;
        bytes = std::move(next);
        edited = Parse(*bytes);
        current = &edited;
    }
    return bytes;
}

std::optional<QByteArray> Document::WithValues(const std::vector<Entry>& entries) const {
    // The edits of WithValue one after the other, in one pass over the lines: a key
    // found is replaced where it stands; new keys go, in order, after the last used line
    // of their section; new sections, with their keys, go to the end (a header always
    // reads back as its name). Keys whose lines would not read back as the same key take
    // the edits one by one instead.
    struct NewKeys {
        QString section;  // for a new section: its name
        std::vector<QString> lines;
    };
    std::vector<QString> replaced(lines_.size());
    std::vector<bool> isReplaced(lines_.size(), false);
    std::unordered_map<int, NewKeys> afterLine;  // by the section's last used line
    std::vector<NewKeys> newSections;
    bool changed = false;
    const auto readsBack = [](const QString& line, LineKind kind, const QString& name) {
        QStringView n, v;
        return Classify(line, n, v) == kind && SameName(n, name);
    };
    // The key's line, with the name as the old line spells it; false when it would not
    // read back as that key.
    const auto keyLine = [&](QStringView old, const QString& keyName, const QString& text, QString& line) {
        line = WrittenName(old.first(old.indexOf('='))) + '=' + text;
        return readsBack(line, LineKind::Key, keyName);
    };
    // The key's line among the new ones, replaced, or a new line.
    const auto addKey = [&](NewKeys& keys, const QString& keyName, const QString& key, const QString& text) {
        for (QString& line : keys.lines) {
            QStringView n, v;
            Classify(line, n, v);
            if (SameName(n, keyName)) return keyLine(QString(line), keyName, text, line);
        }
        const QString line = WrittenName(OneLine(key)) + '=' + text;
        if (!readsBack(line, LineKind::Key, keyName)) return false;
        keys.lines.push_back(line);
        return true;
    };
    for (const Entry& e : entries) {
        const QString sectionName = TrimmedName(OneLine(e.section));
        const QString keyName = TrimmedName(OneLine(e.key));
        const QString text = OneLine(e.value);
        if (const Section* s = FindSection(sectionName)) {
            const auto it = s->index.find(keyName);
            if (it != s->index.end()) {
                const size_t at = size_t(s->keys[it->second].line);
                const QStringView old = isReplaced[at] ? QStringView(replaced[at]) : Line(int(at));
                QString line;
                if (!keyLine(old, keyName, text, line)) return WithValuesOneByOne(entries);
                if (old == line) continue;
                replaced[at] = line;
                isReplaced[at] = true;
            } else if (!addKey(afterLine[s->lastUsed], keyName, e.key, text)) {
                return WithValuesOneByOne(entries);
            }
        } else {
            auto it = std::find_if(newSections.begin(), newSections.end(),
                                   [&](const NewKeys& n) { return SameName(n.section, sectionName); });
            if (it == newSections.end()) it = newSections.insert(newSections.end(), {sectionName, {}});
            if (!addKey(*it, keyName, e.key, text)) return WithValuesOneByOne(entries);
        }
        changed = true;
    }
    if (!changed) return std::nullopt;

    std::vector<QStringView> lines;
    lines.reserve(lines_.size() + entries.size() * 2);
    for (int i = 0; i < int(lines_.size()); ++i) {
        lines.push_back(isReplaced[size_t(i)] ? QStringView(replaced[size_t(i)]) : Line(i));
        const auto added = afterLine.find(i);
        if (added != afterLine.end())
            for (const QString& line : added->second.lines) lines.push_back(line);
    }
    std::vector<QString> headers;
    headers.reserve(newSections.size());
    for (const NewKeys& n : newSections) {
        headers.push_back('[' + n.section + ']');
        lines.push_back(headers.back());
        for (const QString& line : n.lines) lines.push_back(line);
    }
    return Joined(lines);
}

std::optional<QByteArray> Document::WithoutKey(const QString& section, const QString& key) const {
    const QString sectionName = TrimmedName(section);
    const QString keyName = TrimmedName(key);
    std::vector<QStringView> kept;
    kept.reserve(lines_.size());
    bool inSection = false;
    for (int i = 0; i < int(lines_.size()); ++i) {
        QStringView name, value;
        const LineKind kind = Classify(Line(i), name, value);
        if (kind == LineKind::Section) inSection = SameName(name, sectionName);
        if (!(inSection && kind == LineKind::Key && SameName(name, keyName))) kept.push_back(Line(i));
    }
    if (kept.size() == lines_.size()) return std::nullopt;
    return Joined(kept);
}

std::optional<QByteArray> Document::WithoutSection(const QString& section) const {
    const QString sectionName = TrimmedName(section);
    std::vector<QStringView> kept;
    kept.reserve(lines_.size());
    bool inSection = false;
    for (int i = 0; i < int(lines_.size()); ++i) {
        QStringView name, value;
        if (Classify(Line(i), name, value) == LineKind::Section) inSection = SameName(name, sectionName);
        if (!inSection) kept.push_back(Line(i));
    }
    if (kept.size() == lines_.size()) return std::nullopt;
    return Joined(kept);
}

}  // namespace Profile
