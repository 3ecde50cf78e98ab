// A file rewritten whole is the old file or the new one, never half of one, a power cut
// included; the new one keeps the old one's owner, group and permissions, and the file being
// written has a name only the program makes.
#include "platform/replacing_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <optional>

#include "tests/support/disk_syncs.h"
#include "tests/support/test_env.h"

namespace {

// Who has a file and who may do what with it.
struct Owned {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owned&) const = default;
};

void PrintTo(const Owned& o, std::ostream* os) { *os << o.uid << ":" << o.gid << " " << std::oct << o.mode; }

std::optional<Owned> OwnedAs(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Owned{st.st_uid, st.st_gid, st.st_mode & 07777};
}

bool Rewrite(const QString& path, QString* why = nullptr) {
    ReplacingFile file(path);
    const bool done = file.open(QIODevice::WriteOnly) && file.write("new") == 3 && file.commit();
    if (why != nullptr) *why = file.errorString();
    return done;
}

// Rewrites the file as a user who is not root would: in a child process that has given root
// up for that user, its own group and one more.
bool RewriteAsUser(uid_t uid, gid_t gid, gid_t otherGroup, const QString& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = {gid, otherGroup};
        const bool done = ::setgroups(2, groups) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                          ::setresuid(uid, uid, uid) == 0 && Rewrite(path);
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True when every folder up to the root lets others through, as another user needs.
bool OthersReach(const QString& folder) {
    for (QDir dir(folder);; dir.cdUp()) {
        const std::optional<Owned> owned = OwnedAs(dir.absolutePath());
        if (!owned || (owned->mode & S_IXOTH) == 0) return false;
        if (dir.isRoot()) return true;
    }
}

TEST(ReplacingFile, TheTargetIsTheOldFileUntilTheCommitAndNoTemporaryStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvalis.ini");
    WriteBytes(path, "old");
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "ended before the commit");
        {
            auto file = std::make_unique<ReplacingFile>(path);
            ASSERT_TRUE(file->open(QIODevice::WriteOnly)) << file->errorString().toStdString();
            ASSERT_EQ(file->write("new"), 3);
            ASSERT_TRUE(file->flush());
            EXPECT_EQ(ReadBytes(path), "old");
            const QStringList during = QDir(dir.path()).entryList(QDir::Files);
            ASSERT_EQ(during.size(), 2);
            EXPECT_TRUE(QRegularExpression("^Orvalis\\.ini\\.orvalis-partial-[A-Za-z0-9]{6}$")
                            .match(during.at(1))
                            .hasMatch())
                << during.at(1).toStdString();
            if (committed) {
                EXPECT_TRUE(file->commit()) << file->errorString().toStdString();
            }
        }
        EXPECT_EQ(ReadBytes(path), committed ? "new" : "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Orvalis.ini"});
    }
}

// Root keeps everyone's files theirs; a user who may not give a file away still rewrites it,
// and keeps its group where the user is in it.
TEST(ReplacingFile, TheNewFileKeepsTheOldOnesOwnerGroupAndPermissionsWhereItMay) {
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const uid_t me = ::geteuid();
    const gid_t mine = ::getegid();
    constexpr uid_t kUser = 12345, kOther = 12347;
    constexpr gid_t kGroup = 12346;
    const struct {
        const char* what;
        bool byUser;  // rewritten by kUser, in its own group and kGroup; else by this process
        std::optional<Owned> before;
        Owned after;
    } cases[] = {
        {"no old file", false, std::nullopt, {me, mine, 0666 & ~umask}},
        {"owner only", false, Owned{me, mine, 0600}, {me, mine, 0600}},
        {"group reads", false, Owned{me, mine, 0640}, {me, mine, 0640}},
        {"all read", false, Owned{me, mine, 0644}, {me, mine, 0644}},
        {"another user's, by root", false, Owned{kOther, kGroup, 0600}, {kOther, kGroup, 0600}},
        {"another user's with set-id bits, by root",
         false,
         Owned{kOther, kGroup, 06750},
         {kOther, kGroup, 06750}},
        {"another group, by root", false, Owned{me, kGroup, 0664}, {me, kGroup, 0664}},
        {"another user's in the writer's group", true, Owned{kOther, kGroup, 0664}, {kUser, kGroup, 0664}},
        {"another user's outside the writer's groups",
         true,
         Owned{kOther, kOther, 0666},
         {kUser, kUser, 0666}},
    };
    bool skipped = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("VEVUravized.dat");
        if ((c.byUser || (c.before && !(c.before->uid == me && c.before->gid == mine))) && me != 0) {
            skipped = true;
            continue;
        }
        if (c.byUser) {
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            if (!OthersReach(dir.path())) {
                skipped = true;
                continue;
            }
        }
        if (c.before) {
            WriteBytes(path, "old");
            const QByteArray name = QFile::encodeName(path);
            ASSERT_EQ(::chown(name.constData(), c.before->uid, c.before->gid), 0);
            ASSERT_EQ(::chmod(name.constData(), c.before->mode), 0);
        }
        QString why;
        ASSERT_TRUE(c.byUser ? RewriteAsUser(kUser, kUser, kGroup, path) : Rewrite(path, &why))
            << why.toStdString();
        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_EQ(OwnedAs(path), c.after);
    }
    if (skipped) GTEST_SKIP() << "the cases of other users need root and a temporary folder all may reach";
}

