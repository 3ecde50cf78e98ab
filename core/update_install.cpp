/*
 * Verifies and installs an update archive. InstallArchive reads the offered zip once and checks
 * those bytes against their signature with OpenSSL. It then hands the same bytes to VBUnzip, which
 * uses libzip to vet every entry before writing any of them flat into the update folder. Each
 * refusal goes through Refuse, which deletes what was unpacked, clears the update folder through
 * DiscardUpdate and tells the operator. StartInstaller is meant to follow a successful
 * InstallArchive: it runs the unpacked setup through a replaceable starter and ends the program.
 */
#include "core/update_install.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <memory>
#include <optional>

#include "core/globals.h"
#include "core/live_update.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/text_file.h"

namespace modZIPUtils {

namespace {

// More than this unpacked from one archive is no update of ours.
constexpr zip_uint64_t kMaxUnpackedBytes = zip_uint64_t(1) << 30;

// Sets the reason only when the caller passed a place for it, so each failure path is a single
// return statement.
bool Failed(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

QString ErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

// Only entries made on Unix carry a file mode, whose type bits sit in the upper 16 bits of the
// external attributes. If the attributes cannot be read, the entry counts as no link.
bool IsLink(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The name an entry is unpacked under: its last name part, whatever folders it names
// ("Orvalis/bin/setup" gives "setup", with "/" or "\\" between them). "" for a folder
// entry. Refused (nullopt) when it names a place outside the archive: an absolute
// path, a drive, "." or ".." as any part, or a control character.
std::optional<QString> FlatName(const QString& entry) {
    static const QRegularExpression separator(QStringLiteral("[/\\\\]"));
    const QStringList parts = entry.split(separator);
    // An empty first part means a leading separator, as in an absolute path such as "/etc/x". A
    // colon there means a drive such as "C:".
    if (parts.first().isEmpty() || parts.first().contains(':')) return std::nullopt;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Only the last part may be empty: "bin/" splits into "bin" and "", and so returns "",
        // marking a folder entry.
        if (part.isEmpty() && i + 1 < parts.size()) return std::nullopt;  // "a//b"
        if (part == QLatin1String(".") || part == QLatin1String("..")) return std::nullopt;
        for (const QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    }
    return parts.last();
}

bool ReadEntry(zip_t* zip, zip_uint64_t index, zip_uint64_t size, QByteArray& bytes, QString* why) {
    // The entry handle is closed on every return path.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(zip, index, 0), &zip_fclose);
    if (!file) return Failed(why, QString::fromLocal8Bit(zip_strerror(zip)));
    // The size has already passed the 1 GB limit in VBUnzip, so this allocation is bounded.
    bytes.resize(qsizetype(size));
    // Reading to the end checks the entry's CRC.
    const zip_int64_t got = zip_fread(file.get(), bytes.data(), size);
    // A one-byte read past the stated size must return 0. Otherwise the entry is longer than
    // stated, or the end-of-entry check failed.
    char extra;
    if (got != zip_int64_t(size) || zip_fread(file.get(), &extra, 1) != 0)
        return Failed(why, QString::fromLocal8Bit(zip_file_strerror(file.get())));
    return true;
}

}  // namespace

bool VBUnzip(const QByteArray& archive, const QString& extractDir, QStringList* written, QString* why) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, so it reads archive's bytes in place, and archive
    // must outlive zip.
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        const QString reason = ErrorText(&error);
        zip_error_fini(&error);
        return Failed(why, reason);
    }
    // zip_discard closes without writing anything back. ZIP_CHECKCONS has libzip check the
    // archive's consistency when it opens.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error), &zip_discard);
    if (!zip) {
        // Once zip_open_from_source succeeds, the zip owns the source, so the source is freed here
        // only on this failure path.
        zip_source_free(source);
        const QString reason = ErrorText(&error);
        zip_error_fini(&error);
        return Failed(why, reason);
    }
    zip_error_fini(&error);

