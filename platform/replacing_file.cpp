/*
 * Writes a file whole under a fresh, randomly suffixed name beside its target and renames it over
 * the target only when commit succeeds. open refuses an unwritable existing target, creates the
 * temporary file, carries over the old owner and permissions, and hands the descriptor to QFile;
 * the caller then writes through the QFile interface. commit flushes and syncs the data, closes,
 * renames and syncs the folder, and on any failure deletes the temporary file. The destructor
 * deletes a temporary file that commit never took, and temporary_ being empty is what tells every
 * step that no temporary file exists.
 */
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "platform/folder_sync.h"
#include "platform/partial_file_name.h"

namespace {

// The default argument reads errno when the call is made, so this must be called before anything
// else can change errno.
QString ErrnoText(int error = errno) { return QString::fromLocal8Bit(std::strerror(error)); }

QString RandomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < kPartialFileSuffixLength; ++i)
        suffix += QChar(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    return suffix;
}

// The old file's owner and group where the process may give them (root both, an owner the
// groups it is in), so that a rewrite as another user leaves the file with whoever had it;
// then its permissions, which a change of owner may clear in part.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    // If setting both owner and group fails, the group alone is tried. Failures are ignored, so
    // the file then keeps the process's own owner.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) static_cast<void>(::fchown(fd, uid_t(-1), old.st_gid));
    // The mask keeps the permission, set-id and sticky bits and drops the file-type bits.
    static_cast<void>(::fchmod(fd, old.st_mode & 07777));
}

}  // namespace

ReplacingFile::ReplacingFile(const QString& target) : target_(target) {}

ReplacingFile::~ReplacingFile() {
    // Empty means nothing was opened or commit already took the file, so nothing on disk is
    // touched.
    if (temporary_.isEmpty()) return;
    close();
    ::unlink(QFile::encodeName(temporary_).constData());
}

bool ReplacingFile::Failed(const QString& reason) {
    setErrorString(reason);
    return false;
}

bool ReplacingFile::open(OpenMode mode) {
    // A second open would overwrite temporary_ and leave the first temporary file behind.
    if (isOpen() || !temporary_.isEmpty()) return Failed(QStringLiteral("the file is open already"));
    cancelled_ = false;
    const QByteArray target = QFile::encodeName(target_);
    struct stat st = {};
    // A failed stat is treated as no target at all, which makes the new file readable by others
    // from the start.
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Failed(QStringLiteral("it is a folder"));
    if (exists && ::access(target.constData(), W_OK) != 0)
        return Failed(QStringLiteral("Existing file %1 is not writable").arg(target_));
    // Nobody else may read the new file before it has the target's permissions.
    const mode_t created = exists ? 0600 : 0666;
    int fd = -1;
    QString temporary;
    // O_EXCL makes a taken name fail with EEXIST, which is the only error that leads to another
    // try. O_NOFOLLOW refuses a link found at that name.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target_ + QLatin1String(kPartialFileInfix) + RandomSuffix();
        fd = ::open(QFile::encodeName(temporary).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created);
        if (fd < 0 && errno != EEXIST) return Failed(ErrnoText());
    }
    if (fd < 0) return Failed(QStringLiteral("no free temporary name"));
    temporary_ = temporary;
    if (exists) KeepOwnerAndMode(fd, st);
    // AutoCloseHandle gives the descriptor to QFile, so close() closes it later. Until that
    // succeeds it is still this code's to close and unlink.
    if (!QFile::open(fd, mode | WriteOnly, AutoCloseHandle)) {
        // The reason is saved first because Failed overwrites the error string.
        const QString reason = errorString();
        ::close(fd);
        ::unlink(QFile::encodeName(temporary_).constData());
        temporary_.clear();
        return Failed(reason);
    }
    return true;
}

bool ReplacingFile::commit() {
    if (temporary_.isEmpty()) return Failed(QStringLiteral("the file is not open"));
    QString reason;
    // Cancellation is checked first, so a cancelled write is never renamed, even if it was
    // complete.
    if (cancelled_)
        reason = QStringLiteral("the writing was cancelled");
    else if (!flush() || error() != NoError)
        reason = errorString();
    else if (::fsync(handle()) != 0)
        reason = ErrnoText();
    close();
    // close() can fail too, for example while flushing, and that also counts as a failed write.
    if (reason.isEmpty() && error() != NoError) reason = errorString();
    const QByteArray temporary = QFile::encodeName(temporary_);
    // Cleared before the rename, so the destructor can never unlink a name that now belongs to the
    // target.
    temporary_.clear();
    const QByteArray target = QFile::encodeName(target_);
    if (reason.isEmpty() && ::rename(temporary.constData(), target.constData()) == 0) {
        // The rename is durable only once the folder is synced. At this point the new file is
        // already in place even if the sync fails.
        const int folderError = SyncFolderOf(target.toStdString());
        if (folderError == 0) return true;
        return Failed(
            QStringLiteral("%1 may not outlast a power cut: %2").arg(target_, ErrnoText(folderError)));
    }
    // Still empty here means the rename failed, and errno comes from it.
    if (reason.isEmpty()) reason = ErrnoText();
    ::unlink(temporary.constData());
    return Failed(reason);
}