// The new file is synced before its rename and its folder after it: a power cut leaves the
// new file, never the old one back. A folder's failed sync is told, the new file in place; a
// file system that cannot sync folders has nothing more to do.
TEST(ReplacingFile, TheNewFileAndThenItsFolderAreSyncedSoAPowerCutKeepsIt) {
    const struct {
        const char* what;
        bool old;
        int folderError;
    } cases[] = {
        {"over an old file", true, 0},
        {"a new file", false, 0},
        {"the folder's sync fails", true, EIO},
        {"folders cannot be synced", true, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("Orvalis.ini");
        if (c.old) WriteBytes(path, "old");
        const std::string folder = QFileInfo(dir.path()).canonicalFilePath().toStdString();
        DiskSyncRecorder disk;
        disk.FailFolderSyncsWith(c.folderError);
        QString why;
        EXPECT_EQ(Rewrite(path, &why), c.folderError != EIO);
        if (c.folderError == EIO) {
            EXPECT_TRUE(why.contains("may not outlast a power cut")) << why.toStdString();
        }
        EXPECT_EQ(ReadBytes(path), "new");
        const std::vector<DiskSync> syncs = disk.Syncs();
        ASSERT_EQ(syncs.size(), 2u);
        EXPECT_FALSE(syncs[0].folder);
        EXPECT_EQ(QFileInfo(QString::fromStdString(syncs[0].path)).path().toStdString(), folder);
        EXPECT_TRUE(QRegularExpression("^Orvalis\\.ini\\.orvalis-partial-[A-Za-z0-9]{6}$")
                        .match(QString::fromStdString(syncs[0].path).section('/', -1))
                        .hasMatch())
            << syncs[0].path;
        EXPECT_TRUE(syncs[1].folder);
        EXPECT_EQ(syncs[1].path, folder);
        EXPECT_EQ(syncs[1].names, std::vector<std::string>{"Orvalis.ini"}) << "synced before the rename";
    }
}

}  // namespace

namespace {

// As a user who is not root (root reads and writes whatever the permissions say): a file that
// user may not write is refused and stays as it was; a folder that user may not open for its
// sync leaves the new file in place, told as one that may not outlast a power cut.
TEST(ReplacingFile, AFileTheWriterMayNotWriteIsRefusedAndAFolderItMayNotSyncIsTold) {
    constexpr uid_t kUser = 12345;
    constexpr gid_t kGroup = 12346;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to write as another user";
    const struct {
        const char* what;
        mode_t file;    // the old file's permissions
        mode_t folder;  // its folder's
        bool rewritten;
        QByteArray after;
    } cases[] = {
        {"the file read-only", 0444, 0777, false, "old"},
        {"the folder not readable", 0644, 0333, false, "new"},
        {"both writable and readable", 0644, 0777, true, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("Orvalis.ini");
        WriteBytes(path, "old");
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chown(name.constData(), kUser, kUser), 0);
        ASSERT_EQ(::chmod(name.constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.folder), 0);
        if (!OthersReach(dir.path())) GTEST_SKIP() << "the temporary folder is not reachable by others";
        EXPECT_EQ(RewriteAsUser(kUser, kUser, kGroup, path), c.rewritten);
        EXPECT_EQ(ReadBytes(path), c.after);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    }
}

}  // namespace
