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
    const QChar* b = s.begin();
    const QChar* e = s.end();
    while (b < e && IsBlank(*b)) ++b;
    while (e > b && IsBlank(e[-1])) --e;
    return QStringView(b, e);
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

// A hash that names equal without regard to case share.
size_t NoCaseHash(QStringView s) {
    size_t h = 14695981039346656037ull;
    for (QChar c : s) h = (h ^ Fold(c)) * 1099511628211ull;
    return h;
}

enum class LineKind { Other, Section, Key };

// What one line of the file is, trimmed; name and value are trimmed.
LineKind ClassifyTrimmed(QStringView t, QStringView& name, QStringView& value) {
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

// The same for a line as it stands.
LineKind Classify(QStringView line, QStringView& name, QStringView& value) {
    return ClassifyTrimmed(Trimmed(line), name, value);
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

Document Document::Parse(const QByteArray& bytes) {
    Document d;
    d.text_ = TextFile::DecodeCp1252(bytes);
    // Lines end in CR LF, LF or a lone CR, as the Windows reader takes them.
    const QStringView all(d.text_);
    const QChar* text = d.text_.constData();
    const qsizetype size = d.text_.size();
    d.lines_.reserve(size_t(bytes.count('\n')) + 1);
    qsizetype start = 0, lf = -1;  // lf: the next LF, or size when there is none
    while (start < size) {
        if (lf < start) {
            lf = all.indexOf(u'\n', start);
            if (lf < 0) lf = size;
        }
        const qsizetype cr = all.sliced(start, lf - start).indexOf(u'\r');
        const qsizetype end = cr < 0 ? lf : start + cr;
        d.lines_.push_back({start, end - start});
        start = end + 1 < size && end + 1 == lf ? end + 2 : end + 1;  // CR LF is one line end
    }

    // Names and values stay where they are in the text.
    const auto span = [&](QStringView v) {
        return v.isEmpty() ? Span{0, 0} : Span{v.data() - text, v.size()};
    };
    d.keys_.reserve(d.lines_.size());
    for (int i = 0; i < int(d.lines_.size()); ++i) {
        QStringView name, value;
        const QStringView line = Trimmed(d.Line(i));
        switch (ClassifyTrimmed(line, name, value)) {
            case LineKind::Section:
                d.sections_.push_back({span(name), i, int(d.keys_.size()), 0});
                continue;
            case LineKind::Key:
                if (!d.sections_.empty()) {
                    d.keys_.push_back({span(name), span(WithoutQuotes(value)), i});
                    ++d.sections_.back().keyCount;
                }
                break;
            case LineKind::Other:
                break;
        }
        if (!d.sections_.empty() && !line.isEmpty()) d.sections_.back().lastUsed = i;
    }

    size_t tableSize = 1;
    while (tableSize < 2 * (d.sections_.size() + d.keys_.size())) tableSize *= 2;
    d.names_.assign(tableSize, {0, -1, 0});
    const auto add = [&](int section, Span name, int at) {
        const size_t hash = NoCaseHash(d.Text(name));
        Named& slot = d.names_[d.Slot(section, hash, d.Text(name))];
        if (slot.at < 0) slot = {section, at, hash};  // else a name before it is the first
    };
    for (int s = 0; s < int(d.sections_.size()); ++s) {
        const Section& section = d.sections_[size_t(s)];
        add(-1, section.name, s);
        for (int k = section.firstKey; k < section.firstKey + section.keyCount; ++k)
            add(s, d.keys_[size_t(k)].name, k);
    }
    return d;
}

size_t Document::Slot(int section, size_t hash, QStringView name) const {
    const size_t mask = names_.size() - 1;
    for (size_t i = (hash + size_t(section + 1) * 0x9E3779B97F4A7C15ull) & mask;; i = (i + 1) & mask) {
        const Named& slot = names_[i];
        if (slot.at < 0) return i;
        if (slot.section == section && slot.hash == hash &&
            SameName(Text(section < 0 ? sections_[size_t(slot.at)].name : keys_[size_t(slot.at)].name), name))
            return i;
    }
}

int Document::FindNamed(int section, QStringView name) const {
    if (names_.empty()) return -1;  // a document made empty, not parsed
    return names_[Slot(section, NoCaseHash(name), name)].at;
}

const Document::Section* Document::FindSection(QStringView name) const {
    const int at = FindNamed(-1, Trimmed(name));
    return at < 0 ? nullptr : &sections_[size_t(at)];
}

const Document::Key* Document::FindKey(const Section& section, QStringView name) const {
    const int at = FindNamed(int(&section - sections_.data()), Trimmed(name));
    return at < 0 ? nullptr : &keys_[size_t(at)];
}

std::optional<QStringView> Document::Find(const QString& section, const QString& key) const {
    const Section* s = FindSection(section);
    const Key* k = s ? FindKey(*s, key) : nullptr;
    if (!k) return std::nullopt;
    return Text(k->value);
}

QStringList Document::SectionNames() const {
    QStringList names;
    for (const Section& s : sections_) {
        if (FindSection(Text(s.name)) == &s) names.append(Text(s.name).toString());
    }
    return names;
}

QStringList Document::KeyNames(const QString& section) const {
    QStringList names;
    if (const Section* s = FindSection(section)) {
        for (int k = s->firstKey; k < s->firstKey + s->keyCount; ++k) {
            const Key& key = keys_[size_t(k)];
            if (FindKey(*s, Text(key.name)) == &key) names.append(Text(key.name).toString());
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
        if (const Key* k = FindKey(*s, keyName)) {
            const size_t at = size_t(k->line);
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
        QString section;                    // for a new section: its name
        std::vector<QString> names, lines;  // the name each line reads back as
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
        for (size_t i = 0; i < keys.lines.size(); ++i) {
            QString& line = keys.lines[i];
            if (SameName(keys.names[i], keyName)) return keyLine(QString(line), keyName, text, line);
        }
        const QString line = WrittenName(OneLine(key)) + '=' + text;
        if (!readsBack(line, LineKind::Key, keyName)) return false;
        keys.names.push_back(keyName);
        keys.lines.push_back(line);
        return true;
    };
    for (const Entry& e : entries) {
        const QString sectionName = TrimmedName(OneLine(e.section));
        const QString keyName = TrimmedName(OneLine(e.key));
        const QString text = OneLine(e.value);
        if (const Section* s = FindSection(sectionName)) {
            if (const Key* k = FindKey(*s, keyName)) {
                const size_t at = size_t(k->line);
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
            if (it == newSections.end()) it = newSections.insert(newSections.end(), {sectionName, {}, {}});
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
