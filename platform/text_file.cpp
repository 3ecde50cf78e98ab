#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace TextFile {

namespace {

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined map
// to the C1 control of the same value, as Windows does, so any byte string
// survives a decode and encode unchanged.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char EncodeChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

bool gFailRename = false;

QString Joined(const QString& dir, const QString& name) {
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

// Windows wildcard match: "*" any run of characters, "?" exactly one; no other specials.
bool WildcardMatch(QStringView name, QStringView pattern) {
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

QByteArray EncodeCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // one code point, one '?'
            out.append('?');
        } else {
            out.append(EncodeChar(c.unicode()));
        }
    }
    return out;
}

QString DecodeCp1252(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b));
    }
    return out;
}

bool AppendLines(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    QByteArray bytes;
    for (const QString& line : lines) bytes += EncodeCp1252(line) + "\r\n";
    return file.write(bytes) == bytes.size() && file.flush();
}

bool RewriteLines(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QLatin1String("\r\n");
    return RewriteBytes(path, EncodeCp1252(text));
}

bool RewriteBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);  // a failed write makes commit() fail and drop the temporary file
    if (gFailRename) file.cancelWriting();
    return file.commit();
}

bool ReadLines(const QString& path, QStringList& lines) {
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = DecodeCp1252(file.readAll());
    if (file.error() != QFileDevice::NoError) return false;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        qsizetype len = end - start;
        if (len > 0 && text[end - 1] == '\r') --len;
        lines.append(text.mid(start, len));
        start = end + 1;
    }
    return true;
}

QString FindNoCase(const QString& dir, const QString& name) {
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.contains(name)) return Joined(dir, name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return Joined(dir, entry);
    }
    return Joined(dir, name);
}

QStringList ListNoCase(const QString& dir, const QString& pattern) {
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // "*.*" matches every name, also those without a dot, as on Windows.
    const bool all = pattern == QLatin1String("*.*");
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& n) { return !all && !WildcardMatch(n, pattern); }),
                names.end());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (QString& n : names) n = Joined(dir, n);
    return names;
}

void SetFailRenameForTests(bool fail) { gFailRename = fail; }

}  // namespace TextFile