    // Every entry is checked before the first file is written.
    struct Member {
        zip_uint64_t index;
        zip_uint64_t size;
        QString name;  // as unpacked
    };
    std::vector<Member> members;
    zip_uint64_t total = 0;
    // A negative count (an error) runs the loop zero times, so no member is collected and nothing
    // is written.
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        zip_stat_t stat;
        if (zip_stat_index(zip.get(), index, ZIP_FL_ENC_GUESS, &stat) != 0)
            return Failed(why, QString::fromLocal8Bit(zip_strerror(zip.get())));
        const QString entry = QString::fromUtf8(stat.name);
        const std::optional<QString> name = FlatName(entry);
        if (!name) return Failed(why, "the entry \"" + entry + "\" is no file of the archive");
        if (IsLink(zip.get(), index)) return Failed(why, "the entry \"" + entry + "\" is a link");
        if (name->isEmpty()) continue;  // a folder: its files land in the update folder
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return Failed(why, "the entry \"" + entry + "\" is encrypted");
        // The running total catches entries that each pass the limit alone: two entries of 600 MB
        // total 1.2 GB and are refused at the second.
        total += stat.size;
        if (stat.size > kMaxUnpackedBytes || total > kMaxUnpackedBytes)
            return Failed(why, QStringLiteral("the archive unpacks to more than 1 GB"));
        members.push_back({index, stat.size, *name});
    }

    // Entries of one name from different folders are written in the archive's order: the
    // later replaces the earlier, as any file already in the folder.
    const QString dir = Paths::WithSlash(extractDir);
    // A failure midway leaves the earlier files on disk; they are already in written, so the
    // caller can delete them.
    for (const Member& m : members) {
        QByteArray bytes;
        if (!ReadEntry(zip.get(), m.index, m.size, bytes, why)) return false;
        const QString path = dir + m.name;
        QString reason;
        if (!TextFile::RewriteBytes(path, bytes, &reason)) return Failed(why, path + ": " + reason);
        // A path is listed once, even when a later entry of the same name rewrote it.
        if (written && !written->contains(path)) written->append(path);
    }
    return true;
}

}  // namespace modZIPUtils

namespace modLiveUpdate {

namespace {

const QString kTitle = QStringLiteral("Software Update Confirmation");
const QString kInstaller = QStringLiteral("setup");
// A key file above 16 KiB is refused without being read.
constexpr qsizetype kMaxKeyBytes = 16 * 1024;
constexpr qsizetype kSignatureBytes = 64;  // an Ed25519 signature

// The starter starts empty, which means QProcess is used; SetProcessStarter replaces it.
ProcessStarter& Starter() {
    static ProcessStarter starter;
    return starter;
}

// The whole file, when it is one and no larger than maxBytes.
bool ReadWhole(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& why) {
    QFile file;
    if (!TextFile::OpenChecked(file, path, TextFile::Use::Read, &why)) return false;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > maxBytes) {
        why = QStringLiteral("the file is larger than expected");
        return false;
    }
    bytes = file.readAll();
    if (file.error() == QFileDevice::NoError) return true;
    why = file.errorString();
    return false;
}

// Tells the operator why the update is not installed and clears it away.
bool Refuse(const QString& reason, const QStringList& unpacked) {
    // Unpacked files are removed by path because DiscardUpdate removes only .htm, .zip and
    // .zip.sig files, so an unpacked setup would otherwise stay.
    for (const QString& path : unpacked) QFile::remove(path);
    DiscardUpdate();
    MsgBox("The new Orvalis version cannot be installed: " + reason +
               ". Orvalis will continue running the current version.",
           Vb::vbExclamation, kTitle);
    return false;
}

}  // namespace

QString PublicKeyPath() { return gsAppPath + "update/Orvalis_Update.pem"; }

