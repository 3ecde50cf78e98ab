#include "platform/profile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unordered_map>

#include "platform/profile_document.h"
#include "platform/text_file.h"

namespace Profile {

namespace {

// What tells us that a file changed behind our back: a rename over it changes
// the inode, an edit in place the size or the modification time.
struct Stamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp&) const = default;
};

bool StatFile(const QByteArray& nativePath, Stamp& stamp) {
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp.size = st.st_size;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
    return true;
}

struct CachedFile {
    QByteArray nativePath;
    Stamp stamp;
    Document doc;
};

struct Cache {
    std::unordered_map<QString, CachedFile> files;  // by absolute path
    // The last absolute path asked for and its cleaned form: callers read many
    // keys of one file in a row.
    QString lastAsked, lastAbsolute;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

QString AbsolutePath(const QString& file) {
    Cache& c = TheCache();
    if (file == c.lastAsked) return c.lastAbsolute;
    const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    if (QDir::isAbsolutePath(file)) {  // a relative name depends on the working folder
        c.lastAsked = file;
        c.lastAbsolute = absolute;
    }
    return absolute;
}

enum class Load { Parsed, Missing, Unreadable };

// Files read in one session are few; the bound keeps a long session's plot reading in check.
constexpr size_t kMaxCachedFiles = 32;

CachedFile& Remember(const QString& absolute, CachedFile entry) {
    auto& files = TheCache().files;
    if (files.size() >= kMaxCachedFiles && !files.count(absolute)) files.erase(files.begin());
    return files.insert_or_assign(absolute, std::move(entry)).first->second;
}

// The parsed file, read again when it changed on disk.
Load LoadFile(const QString& absolute, const Document*& doc) {
    auto& files = TheCache().files;
    const auto it = files.find(absolute);
    const bool cached = it != files.end();
    const QByteArray native = cached ? it->second.nativePath : QFile::encodeName(absolute);
    Stamp stamp;
    const bool found = StatFile(native, stamp);
    if (found && cached && it->second.stamp == stamp) {
        doc = &it->second.doc;
        return Load::Parsed;
    }
    if (cached) files.erase(it);
    if (!found) return QFileInfo::exists(absolute) ? Load::Unreadable : Load::Missing;
    // Stamp taken before reading: a change during the read shows at the next call.
    QFile file;
    if (!TextFile::OpenChecked(file, absolute, TextFile::Use::Read)) return Load::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return Load::Unreadable;
    doc = &Remember(absolute, {native, stamp, Document::Parse(bytes)}).doc;
    return Load::Parsed;
}

const Document* Parsed(const QString& file) {
    const Document* doc = nullptr;
    return LoadFile(AbsolutePath(file), doc) == Load::Parsed ? doc : nullptr;
}

// Applies an edit to the file (an empty file when missing) and rewrites it whole.
template <typename Edit>
bool EditFile(const QString& file, QString* why, Edit edit) {
    const QString absolute = AbsolutePath(file);
    const QString refusal = TextFile::Refusal(absolute, TextFile::Use::Write);
    if (!refusal.isEmpty()) {
        if (why) *why = refusal;
        return false;
    }
    const Document* doc = nullptr;
    const Load load = LoadFile(absolute, doc);
    if (load == Load::Unreadable) {  // never overwrite what we could not read
        if (why) *why = QStringLiteral("it cannot be read");
        return false;
    }
    const Document empty;
    const std::optional<QByteArray> bytes = edit(load == Load::Parsed ? *doc : empty);
    if (!bytes) return true;
    TheCache().files.erase(absolute);
    if (!TextFile::RewriteBytes(absolute, *bytes, why)) return false;
    CachedFile entry{QFile::encodeName(absolute), {}, Document::Parse(*bytes)};
    if (StatFile(entry.nativePath, entry.stamp)) Remember(absolute, std::move(entry));
    return true;
}

}  // namespace

namespace {

QString Value(const Document* doc, const QString& section, const QString& key, const QString& defaultValue,
              int bufferSize) {
    const int maxLength = qMax(bufferSize - 1, 0);
    const std::optional<QStringView> value = doc ? doc->Find(section, key) : std::nullopt;
    if (!value) {
        // Trailing blanks of the default are dropped, as the Windows reader does.
        qsizetype end = defaultValue.size();
        while (end > 0 && defaultValue[end - 1] == ' ') --end;
        return defaultValue.left(qMin<qsizetype>(end, maxLength));
    }
    return value->left(maxLength).toString();
}

}  // namespace

QString GetString(const QString& file, const QString& section, const QString& key,
                  const QString& defaultValue, int bufferSize) {
    return Value(Parsed(file), section, key, defaultValue, bufferSize);
}

QStringList GetStrings(const QString& file, const QString& section, const QStringList& keys, int bufferSize) {
    const Document* doc = Parsed(file);
    QStringList values;
    values.reserve(keys.size());
    for (const QString& key : keys) values.append(Value(doc, section, key, QString(), bufferSize));
    return values;
}

bool WriteString(const QString& file, const QString& section, const QString& key, const QString& value,
                 QString* why) {
    return WriteStrings(file, {{section, key, value}}, why);
}

bool WriteStrings(const QString& file, const std::vector<Entry>& entries, QString* why) {
    for (const Entry& e : entries) {
        if (e.section.trimmed().isEmpty() || e.key.trimmed().isEmpty()) {
            if (why) *why = QStringLiteral("a section or key without a name");
            return false;
        }
    }
    return EditFile(file, why, [&](const Document& d) { return d.WithValues(entries); });
}

bool DeleteKey(const QString& file, const QString& section, const QString& key, QString* why) {
    return EditFile(file, why, [&](const Document& d) { return d.WithoutKey(section, key); });
}

bool DeleteSection(const QString& file, const QString& section, QString* why) {
    return EditFile(file, why, [&](const Document& d) { return d.WithoutSection(section); });
}

QStringList SectionNames(const QString& file) {
    const Document* doc = Parsed(file);
    return doc ? doc->SectionNames() : QStringList();
}

QStringList KeyNames(const QString& file, const QString& section) {
    const Document* doc = Parsed(file);
    return doc ? doc->KeyNames(section) : QStringList();
}

void ClearCache() { TheCache().files.clear(); }

}  // namespace Profile
