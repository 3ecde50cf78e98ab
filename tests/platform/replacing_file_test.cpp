// A file rewritten whole is the old file or the new one, never half of one; the new one keeps
// the old one's permissions, and the file being written has a name only the program makes.
#include "platform/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/test_env.h"

namespace {

mode_t Mode(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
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

TEST(ReplacingFile, TheNewFileKeepsTheOldOnesPermissions) {
    const mode_t umask = ::umask(022);
    ::umask(umask);
    const struct {
        const char* what;
        mode_t before;  // 0: no old file
        mode_t after;
    } cases[] = {
        {"no old file", 0, 0666 & ~umask},
        {"owner only", 0600, 0600},
        {"group reads", 0640, 0640},
        {"all read", 0644, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("VEVUravized.dat");
        if (c.before != 0) {
            WriteBytes(path, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before), 0);
        }
        ReplacingFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("new"), 3);
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
        EXPECT_EQ(Mode(path), c.after);
    }
}

}  // namespace