// Each failure returns its own clause, which Refuse places inside the operator's message. "" is
// returned only for a verified signature.
QString SignatureRefusal(const QByteArray& data, const QByteArray& signature, const QString& keyPath) {
    QByteArray pem;
    QString why;
    if (!ReadWhole(keyPath, kMaxKeyBytes, pem, why))
        return "the update key " + keyPath + " cannot be read (" + why + ")";
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    // Any other key type is refused, so verification never runs with another algorithm.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return "the update key " + keyPath + " is no Ed25519 public key";
    if (signature.size() != kSignatureBytes) return QStringLiteral("its signature is malformed");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the message whole, so no digest is given to Init and the one-shot
    // EVP_DigestVerify is used. Any result other than 1, errors included, counts as a mismatch.
    const bool verified =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                         size_t(data.size())) == 1;
    return verified ? QString() : QStringLiteral("its signature does not match the archive");
}

QString OfferedArchive() {
    const QStringList archives = TextFile::ListNoCase(UpdateFolder(), QStringLiteral("Orvalis*.zip"));
    return archives.isEmpty() ? QString() : archives.first();
}

bool InstallArchive() {
    const QString archive = OfferedArchive();
    if (archive.isEmpty()) return Refuse(QStringLiteral("the update file is gone"), {});
    QByteArray bytes;
    QByteArray signature;
    QString why;
    // The archive is read once: the bytes that were verified are the bytes unpacked.
    if (!ReadWhole(archive, kMaxArchiveBytes, bytes, why))
        return Refuse("the update file cannot be read (" + why + ")", {});
    // Checking for the file first gives a missing signature its own message, apart from a read
    // failure.
    if (!QFileInfo::exists(archive + ".sig"))
        return Refuse(QStringLiteral("its signature file is missing"), {});
    // With 64 as the limit, a longer file is refused here. A shorter one reaches SignatureRefusal
    // and is refused there as malformed.
    if (!ReadWhole(archive + ".sig", kSignatureBytes, signature, why))
        return Refuse("its signature file cannot be read (" + why + ")", {});
    why = SignatureRefusal(bytes, signature, PublicKeyPath());
    if (!why.isEmpty()) return Refuse(why, {});

    // An installer left from an earlier archive must not pass for this one's.
    const QString installer = UpdateFolder() + kInstaller;
    // Removed before unpacking, so unpacked can only hold the installer if this archive wrote it.
    QFile::remove(installer);
    QStringList unpacked;
    if (!modZIPUtils::VBUnzip(bytes, UpdateFolder(), &unpacked, &why))
        return Refuse("the update file cannot be unpacked (" + why + ")", unpacked);
    if (!unpacked.contains(installer))
        return Refuse("the update file holds no installer \"" + kInstaller + "\"", unpacked);
    // VBUnzip writes bytes only and takes no mode from the archive, so the execute bits are set
    // here: rwxr-xr-x.
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther);
    return true;
}

void DiscardUpdate() {
    const QDir dir(UpdateFolder());
    // Hidden and system entries are listed too, so a dotted archive name is not missed. The break
    // stops at the first ending that matches.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        for (const char* ending : {".htm", ".zip", ".zip.sig"}) {
            if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
                QFile::remove(dir.filePath(name));
                break;
            }
        }
    }
}

void StartInstaller() {
    const QString program = UpdateFolder() + kInstaller;
    // The installer runs with no arguments, using the update folder as its working directory.
    const bool started =
        Starter() ? Starter()(program, UpdateFolder()) : QProcess::startDetached(program, {}, UpdateFolder());
    if (!started) {
        MsgBox("The installer of the new Orvalis version could not be started: " + program +
                   ". Orvalis will continue running the current version.",
               Vb::vbExclamation, kTitle);
        return;
    }
    // The program is ended only after a successful start, so it never quits without an installer
    // running.
    EndProgram(0, QStringLiteral("Update installer started"));
}

// Installing an empty function restores the QProcess path for the next StartInstaller.
void SetProcessStarter(ProcessStarter starter) { Starter() = std::move(starter); }

}  // namespace modLiveUpdate
