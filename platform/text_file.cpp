#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/replacing_file.h"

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

// Each byte's character, looked up at once.
struct DecodeTable {
    char16_t chars[256];
};
constexpr DecodeTable MakeDecodeTable() {
    DecodeTable table{};
    for (int b = 0; b < 256; ++b)
        table.chars[b] = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b);
    return table;
}
constexpr DecodeTable kDecoded = MakeDecodeTable();

char EncodeChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

int gRenamesBeforeFailure = -1;  // -1: none fails

QString KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return QStringLiteral("it is a link");
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("it is a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device");
    return QStringLiteral("it is not a regular file");
}

QString ErrorText(int error) {
    return error == ENOENT ? QStringLiteral("it does not exist")
                           : QString::fromLocal8Bit(std::strerror(error));
}

bool Failed(QString* why, const QString& reason) {
    if (why) *why = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    return false;
}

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
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    const QChar* src = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = src[i].unicode();
        if (c < 0x80) {
            *dst++ = static_cast<char>(c);
        } else if (src[i].isHighSurrogate() && i + 1 < size && src[i + 1].isLowSurrogate()) {
            ++i;  // one code point, one '?'
            *dst++ = '?';
        } else {
            *dst++ = EncodeChar(c);
        }
    }
    out.truncate(dst - out.constData());
    return out;
}

QString DecodeCp1252(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char ch : bytes) *dst++ = QChar(kDecoded.chars[static_cast<unsigned char>(ch)]);
    return out;
}

QString Refusal(const QString& path, Use use) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // Reading follows a link to its file; writing looks at the entry itself.
    if ((use == Use::Read ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return use == Use::Write && errno == ENOENT ? QString() : ErrorText(errno);
    return S_ISREG(st.st_mode) ? QString() : KindOf(st.st_mode);
}

bool OpenChecked(QFile& file, const QString& path, Use use, QString* why) {
    // Checked before opening, since opening a device may act on it, and again on the
    // opened file. Never blocking: a FIFO without a peer would hang the open.
    QString reason = Refusal(path, use);
    if (!reason.isEmpty()) return Failed(why, reason);
    const int flags = use == Use::Read ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return Failed(why, errno == ELOOP ? KindOf(S_IFLNK) : ErrorText(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0)
        reason = ErrorText(errno);
    else if (!S_ISREG(st.st_mode))
        reason = KindOf(st.st_mode);
    if (!reason.isEmpty()) {
        ::close(fd);
        return Failed(why, reason);
    }
    // A read takes the whole file at once: no buffer of its own in between.
    const QIODevice::OpenMode mode = use == Use::Read ? QIODevice::ReadOnly | QIODevice::Unbuffered
                                                      : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) return Failed(why, file.errorString());
    return true;
}

bool AppendLines(const QString& path, const QStringList& lines, QString* why) {
    QFile file;
    if (!OpenChecked(file, path, Use::Write, why)) return false;
    QByteArray bytes;
    for (const QString& line : lines) bytes += EncodeCp1252(line) + "\r\n";
    const qint64 before = file.size();
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = WriteError(file);
        // No half line for the next append to follow (a full disk): cut back once the
        // file is closed, as closing tries the rest of its buffer again.
        const int fd = ::dup(file.handle());
        file.close();
        if (fd >= 0) {
            [[maybe_unused]] const int cut = ::ftruncate(fd, before);
            ::close(fd);
        }
        return Failed(why, reason);
    }
    return true;
}

bool RewriteLines(const QString& path, const QStringList& lines, QString* why) {
    QString text;
    for (const QString& line : lines) text += line + QLatin1String("\r\n");
    return RewriteBytes(path, EncodeCp1252(text), why);
}

bool RewriteBytes(const QString& path, const QByteArray& bytes, QString* why) {
    // The rename alone would put a file in place of a link, FIFO or device.
    const QString refusal = Refusal(path, Use::Write);
    if (!refusal.isEmpty()) return Failed(why, refusal);
    ReplacingFile file(path);
    // The bytes go out in one write, without a copy into a buffer first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return Failed(why, file.errorString());
    errno = 0;
    file.write(bytes);  // counted by CommitComplete
    if (gRenamesBeforeFailure == 0)
        file.cancelWriting();
    else if (gRenamesBeforeFailure > 0)
        --gRenamesBeforeFailure;
    return CommitComplete(file, bytes.size(), why);
}

bool CommitComplete(ReplacingFile& file, qint64 size, QString* why) {
    // A write cut short (a full disk, a file-size limit) sets no error of its own, and
    // commit() would rename the part written over the good file: the bytes on disk are
    // counted first. The reason is the one the failed write left in errno.
    if (file.flush() && file.error() == QFileDevice::NoError && file.size() == size) {
        if (!file.commit()) return Failed(why, file.errorString());
        return true;
    }
    const QString reason = errno == 0 && file.error() == QFileDevice::NoError
                               ? QStringLiteral("the file was not written completely")
                               : WriteError(file);
    file.cancelWriting();
    file.commit();  // drops the temporary file
    return Failed(why, reason);
}

QString WriteError(const QFileDevice& file) {
    // Qt's own text for a full disk or a short write can be "Unknown error".
    return errno != 0 ? ErrorText(errno) : file.errorString();
}

bool ReadText(const QString& path, QString& text, QString* why) {
    text.clear();
    QFile file;
    if (!OpenChecked(file, path, Use::Read, why)) return false;
    text = DecodeCp1252(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        text.clear();
        return Failed(why, file.errorString());
    }
    return true;
}

bool ReadLines(const QString& path, QStringList& lines, QString* why) {
    lines.clear();
    QString text;
    if (!ReadText(path, text, why)) return false;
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

bool SetReadOnly(const QString& path, bool readOnly) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) return false;
    const mode_t now = st.st_mode & 07777;
    const mode_t wanted = readOnly ? now & 0555 : (now & 0777) | S_IWUSR;
    return wanted == now || ::chmod(native.constData(), wanted) == 0;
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

void SetFailRenameForTests(bool fail) { gRenamesBeforeFailure = fail ? 0 : -1; }
void SetFailRenameAfterForTests(int rewrites) { gRenamesBeforeFailure = rewrites; }

}  // namespace TextFile
